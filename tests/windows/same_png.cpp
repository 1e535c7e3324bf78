// same_png A.png B.png: answers 0 when both files hold the same image (size,
// channels, bit depth and every sample), whatever their compression; prints
// the first difference otherwise.
#include <cstdio>
#include <string>

#include "raster_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: same_png A.png B.png\n");
    return 2;
  }
  Raster a, b;
  std::string error;
  if (!ReadRaster(argv[1], &a, &error) || !ReadRaster(argv[2], &b, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!SameShape(a, b)) {
    std::fprintf(stderr, "%dx%d, %d channels of %d bits against %dx%d, %d channels of %d bits\n",
                 a.width, a.height, a.channels, a.bitDepth, b.width, b.height, b.channels,
                 b.bitDepth);
    return 1;
  }
  const SampleDifference difference = CompareSamples(a, b);
  if (difference.count != 0) {
    const size_t i = difference.first;
    const size_t pixel = i / a.channels;
    std::fprintf(stderr, "pixel (%zu, %zu) channel %zu: %u against %u\n", pixel % a.width,
                 pixel / a.width, i % a.channels, a.samples[i], b.samples[i]);
    return 1;
  }
  std::printf("%s and %s: the same %dx%d image\n", argv[1], argv[2], a.width, a.height);
  return 0;
}
