// Input layout: the 16-byte settings block as the host stores it (the
// version word forced to 100 unless bit 0 of byte 16 is set), then width
// (byte 17, 1 to 8), height (byte 18, 1 to 8), the abort query that stops the
// pass (byte 19; 255 never), then the pixels' 16-bit channels, repeated as
// needed to fill the bitmap.
#include <cstring>
#include <vector>

#include "contrast/contrast_filter.h"
#include "fuzz_targets.h"
#include "host/standin.h"
#include "platform/headless.h"

namespace fuzz {

namespace {

// Zero-based number of the query that is answered with a stop; -1 matches none, because queries
// counts up from 0.
int abortAtQuery = -1;
int queries = 0;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAbortQueryMessage) {
    // Compares the count before this query is added: 0 stops at the first query, 2 at the third.
    if (queries++ == abortAtQuery) *reinterpret_cast<int32_t*>(lParam) = 1;
    return 0;
  }
  if (message == kProgressMessage) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Bytes past the end read as 0, so even an empty input yields a full block and a 1 by 1 bitmap.
uint8_t At(const uint8_t* data, size_t size, size_t index) { return index < size ? data[index] : 0; }

bool SameColour(const BMM_Color_64& x, const BMM_Color_64& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

}  // namespace

int ContrastSettingsInput(const uint8_t* data, size_t size) {
  // Created for the first input and reused by the later ones.
  static const HWND hostWindow = CreateHostWindow(HostProc);
  if (hostWindow == nullptr) Fail("no host window");
  StandInResetBitmapState();
  const long liveBefore = StandInLiveStorages();

  uint8_t block[16] = {};
  for (size_t i = 0; i < 16; ++i) block[i] = At(data, size, i);
  const uint8_t flags = At(data, size, 16);
  // With bit 0 clear the block passes the version check in LoadSettings; with it set, the input's
  // own version word can reach the refusal.
  if ((flags & 1) == 0) {
    const uint32_t version = kSettingsVersion;
    std::memcpy(block, &version, 4);
  }
  const int width = 1 + At(data, size, 17) % 8;
  const int height = 1 + At(data, size, 18) % 8;
  const uint8_t abortByte = At(data, size, 19);
  abortAtQuery = abortByte == 255 ? -1 : abortByte;
  queries = 0;

  ContrastFilter filter;
  const int loaded = filter.LoadSettings(block);
  uint32_t version;
  std::memcpy(&version, block, 4);
  // After a refusal the filter keeps its constructor's zeros, and the pass below still runs with
  // those.
  if (loaded != (version == kSettingsVersion ? 1 : 0)) Fail("a block's version decides its load");
  if (loaded) {
    uint8_t saved[16];
    // Bytes are compared, not floats, so a contrast that is not a number must also come back with
    // the same bits.
    if (filter.SaveSettings(saved) != 1 || std::memcmp(saved, block, 16) != 0)
      Fail("a loaded block is not saved back unchanged");
  }

  BitmapStorage* storage = BMMCreateStorage(StandInManager(), kImageTypeRgba16);
  if (storage == nullptr) Fail("no storage");
  BitmapInfo info;
  info.width = static_cast<uint16_t>(width);
  info.height = static_cast<uint16_t>(height);
  info.type = kImageTypeRgba16;
  if (!storage->ReserveImage(&info, StandInManager(), 1)) Fail("storage refused");
  BMM_Color_64* pixels = reinterpret_cast<BMM_Color_64*>(StandInStoragePixels(storage));
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t pixelBytes = size > 20 ? size - 20 : 0;
  for (size_t i = 0; i < count; ++i) {
    uint16_t channel[4];
    for (size_t c = 0; c < 4; ++c) {
      // With 10 pixel bytes, pixel 1 channel 1 is at offset 10 % 10 = 0 and so reads from byte 20
      // again. If the offset falls on the last byte, the channel's high byte reads as 0.
      const size_t index = pixelBytes == 0 ? 0 : 20 + (i * 8 + c * 2) % pixelBytes;
      channel[c] = static_cast<uint16_t>(At(data, size, index) | (At(data, size, index + 1) << 8));
    }
    pixels[i] = {channel[0], channel[1], channel[2], channel[3]};
  }
  const std::vector<BMM_Color_64> before(pixels, pixels + count);

  Bitmap* bitmap = new Bitmap(StandInManager(), storage);
  filter.SetSource(bitmap);
  const int answer = filter.ApplyFilter(hostWindow);
  if (answer != 0 && answer != 1) Fail("the pass answered neither 0 nor 1");
  // When a stop was asked for, both answers are accepted, since the pass may finish before that
  // query number is reached.
  if (abortAtQuery < 0 && answer != 1) Fail("a pass that was not stopped failed");
  // Alpha must survive a stopped pass too. Equal pixels are compared only after a complete one,
  // because a stopped pass may have rewritten one of them and not the other.
  for (size_t i = 0; i < count; ++i) {
    if (pixels[i].a != before[i].a) Fail("the pass changed alpha");
    // The pass is a function of the pixel: equal pixels stay equal.
    for (size_t j = 0; j < i && answer == 1; ++j) {
      if (SameColour(before[i], before[j]) && !SameColour(pixels[i], pixels[j]))
        Fail("equal pixels came out different");
    }
  }
  // Both are deleted here, the bitmap before the storage it was given, so that the live count can
  // return to its starting value.
  delete bitmap;
  delete storage;
  if (StandInLiveStorages() != liveBefore) Fail("a storage was left alive");
  return 0;
}

}  // namespace fuzz
