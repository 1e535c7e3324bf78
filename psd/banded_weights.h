// The weights of the banded compositor along a record's row, and the alpha
// they form: the transparency, mask and range weights by canvas column, as
// the per-pixel walk forms them, and alpha per column or from a table by
// transparency sample. What runs per pixel is inline here, for the loops
// that call it.
#pragma once

#include <cstdint>

#include "common/owned_array.h"
#include "psd/band_decoder.h"
#include "psd/banded_plan.h"
#include "psd/banded_record_fetch.h"
#include "psd/blend_arithmetic.h"
#include "psd/blend_constants.h"
#include "psd/dissolve.h"
#include "psd/layer_set.h"
#include "psd/range_weights.h"

// Weights by sample and alpha, for the record being drawn.
struct WeightTables {
  float sample[256];    // s × c
  float inverted[256];  // 1 − s × c
  double alphaBySample[256];  // alpha by transparency sample, rounded to single, widened
  const RecordPlan* alphaTableOf = nullptr;  // the record the table above is for
  bool alphaTableByDifference = false;       // every alpha of the table allows the difference form
  float coverByMask[256];  // opacity weight × mask weight, rounded to single, by mask sample
  const RecordPlan* coverTableOf = nullptr;  // the record the table above is for
  // alpha per canvas column for the record being drawn, widened to double
  // once for the three channels' mixes.
  OwnedArray<double> alpha;

  // The sample weights, s × c and 1 − s × c, for every sample.
  void FillSampleWeights();
};

// The weights of one record along one row, by canvas column.
struct RowWeights {
  const LayerRecord* record;
  const RecordPlan* plan;
  int64_t origin;               // column x is byte x − origin of the record's rows below
  const uint8_t* samples[3];    // red, green and blue
  const uint8_t* transparency;  // null without a transparency channel
  const float* transparencyTable;
  const uint8_t* maskRow;       // null where no mask sample applies on this row
  int64_t maskOrigin;
  const float* maskTable;
  int maskBegin, maskEnd;
  bool clipped;                 // restricted by a base's transparency
  const uint8_t* baseRow;       // null where the base doesn't cover this row
  int64_t baseOrigin;
  int baseBegin, baseEnd;
  int32_t* cursor;              // dissolve: the row's draw cursors, by column
  const uint16_t* draws;

  // The transparency weight at x, restricted by the base, as the walk forms it.
  float TransparencyAt(int x) const {
    float weight = transparency != nullptr ? transparencyTable[transparency[x - origin]] : 1.0f;
    if (!clipped) return weight;
    if (baseRow == nullptr || x < baseBegin || x >= baseEnd) return 0.0f;
    return static_cast<float>((static_cast<double>(baseRow[x - baseOrigin]) * weight) *
                              static_cast<double>(blend::kInverse255));
  }

  // Mask, transparency and range weights at x; a dissolve record takes its
  // pixel's next number and, where it keeps the record, draws it as if its
  // transparency were full, elsewhere not at all.
  inline void At(int x, float& maskWeight, float& transparencyWeight, float& rangeWeight) const {
    maskWeight = plan->maskConstant;
    if (maskRow != nullptr && x >= maskBegin && x < maskEnd) maskWeight = maskTable[maskRow[x - maskOrigin]];
    transparencyWeight = TransparencyAt(x);
    if (plan->dissolve && transparencyWeight < 1.0f) {
      const int drawn = draws[cursor[x]++];
      transparencyWeight = dissolve::Keeps(drawn, transparencyWeight) ? 1.0f : 0.0f;
    }
    rangeWeight = 1.0f;
    const int r = samples[0][x - origin], g = samples[1][x - origin], b = samples[2][x - origin];
    if (plan->rangeTables != nullptr) {
      rangeWeight = TableRangeWeight(*plan->rangeTables, r, g, b);
    } else if (plan->rangesApply) {
      rangeWeight = RangeWeight(*record->blendingRanges, static_cast<uint8_t>(r),
                                        static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    }
  }
};

// Clipping: the base's transparency applies only where the base covers the
// pixel; elsewhere the transparency weight is 0. `base` is the base's
// transparency in this band.
void SetClipping(RowWeights& w, const RecordPlan& plan, const ChannelView& base, int y);

// The record's weights along row y, from its channels in this band.
RowWeights WeightsOfRow(const LayerRecord& record, const RecordPlan& plan,
                        const RecordViews& views, const WeightTables& tables, const ChannelView& base,
                        int y);

// A mask weight of 0 (outside a mask whose default colour is 0), or a
// transparency weight of 0 (a clipped record outside its base), makes alpha
// exactly 0, and the mix then gives the destination as it was: such columns
// are left out of the span, and false means none is left. Not for dissolve
// records, whose draws depend on the transparency weight alone.
bool NarrowToWeighedColumns(const RecordPlan& plan, const RowWeights& weights, int* begin, int* end);

// Whether alpha along the row varies by column beyond its transparency
// sample: with a mask sampled on the row, a clipping base, blending ranges
// or draws. Otherwise it comes from the table by transparency sample.
inline bool AlphaPerColumn(const RecordPlan& plan, const RowWeights& weights) {
  return weights.maskRow != nullptr || weights.clipped || plan.rangesApply || plan.dissolve;
}

// alpha by transparency sample (or, without a transparency channel, the one
// alpha in entry 0) for a record whose alpha depends on nothing else; built
// when the record's first row asks for it, kept while its rows are drawn.
void KeepAlphaBySample(const RecordPlan& plan, const RowWeights& weights, WeightTables& tables);

// alpha of columns [begin, end) into tables.alpha, for a record whose alpha
// is per column. A dissolve record takes its draws here.
void AlphasOfColumns(const RecordPlan& plan, const RowWeights& weights, WeightTables& tables, int begin,
                     int end);
