// The record-row stage of the banded compositor: one record drawn over one
// row of the band, its weights and alpha, then the mix of its blend form.
// The forms the mix loops blend (banded_mix.h, and banded_mix_wide.h where
// the processor has the wide lanes) take alpha per column or from the table
// by transparency sample; a per-channel key blends through its table; the
// others go through BlendPixel pixel by pixel.
#pragma once

#include <cstdint>

#include "psd/band_decoder.h"
#include "psd/banded_plan.h"
#include "psd/banded_record_fetch.h"
#include "psd/banded_weights.h"
#include "psd/layer_set.h"

// The band row a record is drawn over: its accumulators (r, g, b by canvas
// column), for dissolve records its draw cursors and the band's numbers, a
// row for one channel's blended samples, and whether the one-product mixes
// may take 256-bit lanes.
struct RecordRowTarget {
  int32_t* accumulator[3];
  int32_t* cursor;
  const uint16_t* draws;
  uint8_t* blended;
  bool wideLanes;
};

// Draws one record over the part of canvas row y it covers, from its
// channels in this band (`views`, and `base`, its clipping base's
// transparency), with the weight tables of the record being drawn.
void CompositeRecordRow(const LayerRecord& record, const RecordPlan& plan, const RecordViews& views,
                        const ChannelView& base, WeightTables& tables, const RecordRowTarget& target,
                        int y);
