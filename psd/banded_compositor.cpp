// The banded compositor: the same pixels as the per-pixel walk of
// CompositePixel, computed a band of rows at a time, one record at a time.
//
// Every pixel's result depends only on the records covering it, taken bottom
// to top, so a band can be built record by record: each record's key, opacity
// weight, clipping base and the span of the canvas it covers are resolved
// once, its channels' rows for the band are fetched (from planes held whole,
// or decoded from the document for this band alone, into buffers every band
// reuses), and the pixel loops only look up samples. The weights and the mix
// are the same double-precision expressions as BlendPixel's, each rounded to
// single where it rounds it, so the bits agree: tables hold values computed
// by those very expressions, and the vector mix does the same IEEE
// multiplications and additions in the same order, two lanes at a time
// (never fused).
//
// The one order that matters across pixels is that of the dissolve draws
// (rows top to bottom, pixels left to right, records bottom to top). Whether
// a record draws at a pixel depends on its transparency alone, not on what
// lies below, so each band first counts the draws of every pixel, draws them
// all in the walk's order, and the records then take their numbers from there.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "psd/banded_fetch.h"
#include "psd/banded_mix.h"
#include "psd/banded_mix_wide.h"
#include "psd/dissolve.h"
#include "psd/packbits_row.h"
#include "psd/psd_reader.h"

namespace {

const float kInverse255 = 0.003921569f;  // nearest float to 1/255
const float kOneThird = 0.33333334f;     // nearest float to 1/3

// How a record's blended colour is formed.
enum BlendForm {
  kFormNormal,      // the samples as they are
  kFormMultiply,    // "mul ", computed two lanes at a time
  kFormScreen,      // "scrn", computed two lanes at a time
  kFormPerChannel,  // a function of source and destination of the same channel: a table
  kFormOverlay,     // "over": per channel, weighted by the destination's sum
  kFormPerPixel,    // through BlendPixel, one call per pixel
};

// The keys BlendPixel knows, with the form each takes here. A key it does not
// know blends as "norm"; so does "diss" once its draw has decided the pixel.
struct KeyForm {
  char code[5];
  BlendForm form;
};
const KeyForm kKeyForms[] = {
    {"norm", kFormNormal},     {"dark", kFormPerChannel}, {"lite", kFormPerChannel},
    {"hue ", kFormPerPixel},   {"sat ", kFormPerPixel},   {"lum ", kFormPerPixel},
    {"colr", kFormPerPixel},   {"mul ", kFormMultiply},   {"scrn", kFormScreen},
    {"diss", kFormNormal},     {"over", kFormOverlay},   {"hLit", kFormPerChannel},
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

// Band buffers, per canvas column: six channel slots of one byte, three
// accumulators of four, and, with dissolve records, a draw cursor of four.
// Bands are sized to keep these near 2 MiB, so that a record's pass over the
// band stays in the processor's caches.
constexpr size_t kBandBytes = size_t{2} << 20;
constexpr size_t kBytesPerBandPixel = 6 + 3 * 4 + 4;
constexpr int kMostBandRows = 64;

// The channel slots of a band: a record's colour, transparency and mask, and
// the transparency of the clipping base, which outlives the base's own pass.
enum Slot { kSlotRed, kSlotGreen, kSlotBlue, kSlotTransparency, kSlotMask, kSlotBase, kSlotCount };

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

// A record's channels over the rows of one band.
struct RecordViews {
  ChannelView color[3];
  ChannelView transparency;
  bool hasTransparency;
  ChannelView mask;
  bool hasMask;
};

// The working memory of one CompositeBands call.
struct Scratch {
  float sample[256];    // s × c
  float inverted[256];  // 1 − s × c
  double alphaBySample[256];  // alpha by transparency sample, rounded to single, widened
  const RecordPlan* alphaTableOf;  // the record the table above is for
  bool alphaTableByDifference;     // every alpha of the table allows the difference form
  float coverByMask[256];  // opacity weight × mask weight, rounded to single, by mask sample
  const RecordPlan* coverTableOf;  // the record the table above is for
  RecordPlan* plans;
  RangeTables* rangeTables;  // for the records whose ranges don't give 1.0 throughout
  RangeTables probe;
  uint8_t* blendTables[kKeyCount];
  int width;
  size_t slotStride;  // a slot's rows: the canvas width and the decoder's slack
  int bandRows;
  size_t bandPixels;        // bandRows × width
  int32_t* accumulator[3];  // r, g, b of the band, 0 to 255, row after row
  uint8_t* slots[kSlotCount];
  BandDecoder* decoder;     // null when the set holds its planes
  ChannelView base;         // the clipping base's transparency in this band
  // Dissolve: per pixel of the band, the index of its next number, and the
  // numbers of the band in the walk's order.
  int32_t* cursor;
  uint16_t* draws;
  size_t drawCapacity;
  // alpha per column for the record being drawn, widened to double once
  // for the three channels' mixes.
  double* alpha;
  uint8_t* blended;         // blended source of one channel
  bool wideLanes;           // difference-form mixes four columns at a time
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
  int base = -1;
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
    if (plan.spanBegin >= plan.spanEnd || ClampRows(record, height) == 0) plan.drawn = false;
    plan.opacityWeight = static_cast<float>(static_cast<double>(record.opacity) * kInverse255);
    plan.feedsClipping = false;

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
    if (record.clipping == 0) {
      base = i;
      baseTransparency = record.transparencyChannel;
    } else if (baseTransparency >= 0) {
      plan.clipBase = &set.records[base];
      if (plan.drawn) scratch.plans[base].feedsClipping = true;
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

// The rows [first, end) of band [y0, y1) that a record's rectangle holds.
bool RowsInBand(const RecordPlan& plan, int y0, int y1, int64_t* first, int64_t* end) {
  *first = plan.top > y0 ? plan.top : y0;
  *end = plan.bottom < y1 ? plan.bottom : y1;
  return plan.drawn && *first < *end;
}

// One channel of a record over rows [y0, y1) and canvas columns [begin,
// end): a view into its plane, or its rows decoded into `slot`.
bool FetchChannel(Scratch& scratch, const LayerRecord& record, int channel, int64_t y0, int64_t y1,
                  int begin, int end, Slot slot, ChannelView* view) {
  if (scratch.decoder == nullptr) {
    *view = PlaneView(record, channel);
    return true;
  }
  return scratch.decoder->Fetch(record, channel, y0, y1, begin, end, scratch.slots[slot],
                                scratch.slotStride, view);
}

// The record's transparency over its rows of the band, into the base's slot
// when clipped records above it need it after its own pass.
bool FetchTransparency(Scratch& scratch, const LayerRecord& record, const RecordPlan& plan,
                       int64_t first, int64_t end, Slot slot, ChannelView* view) {
  return FetchChannel(scratch, record, record.transparencyChannel, first, end, plan.spanBegin,
                      plan.spanEnd, slot, view);
}

// Every channel the record's pass reads, over its rows of the band.
bool FetchRecord(Scratch& scratch, const LayerRecord& record, const RecordPlan& plan, int64_t first,
                 int64_t end, RecordViews* views) {
  const int channels[3] = {record.redChannel, record.greenChannel, record.blueChannel};
  for (int c = 0; c < 3; ++c) {
    // A gray document's one channel serves all three.
    if (c > 0 && channels[c] == channels[c - 1]) {
      views->color[c] = views->color[c - 1];
      continue;
    }
    if (!FetchChannel(scratch, record, channels[c], first, end, plan.spanBegin, plan.spanEnd,
                      static_cast<Slot>(kSlotRed + c), &views->color[c]))
      return false;
  }
  views->hasTransparency = record.transparencyChannel != -1;
  if (views->hasTransparency &&
      !FetchTransparency(scratch, record, plan, first, end,
                         plan.feedsClipping ? kSlotBase : kSlotTransparency, &views->transparency))
    return false;
  if (plan.feedsClipping) scratch.base = views->transparency;
  // The mask's rows and columns that the pass samples.
  views->hasMask = false;
  if (plan.maskSampled) {
    const int64_t maskFirst = plan.maskTop > first ? plan.maskTop : first;
    const int64_t maskEnd = plan.maskBottom < end ? plan.maskBottom : end;
    const int begin = ClampColumn(plan.maskLeft, scratch.width);
    const int stop = ClampColumn(plan.maskRight, scratch.width);
    if (maskFirst < maskEnd && begin < stop) {
      views->hasMask = true;
      if (!FetchChannel(scratch, record, record.userMaskChannel, maskFirst, maskEnd, begin, stop,
                        kSlotMask, &views->mask))
        return false;
    }
  }
  return true;
}

// alpha as BlendPixel forms it from the four weights.
inline float Alpha(float rangeWeight, float transparencyWeight, float maskWeight,
                   float opacityWeight) {
  const float oc = static_cast<float>(static_cast<double>(opacityWeight) * maskWeight);
  return static_cast<float>((static_cast<double>(transparencyWeight) * rangeWeight) *
                            static_cast<double>(oc));
}

using banded_mix::AllowDifferenceForm;
using banded_mix::AlphaArrays;
using banded_mix::AlphaBySample;
using banded_mix::AlphaConstant;
using banded_mix::MixChannel;
using banded_mix::MixSamples;
using banded_mix::MultiplyBlend;
using banded_mix::NormalBlend;
using banded_mix::OverlayBlend;
using banded_mix::ScreenBlend;

// The span's mix under one blend, alpha from wherever it comes.
template <typename Blend, bool kByDifference>
void MixSpanIn(int32_t* const destination[3], const uint8_t* const source[3], int n,
               const uint8_t* transparency, bool perColumn, const double* alpha,
               const Scratch& scratch) {
  if (perColumn) {
    MixSamples<Blend, kByDifference>(destination, source, n, AlphaArrays{alpha});
  } else if (transparency != nullptr) {
    MixSamples<Blend, kByDifference>(
        destination, source, n, AlphaBySample{transparency, scratch.alphaBySample});
  } else {
    MixSamples<Blend, kByDifference>(destination, source, n,
                                     AlphaConstant{scratch.alphaBySample[0]});
  }
}

constexpr banded_mix_wide::Blend WideOf(NormalBlend) { return banded_mix_wide::kNormal; }
constexpr banded_mix_wide::Blend WideOf(MultiplyBlend) { return banded_mix_wide::kMultiply; }
constexpr banded_mix_wide::Blend WideOf(ScreenBlend) { return banded_mix_wide::kScreen; }
constexpr banded_mix_wide::Blend WideOf(OverlayBlend) { return banded_mix_wide::kOverlay; }

// The columns a wide-lane mix of the span takes, from the first.
int MixWide(banded_mix_wide::Blend blend, int32_t* const destination[3], const uint8_t* const source[3],
            int n, const uint8_t* transparency, bool perColumn, const double* alpha,
            const Scratch& scratch) {
  if (perColumn) return banded_mix_wide::MixByColumn(blend, destination, source, n, alpha);
  if (transparency != nullptr)
    return banded_mix_wide::MixBySample(blend, destination, source, n, transparency, scratch.alphaBySample);
  return banded_mix_wide::MixConstant(blend, destination, source, n, scratch.alphaBySample[0]);
}

template <typename Blend>
void MixSpan(int32_t* const destination[3], const uint8_t* const source[3], int n,
             const uint8_t* transparency, bool perColumn, const double* alpha, const Scratch& scratch,
             bool byDifference) {
  if (!byDifference) {
    MixSpanIn<Blend, false>(destination, source, n, transparency, perColumn, alpha, scratch);
    return;
  }
  const int done = scratch.wideLanes ? MixWide(WideOf(Blend()), destination, source, n, transparency,
                                               perColumn, alpha, scratch)
                                     : 0;
  if (done == n) return;
  int32_t* const restDestination[3] = {destination[0] + done, destination[1] + done, destination[2] + done};
  const uint8_t* const restSource[3] = {source[0] + done, source[1] + done, source[2] + done};
  MixSpanIn<Blend, true>(restDestination, restSource, n - done,
                         transparency != nullptr ? transparency + done : nullptr, perColumn, alpha + done,
                         scratch);
}

// The weights of one record along one row, by canvas column.
struct RowWeights {
  PsdReader* reader;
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
                              static_cast<double>(kInverse255));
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
      rangeWeight = reader->RangeWeight(*record->blendingRanges, static_cast<uint8_t>(r),
                                        static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    }
  }
};

// Clipping: the base's transparency applies only where the base covers the
// pixel; elsewhere the transparency weight is 0.
void SetClipping(RowWeights& w, const RecordPlan& plan, const Scratch& scratch, int y) {
  const LayerRecord* base = plan.clipBase;
  w.clipped = base != nullptr;
  if (base != nullptr && (base->flags & 2) == 0 && y >= base->top && y < base->bottom) {
    w.baseBegin = ClampColumn(base->left, plan.spanEnd);
    w.baseEnd = ClampColumn(base->right, plan.spanEnd);
    if (w.baseBegin < w.baseEnd) {
      w.baseRow = scratch.base.Row(y);
      w.baseOrigin = scratch.base.origin;
    }
  }
}

RowWeights WeightsOfRow(PsdReader& reader, const LayerRecord& record, const RecordPlan& plan,
                        const RecordViews& views, const Scratch& scratch, int y) {
  RowWeights w = {};
  w.reader = &reader;
  w.record = &record;
  w.plan = &plan;
  w.origin = views.color[0].origin;
  for (int c = 0; c < 3; ++c) w.samples[c] = views.color[c].Row(y);
  if (views.hasTransparency) w.transparency = views.transparency.Row(y);
  w.transparencyTable = scratch.sample;

  // Mask: the columns of this row where a sample applies, if any. A mask
  // rectangle without columns covers no pixel, and its plane holds no rows
  // to look up.
  w.maskTable = plan.maskInverted ? scratch.inverted : scratch.sample;
  if (views.hasMask && y >= plan.maskTop && y < plan.maskBottom) {
    w.maskBegin = ClampColumn(plan.maskLeft, plan.spanEnd);
    w.maskEnd = ClampColumn(plan.maskRight, plan.spanEnd);
    if (w.maskBegin < w.maskEnd) {
      w.maskRow = views.mask.Row(y);
      w.maskOrigin = views.mask.origin;
    }
  }

  SetClipping(w, plan, scratch, y);
  return w;
}

// The span mixes of the forms the mix loop blends, by form.
typedef void (*SpanMix)(int32_t* const destination[3], const uint8_t* const source[3], int n,
                        const uint8_t* transparency, bool perColumn, const double* alpha,
                        const Scratch& scratch, bool byDifference);
const SpanMix kSpanMixes[] = {MixSpan<NormalBlend>, MixSpan<MultiplyBlend>, MixSpan<ScreenBlend>,
                              nullptr, MixSpan<OverlayBlend>};
static_assert(kFormNormal == 0 && kFormMultiply == 1 && kFormScreen == 2 && kFormPerChannel == 3 &&
                  kFormOverlay == 4,
              "kSpanMixes is indexed by form");

// A mask weight of 0 (outside a mask whose default colour is 0), or a
// transparency weight of 0 (a clipped record outside its base), makes alpha
// exactly 0, and the mix then gives the destination as it was: such columns
// are left out of the span, and false means none is left. Not for dissolve
// records, whose draws depend on the transparency weight alone.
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

// Whether a record's alpha along the row depends on its transparency, its
// mask and its clipping base alone: no blending ranges, no draws.
bool WithoutRangesOrDraws(const RecordPlan& plan) { return !plan.rangesApply && !plan.dissolve; }

// alpha and 1 − alpha over columns [begin, end) for a record without ranges
// or draws. Alpha's range weight is then 1.0 and drops out exactly, and the
// rounded product of the opacity and mask weights depends on the mask sample
// alone: it comes from a table built once per record, the rest is Alpha's own
// arithmetic.
void AlphasWithoutRanges(const RecordPlan& plan, const RowWeights& weights, Scratch& scratch,
                         int begin, int end) {
  const double opacityWeight = plan.opacityWeight;
  if (weights.maskRow != nullptr && scratch.coverTableOf != &plan) {
    scratch.coverTableOf = &plan;
    for (int m = 0; m < 256; ++m)
      scratch.coverByMask[m] = static_cast<float>(opacityWeight * weights.maskTable[m]);
  }
  const float outside = static_cast<float>(opacityWeight * plan.maskConstant);
  for (int x = begin; x < end; ++x) {
    const bool sampled = weights.maskRow != nullptr && x >= weights.maskBegin && x < weights.maskEnd;
    const float cover =
        sampled ? scratch.coverByMask[weights.maskRow[x - weights.maskOrigin]] : outside;
    const double a = static_cast<float>(static_cast<double>(weights.TransparencyAt(x)) *
                                        static_cast<double>(cover));
    scratch.alpha[x] = a;
  }
}

// Draws one record over the part of row y it covers; `row` is the row's
// place in the band.
void CompositeRecordRow(PsdReader& reader, const LayerRecord& record, const RecordPlan& plan,
                        const RecordViews& views, Scratch& scratch, int y, int row) {
  RowWeights weights = WeightsOfRow(reader, record, plan, views, scratch, y);
  const size_t rowStart = static_cast<size_t>(row) * static_cast<size_t>(scratch.width);
  if (plan.dissolve) {
    weights.cursor = scratch.cursor + rowStart;
    weights.draws = scratch.draws;
  }
  int32_t* accumulator[3] = {scratch.accumulator[0] + rowStart, scratch.accumulator[1] + rowStart,
                             scratch.accumulator[2] + rowStart};
  const int64_t origin = weights.origin;
  const uint8_t* const* samples = weights.samples;
  int begin = plan.spanBegin, end = plan.spanEnd;
  if (!plan.dissolve && !NarrowToWeighedColumns(plan, weights, &begin, &end)) return;
  double* alpha = scratch.alpha;
  float maskWeight = 1.0f, transparencyWeight = 1.0f, rangeWeight = 1.0f;

  if (plan.form == kFormPerPixel) {
    // Weights here, the rest in BlendPixel on a pixel made from the row.
    for (int x = begin; x < end; ++x) {
      weights.At(x, maskWeight, transparencyWeight, rangeWeight);
      BMM_Color_64 pixel = {static_cast<uint16_t>(accumulator[0][x]),
                            static_cast<uint16_t>(accumulator[1][x]),
                            static_cast<uint16_t>(accumulator[2][x]), 0};
      reader.BlendPixel(record.blendKey, &pixel, rangeWeight, transparencyWeight, maskWeight,
                        plan.opacityWeight, samples[0][x - origin], samples[1][x - origin],
                        samples[2][x - origin]);
      accumulator[0][x] = pixel.r;
      accumulator[1][x] = pixel.g;
      accumulator[2][x] = pixel.b;
    }
    return;
  }

  const bool perColumn =
      weights.maskRow != nullptr || weights.clipped || plan.rangesApply || plan.dissolve;
  if (!perColumn && scratch.alphaTableOf != &plan) {
    // alpha depends on the transparency sample alone, or on nothing: a table
    // for the record, kept while its rows are drawn.
    scratch.alphaTableOf = &plan;
    const int entries = weights.transparency != nullptr ? 256 : 1;
    for (int s = 0; s < entries; ++s) {
      scratch.alphaBySample[s] =
          Alpha(1.0f, weights.transparency != nullptr ? scratch.sample[s] : 1.0f, plan.maskConstant,
                plan.opacityWeight);
    }
    scratch.alphaTableByDifference = AllowDifferenceForm(scratch.alphaBySample, entries);
  }
  if (perColumn && WithoutRangesOrDraws(plan)) {
    AlphasWithoutRanges(plan, weights, scratch, begin, end);
  } else if (perColumn) {
    const float opacityWeight = plan.opacityWeight;
    for (int x = begin; x < end; ++x) {
      weights.At(x, maskWeight, transparencyWeight, rangeWeight);
      const double a = Alpha(rangeWeight, transparencyWeight, maskWeight, opacityWeight);
      alpha[x] = a;
    }
  }
  int32_t* const spanDestination[3] = {accumulator[0] + begin, accumulator[1] + begin,
                                       accumulator[2] + begin};
  const uint8_t* const source[3] = {samples[0] + (begin - origin), samples[1] + (begin - origin),
                                    samples[2] + (begin - origin)};
  const uint8_t* const transparency =
      weights.transparency != nullptr ? weights.transparency + (begin - origin) : nullptr;
  const int n = end - begin;
  const bool byDifference =
      perColumn ? AllowDifferenceForm(alpha + begin, n) : scratch.alphaTableByDifference;
  if (plan.form != kFormPerChannel) {
    kSpanMixes[plan.form](spanDestination, source, n, transparency, perColumn, alpha + begin, scratch,
                          byDifference);
    return;
  }

  // A table by source and destination, channel after channel; alpha per column.
  if (!perColumn) {
    for (int x = 0; x < n; ++x) {
      alpha[begin + x] = scratch.alphaBySample[transparency != nullptr ? transparency[x] : 0];
    }
  }
  // Local pointers: the compiler can't tell that the byte stores below leave
  // them as they are.
  uint8_t* const blended = scratch.blended + begin;
  const uint8_t* const table = plan.blendTable;
  for (int c = 0; c < 3; ++c) {
    int32_t* const destination = spanDestination[c];
    for (int x = 0; x < n; ++x) blended[x] = table[source[c][x] * 256 + destination[x]];
    MixChannel(destination, blended, alpha + begin, 0, n, byDifference);
  }
}

// Makes room for `count` dissolve numbers.
bool ReserveDraws(Scratch& scratch, size_t count) {
  if (count <= scratch.drawCapacity) return true;
  std::free(scratch.draws);
  scratch.draws = static_cast<uint16_t*>(std::malloc(count * sizeof(uint16_t)));
  scratch.drawCapacity = scratch.draws != nullptr ? count : 0;
  return scratch.draws != nullptr;
}

// The dissolve numbers of band [y0, y1), drawn in the walk's order: first
// how many each pixel draws (one per dissolve record whose transparency
// weight there is below 1.0), then the numbers, pixel after pixel; each
// pixel's cursor is left at its first number.
bool DrawBandNumbers(const LayerSet& set, Scratch& scratch, int y0, int y1) {
  const size_t pixels = static_cast<size_t>(y1 - y0) * static_cast<size_t>(scratch.width);
  std::memset(scratch.cursor, 0, pixels * sizeof(int32_t));
  bool any = false;
  for (int i = 0; i < set.count; ++i) {
    const RecordPlan& plan = scratch.plans[i];
    int64_t first = 0, end = 0;
    if (!plan.dissolve || !RowsInBand(plan, y0, y1, &first, &end)) continue;
    const LayerRecord& record = set.records[i];
    RecordViews views = {};
    views.hasTransparency = record.transparencyChannel != -1;
    if (views.hasTransparency &&
        !FetchTransparency(scratch, record, plan, first, end, kSlotTransparency, &views.transparency))
      return false;
    if (plan.clipBase != nullptr) {
      const LayerRecord& base = *plan.clipBase;
      const RecordPlan& basePlan = scratch.plans[plan.clipBase - set.records];
      int64_t baseFirst = 0, baseEnd = 0;
      if (RowsInBand(basePlan, y0, y1, &baseFirst, &baseEnd) &&
          !FetchTransparency(scratch, base, basePlan, baseFirst, baseEnd, kSlotBase, &scratch.base))
        return false;
    }
    for (int64_t y = first; y < end; ++y) {
      // Only the transparency weight tells whether a number is drawn.
      RowWeights weights = {};
      weights.plan = &plan;
      weights.transparencyTable = scratch.sample;
      if (views.hasTransparency) {
        weights.transparency = views.transparency.Row(y);
        weights.origin = views.transparency.origin;
      }
      SetClipping(weights, plan, scratch, static_cast<int>(y));
      int32_t* counts = scratch.cursor + static_cast<size_t>(y - y0) * scratch.width;
      for (int x = plan.spanBegin; x < plan.spanEnd; ++x) {
        if (weights.TransparencyAt(x) < 1.0f) {
          ++counts[x];
          any = true;
        }
      }
    }
  }
  if (!any) return true;
  size_t total = 0;
  for (size_t p = 0; p < pixels; ++p) {
    const int32_t count = scratch.cursor[p];
    scratch.cursor[p] = static_cast<int32_t>(total);
    total += static_cast<size_t>(count);
  }
  if (total > INT32_MAX || !ReserveDraws(scratch, total)) return false;
  for (size_t n = 0; n < total; ++n) scratch.draws[n] = static_cast<uint16_t>(dissolve::Draw());
  return true;
}

bool AnyDissolveInBand(const Scratch& scratch, int count, int y0, int y1) {
  for (int i = 0; i < count; ++i) {
    int64_t first = 0, end = 0;
    if (scratch.plans[i].dissolve && RowsInBand(scratch.plans[i], y0, y1, &first, &end)) return true;
  }
  return false;
}

// One band row's colour into the storage's row, widened by a shift (255
// becomes 65280); the row's alpha stays as the storage had it.
void WidenIntoRow(const int32_t* const colour[3], int width, BMM_Color_64* row) {
  int x = 0;
#if defined(__SSE2__)
  // Four pixels at a time: the three channels' words interleaved with zero
  // for alpha, then the row's own alpha put back.
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i alphaWords = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  for (; x + 4 <= width; x += 4) {
    __m128i words[3];
    for (int c = 0; c < 3; ++c) {
      const __m128i* const at = reinterpret_cast<const __m128i*>(colour[c] + x);
      const __m128i v = _mm_and_si128(_mm_loadu_si128(at), low);
      words[c] = _mm_slli_epi16(_mm_packs_epi32(v, v), 8);
    }
    const __m128i redGreen = _mm_unpacklo_epi16(words[0], words[1]);
    const __m128i blueZero = _mm_unpacklo_epi16(words[2], _mm_setzero_si128());
    __m128i* const out = reinterpret_cast<__m128i*>(row + x);
    const __m128i first = _mm_and_si128(_mm_loadu_si128(out), alphaWords);
    const __m128i second = _mm_and_si128(_mm_loadu_si128(out + 1), alphaWords);
    _mm_storeu_si128(out, _mm_or_si128(_mm_unpacklo_epi32(redGreen, blueZero), first));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_unpackhi_epi32(redGreen, blueZero), second));
  }
#endif
  for (; x < width; ++x) {
    row[x].r = static_cast<uint16_t>((colour[0][x] & 0xFF) << 8);
    row[x].g = static_cast<uint16_t>((colour[1][x] & 0xFF) << 8);
    row[x].b = static_cast<uint16_t>((colour[2][x] & 0xFF) << 8);
  }
}

// Composites band [y0, y1) record by record, then hands its rows to the storage.
bool CompositeBand(PsdReader& reader, const LayerSet& set, BitmapStorage* storage,
                   BMM_Color_64* row, Scratch& scratch, int y0, int y1) {
  const size_t pixels = static_cast<size_t>(y1 - y0) * static_cast<size_t>(scratch.width);
  for (int32_t* channel : scratch.accumulator) std::memset(channel, 0, pixels * sizeof(int32_t));
  if (AnyDissolveInBand(scratch, set.count, y0, y1) && !DrawBandNumbers(set, scratch, y0, y1))
    return false;
  for (int i = 0; i < set.count; ++i) {
    const RecordPlan& plan = scratch.plans[i];
    int64_t first = 0, end = 0;
    if (!RowsInBand(plan, y0, y1, &first, &end)) continue;
    RecordViews views = {};
    if (!FetchRecord(scratch, set.records[i], plan, first, end, &views)) return false;
    for (int64_t y = first; y < end; ++y)
      CompositeRecordRow(reader, set.records[i], plan, views, scratch, static_cast<int>(y),
                         static_cast<int>(y - y0));
  }
  const int width = scratch.width;
  for (int y = y0; y < y1; ++y) {
    storage->ReadRowPixels(0, y, width, row);
    const size_t at = static_cast<size_t>(y - y0) * static_cast<size_t>(width);
    const int32_t* const colour[3] = {scratch.accumulator[0] + at, scratch.accumulator[1] + at,
                                      scratch.accumulator[2] + at};
    WidenIntoRow(colour, width, row);
    storage->WriteRowPixels(0, y, width, row);
  }
  return true;
}

void ReleaseScratch(Scratch* scratch) {
  delete[] scratch->plans;
  delete[] scratch->rangeTables;
  for (uint8_t* table : scratch->blendTables) delete[] table;
  for (int32_t* channel : scratch->accumulator) delete[] channel;
  for (uint8_t* slot : scratch->slots) delete[] slot;
  delete scratch->decoder;
  delete[] scratch->cursor;
  std::free(scratch->draws);
  delete[] scratch->alpha;
  delete[] scratch->blended;
  delete scratch;
}

bool AnyDissolve(const Scratch& scratch, int count) {
  for (int i = 0; i < count; ++i)
    if (scratch.plans[i].dissolve && scratch.plans[i].drawn) return true;
  return false;
}

// Rows per band: the band's buffers near kBandBytes, at least one row.
int BandRowsFor(int width, int height) {
  const size_t perRow = kBytesPerBandPixel * static_cast<size_t>(width > 0 ? width : 1);
  size_t rows = kBandBytes / perRow;
  if (rows < 1) rows = 1;
  if (rows > static_cast<size_t>(kMostBandRows)) rows = kMostBandRows;
  if (height > 0 && rows > static_cast<size_t>(height)) rows = static_cast<size_t>(height);
  return static_cast<int>(rows);
}

}  // namespace

bool PsdReader::CompositeBands(const LayerSet& set, BitmapStorage* storage, BMM_Color_64* row,
                               int width, int height) {
  // On the heap: the tables are too large for a host thread's stack.
  Scratch* held = new (std::nothrow) Scratch();
  if (held == nullptr) return false;
  Scratch& scratch = *held;
  scratch.wideLanes = wideLanesAllowed && banded_mix_wide::Available();
  scratch.width = width > 0 ? width : 0;
  scratch.bandRows = BandRowsFor(width, height);
  const size_t columns = width > 0 ? static_cast<size_t>(width) : 1;
  scratch.bandPixels = columns * static_cast<size_t>(scratch.bandRows);
  const int count = set.count > 0 ? set.count : 1;
  scratch.plans = new (std::nothrow) RecordPlan[count];
  for (int32_t*& channel : scratch.accumulator) channel = new (std::nothrow) int32_t[scratch.bandPixels];
  bool slotsHeld = true;
  if (set.file != nullptr) {
    scratch.decoder = new (std::nothrow) BandDecoder(set.file, set);
    scratch.slotStride = columns + kPackBitsSlack;
    for (uint8_t*& slot : scratch.slots) {
      slot = new (std::nothrow) uint8_t[scratch.slotStride * static_cast<size_t>(scratch.bandRows)];
      slotsHeld = slotsHeld && slot != nullptr;
    }
    slotsHeld = slotsHeld && scratch.decoder != nullptr;
  }
  scratch.alpha = new (std::nothrow) double[columns];
  scratch.blended = new (std::nothrow) uint8_t[columns];
  if (scratch.plans == nullptr || scratch.accumulator[0] == nullptr ||
      scratch.accumulator[1] == nullptr || scratch.accumulator[2] == nullptr || !slotsHeld ||
      scratch.alpha == nullptr || scratch.blended == nullptr) {
    ReleaseScratch(held);
    return false;
  }
  for (int s = 0; s < 256; ++s) {
    scratch.sample[s] = static_cast<float>(static_cast<double>(s) * kInverse255);
    scratch.inverted[s] = static_cast<float>(1.0 - static_cast<double>(s) * kInverse255);
  }
  PlanRecords(*this, set, width, height, scratch);
  if (AnyDissolve(scratch, set.count)) {
    scratch.cursor = new (std::nothrow) int32_t[scratch.bandPixels];
    if (scratch.cursor == nullptr) {
      ReleaseScratch(held);
      return false;
    }
  }

  bool ok = true;
  for (int y0 = 0; y0 < height && ok; y0 += scratch.bandRows) {
    const int y1 = height - y0 < scratch.bandRows ? height : y0 + scratch.bandRows;
    ok = CompositeBand(*this, set, storage, row, scratch, y0, y1);
  }
  if (ok && scratch.decoder != nullptr) ok = scratch.decoder->CheckUndecoded(set);
  ReleaseScratch(held);
  return ok;
}
