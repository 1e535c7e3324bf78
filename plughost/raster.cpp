// The raster of png_io.h, shared by the libpng and the stored PNG codecs.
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
