// Band rows of a channel: views into held planes, or rows decoded from the
// document. A band's run-length rows of one channel lie one after the other
// in the file, so they are read with one read and decoded from memory.
#include "psd/channel_band.h"

#include <cstdlib>
#include <cstring>

#include "psd/channel_geometry.h"
#include "psd/checked_size.h"
#include "psd/file_io.h"
#include "psd/packbits_row.h"

namespace {

// Makes `buffer` hold at least `needed` bytes plus the decoder's slack; what
// it held is not kept.
bool Reserve(uint8_t*& buffer, size_t& size, uint64_t needed) {
  if (needed > SIZE_MAX - kPackBitsSlack) return false;
  const size_t wanted = static_cast<size_t>(needed) + kPackBitsSlack;
  if (size >= wanted) return true;
  std::free(buffer);
  buffer = static_cast<uint8_t*>(std::malloc(wanted));
  size = buffer != nullptr ? wanted : 0;
  return buffer != nullptr;
}

}  // namespace

ChannelView PlaneView(const LayerRecord& record, int channel) {
  const ChannelCorner corner = CornerOfChannel(record, channel);
  return ChannelView{record.planes[channel], nullptr, corner.top, 0, corner.left};
}

BandDecoder::~BandDecoder() {
  std::free(encoded);
  std::free(wide);
}

bool BandDecoder::Fetch(const LayerRecord& record, int channel, int64_t y0, int64_t y1, int begin,
                        int end, uint8_t* out, size_t stride, ChannelView* view) {
  *view = ChannelView{nullptr, out, y0, stride, begin};
  if (y1 <= y0 || end <= begin) return true;
  const ChannelRows& located = record.channelRows[channel];
  const ChannelCorner corner = CornerOfChannel(record, channel);
  // Only located rows and the samples of the row can be asked for.
  const int64_t skip = begin - corner.left;
  const size_t keep = static_cast<size_t>(end - begin);
  if (y0 < located.firstRow || y1 > located.firstRow + located.rowCount || skip < 0 ||
      static_cast<uint64_t>(skip) + keep > located.width)
    return false;
  const int64_t row = y0 - located.firstRow;
  if (located.compression == kCompressionRaw) return FetchRaw(located, row, y1 - y0, skip, keep, out, stride);
  return FetchRle(located, row, y1 - y0, skip, keep, out, stride) &&
         NoteDecoded(record.channelRows[channel], y0, y1);
}

// Bands decode a channel's rows in order, so the rows decoded so far are one
// run; rows a fetch passes over are checked on the way.
bool BandDecoder::NoteDecoded(ChannelRows& located, int64_t y0, int64_t y1) {
  int32_t& first = located.checkedFirst;
  int32_t& end = located.checkedEnd;
  if (first == end) {
    first = static_cast<int32_t>(y0);
    end = static_cast<int32_t>(y1);
  } else if (y0 > end) {
    if (!CheckRows(located, end, y0)) return false;
    end = static_cast<int32_t>(y1);
  } else if (y1 < first) {
    if (!CheckRows(located, y1, first)) return false;
    first = static_cast<int32_t>(y0);
  } else {
    first = static_cast<int32_t>(y0 < first ? y0 : first);
    end = static_cast<int32_t>(y1 > end ? y1 : end);
  }
  return true;
}

bool BandDecoder::CheckRows(const ChannelRows& located, int64_t first, int64_t end) {
  // A few rows at a time, so that the buffer stays the size of a band's.
  constexpr int64_t kRowsAtOnce = 64;
  if (!Reserve(wide, wideSize, located.width)) return false;
  for (int64_t y = first; y < end;) {
    const int64_t stop = end - y < kRowsAtOnce ? end : y + kRowsAtOnce;
    const int64_t a = y - located.firstRow, b = stop - located.firstRow;
    const int64_t from = located.starts[a], to = located.starts[b];
    if (to < from || !Reserve(encoded, encodedSize, static_cast<uint64_t>(to - from)) ||
        !SeekAbsolute(file, from) || !ReadBytes(file, encoded, static_cast<size_t>(to - from)))
      return false;
    for (int64_t i = a; i < b; ++i) {
      const int64_t extent = located.starts[i + 1] - located.starts[i];
      if (extent < 0 || extent > UINT32_MAX ||
          !DecodePackBitsBytes(encoded + (located.starts[i] - from), static_cast<uint32_t>(extent),
                               wide, located.width))
        return false;
    }
    y = stop;
  }
  return true;
}

bool BandDecoder::CheckUndecoded(const LayerSet& set) {
  for (int32_t i = 0; i < set.count; ++i) {
    const LayerRecord& record = set.records[i];
    if (record.channelRows == nullptr) continue;
    for (int k = 0; k < record.channelCount; ++k) {
      const ChannelRows& located = record.channelRows[k];
      if (located.compression == kCompressionRaw || located.rowCount == 0) continue;
      const int64_t last = located.firstRow + located.rowCount;
      if (!CheckRows(located, located.firstRow, located.checkedFirst) ||
          !CheckRows(located, located.checkedEnd, last))
        return false;
    }
  }
  return true;
}

bool BandDecoder::FetchRaw(const ChannelRows& located, int64_t row, int64_t rows, int64_t skip,
                           size_t keep, uint8_t* out, size_t stride) {
  const int64_t width = located.width;
  if (keep == located.width) {
    // Whole rows lie back to back in the file: one read.
    const uint64_t bytes = static_cast<uint64_t>(rows) * keep;
    if (!Reserve(encoded, encodedSize, bytes) || !SeekAbsolute(file, located.firstOffset + row * width) ||
        !ReadBytes(file, encoded, static_cast<size_t>(bytes)))
      return false;
    for (int64_t i = 0; i < rows; ++i)
      std::memcpy(out + static_cast<size_t>(i) * stride, encoded + static_cast<size_t>(i) * keep, keep);
    return true;
  }
  for (int64_t i = 0; i < rows; ++i) {
    if (!SeekAbsolute(file, located.firstOffset + (row + i) * width + skip) ||
        !ReadBytes(file, out + static_cast<size_t>(i) * stride, keep))
      return false;
  }
  return true;
}

bool BandDecoder::FetchRle(const ChannelRows& located, int64_t row, int64_t rows, int64_t skip,
                           size_t keep, uint8_t* out, size_t stride) {
  const int64_t from = located.starts[row];
  const int64_t to = located.starts[row + rows];
  if (to < from || !Reserve(encoded, encodedSize, static_cast<uint64_t>(to - from))) return false;
  if (!SeekAbsolute(file, from) || !ReadBytes(file, encoded, static_cast<size_t>(to - from)))
    return false;
  // A row the canvas crops is decoded whole, then its samples on the canvas kept.
  const bool whole = keep == located.width;
  if (!whole && !Reserve(wide, wideSize, located.width)) return false;
  for (int64_t i = 0; i < rows; ++i) {
    const int64_t start = located.starts[row + i];
    const int64_t extent = located.starts[row + i + 1] - start;
    if (extent < 0 || extent > UINT32_MAX) return false;
    uint8_t* target = whole ? out + static_cast<size_t>(i) * stride : wide;
    if (!DecodePackBitsBytes(encoded + (start - from), static_cast<uint32_t>(extent), target,
                             located.width))
      return false;
    if (!whole) std::memcpy(out + static_cast<size_t>(i) * stride, wide + skip, keep);
  }
  return true;
}
