// A whole PNG read into a raster through plughost's row interface, for the
// test programs that compare images sample by sample.
#pragma once

#include <algorithm>
#include <string>

#include "png_io.h"
#include "raster.h"

// ReadPngRows into `raster`, which takes the shape read (without palette).
inline bool ReadRaster(const std::string& path, Raster* raster, std::string* error) {
  PngRowSink sink;
  sink.begin = [raster](const PngShape& shape) {
    raster->Allocate(shape.width, shape.height, shape.channels, shape.bitDepth);
    raster->palette.clear();
    return true;
  };
  sink.row = [raster](int y, const uint16_t* row) {
    std::copy(row, row + raster->RowSamples(), raster->Row(y));
    return true;
  };
  return ReadPngRows(path, sink, error);
}
