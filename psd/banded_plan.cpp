// Planning of the banded compositor: each record's plan and the tables of
// blends and range weights that the plans point into.
#include "psd/banded_plan.h"

#include "psd/blend_constants.h"
#include "psd/blend_modes.h"
#include "psd/channel_geometry.h"
#include "psd/range_pairs.h"
#include "psd/range_weights.h"

namespace {

// The blended value of every source and destination pair of a per-channel
// key, taken from BlendPixel itself: with every weight 1.0 alpha is exactly
// 1, and the accumulator receives the blended source as it is.
void FillBlendTable(const BlendKey& key, uint8_t* table) {
  for (int s = 0; s < 256; ++s) {
    for (int d = 0; d < 256; ++d) {
      BMM_Color_64 pixel = {static_cast<uint16_t>(d), static_cast<uint16_t>(d),
                            static_cast<uint16_t>(d), 0};
      const uint8_t v = static_cast<uint8_t>(s);
      BlendPixel(key, &pixel, 1.0f, 1.0f, 1.0f, 1.0f, v, v, v);
      table[s * 256 + d] = static_cast<uint8_t>(pixel.r);
    }
  }
}

// Range weights as RangeWeight forms them: the gray value's ramp, and the
// least of the channels' ramps when there are pairs (a channel without a pair
// of its own taking the gray weight). True when every weight is 1.0.
bool FillRangeTables(const BlendingRanges& ranges, RangeTables& tables) {
  bool identity = true;
  for (int sum = 0; sum <= 765; ++sum) {
    const int gray = static_cast<int>(static_cast<double>(sum) * blend::kOneThird);
    tables.gray[sum] = RampWeight(static_cast<uint8_t>(gray), ranges.graySource);
    identity = identity && tables.gray[sum] == 1.0f;
  }
  tables.pairs = 0;
  if (ranges.channelRanges != nullptr) {
    const int64_t pairs = RangePairCount(ranges);
    tables.pairs = pairs < 0 ? 0 : (pairs > 3 ? 3 : static_cast<int>(pairs));
  }
  for (int k = 0; k < tables.pairs; ++k) {
    for (int v = 0; v < 256; ++v) {
      tables.channel[k][v] = RampWeight(static_cast<uint8_t>(v), ranges.channelRanges + 8 * k);
      identity = identity && tables.channel[k][v] == 1.0f;
    }
  }
  return identity;
}

// Rows of the canvas a record's rectangle holds.
int64_t ClampRows(const LayerRecord& record, int height) {
  const int64_t top = record.top < 0 ? 0 : record.top;
  const int64_t bottom = record.bottom > height ? height : record.bottom;
  return bottom > top ? bottom - top : 0;
}

}  // namespace

void PlanRecords(const LayerSet& set, int width, int height, RecordPlans& plans) {
  int base = -1;
  int baseTransparency = -1;
  int rangeTablesUsed = 0;
  for (int i = 0; i < set.count; ++i) {
    const LayerRecord& record = set.records[i];
    RecordPlan& plan = plans.byRecord[i];
    plan.drawn = (record.flags & 2) == 0 && record.top < record.bottom && record.left < record.right;
    plan.top = record.top;
    plan.bottom = record.bottom;
    plan.spanBegin = ClampColumn(record.left, width);
    plan.spanEnd = ClampColumn(record.right, width);
    if (plan.spanBegin >= plan.spanEnd || ClampRows(record, height) == 0) plan.drawn = false;
    plan.opacityWeight = static_cast<float>(static_cast<double>(record.opacity) * blend::kInverse255);
    plan.feedsClipping = false;

    const int key = BlendKeyIndex(record.blendKey);
    plan.dissolve = KeyDraws(key);
    plan.form = FormOfKey(key);
    plan.blendTable = nullptr;
    // A table takes 65,536 blends to build: worth it only for a record that
    // covers more pixels than that would blend.
    const int64_t rows = ClampRows(record, height);
    const bool large = static_cast<int64_t>(plan.spanEnd - plan.spanBegin) * rows >= kTableWorthPixels;
    if (plan.drawn && plan.form == kFormPerChannel && !large) plan.form = kFormPerPixel;
    if (plan.drawn && plan.form == kFormPerChannel) {
      OwnedArray<uint8_t>& table = plans.blendTables[key];
      if (!table.Held() && table.Allocate(65536)) FillBlendTable(record.blendKey, table.Get());
      plan.blendTable = table.Get();
      if (plan.blendTable == nullptr) plan.form = kFormPerPixel;
    }

    const LayerMaskData* mask = record.mask;
    plan.maskSampled = false;
    plan.maskInverted = false;
    plan.maskConstant = 1.0f;
    plan.maskTop = plan.maskLeft = plan.maskBottom = plan.maskRight = 0;
    if (mask != nullptr && record.userMaskChannel >= 0 && (mask->flags & 2) == 0) {
      const MaskRectangle rectangle = MaskOnCanvas(record, *mask);
      plan.maskSampled = true;
      plan.maskInverted = (mask->flags & 4) != 0;
      plan.maskConstant = mask->defaultColor != 0 ? 1.0f : 0.0f;
      plan.maskTop = rectangle.top;
      plan.maskLeft = rectangle.left;
      plan.maskBottom = rectangle.bottom;
      plan.maskRight = rectangle.right;
    }

    plan.rangesApply = record.blendingRanges != nullptr;
    plan.rangeTables = nullptr;
    if (plan.drawn && plan.rangesApply) {
      if (FillRangeTables(*record.blendingRanges, plans.probe)) {
        plan.rangesApply = false;  // 1.0 for every colour: the weight drops out
      } else {
        ++rangeTablesUsed;
      }
    }

    plan.clipBase = nullptr;
    if (record.clipping == 0) {
      base = i;
      baseTransparency = record.transparencyChannel;
    } else if (baseTransparency >= 0) {
      plan.clipBase = &set.records[base];
      if (plan.drawn) plans.byRecord[base].feedsClipping = true;
    }
  }

  // Tables for the ranges that weigh, as far as they are few enough; the
  // others are weighed per pixel.
  if (rangeTablesUsed == 0) return;
  if (rangeTablesUsed > kMaxRangeTables) rangeTablesUsed = kMaxRangeTables;
  if (!plans.rangeTables.Allocate(static_cast<size_t>(rangeTablesUsed))) return;
  int filled = 0;
  for (int i = 0; i < set.count && filled < rangeTablesUsed; ++i) {
    RecordPlan& plan = plans.byRecord[i];
    if (!plan.drawn || !plan.rangesApply) continue;
    FillRangeTables(*set.records[i].blendingRanges, plans.rangeTables[filled]);
    plan.rangeTables = &plans.rangeTables[filled++];
  }
}
