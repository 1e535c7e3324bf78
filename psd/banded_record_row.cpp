// One record over one row of the band: its weights and alpha, then the mix
// of its blend form.
#include "psd/banded_record_row.h"

#include <cstdint>

#include "psd/banded_mix.h"
#include "psd/banded_mix_wide.h"
#include "psd/blend_modes.h"

namespace {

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

// The span's mix under one blend, alpha from wherever it comes: per column,
// or from the table by transparency sample (entry 0 without a transparency).
template <typename Blend, bool kByDifference>
void MixSpanIn(int32_t* const destination[3], const uint8_t* const source[3], int n,
               const uint8_t* transparency, bool perColumn, const double* alpha,
               const double* alphaBySample) {
  if (perColumn) {
    MixSamples<Blend, kByDifference>(destination, source, n, AlphaArrays{alpha});
  } else if (transparency != nullptr) {
    MixSamples<Blend, kByDifference>(destination, source, n, AlphaBySample{transparency, alphaBySample});
  } else {
    MixSamples<Blend, kByDifference>(destination, source, n, AlphaConstant{alphaBySample[0]});
  }
}

constexpr banded_mix_wide::Blend WideOf(NormalBlend) { return banded_mix_wide::kNormal; }
constexpr banded_mix_wide::Blend WideOf(MultiplyBlend) { return banded_mix_wide::kMultiply; }
constexpr banded_mix_wide::Blend WideOf(ScreenBlend) { return banded_mix_wide::kScreen; }
constexpr banded_mix_wide::Blend WideOf(OverlayBlend) { return banded_mix_wide::kOverlay; }

// The columns a wide-lane mix of the span takes, from the first.
int MixWide(banded_mix_wide::Blend blend, int32_t* const destination[3], const uint8_t* const source[3],
            int n, const uint8_t* transparency, bool perColumn, const double* alpha,
            const double* alphaBySample) {
  if (perColumn) return banded_mix_wide::MixByColumn(blend, destination, source, n, alpha);
  if (transparency != nullptr)
    return banded_mix_wide::MixBySample(blend, destination, source, n, transparency, alphaBySample);
  return banded_mix_wide::MixConstant(blend, destination, source, n, alphaBySample[0]);
}

template <typename Blend>
void MixSpan(int32_t* const destination[3], const uint8_t* const source[3], int n,
             const uint8_t* transparency, bool perColumn, const double* alpha,
             const double* alphaBySample, bool wideLanes, bool byDifference) {
  if (!byDifference) {
    MixSpanIn<Blend, false>(destination, source, n, transparency, perColumn, alpha, alphaBySample);
    return;
  }
  const int done = wideLanes ? MixWide(WideOf(Blend()), destination, source, n, transparency, perColumn,
                                       alpha, alphaBySample)
                             : 0;
  if (done == n) return;
  int32_t* const restDestination[3] = {destination[0] + done, destination[1] + done, destination[2] + done};
  const uint8_t* const restSource[3] = {source[0] + done, source[1] + done, source[2] + done};
  MixSpanIn<Blend, true>(restDestination, restSource, n - done,
                         transparency != nullptr ? transparency + done : nullptr, perColumn, alpha + done,
                         alphaBySample);
}

// The span mix of each form, one entry a form in the enum's order: null for
// the two forms the mix loops don't blend, the per-channel form (its table,
// below) and the per-pixel form (BlendPixel).
typedef void (*SpanMix)(int32_t* const destination[3], const uint8_t* const source[3], int n,
                        const uint8_t* transparency, bool perColumn, const double* alpha,
                        const double* alphaBySample, bool wideLanes, bool byDifference);
struct FormMix {
  BlendForm form;
  SpanMix mix;
};
constexpr FormMix kSpanMixes[kFormCount] = {
    {kFormNormal, MixSpan<NormalBlend>},   {kFormMultiply, MixSpan<MultiplyBlend>},
    {kFormScreen, MixSpan<ScreenBlend>},   {kFormPerChannel, nullptr},
    {kFormOverlay, MixSpan<OverlayBlend>}, {kFormPerPixel, nullptr},
};

// Entry i is form i's, and only the two forms taken apart have no mix: a
// form added to the enum without its entry here fails to compile.
constexpr bool EveryFormHasItsMix() {
  for (int i = 0; i < kFormCount; ++i) {
    if (kSpanMixes[i].form != i) return false;
    const bool apart = i == kFormPerChannel || i == kFormPerPixel;
    if ((kSpanMixes[i].mix == nullptr) != apart) return false;
  }
  return true;
}
static_assert(EveryFormHasItsMix(), "kSpanMixes holds each form at its own index");

}  // namespace

void CompositeRecordRow(const LayerRecord& record, const RecordPlan& plan, const RecordViews& views,
                        const ChannelView& base, WeightTables& tables, const RecordRowTarget& target,
                        int y) {
  RowWeights weights = WeightsOfRow(record, plan, views, tables, base, y);
  if (plan.dissolve) {
    weights.cursor = target.cursor;
    weights.draws = target.draws;
  }
  int32_t* const accumulator[3] = {target.accumulator[0], target.accumulator[1], target.accumulator[2]};
  const int64_t origin = weights.origin;
  const uint8_t* const* samples = weights.samples;
  int begin = plan.spanBegin, end = plan.spanEnd;
  if (!plan.dissolve && !NarrowToWeighedColumns(plan, weights, &begin, &end)) return;
  double* alpha = tables.alpha.Get();
  float maskWeight = 1.0f, transparencyWeight = 1.0f, rangeWeight = 1.0f;

  if (plan.form == kFormPerPixel) {
    // Weights here, the rest in BlendPixel on a pixel made from the row.
    for (int x = begin; x < end; ++x) {
      weights.At(x, maskWeight, transparencyWeight, rangeWeight);
      BMM_Color_64 pixel = {static_cast<uint16_t>(accumulator[0][x]),
                            static_cast<uint16_t>(accumulator[1][x]),
                            static_cast<uint16_t>(accumulator[2][x]), 0};
      BlendPixel(record.blendKey, &pixel, rangeWeight, transparencyWeight, maskWeight, plan.opacityWeight,
                 samples[0][x - origin], samples[1][x - origin], samples[2][x - origin]);
      accumulator[0][x] = pixel.r;
      accumulator[1][x] = pixel.g;
      accumulator[2][x] = pixel.b;
    }
    return;
  }

  const bool perColumn = AlphaPerColumn(plan, weights);
  if (perColumn) {
    AlphasOfColumns(plan, weights, tables, begin, end);
  } else {
    KeepAlphaBySample(plan, weights, tables);
  }
  int32_t* const spanDestination[3] = {accumulator[0] + begin, accumulator[1] + begin,
                                       accumulator[2] + begin};
  const uint8_t* const source[3] = {samples[0] + (begin - origin), samples[1] + (begin - origin),
                                    samples[2] + (begin - origin)};
  const uint8_t* const transparency =
      weights.transparency != nullptr ? weights.transparency + (begin - origin) : nullptr;
  const int n = end - begin;
  const bool byDifference =
      perColumn ? AllowDifferenceForm(alpha + begin, n) : tables.alphaTableByDifference;
  if (plan.form != kFormPerChannel) {
    kSpanMixes[plan.form].mix(spanDestination, source, n, transparency, perColumn, alpha + begin,
                              tables.alphaBySample, target.wideLanes, byDifference);
    return;
  }

  // A table by source and destination, channel after channel; alpha per column.
  if (!perColumn) {
    for (int x = 0; x < n; ++x) {
      alpha[begin + x] = tables.alphaBySample[transparency != nullptr ? transparency[x] : 0];
    }
  }
  // Local pointers: the compiler can't tell that the byte stores below leave
  // them as they are.
  uint8_t* const blended = target.blended + begin;
  const uint8_t* const table = plan.blendTable;
  for (int c = 0; c < 3; ++c) {
    int32_t* const destination = spanDestination[c];
    for (int x = 0; x < n; ++x) blended[x] = table[source[c][x] * 256 + destination[x]];
    MixChannel(destination, blended, alpha + begin, 0, n, byDifference);
  }
}
