// The pixel pass: every row of the source bitmap through the transfer table.
#include "common/owned_array.h"
#include "contrast/contrast_filter.h"

namespace {

inline uint16_t ClampLevel(int sum) {
  return static_cast<uint16_t>(sum <= 0 ? 0 : (sum >= 65535 ? 65535 : sum));
}

// Shifts r, g and b by the table's correction at the pixel's index plus the
// brightness offset. The branch on the mode sits outside the pixel loop.
void RewriteRow(BMM_Color_64* row, int count, const uint16_t* table, int offset, bool absolute) {
  if (absolute) {
    for (int x = 0; x < count; ++x) {
      BMM_Color_64& p = row[x];
      int index = p.r > p.g ? p.r : p.g;
      if (p.b > index) index = p.b;
      const int shift = static_cast<int>(table[index]) - index + offset;
      p.r = ClampLevel(p.r + shift);
      p.g = ClampLevel(p.g + shift);
      p.b = ClampLevel(p.b + shift);
    }
  } else {
    for (int x = 0; x < count; ++x) {
      BMM_Color_64& p = row[x];
      const int index = (p.r + p.g + p.b) / 3;
      const int shift = static_cast<int>(table[index]) - index + offset;
      p.r = ClampLevel(p.r + shift);
      p.g = ClampLevel(p.g + shift);
      p.b = ClampLevel(p.b + shift);
    }
  }
}

int StorageWidth(const Bitmap* bitmap) {
  return bitmap->storage != nullptr ? bitmap->storage->info.width : 0;
}

int StorageHeight(const Bitmap* bitmap) {
  return bitmap->storage != nullptr ? bitmap->storage->info.height : 0;
}

}  // namespace

int ContrastFilter::ApplyFilter(HWND hostWindow) {
  Bitmap* const bitmap = sourceBitmap;
  if (bitmap == nullptr) return 0;
  if (!BuildTransferTable()) return 0;

  const float contrast = UsableSetting(settings.contrast);
  const float brightness = UsableSetting(settings.brightness);
  if (contrast == 0.0f && brightness == 0.0f) return 1;

  // The host may resize the storage while it handles a message inside the
  // pass, so every row's count is held to the width the buffer was made for.
  const int bufferWidth = StorageWidth(bitmap);
  MallocArray<BMM_Color_64> row;
  if (!row.AllocateZeroed(bufferWidth > 0 ? bufferWidth : 1)) return 0;

  const int offset = static_cast<int>(static_cast<double>(brightness) * 65535.0);
  const bool absolute = settings.absolute != 0;
  int32_t abortFlag = 0;
  for (int y = 0; y < StorageHeight(bitmap); ++y) {
    SendMessageA(hostWindow, kProgressMessage, static_cast<WPARAM>(y),
                 static_cast<LPARAM>(StorageHeight(bitmap) - 1));
    SendMessageA(hostWindow, kAbortQueryMessage, 0, reinterpret_cast<LPARAM>(&abortFlag));
    if (abortFlag != 0) return 0;
    BitmapStorage* const storage = bitmap->storage;
    if (storage == nullptr) return 0;  // taken away by the host inside the messages
    int count = StorageWidth(bitmap);
    if (count > bufferWidth) count = bufferWidth;
    if (storage->ReadPixels(0, y, count, row.Get()) != 1) return 0;
    RewriteRow(row.Get(), count, transferTable.Get(), offset, absolute);
    if (bitmap->PutPixels(0, y, count, row.Get()) != 1) return 0;
  }
  return 1;
}
