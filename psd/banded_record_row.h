// The record-row stage of the banded compositor: one record drawn over one
// row of the band, its weights and alpha, then the mix of its blend form.
// The forms the mix loops blend (banded_mix.h, and banded_mix_wide.h where
// the processor has the wide lanes) take alpha per column or from the table
// by transparency sample; a per-channel key blends through its table; the
// others go through BlendPixel pixel by pixel.
#pragma once

#include "psd/banded_plan.h"
#include "psd/banded_record_fetch.h"
#include "psd/layer_set.h"

class PsdReader;
struct BandedWork;

// Draws one record over the part of row y it covers; `row` is the row's
// place in the band.
void CompositeRecordRow(PsdReader& reader, const LayerRecord& record, const RecordPlan& plan,
                        const RecordViews& views, BandedWork& work, int y, int row);
