// The PNG codec that plughost uses where the target has no libpng: what it
// writes is a PNG that zlib inflates, and reading it back gives the raster
// that was written (palettes expanded to RGB, as with libpng); compressed data
// it cannot inflate is refused with a message.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "png_io.h"

namespace {

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("stored_png_") + std::to_string(::getpid()) + "_" + name))
      .string();
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  // `c` is an int so that EOF stays distinct from the byte 0xFF, which as a signed char would end
  // the loop early.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  return bytes;
}

// PNG stores lengths with the high byte first: 00 00 01 02 is 258. The first byte is cast because
// an int shifted left by 24 would overflow for 0x80 and above.
uint32_t Big32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
}

// The concatenated IDAT data of a PNG file, and where the first IDAT's data starts.
std::vector<uint8_t> ImageData(const std::vector<uint8_t>& png, size_t* firstData) {
  std::vector<uint8_t> data;
  // Chunks start after the 8-byte signature. Each has 12 bytes besides its data, 4 of length, 4 of
  // type and a 4-byte CRC at the end, so the data starts 8 bytes in and the next chunk 12 + length
  // on.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = Big32(png.data() + at);
    if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) {
      if (data.empty()) *firstData = at + 8;
      data.insert(data.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    }
    at += 12 + length;
  }
  return data;
}

struct RasterCase {
  const char* name;
  int width, height, channels, depth;
  bool palette;
};

Raster Make(const RasterCase& c) {
  Raster raster;
  EXPECT_TRUE(raster.Allocate(c.width, c.height, c.channels, c.depth));
  const uint32_t top = c.depth == 16 ? 65535 : (c.palette ? 5 : 255);
  // Scatters the samples over 0 to `top`, the same on each run; for i = 1 the shift gives
  // 20737779, which is 243 in an 8-bit raster and index 3 in a palette one. The remainder keeps an
  // index within the six entries filled in below.
  for (size_t i = 0; i < raster.samples.size(); ++i)
    raster.samples[i] = static_cast<uint16_t>((i * 2654435761u >> 7) % (top + 1));
  if (c.palette) {
    for (int entry = 0; entry < 6; ++entry)
      raster.palette.insert(raster.palette.end(), {static_cast<uint8_t>(40 * entry),
                                                   static_cast<uint8_t>(255 - 30 * entry),
                                                   static_cast<uint8_t>(7 * entry)});
  }
  return raster;
}

class StoredPngTest : public ::testing::TestWithParam<RasterCase> {};

TEST_P(StoredPngTest, WritesAnInflatablePngThatReadsBackTheSame) {
  const RasterCase& c = GetParam();
  const Raster written = Make(c);
  const std::string path = TempPath(c.name);
  std::string error;
  ASSERT_TRUE(WritePng(path, written, &error)) << error;

  const std::vector<uint8_t> png = FileBytes(path);
  ASSERT_TRUE(HasPngSignature(png.data(), png.size()));
  size_t first = 0;
  const std::vector<uint8_t> stream = ImageData(png, &first);
  const size_t rowBytes = static_cast<size_t>(c.width) * c.channels * (c.depth / 8);
  // Each row has a filter byte in front, so the 7 x 3 Rgb16 case inflates to (42 + 1) * 3 = 129
  // bytes. The spare byte lets a stream that is one byte too long inflate and then fail the size
  // check.
  std::vector<uint8_t> raw((rowBytes + 1) * c.height + 1);
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, stream.data(), stream.size()), Z_OK);
  EXPECT_EQ(rawSize, (rowBytes + 1) * c.height);

  Raster read;
  ASSERT_TRUE(ReadPng(path, &read, &error)) << error;
  EXPECT_EQ(read.width, c.width);
  EXPECT_EQ(read.height, c.height);
  EXPECT_EQ(read.bitDepth, c.depth);
  if (!c.palette) {
    EXPECT_EQ(read.channels, c.channels);
    EXPECT_EQ(read.samples, written.samples);
  } else {
    ASSERT_EQ(read.channels, 3);
    for (size_t i = 0; i < written.samples.size(); ++i) {
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(read.samples[3 * i + k], written.palette[3 * written.samples[i] + k]) << i;
    }
  }
  std::remove(path.c_str());
}

// At 200 x 120 the last case has 601 * 120 = 72,120 bytes with the filter bytes, past the limit of
// one block. The names become test names, so they may hold only letters, digits and underscores
// and must differ.
INSTANTIATE_TEST_SUITE_P(
    Rasters, StoredPngTest,
    ::testing::Values(RasterCase{"Gray8", 3, 2, 1, 8, false},
                      RasterCase{"GrayAlpha8", 5, 4, 2, 8, false},
                      RasterCase{"Rgb16", 7, 3, 3, 16, false},
                      RasterCase{"Rgba8", 4, 4, 4, 8, false},
                      RasterCase{"Palette", 9, 5, 1, 8, true},
                      // more than one stored block (65,535 bytes each)
                      RasterCase{"Rgb8SeveralBlocks", 200, 120, 3, 8, false}),
    [](const ::testing::TestParamInfo<RasterCase>& info) { return std::string(info.param.name); });

TEST(StoredPng, RefusesCompressedDataAndEmptyImages) {
  const std::string path = TempPath("compressed");
  std::string error;
  ASSERT_TRUE(WritePng(path, Make({"", 4, 4, 3, 8, false}), &error)) << error;
  std::vector<uint8_t> png = FileBytes(path);
  size_t first = 0;
  ImageData(png, &first);
  // Skips the two-byte zlib header to reach the first block's header. Its low bit marks the last
  // block and the next two bits give the type, so binary 011 is final with type 1.
  png[first + 2] = 0x03;  // the first block: final, fixed Huffman codes
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(png.data(), 1, png.size(), file);
  std::fclose(file);
  Raster read;
  EXPECT_FALSE(ReadPng(path, &read, &error));
  EXPECT_NE(error.find("libpng"), std::string::npos) << error;
  std::remove(path.c_str());

  Raster empty;
  EXPECT_FALSE(WritePng(path, empty, &error));
  EXPECT_FALSE(ReadPng(TempPath("missing"), &read, &error));
}

}  // namespace
