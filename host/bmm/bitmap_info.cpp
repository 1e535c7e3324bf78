#include "host/standin.h"
#include "bitmap_manager.h"
BitmapInfo::BitmapInfo() {}
void BitmapInfo::SetPath(const char*) {}
void BitmapInfo::CopyImageInfo(const BitmapInfo*) {}
BitmapStorage::BitmapStorage() {}
BitmapStorage::~BitmapStorage() {}
BitmapStorage* BMMCreateStorage(BitmapManager*, unsigned) { return nullptr; }
Bitmap::Bitmap(BitmapManager* m, BitmapStorage* s) : manager(m), storage(s) {}
int Bitmap::PutPixels(int, int, int, BMM_Color_64*) { return 0; }
BitmapIO::BitmapIO() : openBitmap(nullptr), openState(0) {}
BitmapIO::~BitmapIO() {}
int BitmapIO::ShowImage(HWND, BitmapInfo*) { return 0; }
int BitmapIO::ValidatePiData(BitmapInfo*) { return 0; }
DWORD BitmapIO::ChannelsRequired() { return 0; }
BMMRES BitmapIO::GetImageInfoDlg(HWND, BitmapInfo*, const char*) { return 0; }
BMMRES BitmapIO::GetImageName(BitmapInfo*, char*) { return 0; }
IAVIFile* BitmapIO::GetPaviFile() { return nullptr; }
void BitmapIO::EvalMatch(char*) {}
BMMRES BitmapIO::ProcessImageIOError(BitmapInfo*, int) { return 1; }
BMMRES BitmapIO::ProcessImageIOError(BitmapInfo*, char*) { return 1; }
BitmapManager* StandInManager() { static BitmapManager m; return &m; }
const StandInErrorRecord* StandInLastError() { static StandInErrorRecord r; return &r; }
long StandInLiveStorages() { return 0; }
long StandInOutOfBoundsCount() { return 0; }
void StandInSetReserveLimit(uint64_t) {}
uint64_t StandInReserveLimit() { return 0; }
void StandInFailNextCreateStorage() {}
void StandInFailNextReserve() {}
void StandInFailReadAtRow(int) {}
void StandInFailWriteAtRow(int) {}
void StandInResetBitmapState() {}
int StandInViewStorage(BitmapStorage*, StandInStorageView*) { return 0; }
uint8_t* StandInStoragePixels(BitmapStorage*) { return nullptr; }
