// The row-wise compositor: the same pixels as the per-pixel walk of
// CompositePixel, computed one record at a time over each row.
//
// Every pixel's result depends only on the records covering it, taken bottom
// to top, so a row can be built record by record: each record's key, opacity
// weight, clipping base and the span of the row it covers are resolved once,
// and the pixel loops only look up samples. The weights and the mix are the
// same double-precision expressions as BlendPixel's, each rounded to single
// where it rounds it, so the bits agree: tables hold values computed by those
// very expressions, and the vector mix does the same IEEE multiplications and
// additions in the same order, two lanes at a time (never fused).
//
// The one order that matters across pixels is that of the dissolve draws
// (pixels left to right, records bottom to top). A row covered by a single
// visible "diss" record draws in the same order either way; a row covered by
// two or more is built by the per-pixel walk itself.
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "psd/overlay_blend.h"
#include "psd/psd_reader.h"

namespace {

const float kInverse255 = 0.003921569f;  // nearest float to 1/255
const float kOneThird = 0.33333334f;     // nearest float to 1/3

// How a record's blended colour is formed.
enum BlendForm {
  kFormNormal,      // the samples as they are
  kFormPerChannel,  // a function of source and destination of the same channel: a table
  kFormOverlay,     // "over": per channel, weighted by the destination's sum
  kFormPerPixel,    // through BlendPixel, one call per pixel
};

// The keys BlendPixel knows, with the form each takes here. A key it does not
// know blends as "norm".
struct KeyForm {
  char code[5];
  BlendForm form;
};
const KeyForm kKeyForms[] = {
    {"norm", kFormNormal},     {"dark", kFormPerChannel}, {"lite", kFormPerChannel},
    {"hue ", kFormPerPixel},   {"sat ", kFormPerPixel},   {"lum ", kFormPerPixel},
    {"colr", kFormPerPixel},   {"mul ", kFormPerChannel}, {"scrn", kFormPerChannel},
    {"diss", kFormPerPixel},   {"over", kFormOverlay},   {"hLit", kFormPerChannel},
    {"sLit", kFormPerChannel}, {"diff", kFormPerChannel},
};
constexpr int kKeyCount = sizeof(kKeyForms) / sizeof(kKeyForms[0]);
constexpr int kUnknownKey = -1;

int KeyIndex(const BlendKey& key) {
  for (int i = 0; i < kKeyCount; ++i)
    if (std::memcmp(key.code, kKeyForms[i].code, 4) == 0) return i;
  return kUnknownKey;
}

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
  int clipChannel;
};

// The working memory of one CompositeRows call.
struct Scratch {
  float sample[256];    // s × c
  float inverted[256];  // 1 − s × c
  float alphaBySample[256];
  double keepBySample[256];
  RecordPlan* plans;
  RangeTables* rangeTables;  // for the records whose ranges don't give 1.0 throughout
  RangeTables probe;
  uint8_t* blendTables[kKeyCount];
  int32_t* accumulator[3];  // r, g, b of the row, 0 to 255
  // alpha per column for the record being drawn, and 1 − alpha, both
  // widened to double once for the three channels' mixes.
  double* alpha;
  double* keep;
  uint8_t* blended;         // blended source of one channel
  double* leanToWhite;      // overlay: the destination's weight per column, before the mix
};

int ClampColumn(int64_t value, int width) {
  if (value < 0) return 0;
  if (value > width) return width;
  return static_cast<int>(value);
}

// The blended value of every source and destination pair of a per-channel
// key, taken from BlendPixel itself: with every weight 1.0 alpha is exactly
// 1, and the accumulator receives the blended source as it is.
bool FillBlendTable(PsdReader& reader, const BlendKey& key, uint8_t* table) {
  for (int s = 0; s < 256; ++s) {
    for (int d = 0; d < 256; ++d) {
      BMM_Color_64 pixel = {static_cast<uint16_t>(d), static_cast<uint16_t>(d),
                            static_cast<uint16_t>(d), 0};
      const uint8_t v = static_cast<uint8_t>(s);
      reader.BlendPixel(key, &pixel, 1.0f, 1.0f, 1.0f, 1.0f, v, v, v);
      table[s * 256 + d] = static_cast<uint8_t>(pixel.r);
    }
  }
  return true;
}

// Range weights as RangeWeight forms them: the gray value's ramp, and the
// least of the channels' ramps when there are pairs (a channel without a pair
// of its own taking the gray weight). True when every weight is 1.0.
bool FillRangeTables(PsdReader& reader, const BlendingRanges& ranges, RangeTables& tables) {
  bool identity = true;
  for (int sum = 0; sum <= 765; ++sum) {
    const int gray = static_cast<int>(static_cast<double>(sum) * kOneThird);
    tables.gray[sum] = reader.RampWeight(static_cast<uint8_t>(gray), ranges.graySource);
    identity = identity && tables.gray[sum] == 1.0f;
  }
  tables.pairs = 0;
  if (ranges.channelRanges != nullptr) {
    const int64_t pairs = (static_cast<int64_t>(static_cast<int32_t>(ranges.length)) - 8) / 8;
    tables.pairs = pairs < 0 ? 0 : (pairs > 3 ? 3 : static_cast<int>(pairs));
  }
  for (int k = 0; k < tables.pairs; ++k) {
    for (int v = 0; v < 256; ++v) {
      tables.channel[k][v] = reader.RampWeight(static_cast<uint8_t>(v), ranges.channelRanges + 8 * k);
      identity = identity && tables.channel[k][v] == 1.0f;
    }
  }
  return identity;
}

float TableRangeWeight(const RangeTables& tables, int red, int green, int blue) {
  const float grayWeight = tables.gray[red + green + blue];
  if (tables.pairs == 0) return grayWeight;
  float weight = tables.channel[0][red];
  const float g = tables.pairs > 1 ? tables.channel[1][green] : grayWeight;
  if (g < weight) weight = g;
  const float b = tables.pairs > 2 ? tables.channel[2][blue] : grayWeight;
  if (b < weight) weight = b;
  return weight;
}

// Rows of the canvas a record's rectangle holds.
int64_t ClampRows(const LayerRecord& record, int height) {
  const int64_t top = record.top < 0 ? 0 : record.top;
  const int64_t bottom = record.bottom > height ? height : record.bottom;
  return bottom > top ? bottom - top : 0;
}

bool PlanRecords(PsdReader& reader, const LayerSet& set, int width, int height, Scratch& scratch) {
  const LayerRecord* base = nullptr;
  int baseTransparency = -1;
  int rangeTablesUsed = 0;
  for (int i = 0; i < set.count; ++i) {
    const LayerRecord& record = set.records[i];
    RecordPlan& plan = scratch.plans[i];
    plan.drawn = (record.flags & 2) == 0 && record.top < record.bottom && record.left < record.right;
    plan.top = record.top;
    plan.bottom = record.bottom;
    plan.spanBegin = ClampColumn(record.left, width);
    plan.spanEnd = ClampColumn(record.right, width);
    if (plan.spanBegin >= plan.spanEnd) plan.drawn = false;
    plan.opacityWeight = static_cast<float>(static_cast<double>(record.opacity) * kInverse255);

    const int key = KeyIndex(record.blendKey);
    plan.dissolve = key >= 0 && std::memcmp(kKeyForms[key].code, "diss", 4) == 0;
    plan.form = key == kUnknownKey ? kFormNormal : kKeyForms[key].form;
    plan.blendTable = nullptr;
    // A table takes 65,536 blends to build: worth it only for a record that
    // covers more pixels than that would blend.
    const int64_t rows = ClampRows(record, height);
    const bool large = static_cast<int64_t>(plan.spanEnd - plan.spanBegin) * rows >= kTableWorthPixels;
    if (plan.drawn && plan.form == kFormPerChannel && !large) plan.form = kFormPerPixel;
    if (plan.drawn && plan.form == kFormPerChannel) {
      if (scratch.blendTables[key] == nullptr) {
        uint8_t* table = new (std::nothrow) uint8_t[65536];
        if (table != nullptr) FillBlendTable(reader, record.blendKey, table);
        scratch.blendTables[key] = table;
      }
      plan.blendTable = scratch.blendTables[key];
      if (plan.blendTable == nullptr) plan.form = kFormPerPixel;
    }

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

    plan.rangesApply = record.blendingRanges != nullptr;
    plan.rangeTables = nullptr;
    if (plan.drawn && plan.rangesApply) {
      if (FillRangeTables(reader, *record.blendingRanges, scratch.probe)) {
        plan.rangesApply = false;  // 1.0 for every colour: the weight drops out
      } else {
        ++rangeTablesUsed;
      }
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

  // Tables for the ranges that weigh, as far as they are few enough; the
  // others are weighed per pixel.
  if (rangeTablesUsed == 0) return true;
  if (rangeTablesUsed > kMaxRangeTables) rangeTablesUsed = kMaxRangeTables;
  scratch.rangeTables = new (std::nothrow) RangeTables[rangeTablesUsed];
  if (scratch.rangeTables == nullptr) return true;
  int filled = 0;
  for (int i = 0; i < set.count && filled < rangeTablesUsed; ++i) {
    RecordPlan& plan = scratch.plans[i];
    if (!plan.drawn || !plan.rangesApply) continue;
    FillRangeTables(reader, *set.records[i].blendingRanges, scratch.rangeTables[filled]);
    plan.rangeTables = &scratch.rangeTables[filled++];
  }
  return true;
}

bool CoversRow(const RecordPlan& plan, int y) {
  return plan.drawn && y >= plan.top && y < plan.bottom;
}

// alpha as BlendPixel forms it from the four weights.
inline float Alpha(float rangeWeight, float transparencyWeight, float maskWeight,
                   float opacityWeight) {
  const float oc = static_cast<float>(static_cast<double>(opacityWeight) * maskWeight);
  return static_cast<float>((static_cast<double>(transparencyWeight) * rangeWeight) *
                            static_cast<double>(oc));
}

// The mix of one channel over columns [begin, end): d = trunc((1 − alpha) × d
// + s × alpha), kept to its low 8 bits, as BlendPixel does it per pixel.
void MixChannel(int32_t* destination, const uint8_t* source, const double* alpha,
                const double* keep, int begin, int end) {
  int x = begin;
#if defined(__SSE2__)
  const __m128i low8 = _mm_set1_epi32(0xFF);
  const __m128i zero = _mm_setzero_si128();
  for (; x + 4 <= end; x += 4) {
    const __m128d aLow = _mm_loadu_pd(alpha + x);
    const __m128d aHigh = _mm_loadu_pd(alpha + x + 2);
    const __m128d kLow = _mm_loadu_pd(keep + x);
    const __m128d kHigh = _mm_loadu_pd(keep + x + 2);
    const __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + x));
    int32_t sourceWord;
    std::memcpy(&sourceWord, source + x, 4);
    const __m128i s4 =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(sourceWord), zero), zero);
    const __m128d dLow = _mm_cvtepi32_pd(d4);
    const __m128d dHigh = _mm_cvtepi32_pd(_mm_shuffle_epi32(d4, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128d sLow = _mm_cvtepi32_pd(s4);
    const __m128d sHigh = _mm_cvtepi32_pd(_mm_shuffle_epi32(s4, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128d mixedLow = _mm_add_pd(_mm_mul_pd(kLow, dLow), _mm_mul_pd(sLow, aLow));
    const __m128d mixedHigh = _mm_add_pd(_mm_mul_pd(kHigh, dHigh), _mm_mul_pd(sHigh, aHigh));
    const __m128i mixed = _mm_unpacklo_epi64(_mm_cvttpd_epi32(mixedLow), _mm_cvttpd_epi32(mixedHigh));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + x), _mm_and_si128(mixed, low8));
  }
#endif
  for (; x < end; ++x) {
    const int mixed = static_cast<int>(keep[x] * destination[x] +
                                       static_cast<double>(source[x]) * alpha[x]);
    destination[x] = mixed & 0xFF;
  }
}

// The weights of one record along one row, by canvas column.
struct RowWeights {
  PsdReader* reader;
  const LayerRecord* record;
  const RecordPlan* plan;
  int64_t left;                 // column x is byte x − left of the record's rows
  const uint8_t* samples[3];    // red, green and blue
  const uint8_t* transparency;  // null without a transparency channel
  const float* transparencyTable;
  const uint8_t* maskRow;       // null where no mask sample applies on this row
  const float* maskTable;
  int maskBegin, maskEnd;
  const LayerRecord* base;      // the clipping base restricting the record, or null
  const uint8_t* baseRow;       // null where the base doesn't cover this row
  int baseBegin, baseEnd;

  // Mask, transparency (restricted by the base) and range weights at x.
  void At(int x, float& maskWeight, float& transparencyWeight, float& rangeWeight) const {
    maskWeight = plan->maskConstant;
    if (maskRow != nullptr && x >= maskBegin && x < maskEnd) maskWeight = maskTable[maskRow[x - plan->maskLeft]];
    transparencyWeight = transparency != nullptr ? transparencyTable[transparency[x - left]] : 1.0f;
    if (base != nullptr) {
      transparencyWeight =
          baseRow == nullptr || x < baseBegin || x >= baseEnd
              ? 0.0f
              : static_cast<float>((static_cast<double>(baseRow[x - static_cast<int64_t>(base->left)]) *
                                    transparencyWeight) *
                                   static_cast<double>(kInverse255));
    }
    rangeWeight = 1.0f;
    const int r = samples[0][x - left], g = samples[1][x - left], b = samples[2][x - left];
    if (plan->rangeTables != nullptr) {
      rangeWeight = TableRangeWeight(*plan->rangeTables, r, g, b);
    } else if (plan->rangesApply) {
      rangeWeight = reader->RangeWeight(*record->blendingRanges, static_cast<uint8_t>(r),
                                        static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    }
  }
};

RowWeights WeightsOfRow(PsdReader& reader, const LayerRecord& record, const RecordPlan& plan,
                        const Scratch& scratch, int y) {
  RowWeights w = {};
  w.reader = &reader;
  w.record = &record;
  w.plan = &plan;
  w.left = record.left;
  const int64_t rowInRecord = y - plan.top;
  w.samples[0] = record.planes[record.redChannel][rowInRecord];
  w.samples[1] = record.planes[record.greenChannel][rowInRecord];
  w.samples[2] = record.planes[record.blueChannel][rowInRecord];
  if (record.transparencyChannel != -1)
    w.transparency = record.planes[record.transparencyChannel][rowInRecord];
  w.transparencyTable = scratch.sample;

  // Mask: the columns of this row where a sample applies, if any. A mask
  // rectangle without columns covers no pixel, and its plane holds no rows
  // to look up.
  w.maskTable = plan.maskInverted ? scratch.inverted : scratch.sample;
  if (plan.maskSampled && y >= plan.maskTop && y < plan.maskBottom) {
    w.maskBegin = ClampColumn(plan.maskLeft, plan.spanEnd);
    w.maskEnd = ClampColumn(plan.maskRight, plan.spanEnd);
    if (w.maskBegin < w.maskEnd) w.maskRow = record.planes[record.userMaskChannel][y - plan.maskTop];
  }

  // Clipping: the base's transparency applies only where the base covers
  // the pixel; elsewhere the transparency weight is 0.
  const LayerRecord* base = plan.clipBase;
  w.base = base;
  if (base != nullptr && (base->flags & 2) == 0 && y >= base->top && y < base->bottom) {
    w.baseBegin = ClampColumn(base->left, plan.spanEnd);
    w.baseEnd = ClampColumn(base->right, plan.spanEnd);
    if (w.baseBegin < w.baseEnd)
      w.baseRow = base->planes[plan.clipChannel][y - static_cast<int64_t>(base->top)];
  }
  return w;
}

// Draws one record over the part of row y it covers.
void CompositeRecordRow(PsdReader& reader, const LayerRecord& record, const RecordPlan& plan,
                        Scratch& scratch, int y) {
  const RowWeights weights = WeightsOfRow(reader, record, plan, scratch, y);
  const int64_t left = weights.left;
  const uint8_t* const* samples = weights.samples;
  const int begin = plan.spanBegin, end = plan.spanEnd;
  double* alpha = scratch.alpha;
  double* keep = scratch.keep;
  float maskWeight = 1.0f, transparencyWeight = 1.0f, rangeWeight = 1.0f;

  if (plan.form == kFormPerPixel) {
    // Weights here, the rest in BlendPixel on a pixel made from the row.
    for (int x = begin; x < end; ++x) {
      weights.At(x, maskWeight, transparencyWeight, rangeWeight);
      BMM_Color_64 pixel = {static_cast<uint16_t>(scratch.accumulator[0][x]),
                            static_cast<uint16_t>(scratch.accumulator[1][x]),
                            static_cast<uint16_t>(scratch.accumulator[2][x]), 0};
      reader.BlendPixel(record.blendKey, &pixel, rangeWeight, transparencyWeight, maskWeight,
                        plan.opacityWeight, samples[0][x - left], samples[1][x - left],
                        samples[2][x - left]);
      scratch.accumulator[0][x] = pixel.r;
      scratch.accumulator[1][x] = pixel.g;
      scratch.accumulator[2][x] = pixel.b;
    }
    return;
  }

  // alpha per column.
  if (weights.maskRow != nullptr || weights.base != nullptr || plan.rangesApply) {
    for (int x = begin; x < end; ++x) {
      weights.At(x, maskWeight, transparencyWeight, rangeWeight);
      alpha[x] = Alpha(rangeWeight, transparencyWeight, maskWeight, plan.opacityWeight);
      keep[x] = 1.0 - alpha[x];
    }
  } else if (weights.transparency == nullptr) {
    const float a = Alpha(1.0f, 1.0f, plan.maskConstant, plan.opacityWeight);
    for (int x = begin; x < end; ++x) {
      alpha[x] = a;
      keep[x] = 1.0 - alpha[x];
    }
  } else {
    // alpha depends on the transparency sample alone.
    for (int s = 0; s < 256; ++s) {
      scratch.alphaBySample[s] = Alpha(1.0f, scratch.sample[s], plan.maskConstant, plan.opacityWeight);
      scratch.keepBySample[s] = 1.0 - static_cast<double>(scratch.alphaBySample[s]);
    }
    for (int x = begin; x < end; ++x) {
      const uint8_t t = weights.transparency[x - left];
      alpha[x] = scratch.alphaBySample[t];
      keep[x] = scratch.keepBySample[t];
    }
  }

  // Overlay weighs every channel by the destination as it was before this
  // record's mix, so the weights are taken before the first channel changes.
  if (plan.form == kFormOverlay) {
    for (int x = begin; x < end; ++x)
      scratch.leanToWhite[x] = overlay::DestinationWeight(
          scratch.accumulator[0][x], scratch.accumulator[1][x], scratch.accumulator[2][x]);
  }

  for (int c = 0; c < 3; ++c) {
    int32_t* destination = scratch.accumulator[c];
    const uint8_t* source = samples[c] + (begin - left);
    if (plan.form == kFormOverlay) {
      for (int x = begin; x < end; ++x) {
        const double w = scratch.leanToWhite[x];
        scratch.blended[x] = static_cast<uint8_t>(
            overlay::Channel(samples[c][x - left], destination[x], w, overlay::Complement(w)));
      }
      source = scratch.blended + begin;
    } else if (plan.form == kFormPerChannel) {
      for (int x = begin; x < end; ++x)
        scratch.blended[x] = plan.blendTable[samples[c][x - left] * 256 + destination[x]];
      source = scratch.blended + begin;
    }
    MixChannel(destination + begin, source, alpha + begin, keep + begin, 0, end - begin);
  }
}

void ReleaseScratch(Scratch* scratch) {
  delete[] scratch->plans;
  delete[] scratch->rangeTables;
  for (uint8_t* table : scratch->blendTables) delete[] table;
  for (int32_t* channel : scratch->accumulator) delete[] channel;
  delete[] scratch->alpha;
  delete[] scratch->keep;
  delete[] scratch->blended;
  delete[] scratch->leanToWhite;
  delete scratch;
}

}  // namespace

bool PsdReader::CompositeRows(const LayerSet& set, BitmapStorage* storage, BMM_Color_64* row,
                              int width, int height) {
  // On the heap: the tables are too large for a host thread's stack.
  Scratch* held = new (std::nothrow) Scratch();
  if (held == nullptr) return false;
  Scratch& scratch = *held;
  const size_t columns = width > 0 ? static_cast<size_t>(width) : 1;
  const int count = set.count > 0 ? set.count : 1;
  scratch.plans = new (std::nothrow) RecordPlan[count];
  for (int32_t*& channel : scratch.accumulator) channel = new (std::nothrow) int32_t[columns];
  scratch.alpha = new (std::nothrow) double[columns];
  scratch.keep = new (std::nothrow) double[columns];
  scratch.blended = new (std::nothrow) uint8_t[columns];
  scratch.leanToWhite = new (std::nothrow) double[columns];
  if (scratch.plans == nullptr || scratch.accumulator[0] == nullptr ||
      scratch.accumulator[1] == nullptr || scratch.accumulator[2] == nullptr ||
      scratch.alpha == nullptr || scratch.keep == nullptr || scratch.blended == nullptr ||
      scratch.leanToWhite == nullptr) {
    ReleaseScratch(held);
    return false;
  }
  for (int s = 0; s < 256; ++s) {
    scratch.sample[s] = static_cast<float>(static_cast<double>(s) * kInverse255);
    scratch.inverted[s] = static_cast<float>(1.0 - static_cast<double>(s) * kInverse255);
  }
  PlanRecords(*this, set, width, height, scratch);

  for (int y = 0; y < height; ++y) {
    storage->ReadRowPixels(0, y, width, row);
    int dissolving = 0;
    for (int i = 0; i < set.count; ++i) {
      if (scratch.plans[i].dissolve && CoversRow(scratch.plans[i], y)) ++dissolving;
    }
    if (dissolving > 1) {
      for (int x = 0; x < width; ++x) CompositePixel(set, row + x, x, y);
    } else {
      for (int32_t* channel : scratch.accumulator) std::memset(channel, 0, columns * sizeof(int32_t));
      for (int i = 0; i < set.count; ++i) {
        if (CoversRow(scratch.plans[i], y)) CompositeRecordRow(*this, set.records[i], scratch.plans[i], scratch, y);
      }
      // Widened by a shift: 255 becomes 65280.
      for (int x = 0; x < width; ++x) {
        row[x].r = static_cast<uint16_t>((scratch.accumulator[0][x] & 0xFF) << 8);
        row[x].g = static_cast<uint16_t>((scratch.accumulator[1][x] & 0xFF) << 8);
        row[x].b = static_cast<uint16_t>((scratch.accumulator[2][x] & 0xFF) << 8);
      }
    }
    storage->WriteRowPixels(0, y, width, row);
  }
  ReleaseScratch(held);
  return true;
}
