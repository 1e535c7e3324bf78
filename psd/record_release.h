// Freeing a layer set and the parts of its records, and the holders through
// which the readers hold what they have built until a step succeeds: each
// frees its part when it goes, unless the step disowned it on success.
#pragma once

#include "common/owned_array.h"
#include "psd/layer_set.h"

// Frees every row, row table and the plane table of the record, or its
// located rows; planes and channelRows become null.
void FreeRecordPlanes(LayerRecord* record);

// Frees the rows of one channel and its row table; the entry becomes null.
void FreeChannelRows(LayerRecord* record, int channel);

// Frees channel list, mask, blending ranges with their pairs and name; each
// pointer becomes null.
void FreeRecordParts(LayerRecord* record);

// Frees every record's planes and then its parts, the records in order, and
// then the record array; the set then holds no records.
void FreeLayerSet(LayerSet* set);

// The blocks of the layer set it names (not the LayerSet itself), freed by
// FreeLayerSet.
using LayerSetBlocks = OwnedHandle<LayerSet, FreeLayerSet>;
// The parts of the record it names, freed by FreeRecordParts.
using RecordParts = OwnedHandle<LayerRecord, FreeRecordParts>;
// The planes or located rows of the record it names, freed by FreeRecordPlanes.
using RecordPlanes = OwnedHandle<LayerRecord, FreeRecordPlanes>;

// The rows of one channel of a record, freed by FreeChannelRows.
class ChannelRowsHolder {
 public:
  ChannelRowsHolder(LayerRecord* record, int channel) : record(record), channel(channel) {}
  ~ChannelRowsHolder() {
    if (record) FreeChannelRows(record, channel);
  }
  ChannelRowsHolder(const ChannelRowsHolder&) = delete;
  ChannelRowsHolder& operator=(const ChannelRowsHolder&) = delete;
  void Disown() { record = nullptr; }

 private:
  LayerRecord* record;
  int channel;
};
