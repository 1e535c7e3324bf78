/*
 * Maps a shape to its PNG colour type and refuses empty sizes.
 */
#include "png/png_shape.h"

int PngColorType(const PngShape& shape) {
  // Tested first, since an indexed image's single channel would otherwise pass for gray.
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
