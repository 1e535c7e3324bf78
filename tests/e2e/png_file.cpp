/*
 * Reads and writes whole PNG files through libpng, with the pixels as a flat row-by-row list of
 * 16-bit samples, channels interleaved. Both directions use libpng's setjmp error handling: an
 * error in a later libpng call jumps back to the setjmp branch, which frees the libpng structs.
 * The reader then answers false with a message, while the writer throws.
 */
#include "png_file.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Closes the file on each way out, early returns and exceptions included.
struct Closer {
  FILE* file;
  ~Closer() {
    if (file != nullptr) std::fclose(file);
  }
};

}  // namespace

bool ReadPngFile(const std::string& path, PngFile* png, std::string* error) {
  Closer closer{std::fopen(path.c_str(), "rb")};
  if (closer.file == nullptr) {
    *error = "cannot open " + path;
    return false;
  }
  png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(read);
  // Declared ahead of setjmp, so that a jump back stays within their scope and the error return
  // still destroys them.
  std::vector<png_bytep> rows;
  std::vector<png_byte> bytes;
  // Answers 0 when first called, nonzero when libpng jumps back. By then `png` may be partly
  // filled, so its content counts only when the function answers true.
  if (setjmp(png_jmpbuf(read))) {
    png_destroy_read_struct(&read, &info, nullptr);
    *error = path + " is not a readable PNG";
    return false;
  }
  png_init_io(read, closer.file);
  png_read_info(read, info);
  png->width = static_cast<int>(png_get_image_width(read, info));
  png->height = static_cast<int>(png_get_image_height(read, info));
  png->colorType = png_get_color_type(read, info);
  png->bitDepth = png_get_bit_depth(read, info);
  png->channels = png_get_channels(read, info);
  const size_t rowBytes = png_get_rowbytes(read, info);
  bytes.resize(rowBytes * static_cast<size_t>(png->height));
  // The row pointers lead into `bytes`, which must have its final size first. For 3 x 2 pixels of
  // 8-bit RGBA, rowBytes is 12 and the rows start at 0 and 12.
  for (int y = 0; y < png->height; ++y) rows.push_back(bytes.data() + rowBytes * static_cast<size_t>(y));
  png_read_image(read, rows.data());
  png_colorp entries = nullptr;
  int count = 0;
  // The entries belong to libpng's info struct, so they are copied before it is destroyed.
  if (png_get_PLTE(read, info, &entries, &count) != 0)
    for (int i = 0; i < count; ++i) png->palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
  // Reads the chunks after the pixels too, so a file cut off there is also refused.
  png_read_end(read, nullptr);
  png_destroy_read_struct(&read, &info, nullptr);

  const size_t perRow = static_cast<size_t>(png->width) * png->channels;
  png->samples.clear();
  for (int y = 0; y < png->height; ++y) {
    const png_byte* row = rows[static_cast<size_t>(y)];
    // PNG stores 16-bit samples high byte first: 0x12, 0x34 become 0x1234. An 8-bit sample is one
    // byte, and in a palette image it is the index, not a colour.
    for (size_t i = 0; i < perRow; ++i)
      png->samples.push_back(png->bitDepth == 16 ? static_cast<uint16_t>(row[2 * i] << 8 | row[2 * i + 1])
                                                 : row[i]);
  }
  return true;
}

// Replaces a file already at `path`. `png.samples` must hold width x height x channels values,
// since its size is not checked; the count of channels comes from colorType, not from
// `png.channels`.
void WritePngFile(const std::string& path, const PngFile& png) {
  Closer closer{std::fopen(path.c_str(), "wb")};
  if (closer.file == nullptr) throw std::runtime_error("cannot create " + path);
  png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(write);
  if (setjmp(png_jmpbuf(write))) {
    png_destroy_write_struct(&write, &info);
    throw std::runtime_error("cannot write " + path);
  }
  png_init_io(write, closer.file);
  png_set_IHDR(write, info, static_cast<png_uint_32>(png.width), static_cast<png_uint_32>(png.height),
               png.bitDepth, png.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(write, info);
  const int channels = png.colorType == PNG_COLOR_TYPE_GRAY         ? 1
                       : png.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : png.colorType == PNG_COLOR_TYPE_RGB        ? 3
                                                                    : 4;
  const size_t perRow = static_cast<size_t>(png.width) * channels;
  std::vector<png_byte> row(perRow * (png.bitDepth == 16 ? 2 : 1));
  for (int y = 0; y < png.height; ++y) {
    for (size_t i = 0; i < perRow; ++i) {
      // With 3 RGBA pixels a row perRow is 12, so sample 4 of row 1 is samples[16].
      const uint16_t sample = png.samples[static_cast<size_t>(y) * perRow + i];
      if (png.bitDepth == 16) {
        row[2 * i] = static_cast<png_byte>(sample >> 8);
        row[2 * i + 1] = static_cast<png_byte>(sample);
      } else {
        // Keeps the low byte only, so 8-bit samples must be within 0 to 255; 300 would be written
        // as 44.
        row[i] = static_cast<png_byte>(sample);
      }
    }
    png_write_row(write, row.data());
  }
  // Writes the closing chunk, without which the file is incomplete.
  png_write_end(write, nullptr);
  png_destroy_write_struct(&write, &info);
}
