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
  // What the steps called on this document carry, as outside a load: planes
  // decoded, the document's size taken from the file when first needed.
  LoadContext& Context() { return context; }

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
  LoadContext context;
};

// The load's path through the sections: the layer section, then the merged
// image for a document without layers or an indexed one (whose layer records
// it replaces, read from the end of the layer section). Releases what was
// read and answers 1 when every step did.
inline int ReadSections(OpenDocument& doc) {
  if (!doc.ToLayerSection()) return 0;
  PsdReader& reader = doc.Reader();
  LayerSet set{};
  if (!reader.ReadLayerSection(set, doc.File(), doc.Context())) return 0;
  const int ok = reader.ReadMergedImageWhenNeeded(set, doc.File(), doc.Context());
  reader.ReleaseLayerSet(set);
  return ok;
}

// A row of a channel plane as bytes.
inline psdw::Bytes PlaneRow(const LayerRecord& record, int channel, int row, int width) {
  const uint8_t* samples = record.planes[channel][row];
  return psdw::Bytes(samples, samples + width);
}

}  // namespace psdtest
