// The filter's pass against a plain loop doing the same per-pixel work over
// the same bytes, measured in the same run:
//   ContrastPass    ApplyFilter over a 4096 × 4096 16-bit RGBA stand-in bitmap
//   PlainContrast   the index, the table's delta, the offset and the clamp
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "contrast/contrast_filter.h"
#include "host/standin.h"
#include "platform/headless.h"

namespace {

LRESULT CALLBACK QuietHost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProgressMessage || message == kAbortQueryMessage) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

constexpr int kFilterSize = 4096;

// A 16-bit RGBA stand-in storage with a spread of levels.
BitmapStorage* FilterSource() {
  BitmapStorage* storage = BMMCreateStorage(StandInManager(), kImageTypeRgba16);
  BitmapInfo info;
  info.width = kFilterSize;
  info.height = kFilterSize;
  info.type = kImageTypeRgba16;
  if (storage == nullptr || storage->ReserveImage(&info, StandInManager(), 1) == 0) {
    delete storage;
    return nullptr;
  }
  BMM_Color_64* pixels = reinterpret_cast<BMM_Color_64*>(StandInStoragePixels(storage));
  for (int i = 0; i < kFilterSize * kFilterSize; ++i) {
    const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
    pixels[i] = {static_cast<uint16_t>(h), static_cast<uint16_t>(h >> 7), static_cast<uint16_t>(h >> 13), 65535};
  }
  return storage;
}

void ContrastPass(benchmark::State& state) {
  BitmapStorage* storage = FilterSource();
  HWND host = CreateHostWindow(QuietHost);
  if (storage == nullptr || host == nullptr) {
    state.SkipWithError("no bitmap");
    delete storage;
    return;
  }
  Bitmap bitmap(StandInManager(), storage);
  ContrastFilter filter;
  filter.settings.contrast = 0.3f;
  filter.settings.brightness = 0.05f;
  filter.settings.absolute = static_cast<int>(state.range(0));
  filter.SetSource(&bitmap);
  for (auto _ : state) {
    if (filter.ApplyFilter(host) != 1) state.SkipWithError("pass failed");
  }
  DestroyWindow(host);
  delete storage;
}

// The same per-pixel work in a plain loop over the same bytes: the index, the
// table's delta, the offset and the clamp.
void PlainContrast(benchmark::State& state) {
  BitmapStorage* storage = FilterSource();
  if (storage == nullptr) {
    state.SkipWithError("no bitmap");
    return;
  }
  ContrastFilter filter;
  filter.settings.contrast = 0.3f;
  filter.BuildTransferTable();
  const uint16_t* table = filter.transferTable.Get();
  const int offset = static_cast<int>(0.05f * 65535.0);
  const bool absolute = state.range(0) != 0;
  BMM_Color_64* pixels = reinterpret_cast<BMM_Color_64*>(StandInStoragePixels(storage));
  auto clamp = [](int v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v)); };
  for (auto _ : state) {
    for (int i = 0; i < kFilterSize * kFilterSize; ++i) {
      BMM_Color_64& p = pixels[i];
      int index = absolute ? std::max(p.r, std::max(p.g, p.b)) : (p.r + p.g + p.b) / 3;
      const int shift = table[index] - index + offset;
      p.r = clamp(p.r + shift);
      p.g = clamp(p.g + shift);
      p.b = clamp(p.b + shift);
    }
    benchmark::DoNotOptimize(pixels);
  }
  delete storage;
}

BENCHMARK(ContrastPass)->ArgName("absolute")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainContrast)->ArgName("absolute")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
