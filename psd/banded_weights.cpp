// The weights of the banded compositor along a record's row, and alpha by
// column or by transparency sample.
#include "psd/banded_weights.h"

#include "psd/banded_mix.h"

namespace {

// Whether a record's alpha along the row depends on its transparency, its
// mask and its clipping base alone: no blending ranges, no draws.
bool WithoutRangesOrDraws(const RecordPlan& plan) { return !plan.rangesApply && !plan.dissolve; }

// alpha over columns [begin, end) for a record without ranges
// or draws. Alpha's range weight is then 1.0 and drops out exactly, and the
// rounded product of the opacity and mask weights depends on the mask sample
// alone: it comes from a table built once per record, the rest is blend::Alpha's
// own arithmetic.
void AlphasWithoutRanges(const RecordPlan& plan, const RowWeights& row, WeightTables& tables,
                         int begin, int end) {
  // A copy of its own, which no store in the loop can reach: the compiler
  // keeps its fields in registers and takes the tests on them out of the loop.
  const RowWeights weights = row;
  if (weights.maskRow != nullptr && tables.coverTableOf != &plan) {
    tables.coverTableOf = &plan;
    for (int m = 0; m < 256; ++m)
      tables.coverByMask[m] = blend::Cover(plan.opacityWeight, weights.maskTable[m]);
  }
  const float outside = blend::Cover(plan.opacityWeight, plan.maskConstant);
  double* const alpha = tables.alpha.Get();
  for (int x = begin; x < end; ++x) {
    const bool sampled = weights.maskRow != nullptr && x >= weights.maskBegin && x < weights.maskEnd;
    const float cover =
        sampled ? tables.coverByMask[weights.maskRow[x - weights.maskOrigin]] : outside;
    const double a = static_cast<float>(static_cast<double>(weights.TransparencyAt(x)) *
                                        static_cast<double>(cover));
    alpha[x] = a;
  }
}

}  // namespace

void WeightTables::FillSampleWeights() {
  for (int s = 0; s < 256; ++s) {
    sample[s] = static_cast<float>(static_cast<double>(s) * blend::kInverse255);
    inverted[s] = static_cast<float>(1.0 - static_cast<double>(s) * blend::kInverse255);
  }
}

void SetClipping(RowWeights& w, const RecordPlan& plan, const ChannelView& base, int y) {
  const LayerRecord* baseRecord = plan.clipBase;
  w.clipped = baseRecord != nullptr;
  if (baseRecord != nullptr && (baseRecord->flags & 2) == 0 && y >= baseRecord->top && y < baseRecord->bottom) {
    w.baseBegin = ClampColumn(baseRecord->left, plan.spanEnd);
    w.baseEnd = ClampColumn(baseRecord->right, plan.spanEnd);
    if (w.baseBegin < w.baseEnd) {
      w.baseRow = base.Row(y);
      w.baseOrigin = base.origin;
    }
  }
}

RowWeights WeightsOfRow(const LayerRecord& record, const RecordPlan& plan,
                        const RecordViews& views, const WeightTables& tables, const ChannelView& base,
                        int y) {
  RowWeights w = {};
  w.record = &record;
  w.plan = &plan;
  w.origin = views.color[0].origin;
  for (int c = 0; c < 3; ++c) w.samples[c] = views.color[c].Row(y);
  if (views.hasTransparency) w.transparency = views.transparency.Row(y);
  w.transparencyTable = tables.sample;

  // Mask: the columns of this row where a sample applies, if any. A mask
  // rectangle without columns covers no pixel, and its plane holds no rows
  // to look up.
  w.maskTable = plan.maskInverted ? tables.inverted : tables.sample;
  if (views.hasMask && y >= plan.maskTop && y < plan.maskBottom) {
    w.maskBegin = ClampColumn(plan.maskLeft, plan.spanEnd);
    w.maskEnd = ClampColumn(plan.maskRight, plan.spanEnd);
    if (w.maskBegin < w.maskEnd) {
      w.maskRow = views.mask.Row(y);
      w.maskOrigin = views.mask.origin;
    }
  }

  SetClipping(w, plan, base, y);
  return w;
}

bool NarrowToWeighedColumns(const RecordPlan& plan, const RowWeights& weights, int* begin, int* end) {
  if (plan.maskSampled && plan.maskConstant == 0.0f) {
    if (weights.maskRow == nullptr) return false;
    if (weights.maskBegin > *begin) *begin = weights.maskBegin;
    if (weights.maskEnd < *end) *end = weights.maskEnd;
  }
  if (weights.clipped) {
    if (weights.baseRow == nullptr) return false;
    if (weights.baseBegin > *begin) *begin = weights.baseBegin;
    if (weights.baseEnd < *end) *end = weights.baseEnd;
  }
  return *begin < *end;
}

void KeepAlphaBySample(const RecordPlan& plan, const RowWeights& weights, WeightTables& tables) {
  if (tables.alphaTableOf == &plan) return;
  tables.alphaTableOf = &plan;
  const int entries = weights.transparency != nullptr ? 256 : 1;
  for (int s = 0; s < entries; ++s) {
    const float transparencyWeight = weights.transparency != nullptr ? tables.sample[s] : 1.0f;
    tables.alphaBySample[s] =
        blend::Alpha(1.0f, transparencyWeight, plan.maskConstant, plan.opacityWeight);
  }
  tables.alphaTableByDifference = banded_mix::AllowDifferenceForm(tables.alphaBySample, entries);
}

void AlphasOfColumns(const RecordPlan& plan, const RowWeights& row, WeightTables& tables, int begin,
                     int end) {
  if (WithoutRangesOrDraws(plan)) {
    AlphasWithoutRanges(plan, row, tables, begin, end);
    return;
  }
  const RowWeights weights = row;  // as above; a dissolve record's cursor stores can't reach it
  double* const alpha = tables.alpha.Get();
  const float opacityWeight = plan.opacityWeight;
  float maskWeight = 1.0f, transparencyWeight = 1.0f, rangeWeight = 1.0f;
  for (int x = begin; x < end; ++x) {
    weights.At(x, maskWeight, transparencyWeight, rangeWeight);
    const double a = blend::Alpha(rangeWeight, transparencyWeight, maskWeight, opacityWeight);
    alpha[x] = a;
  }
}
