// The raster of png_io.h and what both PNG codecs (libpng's, and zlib's
// alone) share: the colour type, the empty-image check, a whole raster read
// and written through the codecs' row interfaces, a PNG written by path.
#include <algorithm>
#include <cstdio>

#include "png_io.h"
#include "system_io.h"

void Raster::Allocate(int w, int h, int c, int depth) {
  width = w;
  height = h;
  channels = c;
  bitDepth = depth;
  // The cast makes the whole product size_t: 30000 x 30000 x 4 is 3,600,000,000 samples, more than
  // a 32-bit int holds. Earlier samples are overwritten with zeros; the palette is left alone.
  samples.assign(static_cast<size_t>(w) * h * c, 0);
}

int PngColorType(const PngShape& shape) {
  // Tested before the channel count, because an indexed image has one channel and would otherwise
  // be taken for gray, type 0.
  if (!shape.palette.empty()) return 3;
  switch (shape.channels) {
    case 2: return 4;
    case 3: return 2;
    case 4: return 6;
    default: return 0;
  }
}

bool CanWritePng(const PngShape& shape, std::string* error) {
  if (shape.width > 0 && shape.height > 0) return true;
  *error = "cannot write an empty image (" + std::to_string(shape.width) + "x" +
           std::to_string(shape.height) + ") as PNG";
  return false;
}

PngRowSource RasterRows(const Raster& raster) {
  return [&raster](int y, uint16_t* row) {
    std::copy(raster.Row(y), raster.Row(y) + raster.RowSamples(), row);
    return true;
  };
}

bool ReadPng(const std::string& path, Raster* raster, std::string* error) {
  PngRowSink sink;
  sink.begin = [&](const PngShape& shape) {
    raster->Allocate(shape.width, shape.height, shape.channels, shape.bitDepth);
    // Allocate does not touch the palette, so one from an earlier use of the raster would make it
    // look indexed.
    raster->palette.clear();
    return true;
  };
  sink.row = [&](int y, const uint16_t* row) {
    std::copy(row, row + raster->RowSamples(), raster->Row(y));
    return true;
  };
  return ReadPngRows(path, sink, error);
}

bool WritePng(FILE* file, const std::string& name, const Raster& raster,
              const PngWriteOptions& options, std::string* error) {
  // The raster serves twice: as the PngShape that describes the image and as the source of its
  // rows.
  return WritePngRows(file, name, raster, RasterRows(raster), options, error);
}

bool WritePng(const std::string& path, const Raster& raster, std::string* error) {
  FILE* file = OpenStream(path, "wb");
  if (file == nullptr) {
    *error = "cannot create " + path;
    return false;
  }
  bool written = false;
  try {
    written = WritePng(file, path, raster, PngWriteOptions(), error);
  } catch (...) {
    // WritePng can throw, and the stream has to be closed before the exception goes on.
    std::fclose(file);
    throw;
  }
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
  // When writing had already failed, its own message is kept.
  if (std::fclose(file) != 0 && written) {
    *error = path + ": write failed";
    return false;
  }
  return written;
}
