// The raster of png_io.h and a PNG written by path, shared by the libpng
// and the stored PNG codecs.
#include <cstdio>
#include <new>

#include "png_io.h"

bool Raster::Allocate(int w, int h, int c, int depth) {
  width = w;
  height = h;
  channels = c;
  bitDepth = depth;
  try {
    samples.assign(static_cast<size_t>(w) * h * c, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const Raster& raster, std::string* error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create " + path;
    return false;
  }
  const bool written = WritePng(file, path, raster, PngWriteOptions(), error);
  if (std::fclose(file) != 0 && written) {
    *error = path + ": write failed";
    return false;
  }
  return written;
}
