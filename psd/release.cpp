// Freeing a layer set and the parts of its records.
#include <cstdlib>

#include "psd/channel_geometry.h"
#include "psd/psd_reader.h"
#include "psd/record_release.h"

// Needs a non-null plane table, which FreeRecordPlanes checks before its loop. A null entry
// returns at once, so freeing the same channel twice does no harm.
void FreeChannelRows(LayerRecord* record, int channel) {
  RowTable table = record->planes[channel];
  if (!table) return;
  const ChannelGeometry geometry = GeometryOfChannel(*record, channel);
  // When the geometry holds no rows, the table's entries are not read and only the table itself is
  // freed.
  if (!HoldsNoRows(geometry)) {
    for (int64_t r = 0; r < geometry.rows; ++r) std::free(table[r]);
  }
  std::free(table);
  record->planes[channel] = nullptr;
}

void FreeRecordPlanes(LayerRecord* record) {
  if (record->channelRows) {
    for (int k = 0; k < record->channelCount; ++k) std::free(record->channelRows[k].starts);
    std::free(record->channelRows);
    record->channelRows = nullptr;
  }
  if (!record->planes) return;
  // Must run while channelCount and the mask are still intact, since each channel's row count is
  // worked out from the record.
  for (int k = 0; k < record->channelCount; ++k) FreeChannelRows(record, k);
  std::free(record->planes);
  record->planes = nullptr;
}

void FreeRecordParts(LayerRecord* record) {
  std::free(record->channelInfo);
  record->channelInfo = nullptr;
  std::free(record->mask);
  record->mask = nullptr;
  // The pairs are reached through the ranges block, so they go first.
  if (record->blendingRanges) std::free(record->blendingRanges->channelRanges);
  std::free(record->blendingRanges);
  record->blendingRanges = nullptr;
  std::free(record->name);
  record->name = nullptr;
}

void FreeLayerSet(LayerSet* set) {
  if (set->records) {
    for (int32_t i = 0; i < set->count; ++i) {
      // Planes first: the row count of a user mask comes from the record's mask.
      FreeRecordPlanes(&set->records[i]);
      FreeRecordParts(&set->records[i]);
    }
    std::free(set->records);
  }
  set->records = nullptr;
  set->count = 0;
}

void PsdReader::ReleaseLayerSet(const LayerSet& set) {
  // Only this copy is nulled: the caller's set keeps its old pointer and count, and must not be
  // read or released again.
  LayerSet released = set;
  FreeLayerSet(&released);
}
