// Planning of the banded compositor: what each record does, decided once
// for the whole image (visibility, the columns it covers, its blend form,
// its mask, its blending ranges and its clipping base), and the tables some
// records are given (blend results by sample pair, range weights by sample).
#pragma once

#include <cstdint>

#include "common/owned_array.h"
#include "psd/blend_keys.h"
#include "psd/layer_set.h"

// Blending-range weights by sample: the gray ramp by the sum of the three
// samples, and each channel's own ramp where it has a pair.
struct RangeTables {
  float gray[766];
  float channel[3][256];
  int pairs;  // channels with a pair of their own (0 to 3)
};

// Records whose ranges get tables; beyond these the weight is computed per
// pixel, which keeps the working memory small for documents of many records.
constexpr int kMaxRangeTables = 512;

// Pixels a record must cover for its key to get a blend table.
constexpr int64_t kTableWorthPixels = 4096;

// What a record does, decided once for the whole image.
struct RecordPlan {
  bool drawn;      // visible; may cover pixels of the canvas
  bool dissolve;   // "diss": draws from the generator
  bool feedsClipping;  // the base of clipped records that its transparency restricts
  BlendForm form;
  const uint8_t* blendTable;  // per-channel form: entry s × 256 + d
  int64_t top, bottom;
  int spanBegin, spanEnd;  // columns of the canvas it covers
  float opacityWeight;

  // Mask: either one weight for the whole record or sampled inside the
  // effective rectangle with a constant weight outside it.
  bool maskSampled;
  bool maskInverted;
  float maskConstant;  // the weight where no sample applies
  int64_t maskTop, maskLeft, maskBottom, maskRight;

  // Blending ranges: none (or a weight of 1.0 for every colour), tables, or
  // the weight computed per pixel.
  bool rangesApply;
  const RangeTables* rangeTables;

  // Clipping: the base whose transparency restricts this record, or none.
  const LayerRecord* clipBase;
};

// The plans of a set's records and the tables they point into.
struct RecordPlans {
  OwnedArray<RecordPlan> byRecord;  // one a record
  OwnedArray<RangeTables> rangeTables;  // for the records whose ranges don't give 1.0 throughout
  RangeTables probe;             // ranges tried for 1.0 throughout
  OwnedArray<uint8_t> blendTables[kBlendKeyCount];  // by key, for the per-channel form
};

inline int ClampColumn(int64_t value, int width) {
  if (value < 0) return 0;
  if (value > width) return width;
  return static_cast<int>(value);
}

// The range weight of three samples, from a record's tables.
inline float TableRangeWeight(const RangeTables& tables, int red, int green, int blue) {
  const float grayWeight = tables.gray[red + green + blue];
  if (tables.pairs == 0) return grayWeight;
  float weight = tables.channel[0][red];
  const float g = tables.pairs > 1 ? tables.channel[1][green] : grayWeight;
  if (g < weight) weight = g;
  const float b = tables.pairs > 2 ? tables.channel[2][blue] : grayWeight;
  if (b < weight) weight = b;
  return weight;
}

// The rows [first, end) of band [y0, y1) that a record's rectangle holds.
inline bool RowsInBand(const RecordPlan& plan, int y0, int y1, int64_t* first, int64_t* end) {
  *first = plan.top > y0 ? plan.top : y0;
  *end = plan.bottom < y1 ? plan.bottom : y1;
  return plan.drawn && *first < *end;
}

// Plans every record of `set` over a canvas of width × height into `plans`,
// whose array of plans holds one a record. Tables that can't be allocated
// are done without: the records they were for take the per-pixel forms.
void PlanRecords(const LayerSet& set, int width, int height, RecordPlans& plans);
