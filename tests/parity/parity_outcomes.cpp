/*
 * Loads one side's outcomes and decides how a pair of outcomes differs. Compare goes from coarse
 * to fine, crash, then kind, then text or pixels, and reports only the first difference it meets.
 * Images are opened last, through PixelDifference, whose empty answer means equal.
 */
#include "parity_outcomes.h"

#include <fstream>
#include <new>

#include "raster_file.h"

namespace parity {

namespace {

std::string Shown(const Outcome& outcome) {
  return outcome.text.empty() ? outcome.kind : outcome.kind + " (" + outcome.text + ")";
}

}  // namespace

// Adds to what the outcomes already hold, and on a malformed line the entries before it stay. An
// empty line counts as malformed, having no tab.
bool ReadOutcomes(const std::string& path, Outcomes* outcomes, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot read";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) {
      *error = path + ":" + std::to_string(number) + ": not KEY<tab>KIND[<tab>TEXT]";
      return false;
    }
    const size_t second = line.find('\t', tab + 1);
    Outcome outcome;
    outcome.kind = line.substr(tab + 1, second == std::string::npos ? std::string::npos : second - tab - 1);
    // Later tabs belong to the text, as only the first two separate fields.
    if (second != std::string::npos) outcome.text = line.substr(second + 1);
    const std::string key = line.substr(0, tab);
    // The first line for a key wins; listing a key only when it was inserted keeps repeats out of
    // the order.
    if (outcomes->byKey.emplace(key, outcome).second) outcomes->keys.push_back(key);
  }
  return true;
}

std::string NativeForm(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    out += c == '\\' ? '/' : c;
  }
  return out;
}

std::string PixelDifference(const std::string& native, const std::string& windows) {
  Raster a, b;
  std::string error;
  try {
    // A size that cannot be allocated becomes a reported difference instead of ending the
    // comparison.
    if (!ReadRaster(native, &a, &error) || !ReadRaster(windows, &b, &error)) return error;
  } catch (const std::bad_alloc&) {
    return "out of memory reading " + native + " or " + windows;
  }
  const auto shape = [](const Raster& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + ", " + std::to_string(r.channels) +
           " channels of " + std::to_string(r.bitDepth) + " bits";
  };
  // The sample arithmetic below uses the first image's width and channels for both, so the shapes
  // must match first.
  if (!SameShape(a, b)) return shape(a) + " against " + shape(b);
  const SampleDifference difference = CompareSamples(a, b);
  const size_t differing = difference.count, first = difference.first;
  if (differing == 0) return "";
  // Samples are interleaved by channel, row after row: index 4 in a gray image 3 wide is pixel 4,
  // at column 1, row 1.
  const size_t pixel = first / static_cast<size_t>(a.channels);
  return std::to_string(differing) + " samples differ; the first at (" +
         std::to_string(pixel % static_cast<size_t>(a.width)) + ", " +
         std::to_string(pixel / static_cast<size_t>(a.width)) + ") channel " +
         std::to_string(first % static_cast<size_t>(a.channels)) + ": " + std::to_string(a.samples[first]) +
         " native, " + std::to_string(b.samples[first]) + " Windows";
}

Difference Compare(const Outcome& native, const Outcome& windows, const std::string& nativePng,
                   const std::string& windowsPng) {
  const auto broke = [](const Outcome& o) { return o.kind == "crashed" || o.kind == "hung"; };
  // Tested before the kinds are compared, so a crash on both sides is still reported.
  if (broke(native) || broke(windows))
    return {"crash", "native " + Shown(native) + "; Windows " + Shown(windows)};
  if (native.kind != windows.kind)
    return {"outcome", "native " + Shown(native) + "; Windows " + Shown(windows)};
  if (native.kind == "failed") {
    // Both texts are normalised for the comparison, but the detail shows the native one as it was
    // printed.
    const std::string text = NativeForm(windows.text);
    if (text == NativeForm(native.text)) return {};
    return {"text", "native: " + native.text + " | Windows: " + text};
  }
  const std::string pixels = PixelDifference(nativePng, windowsPng);
  if (pixels.empty()) return {};
  return {"pixels", pixels};
}

}  // namespace parity
