// An image held whole, as the curve's plot is drawn, handed to the PNG
// writer a row at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "png/png_io.h"

struct Raster : PngShape {
  std::vector<uint16_t> samples;

  uint16_t* Row(int y) { return samples.data() + static_cast<size_t>(y) * RowSamples(); }
  const uint16_t* Row(int y) const { return samples.data() + static_cast<size_t>(y) * RowSamples(); }
  // Sets the size and zero-fills the samples; throws std::bad_alloc.
  void Allocate(int w, int h, int c, int depth);
};

// The rows of a raster, which must outlive the source.
PngRowSource RasterRows(const Raster& raster);
