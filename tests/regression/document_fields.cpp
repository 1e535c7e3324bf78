#include "document_fields.h"

#include <cstdint>

namespace regression {

namespace {

class Walker {
 public:
  explicit Walker(const psdw::Bytes& bytes) : bytes(bytes) {}

  bool Has(size_t offset, size_t width) const {
    return offset <= bytes.size() && width <= bytes.size() - offset;
  }
  uint32_t U32(size_t offset) const {
    return (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) |
           (uint32_t{bytes[offset + 2]} << 8) | bytes[offset + 3];
  }
  uint16_t U16(size_t offset) const {
    return static_cast<uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
  }
  // Records the field when it lies inside the document.
  bool Note(size_t offset, int width) {
    if (!Has(offset, static_cast<size_t>(width))) return false;
    fields.push_back({offset, width});
    return true;
  }

  std::vector<Field> fields;

 private:
  const psdw::Bytes& bytes;
};

// The channel data of the layer records: each channel's compression word and
// its first two run-length row counts, stepping by the listed lengths.
void NoteChannelData(Walker& w, size_t position, const std::vector<uint32_t>& lengths) {
  for (uint32_t length : lengths) {
    if (!w.Note(position, 2)) return;
    if (w.U16(position) == 1 && length >= 4) {
      w.Note(position + 2, 2);
      if (length >= 6) w.Note(position + 4, 2);
    }
    position += length;
  }
}

// One layer record starting at `position`; answers the offset after it, or 0.
size_t NoteLayerRecord(Walker& w, size_t position, std::vector<uint32_t>& channelLengths) {
  for (int i = 0; i < 4; ++i) w.Note(position + 4 * i, 4);  // rectangle
  if (!w.Note(position + 16, 2)) return 0;
  const uint16_t channels = w.U16(position + 16);
  size_t p = position + 18;
  for (uint16_t c = 0; c < channels; ++c) {
    w.Note(p, 2);  // id
    if (!w.Note(p + 2, 4)) return 0;
    channelLengths.push_back(w.U32(p + 2));
    p += 6;
  }
  w.Note(p + 8, 1);   // opacity
  w.Note(p + 9, 1);   // clipping
  w.Note(p + 10, 1);  // flags
  if (!w.Note(p + 12, 4)) return 0;
  const uint32_t extra = w.U32(p + 12);
  const size_t extraStart = p + 16;
  if (extra == 0) return extraStart;
  if (!w.Note(extraStart, 4)) return 0;
  const uint32_t mask = w.U32(extraStart);
  size_t ranges = extraStart + 4;
  if (mask != 0) {
    for (int i = 0; i < 4; ++i) w.Note(ranges + 4 * i, 4);  // mask rectangle
    w.Note(ranges + 17, 1);                                   // mask flags
    ranges += mask;
  }
  if (w.Note(ranges, 4)) {
    const size_t name = ranges + 4 + w.U32(ranges);
    w.Note(name, 1);
  }
  return extraStart + extra;
}

}  // namespace

std::vector<Field> LengthFields(const psdw::Bytes& document) {
  Walker w(document);
  w.Note(12, 2);  // channels
  w.Note(14, 4);  // rows
  w.Note(18, 4);  // columns
  w.Note(22, 2);  // depth
  w.Note(24, 2);  // mode
  size_t p = 26;
  for (int section = 0; section < 2; ++section) {  // colour mode data, image resources
    if (!w.Note(p, 4)) return w.fields;
    p += 4 + static_cast<size_t>(w.U32(p));
  }
  if (!w.Note(p, 4)) return w.fields;
  const uint32_t sectionLength = w.U32(p);
  const size_t sectionStart = p + 4;
  if (sectionLength != 0) {
    w.Note(sectionStart, 4);  // layer info length
    if (w.Note(sectionStart + 4, 2)) {
      const int16_t count = static_cast<int16_t>(w.U16(sectionStart + 4));
      const int layers = count < 0 ? -count : count;
      size_t record = sectionStart + 6;
      std::vector<uint32_t> channelLengths;
      for (int i = 0; i < layers && record != 0; ++i)
        record = NoteLayerRecord(w, record, channelLengths);
      if (record != 0) NoteChannelData(w, record, channelLengths);
    }
  }
  const size_t merged = sectionStart + sectionLength;
  if (w.Note(merged, 2) && w.U16(merged) == 1) {
    w.Note(merged + 2, 2);  // first row count
    w.Note(merged + 4, 2);
  }
  return w.fields;
}

}  // namespace regression
