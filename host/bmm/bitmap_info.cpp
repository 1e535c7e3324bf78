// The image description and the bitmap handle.
#include <cstring>

#include "image_description.h"

// Fills, cuts and copies image descriptions, and hands a bitmap's pixel rows to its storage,
// turning the storage's answer into 1 or 0.
void ClearImageDescription(BitmapInfo* info) {
  std::memset(info->path, 0, sizeof info->path);
  info->width = 0;
  info->height = 0;
  info->type = 0;
  info->pixelAspect = 0.0f;
  info->firstFrame = 0;
  info->lastFrame = 0;
  info->extraWord = 0;
}

void CopyImagePath(BitmapInfo* info, const char* path) {
  if (!path) {
    info->path[0] = '\0';
    return;
  }
  size_t length = std::strlen(path);
  if (length >= sizeof info->path) length = sizeof info->path - 1;
  // memmove, because `path` may point into info->path itself, an overlap memcpy does not allow.
  std::memmove(info->path, path, length);
  info->path[length] = '\0';
}

BitmapInfo::BitmapInfo() { ClearImageDescription(this); }

void BitmapInfo::SetPath(const char* newPath) { CopyImagePath(this, newPath); }

// Leaves extraWord as it was. A null source or the object itself changes nothing.
void BitmapInfo::CopyImageInfo(BitmapInfo* from) {
  if (!from || from == this) return;
  std::memcpy(path, from->path, sizeof path);
  // Ends the path even if the source filled its whole array without a terminator.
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
