// A catalogue of small documents made with the test document writer, one per
// feature the reader has a path for: every blend key, masks in each of their
// modes, clipping chains, blending ranges, transparency, hidden layers,
// grayscale, indexed and RGB, raw and run-length layers and merged images.
// The fuzzers start from them (written out by psd_seed_writer) and the
// robustness sweep mutates them; each one loads as it stands.
#pragma once

#include <string>
#include <vector>

#include "psd_writer.h"

namespace seeds {

struct NamedBytes {
  std::string name;  // a file name: letters, digits, '-' and '_'
  psdw::Bytes bytes;
};

// Whole documents, for the load and the image information fuzzers.
std::vector<NamedBytes> SeedDocuments();

// The documents above and more for the compositor equivalence fuzzer: tall
// canvases of several bands, dissolve records, spans of odd widths.
std::vector<NamedBytes> CompositingSeeds();

// Inputs of the run-length fuzzer, in its layout (see fuzz/rle_rows_target.cpp).
std::vector<NamedBytes> RleSeeds();

// Inputs of the settings fuzzer, in its layout (see fuzz/contrast_settings_target.cpp).
std::vector<NamedBytes> SettingsSeeds();

}  // namespace seeds
