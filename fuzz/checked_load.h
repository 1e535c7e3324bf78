// One whole load of a document from memory, checked for what every load
// must keep: a storage and no report, or exactly one report whose answer is
// the status and no storage; no storage left alive; no row read or written
// outside the storage. What the load gave is kept for comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/standin.h"
#include "psd/psd_reader.h"

namespace fuzz {

struct LoadRecord {
  bool loaded = false;
  BMMRES status = 0;
  StandInErrorRecord error = {};  // what the reporter was told (calls 0 when loaded)
  // With a storage: its own description, its layout and a copy of its bytes.
  int width = 0, height = 0, type = 0;
  int storageType = 0, bytesPerPixel = 0, paletteCount = 0;
  std::vector<uint8_t> pixels;
  std::vector<PaletteColor> palette;  // 256 entries for an indexed storage
};

// Loads the bytes with a reader that `configure` has set up first (which
// form of the compositor), aborting through Fail on a broken invariant.
LoadRecord LoadWithChecks(const uint8_t* data, size_t size, void (*configure)(PsdReader& reader));

}  // namespace fuzz
