// Band rows of a channel: views into held planes, or rows decoded from the
// document. A band's run-length rows of one channel lie one after the other
// in the file, so they are read with one read and decoded from memory.
#include "psd/band_decoder.h"

#include <cstdlib>
#include <cstring>

#include "common/checked_size.h"
#include "psd/channel_geometry.h"
#include "psd/file_io.h"
#include "psd/packbits_row.h"

namespace {

// Makes `buffer` hold at least `needed` bytes plus the decoder's slack; what
// it held is not kept.
bool Reserve(MallocArray<uint8_t>& buffer, size_t& size, uint64_t needed) {
  if (needed > SIZE_MAX - kPackBitsSlack) return false;
  const size_t wanted = static_cast<size_t>(needed) + kPackBitsSlack;
  if (size >= wanted) return true;
  size = buffer.Allocate(wanted) ? wanted : 0;
  return buffer.Held();
}

// Read-ahead windows take at most this much memory together, and each at
// most kMostReadAhead; a band's rows that don't fit a window are read alone.
constexpr size_t kReadAheadBudget = size_t{24} << 20;
constexpr size_t kMostReadAhead = size_t{1} << 20;

}  // namespace

ChannelView PlaneView(const LayerRecord& record, int channel) {
  const ChannelCorner corner = CornerOfChannel(record, channel);
  return ChannelView{record.planes[channel], nullptr, corner.top, 0, corner.left};
}

BandDecoder::BandDecoder(FILE* file, const LayerSet& set) : file(file), records(set.records) {
  const int32_t count = set.count > 0 ? set.count : 0;
  uint64_t channels = 0;
  if (!firstWindow.Allocate(static_cast<size_t>(count > 0 ? count : 1))) return;
  for (int32_t i = 0; i < count; ++i) {
    firstWindow[i] = static_cast<int32_t>(channels);
    channels += set.records[i].channelRows != nullptr ? set.records[i].channelCount : 0;
  }
  if (channels == 0 || channels > SIZE_MAX / sizeof(ReadAhead)) return;
  // In size_t: a 32-bit build has no 64-bit division of its own.
  const size_t share = kReadAheadBudget / static_cast<size_t>(channels);
  windowBytes = share < kMostReadAhead ? share : kMostReadAhead;
  windows.Allocate(static_cast<size_t>(channels));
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
  const int64_t from = located.starts[row];
  const int64_t to = located.starts[row + (y1 - y0)];
  const uint8_t* encodedRows = to < from ? nullptr : EncodedBytes(record, channel, from, to);
  return encodedRows != nullptr && FetchRle(located, encodedRows, from, row, y1 - y0, skip, keep, out, stride) &&
         NoteDecoded(record.channelRows[channel], y0, y1);
}

// The file's bytes [from, to) of a channel's run-length rows, from its window
// or, when they don't fit one, read alone. Null on a failed read or
// allocation.
const uint8_t* BandDecoder::EncodedBytes(const LayerRecord& record, int channel, int64_t from, int64_t to) {
  const uint64_t bytes = static_cast<uint64_t>(to - from);
  if (!windows.Held() || bytes > windowBytes) {
    if (!Reserve(encoded, encodedSize, bytes) || !SeekAbsolute(file, from) ||
        !ReadBytes(file, encoded.Get(), static_cast<size_t>(bytes)))
      return nullptr;
    return encoded.Get();
  }
  ReadAhead& window = windows[firstWindow[&record - records] + channel];
  if (from >= window.start && to <= window.end) return window.bytes.Get() + (from - window.start);
  // The window moves on to `from`, keeping what it holds from there, and
  // reads on to the last multiple of the stream's buffer within a window's
  // size of `from` (or, should that not reach `to`, to `to`), and no further
  // than the end of the channel's located rows: so a window's reads mostly
  // start and end on such multiples.
  const ChannelRows& located = record.channelRows[channel];
  const int64_t last = located.starts[located.rowCount];
  const int64_t block = static_cast<int64_t>(kStreamBufferBytes);
  int64_t end = (from + static_cast<int64_t>(windowBytes)) & ~(block - 1);  // a power of two
  if (end < to) end = to;
  if (end > last) end = last;
  // No more than the channel's located rows take.
  const uint64_t span = static_cast<uint64_t>(last - located.starts[0]);
  const size_t capacity = static_cast<size_t>(span < windowBytes ? span : windowBytes);
  if (!window.bytes.Held() && !window.bytes.Allocate(capacity + kPackBitsSlack)) return nullptr;
  const bool continues = from >= window.start && from <= window.end && window.end > window.start;
  int64_t readFrom = from;
  if (continues) {
    std::memmove(window.bytes.Get(), window.bytes.Get() + (from - window.start),
                 static_cast<size_t>(window.end - from));
    readFrom = window.end;
  }
  window.start = window.end = 0;
  if (end < to || static_cast<uint64_t>(end - from) > capacity || !SeekAbsolute(file, readFrom) ||
      !ReadBytes(file, window.bytes.Get() + (readFrom - from), static_cast<size_t>(end - readFrom)))
    return nullptr;
  window.start = from;
  window.end = end;
  return window.bytes.Get();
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
        !SeekAbsolute(file, from) || !ReadBytes(file, encoded.Get(), static_cast<size_t>(to - from)))
      return false;
    for (int64_t i = a; i < b; ++i) {
      const int64_t extent = located.starts[i + 1] - located.starts[i];
      if (extent < 0 || extent > UINT32_MAX ||
          !DecodePackBitsBytes(encoded.Get() + (located.starts[i] - from), static_cast<uint32_t>(extent),
                               wide.Get(), located.width))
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
        !ReadBytes(file, encoded.Get(), static_cast<size_t>(bytes)))
      return false;
    for (int64_t i = 0; i < rows; ++i)
      std::memcpy(out + static_cast<size_t>(i) * stride, encoded.Get() + static_cast<size_t>(i) * keep, keep);
    return true;
  }
  for (int64_t i = 0; i < rows; ++i) {
    if (!SeekAbsolute(file, located.firstOffset + (row + i) * width + skip) ||
        !ReadBytes(file, out + static_cast<size_t>(i) * stride, keep))
      return false;
  }
  return true;
}

// `encodedRows` holds the file's bytes from `from` on, the band's rows.
bool BandDecoder::FetchRle(const ChannelRows& located, const uint8_t* encodedRows, int64_t from,
                           int64_t row, int64_t rows, int64_t skip, size_t keep, uint8_t* out,
                           size_t stride) {
  // A row the canvas crops is decoded whole, then its samples on the canvas kept.
  const bool whole = keep == located.width;
  if (!whole && !Reserve(wide, wideSize, located.width)) return false;
  for (int64_t i = 0; i < rows; ++i) {
    const int64_t start = located.starts[row + i];
    const int64_t extent = located.starts[row + i + 1] - start;
    if (extent < 0 || extent > UINT32_MAX) return false;
    uint8_t* target = whole ? out + static_cast<size_t>(i) * stride : wide.Get();
    if (!DecodePackBitsBytes(encodedRows + (start - from), static_cast<uint32_t>(extent), target,
                             located.width))
      return false;
    if (!whole) std::memcpy(out + static_cast<size_t>(i) * stride, wide.Get() + skip, keep);
  }
  return true;
}
