// Sizing the bands and allocating what they use.
#include "psd/banded_work.h"

#include <new>

#include "psd/band_decoder.h"
#include "psd/band_rows.h"
#include "psd/packbits_row.h"

namespace {

// Band buffers, per canvas column: six channel slots of one byte, three
// accumulators of four, and, with dissolve records, a draw cursor of four.
// Bands are sized to keep these near 2 MiB, so that a record's pass over the
// band stays in the processor's caches.
constexpr size_t kBandBytes = size_t{2} << 20;
constexpr size_t kBytesPerBandPixel = 6 + 3 * 4 + 4;
constexpr int kMostBandRows = 64;

}  // namespace

bool BandedWork::Allocate(const LayerSet& set, int canvasWidth, int height) {
  width = canvasWidth > 0 ? canvasWidth : 0;
  const size_t columns = canvasWidth > 0 ? static_cast<size_t>(canvasWidth) : 1;
  bandRows = BandRowsFor(kBytesPerBandPixel * columns, kBandBytes, kMostBandRows, height);
  bandPixels = columns * static_cast<size_t>(bandRows);
  const int count = set.count > 0 ? set.count : 1;
  if (!plans.byRecord.Allocate(static_cast<size_t>(count))) return false;
  for (OwnedArray<int32_t>& channel : accumulator)
    if (!channel.Allocate(bandPixels)) return false;
  if (set.file != nullptr) {
    if (!band.decoder.Reset(new (std::nothrow) BandDecoder(set.file, set))) return false;
    band.stride = columns + kPackBitsSlack;
    for (OwnedArray<uint8_t>& slot : band.slots)
      if (!slot.Allocate(band.stride * static_cast<size_t>(bandRows))) return false;
  }
  return weights.alpha.Allocate(columns) && blended.Allocate(columns);
}
