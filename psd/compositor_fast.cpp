// The row-wise compositor: the same pixels as the per-pixel walk of
// CompositePixel, computed one record at a time over each row.
//
// Every pixel's result depends only on the records covering it, taken bottom
// to top, so a row can be built record by record: each record's key, opacity
// weight, clipping base and the span of the row it covers are resolved once,
// and the pixel loop only looks up samples. The weights and the mix are the
// same double-precision expressions as the walk's, each rounded to single
// where the walk rounds it, so the bits agree.
//
// The one order that matters across pixels is that of the dissolve draws
// (pixels left to right, records bottom to top). A row covered by a single
// visible "diss" record draws in the same order either way; a row covered by
// two or more is built by the per-pixel walk itself.
#include <cstdint>
#include <cstring>
#include <new>

#include "psd/psd_reader.h"

namespace {

const float kInverse255 = 0.003921569f;  // nearest float to 1/255

struct WeightTables {
  float sample[256];    // s × c
  float inverted[256];  // 1 − s × c
};

void FillWeightTables(WeightTables& tables) {
  for (int s = 0; s < 256; ++s) {
    tables.sample[s] = static_cast<float>(static_cast<double>(s) * kInverse255);
    tables.inverted[s] = static_cast<float>(1.0 - static_cast<double>(s) * kInverse255);
  }
}

// What a record does, decided once for the whole image.
struct RecordPlan {
  bool drawn;      // visible; may cover pixels of the canvas
  bool normal;     // "norm": mixed here; every other key goes through BlendPixel
  bool dissolve;   // "diss": draws from the generator
  int64_t top, bottom;
  int spanBegin, spanEnd;  // columns of the canvas it covers
  float opacityWeight;

  // Mask: either one weight for the whole record or sampled inside the
  // effective rectangle with a constant weight outside it.
  bool maskSampled;
  bool maskInverted;
  float maskConstant;  // the weight where no sample applies
  int64_t maskTop, maskLeft, maskBottom, maskRight;

  // Clipping: the base whose transparency restricts this record, or none.
  const LayerRecord* clipBase;
  int clipChannel;
};

bool IsKey(const BlendKey& key, const char* code) { return std::memcmp(key.code, code, 4) == 0; }

int ClampColumn(int64_t value, int width) {
  if (value < 0) return 0;
  if (value > width) return width;
  return static_cast<int>(value);
}

void PlanRecords(const LayerSet& set, int width, RecordPlan* plans) {
  const LayerRecord* base = nullptr;
  int baseTransparency = -1;
  for (int i = 0; i < set.count; ++i) {
    const LayerRecord& record = set.records[i];
    RecordPlan& plan = plans[i];
    plan.drawn = (record.flags & 2) == 0 && record.top < record.bottom && record.left < record.right;
    plan.normal = IsKey(record.blendKey, "norm");
    plan.dissolve = IsKey(record.blendKey, "diss");
    plan.top = record.top;
    plan.bottom = record.bottom;
    plan.spanBegin = ClampColumn(record.left, width);
    plan.spanEnd = ClampColumn(record.right, width);
    if (plan.spanBegin >= plan.spanEnd) plan.drawn = false;
    plan.opacityWeight = static_cast<float>(static_cast<double>(record.opacity) * kInverse255);

    const LayerMaskData* mask = record.mask;
    plan.maskSampled = false;
    plan.maskInverted = false;
    plan.maskConstant = 1.0f;
    plan.maskTop = plan.maskLeft = plan.maskBottom = plan.maskRight = 0;
    if (mask != nullptr && record.userMaskChannel >= 0 && (mask->flags & 2) == 0) {
      // A relative rectangle moves by the layer's corner (widened: the sum of
      // two file values must not overflow).
      const bool relative = (mask->flags & 1) != 0;
      const int64_t down = relative ? record.top : 0, across = relative ? record.left : 0;
      plan.maskSampled = true;
      plan.maskInverted = (mask->flags & 4) != 0;
      plan.maskConstant = mask->defaultColor != 0 ? 1.0f : 0.0f;
      plan.maskTop = mask->top + down;
      plan.maskLeft = mask->left + across;
      plan.maskBottom = mask->bottom + down;
      plan.maskRight = mask->right + across;
    }

    plan.clipBase = nullptr;
    plan.clipChannel = -1;
    if (record.clipping == 0) {
      base = &record;
      baseTransparency = record.transparencyChannel;
    } else if (baseTransparency >= 0) {
      plan.clipBase = base;
      plan.clipChannel = baseTransparency;
    }
  }
}

bool CoversRow(const RecordPlan& plan, int y) {
  return plan.drawn && y >= plan.top && y < plan.bottom;
}

// The mix of a "norm" record into the accumulator, as BlendPixel forms it:
// alpha from the four weights, then (1 − alpha) × d + s × alpha per channel.
// alpha 0 leaves the accumulator as it is and alpha 1 gives the samples, so
// both are taken without the arithmetic; their results are the same bits.
inline void MixNormal(BMM_Color_64& pixel, float rangeWeight, float transparencyWeight,
                      float maskWeight, float opacityWeight, int red, int green, int blue) {
  const float oc = static_cast<float>(static_cast<double>(opacityWeight) * maskWeight);
  const float alpha = static_cast<float>(
      (static_cast<double>(transparencyWeight) * rangeWeight) * static_cast<double>(oc));
  if (alpha == 0.0f) return;
  if (alpha == 1.0f) {
    pixel.r = static_cast<uint16_t>(red);
    pixel.g = static_cast<uint16_t>(green);
    pixel.b = static_cast<uint16_t>(blue);
    return;
  }
  const double keep = 1.0 - static_cast<double>(alpha);
  const double a = alpha;
  pixel.r = static_cast<uint16_t>(static_cast<int>(keep * pixel.r + red * a) & 0xFF);
  pixel.g = static_cast<uint16_t>(static_cast<int>(keep * pixel.g + green * a) & 0xFF);
  pixel.b = static_cast<uint16_t>(static_cast<int>(keep * pixel.b + blue * a) & 0xFF);
}

// Draws one record over the part of row y it covers.
void CompositeRecordRow(PsdReader& reader, const LayerRecord& record, const RecordPlan& plan,
                        const WeightTables& tables, BMM_Color_64* row, int y) {
  const int64_t rowInRecord = y - plan.top;
  const uint8_t* red = record.planes[record.redChannel][rowInRecord];
  const uint8_t* green = record.planes[record.greenChannel][rowInRecord];
  const uint8_t* blue = record.planes[record.blueChannel][rowInRecord];
  const uint8_t* transparency = record.transparencyChannel != -1
                                    ? record.planes[record.transparencyChannel][rowInRecord]
                                    : nullptr;

  // Mask: the columns of this row where a sample applies, if any.
  const uint8_t* maskRow = nullptr;
  int maskBegin = 0, maskEnd = 0;
  const float* maskTable = plan.maskInverted ? tables.inverted : tables.sample;
  // A mask rectangle without columns covers no pixel, and its plane holds no
  // rows to look up.
  if (plan.maskSampled && y >= plan.maskTop && y < plan.maskBottom &&
      plan.maskLeft < plan.maskRight) {
    maskRow = record.planes[record.userMaskChannel][y - plan.maskTop];
    maskBegin = ClampColumn(plan.maskLeft, plan.spanEnd);
    maskEnd = ClampColumn(plan.maskRight, plan.spanEnd);
  }

  // Clipping: the base's transparency applies only where the base covers
  // the pixel; elsewhere the transparency weight is 0.
  const LayerRecord* base = plan.clipBase;
  const uint8_t* baseRow = nullptr;
  int baseBegin = 0, baseEnd = 0;
  if (base != nullptr && (base->flags & 2) == 0 && y >= base->top && y < base->bottom &&
      base->left < base->right) {
    baseRow = base->planes[plan.clipChannel][y - static_cast<int64_t>(base->top)];
    baseBegin = ClampColumn(base->left, plan.spanEnd);
    baseEnd = ClampColumn(base->right, plan.spanEnd);
  }

  const BlendingRanges* ranges = record.blendingRanges;
  const int64_t left = record.left;
  for (int x = plan.spanBegin; x < plan.spanEnd; ++x) {
    const int64_t k = x - left;
    float maskWeight = plan.maskConstant;
    if (maskRow != nullptr && x >= maskBegin && x < maskEnd)
      maskWeight = maskTable[maskRow[x - plan.maskLeft]];
    float transparencyWeight = transparency != nullptr ? tables.sample[transparency[k]] : 1.0f;
    if (base != nullptr) {
      if (baseRow == nullptr || x < baseBegin || x >= baseEnd) {
        transparencyWeight = 0.0f;
      } else {
        const int b = baseRow[x - static_cast<int64_t>(base->left)];
        transparencyWeight = static_cast<float>((static_cast<double>(b) * transparencyWeight) *
                                                static_cast<double>(kInverse255));
      }
    }
    const uint8_t r = red[k], g = green[k], bl = blue[k];
    const float rangeWeight = ranges != nullptr ? reader.RangeWeight(*ranges, r, g, bl) : 1.0f;
    if (plan.normal) {
      MixNormal(row[x], rangeWeight, transparencyWeight, maskWeight, plan.opacityWeight, r, g, bl);
    } else {
      reader.BlendPixel(record.blendKey, row + x, rangeWeight, transparencyWeight, maskWeight,
                        plan.opacityWeight, r, g, bl);
    }
  }
}

}  // namespace

bool PsdReader::CompositeRows(const LayerSet& set, BitmapStorage* storage, BMM_Color_64* row,
                              int width, int height) {
  RecordPlan* plans = new (std::nothrow) RecordPlan[set.count > 0 ? set.count : 1];
  WeightTables* tables = new (std::nothrow) WeightTables;
  if (plans == nullptr || tables == nullptr) {
    delete[] plans;
    delete tables;
    return false;
  }
  FillWeightTables(*tables);
  PlanRecords(set, width, plans);

  for (int y = 0; y < height; ++y) {
    storage->ReadRowPixels(0, y, width, row);
    int dissolving = 0;
    for (int i = 0; i < set.count; ++i) {
      if (plans[i].dissolve && CoversRow(plans[i], y)) ++dissolving;
    }
    if (dissolving > 1) {
      for (int x = 0; x < width; ++x) CompositePixel(set, row + x, x, y);
    } else {
      for (int x = 0; x < width; ++x) row[x].r = row[x].g = row[x].b = 0;
      for (int i = 0; i < set.count; ++i) {
        if (CoversRow(plans[i], y)) CompositeRecordRow(*this, set.records[i], plans[i], *tables, row, y);
      }
      // Widened by a shift: 255 becomes 65280.
      for (int x = 0; x < width; ++x) {
        row[x].r = static_cast<uint16_t>((row[x].r & 0xFF) << 8);
        row[x].g = static_cast<uint16_t>((row[x].g & 0xFF) << 8);
        row[x].b = static_cast<uint16_t>((row[x].b & 0xFF) << 8);
      }
    }
    storage->WriteRowPixels(0, y, width, row);
  }
  delete[] plans;
  delete tables;
  return true;
}
