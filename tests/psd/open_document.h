// A document from the writer, opened for a reader's inner steps.
#pragma once

#include <cstdio>
#include <cstring>

#include "psd/psd_reader.h"
#include "psd_writer.h"

namespace psdtest {

class OpenDocument {
 public:
  explicit OpenDocument(const psdw::Bytes& bytes)
      : temp(bytes), file(std::fopen(temp.CPath(), "rb")) {
    // The stream takes its buffer at its first read: take it now, so that it
    // does not count as the reader's.
    if (file) {
      std::fgetc(file);
      std::rewind(file);
    }
  }
  ~OpenDocument() {
    if (file) std::fclose(file);
  }
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;

  FILE* File() const { return file; }
  PsdReader& Reader() { return reader; }

  // Reads the header with the reader, then passes over the colour mode data and
  // the image resources, so that the file stands at the layer and mask section.
  bool ToLayerSection() {
    if (!reader.ReadDocumentHeader(file)) return false;
    for (int section = 0; section < 2; ++section) {
      unsigned char length[4];
      if (std::fread(length, 1, 4, file) != 4) return false;
      const long bytes = static_cast<long>((unsigned long)length[0] << 24 | length[1] << 16 |
                                           length[2] << 8 | length[3]);
      if (std::fseek(file, bytes, SEEK_CUR) != 0) return false;
    }
    return true;
  }

  long Position() const { return std::ftell(file); }

 private:
  psdw::TempFile temp;
  FILE* file;
  PsdReader reader;
};

// A row of a channel plane as bytes.
inline psdw::Bytes PlaneRow(const LayerRecord& record, int channel, int row, int width) {
  const uint8_t* samples = record.planes[channel][row];
  return psdw::Bytes(samples, samples + width);
}

}  // namespace psdtest
