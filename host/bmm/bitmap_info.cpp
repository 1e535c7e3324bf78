// The image description and the bitmap handle.
#include <cstring>
#include <new>

#include "host/bmm.h"
#include "host/standin.h"

// Keeps image descriptions whose paths stay NUL-terminated in their fixed array, and hands a
// bitmap's row writes to its storage, answering 0 when there is none.
BitmapInfo::BitmapInfo()
    : width(0), height(0), type(0), pixelAspect(0.0f), firstFrame(0), lastFrame(0), extraWord(0) {
  std::memset(path, 0, sizeof path);
}

void BitmapInfo::SetPath(const char* newPath) {
  if (!newPath) {
    path[0] = '\0';
    return;
  }
  size_t length = std::strlen(newPath);
  // A 300-character path is cut to 259 characters, leaving the last of the 260 bytes for the NUL.
  if (length >= sizeof path) length = sizeof path - 1;
  // newPath may point into path itself, so the copy must tolerate overlap.
  std::memmove(path, newPath, length);
  path[length] = '\0';
}

void BitmapInfo::CopyImageInfo(BitmapInfo* from) {
  if (!from || from == this) return;
  std::memcpy(path, from->path, sizeof path);
  // Ends the copy even when the source's array holds no NUL.
  path[sizeof path - 1] = '\0';
  width = from->width;
  height = from->height;
  type = from->type;
  pixelAspect = from->pixelAspect;
  firstFrame = from->firstFrame;
  lastFrame = from->lastFrame;
}

Bitmap::Bitmap(BitmapManager* bitmapManager, BitmapStorage* bitmapStorage)
    : manager(bitmapManager), storage(bitmapStorage) {}

int Bitmap::PutPixels(int x, int y, int count, BMM_Color_64* pixels) {
  if (!storage) return 0;
  return storage->WriteRowPixels(x, y, count, pixels) ? 1 : 0;
}

void StandInInitBitmapInfo(BitmapInfo* info) { new (info) BitmapInfo(); }
void StandInSetBitmapPath(BitmapInfo* info, const char* path) { info->SetPath(path); }
BitmapStorage* StandInCreateStorage(BitmapManager* manager, unsigned type) {
  return BMMCreateStorage(manager, type);
}
