// Channel image data: the per-layer layout (one compression word per
// channel) and the merged-image layout (one word for all channels), raw or
// run-length (PackBits).
#include "common/checked_size.h"
#include "common/owned_array.h"
#include "psd/byte_order.h"
#include "psd/channel_geometry.h"
#include "psd/file_io.h"
#include "psd/packbits_row.h"
#include "psd/psd_reader.h"
#include "psd/record_release.h"

namespace {


// A run-length row of W samples takes at least one run per 128 samples, and
// every run takes at least two bytes.
constexpr uint64_t kSamplesPerRun = 128;
constexpr uint64_t kSmallestRun = 2;

uint16_t CountOf(const uint16_t* counts, uint32_t row) {
  uint16_t count = counts[row];
  SwapBytes16(count);
  return count;
}

// Checks rows [first, end) of a channel from the file's position on, in
// memory, a few hundred kilobytes of them at a time: every row must end
// exactly at its count with `width` samples (a row whose last run reaches
// past its count moves the rows after it, which placing by counts can't
// follow). Leaves the file right after the last row. False on a failed read
// or allocation, or on a row that doesn't end at its count.
bool CheckCountedRows(FILE* file, const uint16_t* counts, uint32_t first, uint32_t end, uint32_t width) {
  constexpr uint64_t kBlock = uint64_t{1} << 18;
  uint64_t total = 0;
  for (uint32_t r = first; r < end; ++r) total += CountOf(counts, r);
  if (first >= end) return true;
  // A block takes whole rows: up to kBlock bytes, or one row longer than that.
  const uint64_t blockBytes = total < kBlock + 65535 ? total : kBlock + 65535;
  MallocArray<uint8_t> bytes, row;
  bool ok = bytes.Allocate(blockBytes + kPackBitsSlack) &&
            row.Allocate(static_cast<uint64_t>(width) + kPackBitsSlack);
  for (uint32_t r = first; r < end && ok;) {
    uint32_t stop = r;
    uint64_t taken = 0;
    while (stop < end && (stop == r || taken + CountOf(counts, stop) <= kBlock)) taken += CountOf(counts, stop++);
    ok = ReadBytes(file, bytes.Get(), static_cast<size_t>(taken));
    for (size_t offset = 0; ok && r < stop; ++r) {
      const uint16_t count = CountOf(counts, r);
      ok = DecodePackBitsBytes(bytes.Get() + offset, count, row.Get(), width);
      offset += count;
    }
  }
  return ok;
}

// In the per-layer layout a channel the compositor has no use for is passed
// over by its listed length instead of decoded: an id without a role has a
// geometry of its own (the real user mask -3 has its own rectangle), and a
// user mask -2 without a mask block has none at all.
bool DecodedInLayerLayout(const LayerRecord& record, int channel) {
  const int16_t id = record.channelInfo[channel].id;
  if (id == -2) return record.mask != nullptr;
  return id >= -1 && id <= 2;
}

// The row table of a channel without rows or columns: one null entry.
RowTable AllocateRowTable(ChannelGeometry geometry) {
  const uint64_t entries = HoldsNoRows(geometry) ? 1 : static_cast<uint64_t>(geometry.rows);
  return static_cast<RowTable>(AllocateZeroed(entries, sizeof(SampleRow)));
}

// Allocates the channel's row table and all its rows; on failure the entry is
// freed again and null.
bool AllocateRows(LayerRecord* record, int channel, uint32_t rows, uint32_t width) {
  const ChannelGeometry geometry = {rows, width};
  RowTable table = AllocateRowTable(geometry);
  if (!table) return false;
  record->planes[channel] = table;
  if (HoldsNoRows(geometry)) return true;
  ChannelRowsHolder held(record, channel);
  for (uint32_t r = 0; r < rows; ++r) {
    table[r] = static_cast<SampleRow>(AllocateBytes(width));
    if (!table[r]) return false;
  }
  held.Disown();
  return true;
}

// The rows and width of a channel's planes, refused beyond what a plane can hold.
bool ChannelExtent(const LayerRecord& record, int channel, uint32_t* rows, uint32_t* width) {
  const ChannelGeometry geometry = GeometryOfChannel(record, channel);
  if (geometry.rows > kMaxExtent || geometry.width > kMaxExtent) return false;
  *rows = static_cast<uint32_t>(geometry.rows);
  *width = static_cast<uint32_t>(geometry.width);
  return true;
}

// The rows of a channel that lie inside a canvas of `height` rows, for a
// channel of `rows` rows whose first row is document row `top`.
void LocateCanvasRows(ChannelRows& located, int64_t top, uint32_t rows, int32_t height) {
  const int64_t first = top > 0 ? (top < height ? top : height) : 0;
  const int64_t end = top + rows < height ? top + rows : height;
  located.firstRow = static_cast<int32_t>(first);
  located.rowCount = end > first ? static_cast<int32_t>(end - first) : 0;
}

}  // namespace

int PsdReader::ReadLayerChannels(FILE* file, LayerRecord* record, ChannelLayout layout,
                                 LoadContext& context) noexcept {
  KnowDocumentSize(context.documentSize, file);
  const uint64_t tableEntries = record->channelCount > 0 ? record->channelCount : 1;
  if (context.LocatesRows()) {
    record->channelRows = static_cast<ChannelRows*>(AllocateZeroed(tableEntries, sizeof(ChannelRows)));
    if (!record->channelRows) return 0;
  } else {
    record->planes = static_cast<ChannelPlanes*>(AllocateZeroed(tableEntries, sizeof(ChannelPlanes)));
    if (!record->planes) return 0;
  }
  // The table and every channel read so far are freed on a refusal.
  RecordPlanes held;
  held.Reset(record);
  const bool perLayer = layout == ChannelLayout::kPerLayer;
  const int steps = perLayer ? record->channelCount : 1;
  for (int i = 0; i < steps; ++i) {
    if (perLayer && !DecodedInLayerLayout(*record, i)) {
      if (!SeekRelative(file, record->channelInfo[i].dataLength)) return 0;
      continue;
    }
    uint16_t compression = 0;
    int ok = ReadBigEndian(file, &compression);
    if (ok) {
      if (compression == kCompressionRaw) {
        ok = ReadRawChannel(file, record, i, layout, context);
      } else if (compression == kCompressionRle) {
        ok = ReadRleChannel(file, record, i, layout, context);
      } else {
        ok = 0;
      }
    }
    if (!ok) return 0;
  }
  held.Disown();
  return 1;
}

int PsdReader::ReadRawChannel(FILE* file, LayerRecord* record, int channel, ChannelLayout layout,
                              LoadContext& context) {
  uint32_t rows = 0, width = 0;
  if (!ChannelExtent(*record, channel, &rows, &width)) return 0;
  if (layout == ChannelLayout::kPerLayer)
    return ReadRawRows(file, record, channel, rows, width, context);
  // Merged layout: every channel takes the geometry of channel 0.
  for (int k = 0; k < record->channelCount; ++k) {
    if (!ReadRawRows(file, record, k, rows, width, context)) return 0;
  }
  return 1;
}

int PsdReader::ReadRawRows(FILE* file, LayerRecord* record, int channel, uint32_t rows,
                           uint32_t width, const LoadContext& context) noexcept {
  uint64_t bytes = 0;
  if (!CheckedMul(rows, width, &bytes) || !BytesRemain(file, context.documentSize, bytes)) return 0;
  if (context.LocatesRows()) {
    // The rows are where they stand: the first located row follows the rows
    // above the canvas, and the data is passed over.
    const int64_t position = FilePosition(file);
    ChannelRows& located = record->channelRows[channel];
    located.compression = kCompressionRaw;
    located.width = width;
    const int64_t top = CornerOfChannel(*record, channel).top;
    LocateCanvasRows(located, top, rows, header.rows);
    located.firstOffset = position + (located.firstRow - top) * static_cast<int64_t>(width);
    return position >= 0 && SeekRelative(file, static_cast<int64_t>(bytes));
  }
  if (!AllocateRows(record, channel, rows, width)) return 0;
  if (width == 0) return 1;
  ChannelRowsHolder held(record, channel);
  for (uint32_t r = 0; r < rows; ++r) {
    if (!ReadBytes(file, record->planes[channel][r], width)) return 0;
  }
  held.Disown();
  return 1;
}

int PsdReader::ReadRleChannel(FILE* file, LayerRecord* record, int channel, ChannelLayout layout,
                              LoadContext& context) {
  uint32_t rows = 0, width = 0;
  if (!ChannelExtent(*record, channel, &rows, &width)) return 0;
  const bool perLayer = layout == ChannelLayout::kPerLayer;
  const uint64_t tables = perLayer ? 1 : record->channelCount;
  uint64_t countEntries = 0;
  uint64_t countBytes = 0;
  if (!CheckedMul(rows, tables, &countEntries) || !CheckedMul(countEntries, 2, &countBytes) ||
      !BytesRemain(file, context.documentSize, countBytes))
    return 0;
  MallocArray<uint16_t> counts;
  if (!counts.Allocate(countEntries)) return 0;
  int ok = ReadBytes(file, counts.Get(), static_cast<size_t>(countBytes));
  if (ok && perLayer) {
    ok = DecodeRleRows(counts.Get(), file, record, channel, rows, width, context);
  } else if (ok) {
    for (int k = 0; k < record->channelCount && ok; ++k)
      ok = DecodeRleRows(counts.Get() + static_cast<uint64_t>(k) * rows, file, record, k, rows, width,
                         context);
  }
  return ok;
}

int PsdReader::DecodeRleRows(const uint16_t* counts, FILE* file, LayerRecord* record, int channel,
                             uint32_t rows, uint32_t width, LoadContext& context) noexcept {
  const uint64_t runsPerRow = (static_cast<uint64_t>(width) + kSamplesPerRun - 1) / kSamplesPerRun;
  uint64_t smallestRows = 0;
  if (!CheckedMul(runsPerRow * kSmallestRun, rows, &smallestRows) ||
      !BytesRemain(file, context.documentSize, smallestRows))
    return 0;
  if (context.LocatesRows())
    return LocateRleRows(counts, file, record, channel, rows, width, context);
  if (!AllocateRows(record, channel, rows, width)) return 0;
  RowTable table = record->planes[channel];
  ChannelRowsHolder held(record, channel);
  for (uint32_t r = 0; r < rows; ++r) {
    const uint16_t count = CountOf(counts, r);
    if (!DecodePackBitsRow(file, count, width == 0 ? nullptr : table[r], width)) return 0;
  }
  held.Disown();
  return 1;
}

int PsdReader::LocateRleRows(const uint16_t* counts, FILE* file, LayerRecord* record, int channel,
                             uint32_t rows, uint32_t width, LoadContext& context) noexcept {
  ChannelRows located = {};
  located.compression = kCompressionRle;
  located.width = width;
  const int64_t top = CornerOfChannel(*record, channel).top;
  LocateCanvasRows(located, top, rows, header.rows);
  if (width == 0) located.rowCount = 0;  // nothing to decode, but every row is still checked
  // Located rows begin after the rows above the canvas; the table also holds
  // where the last located row ends.
  const int64_t skipped = located.firstRow - top;
  MallocArray<int64_t> starts;
  if (located.rowCount > 0) {
    if (!starts.AllocateZeroed(static_cast<uint64_t>(located.rowCount) + 1)) return 0;
    located.starts = starts.Get();
  }
  const int ok = context.channelIntake == ChannelIntake::kLocateScanned
                     ? ScanRleRows(counts, file, rows, skipped, located)
                     : PlaceRleRows(counts, file, rows, skipped, located, context);
  if (!ok) return 0;
  located.starts = starts.Disown();
  record->channelRows[channel] = located;
  return 1;
}

int PsdReader::ScanRleRows(const uint16_t* counts, FILE* file, uint32_t rows, int64_t skipped,
                           ChannelRows& located) {
  int64_t position = FilePosition(file);
  if (position < 0) return 0;
  for (uint32_t r = 0; r < rows; ++r) {
    const uint16_t count = CountOf(counts, r);
    const int64_t index = static_cast<int64_t>(r) - skipped;
    if (index >= 0 && index < located.rowCount) located.starts[index] = position;
    uint32_t consumed = 0;
    if (!ScanPackBitsRow(file, count, located.width, &consumed)) return 0;
    position += consumed;
    if (located.rowCount > 0 && index == located.rowCount - 1) located.starts[located.rowCount] = position;
  }
  located.checkedFirst = located.firstRow;
  located.checkedEnd = located.firstRow + located.rowCount;
  return 1;
}

int PsdReader::PlaceRleRows(const uint16_t* counts, FILE* file, uint32_t rows, int64_t skipped,
                            ChannelRows& located, LoadContext& context) {
  context.countedRowsRead = true;
  const int64_t position = FilePosition(file);
  if (position < 0) return 0;
  uint64_t total = 0;
  for (uint32_t r = 0; r < rows; ++r) total += CountOf(counts, r);
  if (!BytesRemain(file, context.documentSize, total)) return 0;
  // Each row starts where the one above ends by its count. Rows the canvas
  // never shows, above it and below it, are checked now; the others as the
  // bands decode them.
  // `skipped` is negative for a channel wholly below the canvas.
  const uint32_t above = skipped <= 0 ? 0 : (skipped < rows ? static_cast<uint32_t>(skipped) : rows);
  const uint32_t below = above + static_cast<uint32_t>(located.rowCount);
  if (!CheckCountedRows(file, counts, 0, above, located.width)) return 0;
  int64_t at = position;
  for (uint32_t r = 0; r < above; ++r) at += CountOf(counts, r);
  int64_t streamAt = at;
  for (int32_t index = 0; index < located.rowCount; ++index) {
    located.starts[index] = at;
    at += CountOf(counts, above + static_cast<uint32_t>(index));
  }
  if (located.rowCount > 0) located.starts[located.rowCount] = at;
  if (below < rows) {
    if ((streamAt != at && !SeekAbsolute(file, at)) || !CheckCountedRows(file, counts, below, rows, located.width))
      return 0;
    streamAt = position + static_cast<int64_t>(total);
  }
  located.checkedFirst = located.checkedEnd = located.firstRow;
  return streamAt == position + static_cast<int64_t>(total) || SeekAbsolute(file, position + static_cast<int64_t>(total));
}
