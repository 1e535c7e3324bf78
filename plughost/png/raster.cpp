/*
 * Sizes a raster's zeroed samples and serves its rows as copies.
 */
#include "png/raster.h"

#include <algorithm>

void Raster::Allocate(int w, int h, int c, int depth) {
  width = w;
  height = h;
  channels = c;
  bitDepth = depth;
  samples.assign(static_cast<size_t>(w) * h * c, 0);
}

// The source keeps a reference, so `raster` must outlive it.
PngRowSource RasterRows(const Raster& raster) {
  return [&raster](int y, uint16_t* row) {
    std::copy(raster.Row(y), raster.Row(y) + raster.RowSamples(), row);
    return true;
  };
}
