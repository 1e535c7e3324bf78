// A storage that keeps 16-bit pixels as written and logs the row calls, so
// compositor tests see exactly what reached the host. Also sets a reader's
// header from header fields, through the reader's own header step.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/bmm.h"
#include "psd/psd_reader.h"
#include "psd_writer.h"

namespace compose_test {

class RecordingStorage : public BitmapStorage {
 public:
  RecordingStorage(int width, int height, uint16_t alpha)
      : width(width), height(height), pixels(static_cast<size_t>(width) * height) {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = BMM_Color_64{7, 8, 9, alpha};
  }

  int ReadPixels(int, int, int, BMM_Color_64*) override { return 0; }
  int ReadRowPixels(int x, int y, int count, BMM_Color_64* out) override {
    log += "R" + std::to_string(y) + " ";
    for (int i = 0; i < count; ++i) out[i] = pixels[y * width + x + i];
    return 1;
  }
  int WriteRowPixels(int x, int y, int count, BMM_Color_64* in) override {
    log += "W" + std::to_string(y) + " ";
    for (int i = 0; i < count; ++i) pixels[y * width + x + i] = in[i];
    return 1;
  }
  int WriteRowIndexes(int x, int y, int count, unsigned char* in) override {
    log += "I" + std::to_string(y) + " ";
    indexRows.emplace_back(in + x, in + x + count);
    return 1;
  }
  int SetPaletteColors(int, int, PaletteColor*) override { return 1; }
  int ReserveImage(BitmapInfo*, BitmapManager*, int) override { return 1; }

  const BMM_Color_64& At(int x, int y) const { return pixels[y * width + x]; }

  int width, height;
  std::vector<BMM_Color_64> pixels;
  std::vector<std::vector<uint8_t>> indexRows;
  std::string log;
};

// Gives the reader a header as if it had read a document of this shape.
inline bool SetHeader(PsdReader& reader, uint16_t mode, int32_t rows, int32_t columns,
                      uint16_t channels = 3) {
  psdw::Header header;
  header.mode = mode;
  header.rows = rows;
  header.columns = columns;
  header.channels = channels;
  psdw::TempFile document(psdw::EncodeHeader(header));
  FILE* file = std::fopen(document.CPath(), "rb");
  if (file == nullptr) return false;
  const int ok = reader.ReadDocumentHeader(file);
  std::fclose(file);
  return ok == 1;
}

}  // namespace compose_test
