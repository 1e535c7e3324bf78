// What a PNG holds apart from its pixels, as both PNG codecs (libpng's, and
// zlib's alone) take it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Rows top to bottom, `channels` samples a pixel (1 gray, 2 gray+alpha,
// 3 RGB, 4 RGBA), each sample 0..255 when `bitDepth` is 8 and 0..65535 when
// it is 16. With a palette, `channels` is 1 and the samples are palette
// indexes.
struct PngShape {
  int width = 0;
  int height = 0;
  int channels = 0;
  int bitDepth = 8;
  std::vector<uint8_t> palette;  // r, g, b per entry; empty when not indexed

  size_t RowSamples() const { return static_cast<size_t>(width) * channels; }
};

// The PNG colour type the image is written as: 0 gray, 2 RGB, 3 palette,
// 4 gray+alpha, 6 RGBA.
int PngColorType(const PngShape& shape);
// False, with the message, for an image without pixels, which no PNG holds.
bool CanWritePng(const PngShape& shape, std::string* error);
