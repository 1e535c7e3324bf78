// The samples of a channel along the rows of one band, as the banded
// compositor and the index bands of an indexed document read them: from
// planes held whole, or decoded from the document for the band alone by the
// band decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/owned_array.h"
#include "psd/layer_set.h"

// Row y of the view holds the sample of canvas column x at Row(y)[x - origin].
struct ChannelView {
  RowTable table;        // held planes: row y is table[y - top]
  const uint8_t* band;   // decoded band: row y starts at band + (y - top) × stride
  int64_t top;
  size_t stride;
  int64_t origin;

  const uint8_t* Row(int64_t y) const {
    return table != nullptr ? table[y - top] : band + static_cast<size_t>(y - top) * stride;
  }
};

// The plane of a channel held whole: its first row and sample lie at the
// channel's corner.
ChannelView PlaneView(const LayerRecord& record, int channel);

// Reads and decodes the rows of located channels (ChannelRows), a band at a
// time, through the document's stream. Owns the buffers of encoded bytes and
// the row that a channel wider than the canvas is decoded into, each in a
// holder that releases it with the decoder.
class BandDecoder {
 public:
  // For the channels of `set`, whose records must outlive the decoder.
  BandDecoder(FILE* file, const LayerSet& set);
  BandDecoder(const BandDecoder&) = delete;
  BandDecoder& operator=(const BandDecoder&) = delete;

  // Decodes document rows [y0, y1) of the channel, the samples of canvas
  // columns [begin, end), into `out`: one row every `stride` bytes, which
  // leaves kPackBitsSlack bytes or more after each row's samples, writable.
  // False on a failed read or
  // allocation, or on rows that no longer decode as they were located.
  bool Fetch(const LayerRecord& record, int channel, int64_t y0, int64_t y1, int begin, int end,
             uint8_t* out, size_t stride, ChannelView* view);

  // Decodes, only to check them, the located rows of the set's channels that
  // no band has decoded (those of hidden records, or channels the compositor
  // has no use for): every row is found to decode as it was placed, or the
  // answer is false.
  bool CheckUndecoded(const LayerSet& set);

 private:
  bool NoteDecoded(ChannelRows& located, int64_t y0, int64_t y1);
  bool CheckRows(const ChannelRows& located, int64_t first, int64_t end);
  bool FetchRaw(const ChannelRows& located, int64_t row, int64_t rows, int64_t skip, size_t keep,
                uint8_t* out, size_t stride);
  bool FetchRle(const ChannelRows& located, const uint8_t* encodedRows, int64_t from, int64_t row,
                int64_t rows, int64_t skip, size_t keep, uint8_t* out, size_t stride);
  const uint8_t* EncodedBytes(const LayerRecord& record, int channel, int64_t from, int64_t to);

  // A channel's run-length bytes read ahead of the bands that need them.
  // A band's rows of one channel lie far from those of the next channel, and
  // every seek costs the stream a refill of its buffer, much of it unused:
  // reading several bands' rows of a channel at a time keeps that waste small.
  struct ReadAhead {
    MallocArray<uint8_t> bytes;
    int64_t start = 0, end = 0;  // the file's bytes [start, end) held
  };

  FILE* file;
  const LayerRecord* records;
  MallocArray<int32_t> firstWindow;  // by record: the index of its first channel's window
  OwnedArray<ReadAhead> windows;      // one a channel of the set, or none at all
  size_t windowBytes = 0;             // what a window reads at a time
  MallocArray<uint8_t> encoded;  // a band's run-length bytes of one channel, without a window
  size_t encodedSize = 0;
  MallocArray<uint8_t> wide;     // one whole row of a channel that the canvas crops
  size_t wideSize = 0;
};
