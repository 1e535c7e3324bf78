// The channels of a record over the rows of one band, as the banded
// compositor's passes read them: views into planes held whole, or rows
// decoded from the document into the band's channel slots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/owned_array.h"
#include "psd/band_decoder.h"
#include "psd/banded_plan.h"
#include "psd/layer_set.h"

// The channel slots of a band: a record's colour, transparency and mask, and
// the transparency of the clipping base, which outlives the base's own pass.
enum Slot { kSlotRed, kSlotGreen, kSlotBlue, kSlotTransparency, kSlotMask, kSlotBase, kSlotCount };

// Where a band's channel rows are fetched to: the slots, each of the band's
// rows every `stride` bytes, and the decoder, both held only when the set's
// rows are located in its file.
struct BandSlots {
  size_t stride = 0;  // a slot's rows: the canvas width and the decoder's slack
  OwnedArray<uint8_t> slots[kSlotCount];
  OwnedObject<BandDecoder> decoder;  // none when the set holds its planes
  ChannelView base;                  // the clipping base's transparency in this band
};

// A record's channels over the rows of one band.
struct RecordViews {
  ChannelView color[3];
  ChannelView transparency;
  bool hasTransparency;
  ChannelView mask;
  bool hasMask;
};

// The record's transparency over its rows of the band, into the base's slot
// when clipped records above it need it after its own pass.
bool FetchTransparency(BandSlots& band, const LayerRecord& record, const RecordPlan& plan,
                       int64_t first, int64_t end, Slot slot, ChannelView* view);

// Every channel the record's pass reads, over its rows [first, end) of the
// band, on a canvas `width` columns wide. A record that feeds clipping
// leaves its transparency as the band's base. False on a failed read or
// decode.
bool FetchRecord(BandSlots& band, int width, const LayerRecord& record, const RecordPlan& plan,
                 int64_t first, int64_t end, RecordViews* views);
