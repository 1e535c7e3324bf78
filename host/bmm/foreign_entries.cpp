// The C entry points behind the views of host/include/host/foreign/bmm_view.h:
// what a program of another C++ ABI calls instead of BitmapInfo's members and
// BMMCreateStorage.
#include "image_description.h"
#include "host/standin.h"

void StandInInitBitmapInfo(BitmapInfo* info) { ClearImageDescription(info); }
void StandInSetBitmapPath(BitmapInfo* info, const char* path) { CopyImagePath(info, path); }
BitmapStorage* StandInCreateStorage(BitmapManager* manager, unsigned type) {
  return BMMCreateStorage(manager, type);
}
