// PNG files as the tests see them: read without any conversion, so that the
// colour type, the bit depth, the palette and every sample are what the file
// holds; written from exact samples to make inputs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PngFile {
  int width = 0;
  int height = 0;
  int colorType = -1;  // PNG_COLOR_TYPE_*
  int bitDepth = 0;
  int channels = 0;
  std::vector<uint16_t> samples;  // rows top to bottom, `channels` a pixel
  std::vector<std::array<uint8_t, 3>> palette;

  uint16_t At(int x, int y, int channel) const {
    return samples[(static_cast<size_t>(y) * width + x) * channels + channel];
  }
};

// False with a message when the file is not a readable PNG.
bool ReadPngFile(const std::string& path, PngFile* png, std::string* error);
// Writes gray, gray+alpha, RGB or RGBA samples of depth 8 or 16.
void WritePngFile(const std::string& path, const PngFile& png);
