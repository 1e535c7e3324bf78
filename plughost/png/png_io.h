// PNG files in and out, through libpng (or zlib alone, png_io_zlib.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "png/png_shape.h"

// An image handed over a row at a time, top to bottom, so that only a few
// rows are held beside wherever the pixels live. `row` has RowSamples()
// samples. False stops the transfer; the reason is the refuser's to keep.
typedef std::function<bool(int y, uint16_t* row)> PngRowSource;

struct PngRowSink {
  // Called once the header is read, before any row.
  std::function<bool(const PngShape& shape)> begin;
  std::function<bool(int y, const uint16_t* row)> row;
};

// Reads a PNG of any kind into 8 or 16 bits a sample: palettes are expanded
// to RGB (RGBA with transparency), gray below 8 bits is widened, and
// transparency chunks become an alpha channel. The shape and then each row go
// to `sink`; the shape has no palette. False with a message naming `path`,
// or with `error` untouched when the sink refused; running out of memory,
// the sink's included, throws std::bad_alloc, here and in the writers.
bool ReadPngRows(const std::string& path, const PngRowSink& sink, std::string* error);

// How a PNG is written. Levels 1 to 3 use zlib's faster levels with the Up
// row filter only, which for photographic 16-bit pictures is about six times
// faster than level 6 with libpng's adaptive filter choice and under a tenth
// larger; 4 to 9 keep the adaptive choice; 0 stores the rows unfiltered.
constexpr int kFastPngLevel = 2;
struct PngWriteOptions {
  int level = kFastPngLevel;
  std::function<void(int rowsDone, int rows)> onRow;  // after each row, when set
};

// Writes the image of `shape`, its rows taken from `rows` one by one, to
// `file` as gray, gray+alpha, RGB, RGBA or palette PNG of its bit depth;
// `name` is the file as messages show it. False with a message, or with
// `error` untouched when the source refused.
bool WritePngRows(FILE* file, const std::string& name, const PngShape& shape,
                  const PngRowSource& rows, const PngWriteOptions& options, std::string* error);

// True when the file starts with the PNG signature.
bool HasPngSignature(const uint8_t* bytes, size_t count);
