// The 16-bit images and settings blocks of the filter's parity check:
//   make_filter_images DIR
// writes DIR/images/*.png (gray, gray+alpha, RGB and RGBA at odd sizes, and
// ramps through all 65,536 levels) and DIR/settings/*.block (16-byte blocks
// at the limits the filter takes, and a few it refuses). Deterministic.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>

#include "raster_file.h"

namespace {

namespace fs = std::filesystem;

// Samples of a fixed pseudo-random sequence, with the extremes 0 and 65535
// and their neighbours at the start, so that even a 1x1 image has one.
bool WriteNoise(const fs::path& folder, const char* kind, int channels, int width, int height) {
  Raster raster;
  raster.Allocate(width, height, channels, 16);
  std::mt19937 random(static_cast<uint32_t>(channels * 7919 + width * 31 + height));
  const uint16_t extremes[] = {65535, 0, 1, 65534, 32768, 32767, 257, 65280};
  for (size_t i = 0; i < raster.samples.size(); ++i)
    raster.samples[i] = i < 8 ? extremes[i] : static_cast<uint16_t>(random());
  const std::string name = std::string(kind) + "-" + std::to_string(width) + "x" + std::to_string(height);
  std::string error;
  if (WriteRaster((folder / (name + ".png")).string(), raster, &error)) return true;
  std::fprintf(stderr, "make_filter_images: %s\n", error.c_str());
  return false;
}

// 256 x 256 pixels, each level once: gray, and RGB with the level in one
// channel and its complement and a shifted copy in the others.
bool WriteRamps(const fs::path& folder) {
  for (int channels : {1, 3}) {
    Raster raster;
    raster.Allocate(256, 256, channels, 16);
    for (size_t level = 0; level < 65536; ++level) {
      uint16_t* pixel = raster.samples.data() + level * static_cast<size_t>(channels);
      pixel[0] = static_cast<uint16_t>(level);
      if (channels == 3) {
        pixel[1] = static_cast<uint16_t>(65535 - level);
        pixel[2] = static_cast<uint16_t>(level * 257);
      }
    }
    std::string error;
    const std::string name = channels == 1 ? "ramp-gray.png" : "ramp-rgb.png";
    if (!WriteRaster((folder / name).string(), raster, &error)) {
      std::fprintf(stderr, "make_filter_images: %s\n", error.c_str());
      return false;
    }
  }
  return true;
}

bool WriteBlock(const fs::path& folder, const char* name, uint32_t version, uint32_t mode,
                float contrast, float brightness) {
  unsigned char block[16];
  const uint32_t words[4] = {version, mode, 0, 0};
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < 4; ++i) block[4 * w + i] = static_cast<unsigned char>(words[w] >> (8 * i));
  for (int f = 0; f < 2; ++f) {
    uint32_t bits = 0;
    std::memcpy(&bits, f == 0 ? &contrast : &brightness, sizeof bits);
    for (int i = 0; i < 4; ++i) block[8 + 4 * f + i] = static_cast<unsigned char>(bits >> (8 * i));
  }
  FILE* file = std::fopen((folder / (std::string(name) + ".block")).string().c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(block, 1, sizeof block, file) == sizeof block;
  return std::fclose(file) == 0 && written;
}

bool WriteBlocks(const fs::path& folder) {
  const float belowOne = std::nextafter(1.0f, 0.0f);
  const float aboveOne = std::nextafter(1.0f, 2.0f);
  const float tiny = std::numeric_limits<float>::denorm_min();
  return WriteBlock(folder, "derived-just-under-limits", 100, 0, belowOne, -belowOne) &&
         WriteBlock(folder, "absolute-tiny", 100, 1, tiny, -tiny) &&
         WriteBlock(folder, "absolute-negative-zero", 100, 1, -0.0f, -0.0f) &&
         WriteBlock(folder, "derived-limits", 100, 0, -1.0f, 1.0f) &&
         // Refused by plughost before the filter runs: the texts must agree.
         WriteBlock(folder, "refused-contrast-just-over", 100, 0, aboveOne, 0.0f) &&
         WriteBlock(folder, "refused-brightness-nan", 100, 1, 0.5f, std::nanf("")) &&
         WriteBlock(folder, "refused-mode-2", 100, 2, 0.0f, 0.0f) &&
         WriteBlock(folder, "refused-version-101", 101, 0, 0.0f, 0.0f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_filter_images DIR\n");
    return 2;
  }
  const fs::path images = fs::path(argv[1]) / "images";
  const fs::path settings = fs::path(argv[1]) / "settings";
  std::error_code error;
  fs::create_directories(images, error);
  fs::create_directories(settings, error);
  const struct {
    const char* kind;
    int channels;
  } kinds[] = {{"gray", 1}, {"gray-alpha", 2}, {"rgb", 3}, {"rgba", 4}};
  const int sizes[][2] = {{1, 1}, {3, 7}, {257, 3}, {64, 48}};
  for (const auto& kind : kinds)
    for (const auto& size : sizes)
      if (!WriteNoise(images, kind.kind, kind.channels, size[0], size[1])) return 1;
  if (!WriteRamps(images) || !WriteBlocks(settings)) {
    std::fprintf(stderr, "make_filter_images: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
