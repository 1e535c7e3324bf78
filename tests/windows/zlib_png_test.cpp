// The PNG codec that plughost uses where the target has no libpng, checked
// against libpng itself: every colour type, bit depth, interlacing and
// transparency that libpng writes reads back as the libpng build of plughost
// reads it, what the codec writes libpng reads back unchanged, and damaged
// files are refused with a message.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "png/png_io.h"
#include "png/raster.h"
#include "raster_file.h"

namespace {

// The process id keeps test programs that run at the same time off each other's files. The
// function only builds the path and creates nothing, so a name that is never written stands for a
// file that does not exist, as "missing" does in the last test.
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("zlib_png_") + std::to_string(::getpid()) + "_" + name))
      .string();
}

// A file that cannot be opened gives an empty vector, just as an empty file does. The loop
// variable is an int because fgetc's EOF has to stay distinct from the byte 255.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  return bytes;
}

// Returns void because ASSERT_NE leaves the function with a plain return; a failure ends this
// helper but not the test that called it.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// libpng with the transformations of plughost's libpng build.
bool ReadWithLibpng(const std::string& path, Raster* raster) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Both vectors are declared before setjmp, so they still exist when libpng jumps back on an
  // error and the return there destroys them normally.
  std::vector<uint8_t> bytes;
  std::vector<png_bytep> rows;
  // libpng reports a fatal error by jumping back here with a nonzero value, so a failure in any of
  // the calls below ends in this cleanup and a false answer.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const int colorType = png_get_color_type(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  // Scales to the full 8-bit range rather than only unpacking: the 2-bit samples 0, 1, 2, 3 become
  // 0, 85, 170, 255.
  if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  // Turns the transparency chunk into an alpha channel: pixels equal to the key get alpha 0 and
  // the others full alpha, while palette entries take their listed alpha.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_interlace_handling(png);
  // Has to follow the transformations and precede the queries below, which from here on describe
  // the converted rows. Palette4Alpha, for instance, then reports 4 channels of 8 bits instead of
  // one 4-bit index.
  png_read_update_info(png, info);
  const int width = static_cast<int>(png_get_image_width(png, info));
  const int height = static_cast<int>(png_get_image_height(png, info));
  const int depth = png_get_bit_depth(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  raster->Allocate(width, height, png_get_channels(png, info), depth);
  bytes.resize(rowBytes * height);
  // The row pointers are taken only after the resize, which may move the storage.
  for (int y = 0; y < height; ++y) rows.push_back(bytes.data() + y * rowBytes);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  // PNG stores 16-bit samples high byte first, so the bytes 0x12, 0x34 become 0x1234 on any
  // machine.
  for (size_t i = 0; i < raster->samples.size(); ++i)
    raster->samples[i] = depth == 16 ? static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1])
                                     : bytes[i];
  return true;
}

// One layout to store. The colour type is PNG's own number: 0 gray, 2 RGB, 3 palette, 4 gray with
// alpha, 6 RGB with alpha. Transparency asks for a tRNS chunk, which PNG allows only for types 0,
// 2 and 3.
struct StoredCase {
  const char* name;
  int colorType, depth;
  bool interlaced, transparency;
};

// A 13 x 7 image (odd sizes leave some interlace passes short) in the
// stored layout of the case, written by libpng.
void WriteWithLibpng(const std::string& path, const StoredCase& c) {
  const int width = 13, height = 7;
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, c.depth, c.colorType,
               c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const int maxSample = (1 << c.depth) - 1;
  if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
    // The palette has 2 entries at depth 1 and stops at 16 for depths 4 and 8; paletteLimit below
    // keeps the indices within it.
    png_color entries[16];
    for (int i = 0; i <= maxSample && i < 16; ++i)
      entries[i] = {static_cast<png_byte>(17 * i), static_cast<png_byte>(255 - 9 * i),
                    static_cast<png_byte>(60 + i)};
    png_set_PLTE(png, info, entries, maxSample < 16 ? maxSample + 1 : 16);
  }
  // A palette image gets three alphas, and its entries from 3 on stay opaque. The other types pass
  // a count of 0 and use only the key: 85 for 8-bit gray, or (21845, 13107, 9362) for 16-bit RGB.
  if (c.transparency) {
    png_byte alphas[3] = {0, 128, 200};
    png_color_16 key = {};
    key.gray = static_cast<png_uint_16>(maxSample / 3);
    key.red = static_cast<png_uint_16>(maxSample / 3);
    key.green = static_cast<png_uint_16>(maxSample / 5);
    key.blue = static_cast<png_uint_16>(maxSample / 7);
    png_set_tRNS(png, info, alphas, c.colorType == PNG_COLOR_TYPE_PALETTE ? 3 : 0, &key);
  }
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const int paletteLimit = c.colorType == PNG_COLOR_TYPE_PALETTE ? std::min(maxSample, 15) : maxSample;
  // The rows must start as zeros, because samples of 8 bits or less are ORed into their bytes.
  std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(png_get_rowbytes(png, info)));
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < width * channels; ++i) {
      // Every third pixel carries the transparency key (a gray or RGB
      // image's), the others vary; palette entries 0 to 2 are translucent.
      const int pixel = i / channels, k = i % channels;
      int value = (pixel * 7 + y * 5 + k * 3) % (paletteLimit + 1);
      const bool keyed = c.transparency && c.colorType != PNG_COLOR_TYPE_PALETTE && (pixel + y) % 3 == 0;
      if (keyed) value = k == 0 || c.colorType == PNG_COLOR_TYPE_GRAY ? maxSample / 3
                         : k == 1 ? maxSample / 5 : maxSample / 7;
      if (c.depth == 16) {
        // Multiplying by 257 repeats a small value in both bytes (25 becomes 0x1919), so the low
        // byte is exercised too. Keyed samples are left alone: 21845 would turn into 43605 and no
        // longer match the key.
        const int wide = keyed ? value : value * 257 % 65536;
        rows[y][2 * i] = static_cast<png_byte>(wide >> 8);
        rows[y][2 * i + 1] = static_cast<png_byte>(wide & 0xFF);
      } else {
        // Packs samples from the high bits down. At depth 2, sample 5 starts at bit 10, which is
        // byte 1 with a shift of 8 - 2 - 2 = 4.
        const int bit = i * c.depth;
        rows[y][bit / 8] |= static_cast<png_byte>(value << (8 - c.depth - bit % 8));
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // Goes through all the Adam7 passes itself when the image is interlaced, so complete rows are
  // handed over once.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

class ZlibPngRead : public ::testing::TestWithParam<StoredCase> {};

// Both readers get the same file, so the expected samples come from libpng and not from the
// pattern that was written.
TEST_P(ZlibPngRead, GivesWhatTheLibpngBuildGives) {
  const std::string path = TempPath(GetParam().name);
  WriteWithLibpng(path, GetParam());
  Raster expected, read;
  ASSERT_TRUE(ReadWithLibpng(path, &expected));
  std::string error;
  ASSERT_TRUE(ReadRaster(path, &read, &error)) << error;
  EXPECT_EQ(read.width, expected.width);
  EXPECT_EQ(read.height, expected.height);
  EXPECT_EQ(read.channels, expected.channels);
  EXPECT_EQ(read.bitDepth, expected.bitDepth);
  EXPECT_EQ(read.samples, expected.samples);
  std::remove(path.c_str());
}

// The case names become test name suffixes as well as file names, so they have to be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ZlibPngRead,
    ::testing::Values(StoredCase{"Gray1", 0, 1, false, false}, StoredCase{"Gray2Keyed", 0, 2, false, true},
                      StoredCase{"Gray4Interlaced", 0, 4, true, false},
                      StoredCase{"Gray8Keyed", 0, 8, false, true}, StoredCase{"Gray16", 0, 16, true, false},
                      StoredCase{"Rgb8Interlaced", 2, 8, true, false},
                      StoredCase{"Rgb16Keyed", 2, 16, false, true}, StoredCase{"Palette1", 3, 1, false, false},
                      StoredCase{"Palette4Alpha", 3, 4, true, true},
                      StoredCase{"Palette8Alpha", 3, 8, false, true},
                      StoredCase{"GrayAlpha8Interlaced", 4, 8, true, false},
                      StoredCase{"GrayAlpha16", 4, 16, false, false}, StoredCase{"Rgba8", 6, 8, false, false},
                      StoredCase{"Rgba16Interlaced", 6, 16, true, false}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// With palette set, the single 8-bit channel holds indices into an RGB table.
struct RasterCase {
  const char* name;
  int width, height, channels, depth;
  bool palette;
};

// Samples stay within 0 to top; for a palette that is 0 to 5, matching the six entries added
// below.
Raster Make(const RasterCase& c) {
  Raster raster;
  raster.Allocate(c.width, c.height, c.channels, c.depth);
  const uint32_t top = c.depth == 16 ? 65535 : (c.palette ? 5 : 255);
  for (int y = 0; y < c.height; ++y) {
    uint16_t* row = raster.Row(y);
    // The unsigned product wraps on purpose, and its top three bits add 0 to 7. For Gray8, sample
    // 1 of row 0 is 255 / 64 + 4 + 0 = 7.
    for (int i = 0; i < c.width * c.channels; ++i)  // a gradient with some noise
      row[i] = static_cast<uint16_t>((i * top / (c.width * c.channels) + (i * 2654435761u >> 29) + y) % (top + 1));
  }
  if (c.palette) {
    for (int entry = 0; entry < 6; ++entry)
      raster.palette.insert(raster.palette.end(), {static_cast<uint8_t>(40 * entry),
                                                   static_cast<uint8_t>(255 - 30 * entry),
                                                   static_cast<uint8_t>(7 * entry)});
  }
  return raster;
}

class ZlibPngWrite : public ::testing::TestWithParam<RasterCase> {};

TEST_P(ZlibPngWrite, WritesAPngThatLibpngReadsBackAtEveryKindOfLevel) {
  const RasterCase& c = GetParam();
  const Raster written = Make(c);
  const std::string path = TempPath(c.name);
  // 0 stores, 1 to 3 filter every row with Up, 4 to 9 choose a filter per row.
  for (int level : {0, 2, 6}) {
    SCOPED_TRACE("level " + std::to_string(level));
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    PngWriteOptions options;
    options.level = level;
    int rowsReported = 0;
    // The callback must come once per row, in order, counting from 1. The check after the write
    // also catches rows that were never reported.
    options.onRow = [&](int done, int rows) {
      EXPECT_EQ(done, rowsReported + 1);
      EXPECT_EQ(rows, c.height);
      rowsReported = done;
    };
    std::string error;
    ASSERT_TRUE(WritePngRows(file, path, written, RasterRows(written), options, &error)) << error;
    // Closing flushes the buffered output, which has to reach the file before libpng opens it by
    // path.
    std::fclose(file);
    EXPECT_EQ(rowsReported, c.height);
    Raster read;
    ASSERT_TRUE(ReadWithLibpng(path, &read));
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.height, c.height);
    EXPECT_EQ(read.bitDepth, c.depth);
    if (!c.palette) {
      EXPECT_EQ(read.channels, c.channels);
      EXPECT_EQ(read.samples, written.samples);
    } else {
      // ReadWithLibpng expands the palette, so each index is compared through its entry: 2 must
      // read back as (80, 195, 14).
      ASSERT_EQ(read.channels, 3);
      for (size_t i = 0; i < written.samples.size(); ++i) {
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(read.samples[3 * i + k], written.palette[3 * written.samples[i] + k]) << i;
      }
    }
    // Rgb16 has 70 * 30 * 3 samples of 2 bytes, 12600 in all, so its file must stay under 6300.
    // Level 0 is exempt because stored data does not shrink.
    const size_t rawBytes = written.samples.size() * (c.depth / 8);
    if (level > 0) {
      EXPECT_LT(FileBytes(path).size(), rawBytes / 2) << "the image data is compressed";
    }
  }
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Rasters, ZlibPngWrite,
    ::testing::Values(RasterCase{"Gray8", 64, 32, 1, 8, false},
                      RasterCase{"GrayAlpha8", 50, 40, 2, 8, false},
                      RasterCase{"Rgb16", 70, 30, 3, 16, false},
                      RasterCase{"Rgba16", 40, 40, 4, 16, false},
                      RasterCase{"Palette", 90, 50, 1, 8, true}),
    [](const ::testing::TestParamInfo<RasterCase>& info) { return std::string(info.param.name); });

TEST(ZlibPng, RefusesDamagedFilesAndEmptyImages) {
  const std::string path = TempPath("damaged");
  std::string error;
  ASSERT_TRUE(WriteRaster(path, Make({"", 40, 20, 3, 8, false}), &error)) << error;
  const std::vector<uint8_t> good = FileBytes(path);
  Raster read;

  struct Damage {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // Each copy is damaged in one way, so each refusal can be tied to its own message. Index 1 is
  // the 'P' of the PNG signature.
  std::vector<uint8_t> flipped = good, truncated = good, notPng = good;
  flipped[good.size() - 20] ^= 0x40;  // inside the image data: its checksum fails
  truncated.resize(good.size() / 2);
  notPng[1] = 'X';
  const Damage cases[] = {{"checksum", flipped, "checksum"},
                          {"truncated", truncated, "ends early"},
                          {"signature", notPng, "not a PNG"}};
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    WriteBytes(path, d.bytes);
    // Without this, text left by the previous case could satisfy the search below.
    error.clear();
    EXPECT_FALSE(ReadRaster(path, &read, &error));
    EXPECT_NE(error.find(d.message), std::string::npos) << error;
  }
  std::remove(path.c_str());

  // A raster that was never allocated has to be refused by the writer, and a path that does not
  // exist by the reader; only the refusal is checked here, not the message.
  Raster empty;
  EXPECT_FALSE(WriteRaster(path, empty, &error));
  EXPECT_FALSE(ReadRaster(TempPath("missing"), &read, &error));
}

}  // namespace
