// Whole PNG files to and from a raster through plughost's row interface, for
// the test programs that make images or compare them sample by sample.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "png/png_io.h"
#include "png/raster.h"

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

// `raster` as a new PNG file at `path` (a narrow path: the test programs'
// own files); false with a message.
inline bool WriteRaster(const std::string& path, const Raster& raster, std::string* error,
                        const PngWriteOptions& options = PngWriteOptions()) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create " + path;
    return false;
  }
  const bool written = WritePngRows(file, path, raster, RasterRows(raster), options, error);
  if (std::fclose(file) != 0 && written) {
    *error = path + ": write failed";
    return false;
  }
  return written;
}

// Whether two rasters have the same size, channels and bit depth.
inline bool SameShape(const Raster& a, const Raster& b) {
  return a.width == b.width && a.height == b.height && a.channels == b.channels &&
         a.bitDepth == b.bitDepth;
}

// The samples in which two rasters of the same shape differ: how many, and
// the index of the first (0 when none).
struct SampleDifference {
  size_t count = 0;
  size_t first = 0;
};

inline SampleDifference CompareSamples(const Raster& a, const Raster& b) {
  SampleDifference difference;
  for (size_t i = 0; i < a.samples.size(); ++i) {
    if (a.samples[i] == b.samples[i]) continue;
    if (difference.count++ == 0) difference.first = i;
  }
  return difference;
}
