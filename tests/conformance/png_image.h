// Reads a PNG file into 8-bit samples with libpng's simplified interface.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace conformance {

struct PngImage {
  int width = 0, height = 0, channels = 0;  // channels: 1 gray or 3 RGB
  std::vector<uint8_t> samples;             // rows top to bottom
};

// `channels` 3 converts gray files to RGB; 1 converts colour files to gray.
inline bool ReadPng(const std::string& path, int channels, PngImage* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->channels = channels;
  out->samples.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out->samples.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace conformance
