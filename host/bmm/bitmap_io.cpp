// The reader base: its state and the default answers of the operations a
// reader need not implement.
#include "host/bmm.h"

BitmapIO::BitmapIO() : openBitmap(nullptr), openState(0) {}
BitmapIO::~BitmapIO() {}

int BitmapIO::ShowImage(HWND, BitmapInfo*) { return 0; }
int BitmapIO::ValidatePiData(BitmapInfo*) { return 0; }
DWORD BitmapIO::ChannelsRequired() { return 0; }
BMMRES BitmapIO::GetImageInfoDlg(HWND, BitmapInfo*, const char*) { return 0; }
BMMRES BitmapIO::GetImageName(BitmapInfo*, char*) { return 0; }
IAVIFile* BitmapIO::GetPaviFile() { return nullptr; }
void BitmapIO::EvalMatch(char*) {}
