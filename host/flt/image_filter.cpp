// The filter base of the host's filter library: it stores what the host hands
// it and gives the neutral answer for every operation a filter need not have.
#include "host/flt.h"
ImageFilter::ImageFilter()
    : sourceBitmap(nullptr), foregroundBitmap(nullptr), maskBitmap(nullptr), filterInfo(nullptr),
      dialogHandle(nullptr), interactive(0) {}
ImageFilter::~ImageFilter() {}
void ImageFilter::SetSource(Bitmap* b) { sourceBitmap = b; }
void ImageFilter::SetForeground(Bitmap* b) { foregroundBitmap = b; }
void ImageFilter::SetMask(Bitmap* b) { maskBitmap = b; }
void ImageFilter::SetFilterInfo(ImageFilterInfo* i) { filterInfo = i; }
Interface* ImageFilter::HostInterface() { return nullptr; }
int ImageFilter::Lerp(int a, int b, float l) { return a + static_cast<int>((b - a) * l); }
int ImageFilter::Lerp(int a, int b, int l) { return a + (b - a) * l; }
int ImageFilter::SettingsSize() { return 0; }
int ImageFilter::LoadSettings(void*) { return 0; }
int ImageFilter::SaveSettings(void*) { return 0; }
int ImageFilter::CreatePreview(HWND, Bitmap**, int, int, int, float, Bitmap**, unsigned long) { return 0; }
unsigned long ImageFilter::ChannelsRequired() { return 0; }
HWND ImageFilter::DlgHandle() { return nullptr; }
void ImageFilter::MakeDlgInteractive(HWND) {}
int ImageFilter::IsInteractive() { return 0; }
ITrackViewNode* ImageFilter::CreateNode() { return nullptr; }
ITrackViewNode* ImageFilter::Node() { return nullptr; }
void ImageFilter::FilterUpdate() {}
