// What each plughost made of each input, as the parity step records it, and
// how two such records differ.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace parity {

// One line of a side's outcomes file: KEY <tab> KIND [<tab> TEXT], KIND one
// of "written" (KEY.png is in the side's output folder), "failed" (TEXT is
// what plughost printed for it), "crashed" (TEXT: the status) or "hung".
struct Outcome {
  std::string kind;
  std::string text;
};

struct Outcomes {
  std::vector<std::string> keys;  // in file order
  std::map<std::string, Outcome> byKey;
};

// False with the reason when the file cannot be read or a line is not of
// that form.
bool ReadOutcomes(const std::string& path, Outcomes* outcomes, std::string* error);

// The Windows plughost's text as the native one would print it: carriage
// returns dropped, and "\" as "/" (plughost.exe joins an output folder and a
// name with the system's separator; the inputs and folders are given as
// relative paths, so nothing else of a path differs). A failure's texts are
// compared in this form on both sides, so that a "\" of a document's own,
// in a layer's name, stays one.
std::string NativeForm(std::string text);

// How the two images differ ("" when they hold the same size, channels, bit
// depth and every sample); a file that cannot be read is a difference.
std::string PixelDifference(const std::string& native, const std::string& windows);

struct Difference {
  std::string kind;    // "" (the same), "crash", "outcome", "text" or "pixels"
  std::string detail;
};

// How the Windows outcome differs from the native one; `nativePng` and
// `windowsPng` are the outputs' paths when both were written.
Difference Compare(const Outcome& native, const Outcome& windows, const std::string& nativePng,
                   const std::string& windowsPng);

}  // namespace parity
