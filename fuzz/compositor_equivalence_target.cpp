// The banded compositor, on the wide lanes (where the processor has them)
// and on two, against the per-pixel walk: the same document must give the
// same outcome, the same storage to the byte and the same number of dissolve
// draws in all three forms.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "checked_load.h"
#include "fuzz_targets.h"

namespace fuzz {

namespace {

// Every load starts the runtime's generator from here.
const unsigned kDrawSeed = 1729;

// The draws made since std::srand(kDrawSeed): where the generator's next
// values stand in the sequence from the seed. A window of three 31-bit
// values matches at one place only, in practice; the search costs one draw
// per draw the load made.
uint64_t DrawsSinceSeed() {
  const int kWindow = 3;
  int next[kWindow];
  for (int& value : next) value = std::rand();
  std::srand(kDrawSeed);
  int window[kWindow];
  for (int& value : window) value = std::rand();
  uint64_t draws = 0;
  while (std::memcmp(window, next, sizeof window) != 0) {
    std::memmove(window, window + 1, sizeof window - sizeof window[0]);
    window[kWindow - 1] = std::rand();
    ++draws;
  }
  return draws;
}

struct Form {
  const char* name;
  void (*configure)(PsdReader& reader);
};

const Form kBandedWide = {"the banded load on wide lanes", [](PsdReader& reader) {
                            reader.SetCompositorForm(CompositorForm::kBandedWideLanes);
                          }};
const Form kBandedNarrow = {"the banded load on two lanes", [](PsdReader& reader) {
                              reader.SetCompositorForm(CompositorForm::kBandedTwoLanes);
                            }};
const Form kWalk = {"the per-pixel walk", [](PsdReader& reader) {
                      reader.SetCompositorForm(CompositorForm::kPerPixelWalk);
                    }};

struct Outcome {
  LoadRecord load;
  uint64_t draws;
};

Outcome LoadAs(const Form& form, const uint8_t* data, size_t size) {
  std::srand(kDrawSeed);
  Outcome outcome;
  outcome.load = LoadWithChecks(data, size, form.configure);
  outcome.draws = DrawsSinceSeed();
  return outcome;
}

// printf into a string, for the failure messages.
__attribute__((format(printf, 1, 2))) std::string Text(const char* format, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

// What differs between two refusals, or "" when they are the same report.
std::string ReportDifference(const LoadRecord& a, const LoadRecord& b) {
  if (a.status != b.status) return Text("status %d against %u", a.status, b.status);
  if (a.error.form != b.error.form) return Text("report form %d against %d", a.error.form, b.error.form);
  if (a.error.code != b.error.code) return Text("report code %d against %d", a.error.code, b.error.code);
  if (std::strcmp(a.error.text, b.error.text) != 0)
    return Text("report text \"%s\" against \"%s\"", a.error.text, b.error.text);
  return "";
}

// What differs between two storages, or "" when they are the same.
std::string StorageDifference(const LoadRecord& a, const LoadRecord& b) {
  if (a.width != b.width || a.height != b.height)
    return Text("size %dx%d against %dx%d", a.width, a.height, b.width, b.height);
  if (a.type != b.type) return Text("image type %d against %d", a.type, b.type);
  if (a.storageType != b.storageType || a.bytesPerPixel != b.bytesPerPixel)
    return Text("a storage of type %d, %d bytes a pixel, against type %d, %d bytes", a.storageType,
                a.bytesPerPixel, b.storageType, b.bytesPerPixel);
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] == b.pixels[i]) continue;
    const size_t pixel = i / static_cast<size_t>(a.bytesPerPixel);
    return Text("byte %zu of the pixel at column %zu, row %zu: %d against %d",
                i % static_cast<size_t>(a.bytesPerPixel), pixel % static_cast<size_t>(a.width),
                pixel / static_cast<size_t>(a.width), a.pixels[i], b.pixels[i]);
  }
  if (a.paletteCount != b.paletteCount)
    return Text("%d palette entries against %d", a.paletteCount, b.paletteCount);
  for (size_t i = 0; i < a.palette.size() && i < b.palette.size(); ++i) {
    const PaletteColor& x = a.palette[i];
    const PaletteColor& y = b.palette[i];
    if (x.r != y.r || x.g != y.g || x.b != y.b)
      return Text("palette entry %zu: %d,%d,%d against %d,%d,%d", i, x.r, x.g, x.b, y.r, y.g, y.b);
  }
  return "";
}

std::string Difference(const Outcome& banded, const Outcome& walk) {
  const LoadRecord& a = banded.load;
  const LoadRecord& b = walk.load;
  if (a.loaded != b.loaded)
    return a.loaded ? Text("a storage against a refusal (status %d)", b.status)
                    : Text("a refusal (status %d) against a storage", a.status);
  if (!a.loaded) return ReportDifference(a, b);
  const std::string storage = StorageDifference(a, b);
  if (!storage.empty()) return storage;
  // Only a storage shows the draws: a refused load may stop at another
  // point of its work in each form.
  if (banded.draws != walk.draws)
    return Text("%llu dissolve draws against %llu", static_cast<unsigned long long>(banded.draws),
                static_cast<unsigned long long>(walk.draws));
  return "";
}

void ExpectSame(const Form& form, const Outcome& banded, const Outcome& walk) {
  const std::string difference = Difference(banded, walk);
  if (difference.empty()) return;
  const std::string what = std::string(form.name) + " and " + kWalk.name + " differ: " + difference;
  Fail(what.c_str());
}

}  // namespace

int CompositorEquivalenceInput(const uint8_t* data, size_t size) {
  const Outcome walk = LoadAs(kWalk, data, size);
  ExpectSame(kBandedWide, LoadAs(kBandedWide, data, size), walk);
  ExpectSame(kBandedNarrow, LoadAs(kBandedNarrow, data, size), walk);
  return 0;
}

}  // namespace fuzz
