// The raster of png_io.h and what both PNG codecs (libpng's, and zlib's
// alone) share: the colour type, the empty-image check, a PNG written by path.
#include <cstdio>

#include "png_io.h"
#include "system_io.h"

void Raster::Allocate(int w, int h, int c, int depth) {
  width = w;
  height = h;
  channels = c;
  bitDepth = depth;
  samples.assign(static_cast<size_t>(w) * h * c, 0);
}

int PngColorType(const Raster& raster) {
  if (!raster.palette.empty()) return 3;
  switch (raster.channels) {
    case 2: return 4;
    case 3: return 2;
    case 4: return 6;
    default: return 0;
  }
}

bool CanWritePng(const Raster& raster, std::string* error) {
  if (raster.width > 0 && raster.height > 0) return true;
  *error = "cannot write an empty image (" + std::to_string(raster.width) + "x" +
           std::to_string(raster.height) + ") as PNG";
  return false;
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
    std::fclose(file);
    throw;
  }
  if (std::fclose(file) != 0 && written) {
    *error = path + ": write failed";
    return false;
  }
  return written;
}
