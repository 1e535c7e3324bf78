// The mix loops of the banded compositor: a record's blended colour mixed
// into the band's accumulators over a span of columns, in 128-bit lanes of
// two doubles, never fused. The blends are BlendPixel's expressions
// (blend_modes.cpp, blend_arithmetic.h); the mix is either BlendPixel's two
// products or the one-product difference form, which gives the same bits
// where every alpha allows it (below).
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "psd/blend_arithmetic.h"

namespace banded_mix {

// The blends computed per column in the mix loops, each by the expressions
// of BlendPixel (blend_arithmetic.h): Scalar for one column, Pair for two,
// in double lanes, with the same operations in the same order.
// `w` and `u` are the overlay's destination weight and its complement.
#if defined(__SSE2__)
inline __m128d Truncated(__m128d value) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(value)); }
// 1 − alpha, as the mix forms it.
inline __m128d Keep(__m128d alpha) { return _mm_sub_pd(_mm_set1_pd(1.0), alpha); }
#endif

struct NormalBlend {
  static constexpr bool kLeans = false;
  static constexpr bool kSourceAsIs = true;
  static int Scalar(int s, int, double, float) { return s; }
#if defined(__SSE2__)
  static __m128d Pair(__m128d s, __m128d, __m128d, __m128d) { return s; }
#endif
};

struct MultiplyBlend {
  static constexpr bool kLeans = false;
  static constexpr bool kSourceAsIs = false;
  static int Scalar(int s, int d, double, float) { return blend::Multiply(s, d); }
#if defined(__SSE2__)
  static __m128d Pair(__m128d s, __m128d d, __m128d, __m128d) {
    return Truncated(_mm_mul_pd(_mm_mul_pd(s, d), _mm_set1_pd(blend::kInverse255)));
  }
#endif
};

struct ScreenBlend {
  static constexpr bool kLeans = false;
  static constexpr bool kSourceAsIs = false;
  static int Scalar(int s, int d, double, float) { return blend::Screen(s, d); }
#if defined(__SSE2__)
  static __m128d Pair(__m128d s, __m128d d, __m128d, __m128d) {
    const __m128d full = _mm_set1_pd(blend::kFull);
    const __m128d product = _mm_mul_pd(_mm_sub_pd(full, d), _mm_sub_pd(full, s));
    return Truncated(_mm_sub_pd(full, _mm_mul_pd(product, _mm_set1_pd(blend::kInverse255))));
  }
#endif
};

struct OverlayBlend {
  static constexpr bool kLeans = true;
  static constexpr bool kSourceAsIs = false;
  static int Scalar(int s, int d, double w, float u) { return blend::Overlay(s, d, w, u); }
#if defined(__SSE2__)
  static __m128d Pair(__m128d s, __m128d d, __m128d w, __m128d u) {
    const __m128d full = _mm_set1_pd(blend::kFull);
    const __m128d c = _mm_set1_pd(blend::kInverse255);
    const __m128d screenProduct = _mm_mul_pd(_mm_sub_pd(full, s), _mm_sub_pd(full, d));
    const __m128i screened =
        _mm_cvttpd_epi32(_mm_mul_pd(w, _mm_sub_pd(full, _mm_mul_pd(screenProduct, c))));
    const __m128i multiplied = _mm_cvttpd_epi32(_mm_mul_pd(_mm_mul_pd(_mm_mul_pd(d, s), u), c));
    return _mm_cvtepi32_pd(_mm_and_si128(_mm_add_epi32(screened, multiplied), _mm_set1_epi32(0xFF)));
  }
#endif
};

// The mix trunc((1 − a) × d + s × a) of integers d and s from 0 to 255 and
// a single-precision alpha a from 0 to 1, widened, equals d + floor(a × (s −
// d)) whenever a is 0 or at least 2^-21. Such an a is a multiple of 2^-44, so
// 1 − a and a × s are exact in double, and the exact value d + a × (s − d)
// is a multiple of 2^-44 below 256, exact in double too: if it is an integer
// the one rounding of (1 − a) × d (below it, by at most 2^-46) rounds back
// to it; if not, it lies at least 2^-44 from any integer, beyond what that
// rounding can move. The floor is taken as trunc(a × (s − d) + 256) − 256,
// whose sum is exact as well. This form takes one product instead of two.
const double kLeastDifferenceAlpha = 4.76837158203125e-07;  // 2^-21

// Whether every alpha of n columns allows the difference form. The weights
// alpha is formed from may pass 1 or fall below 0 by a rounding (255 × the
// float nearest 1/255 is above 1), and those alphas don't allow it either.
// Without a branch a column, so that the loop runs in vector lanes.
inline bool AllowsDifferenceForm(double a) { return a == 0.0 || (a >= kLeastDifferenceAlpha && a <= 1.0); }

inline bool AllowDifferenceForm(const double* alpha, int n) {
  int x = 0;
  bool refused = false;
#if defined(__SSE2__)
  const __m128d zero = _mm_setzero_pd(), least = _mm_set1_pd(kLeastDifferenceAlpha);
  const __m128d one = _mm_set1_pd(1.0);
  __m128d allowed = _mm_castsi128_pd(_mm_set1_epi32(-1));
  for (; x + 2 <= n; x += 2) {
    const __m128d a = _mm_loadu_pd(alpha + x);
    const __m128d lane = _mm_or_pd(_mm_cmpeq_pd(a, zero), _mm_and_pd(_mm_cmpge_pd(a, least), _mm_cmple_pd(a, one)));
    allowed = _mm_and_pd(allowed, lane);
  }
  refused = _mm_movemask_pd(allowed) != 3;
#endif
  for (; x < n; ++x) refused |= !AllowsDifferenceForm(alpha[x]);
  return !refused;
}

#if defined(__SSE2__)
// Four columns of one channel's blend and mix, two lanes at a time; with
// kByDifference in the difference form, which needs no 1 − alpha.
template <typename Blend = NormalBlend, bool kByDifference = false>
inline void MixFour(int32_t* destination, const uint8_t* source, __m128d aLow, __m128d aHigh,
                    __m128d kLow, __m128d kHigh, __m128d wLow = __m128d(), __m128d wHigh = __m128d(),
                    __m128d uLow = __m128d(), __m128d uHigh = __m128d()) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination));
  int32_t sourceWord;
  std::memcpy(&sourceWord, source, 4);
  const __m128i s4 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(sourceWord), zero), zero);
  if (kByDifference) {
    __m128d differenceLow, differenceHigh;
    if (Blend::kSourceAsIs) {
      const __m128i difference = _mm_sub_epi32(s4, d4);
      differenceLow = _mm_cvtepi32_pd(difference);
      differenceHigh = _mm_cvtepi32_pd(_mm_shuffle_epi32(difference, _MM_SHUFFLE(1, 0, 3, 2)));
    } else {
      const __m128d dLow = _mm_cvtepi32_pd(d4);
      const __m128d dHigh = _mm_cvtepi32_pd(_mm_shuffle_epi32(d4, _MM_SHUFFLE(1, 0, 3, 2)));
      const __m128d sLow = Blend::Pair(_mm_cvtepi32_pd(s4), dLow, wLow, uLow);
      const __m128d sHigh =
          Blend::Pair(_mm_cvtepi32_pd(_mm_shuffle_epi32(s4, _MM_SHUFFLE(1, 0, 3, 2))), dHigh, wHigh, uHigh);
      differenceLow = _mm_sub_pd(sLow, dLow);
      differenceHigh = _mm_sub_pd(sHigh, dHigh);
    }
    const __m128d bias = _mm_set1_pd(256.0);
    const __m128i floors =
        _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(aLow, differenceLow), bias)),
                           _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(aHigh, differenceHigh), bias)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination),
                     _mm_add_epi32(floors, _mm_sub_epi32(d4, _mm_set1_epi32(256))));
    return;
  }
  const __m128d dLow = _mm_cvtepi32_pd(d4);
  const __m128d dHigh = _mm_cvtepi32_pd(_mm_shuffle_epi32(d4, _MM_SHUFFLE(1, 0, 3, 2)));
  const __m128d sLow = Blend::Pair(_mm_cvtepi32_pd(s4), dLow, wLow, uLow);
  const __m128d sHigh =
      Blend::Pair(_mm_cvtepi32_pd(_mm_shuffle_epi32(s4, _MM_SHUFFLE(1, 0, 3, 2))), dHigh, wHigh, uHigh);
  const __m128d mixedLow = _mm_add_pd(_mm_mul_pd(kLow, dLow), _mm_mul_pd(sLow, aLow));
  const __m128d mixedHigh = _mm_add_pd(_mm_mul_pd(kHigh, dHigh), _mm_mul_pd(sHigh, aHigh));
  const __m128i mixed = _mm_unpacklo_epi64(_mm_cvttpd_epi32(mixedLow), _mm_cvttpd_epi32(mixedHigh));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), _mm_and_si128(mixed, _mm_set1_epi32(0xFF)));
}
#endif

// The mix of one channel over columns [begin, end): d = trunc((1 − alpha) × d
// + s × alpha), kept to its low 8 bits, as BlendPixel does it per pixel.
inline void MixChannel(int32_t* destination, const uint8_t* source, const double* alpha,
                int begin, int end, bool byDifference) {
  int x = begin;
#if defined(__SSE2__)
  if (byDifference) {
    for (; x + 4 <= end; x += 4) {
      MixFour<NormalBlend, true>(destination + x, source + x, _mm_loadu_pd(alpha + x),
                                 _mm_loadu_pd(alpha + x + 2), __m128d(), __m128d());
    }
  }
  for (; x + 4 <= end; x += 4) {
    MixFour(destination + x, source + x, _mm_loadu_pd(alpha + x), _mm_loadu_pd(alpha + x + 2),
            Keep(_mm_loadu_pd(alpha + x)), Keep(_mm_loadu_pd(alpha + x + 2)));
  }
#else
  // Without lanes every column takes BlendPixel's two products, which give the
  // same bits as the difference form wherever that form is allowed.
  (void)byDifference;
#endif
  for (; x < end; ++x) destination[x] = blend::Mix(destination[x], source[x], alpha[x]);
}

// Where the alpha of each column comes from: the per-column arrays, a table
// by the column's transparency sample, or one value for the whole span.
// Pair() gives columns x and x + 1 in the two lanes of a register.
struct AlphaArrays {
  const double* alpha;
  double At(int x) const { return alpha[x]; }
  bool Clear(int) const { return false; }
#if defined(__SSE2__)
  __m128d Pair(int x) const { return _mm_loadu_pd(alpha + x); }
#endif
};
struct AlphaBySample {
  const uint8_t* transparency;  // byte x of the span
  const double* alpha;
  double At(int x) const { return alpha[transparency[x]]; }
  // Columns x to x + 3 all clear: transparency samples of 0, alpha 0.
  bool Clear(int x) const {
    uint32_t samples;
    std::memcpy(&samples, transparency + x, 4);
    return samples == 0 && alpha[0] == 0.0;
  }
#if defined(__SSE2__)
  __m128d Pair(int x) const {
    return _mm_loadh_pd(_mm_load_sd(alpha + transparency[x]), alpha + transparency[x + 1]);
  }
#endif
};
struct AlphaConstant {
  double alpha;
  double At(int) const { return alpha; }
  bool Clear(int) const { return false; }
#if defined(__SSE2__)
  __m128d Pair(int) const { return _mm_set1_pd(alpha); }
#endif
};

// The blend and mix of all three channels over the n columns of a span, in
// one pass, column by column, channel by channel: the blend by BlendPixel's
// products and sums, the mix by its two products or, with kByDifference, by
// the one-product form. The overlay's weights are taken from the destination
// before its first channel changes.
template <typename Blend, bool kByDifference, typename AlphaSource>
void MixSamples(int32_t* const destination[3], const uint8_t* const source[3], int n,
                const AlphaSource& alphaAt) {
  int x = 0;
#if defined(__SSE2__)
  // Local copies, held in registers: the compiler can't tell that the stores
  // through them leave the arrays they come from as they are.
  int32_t* const red = destination[0];
  int32_t* const green = destination[1];
  int32_t* const blue = destination[2];
  const uint8_t* const redSource = source[0];
  const uint8_t* const greenSource = source[1];
  const uint8_t* const blueSource = source[2];
  const AlphaSource at = alphaAt;
  for (; x + 4 <= n; x += 4) {
    // Where alpha is 0 the mix gives the destination exactly: nothing to do.
    if (at.Clear(x)) continue;
    const __m128d aLow = at.Pair(x), aHigh = at.Pair(x + 2);
    // 1 − alpha, only the two-product form takes.
    const __m128d kLow = kByDifference ? __m128d() : Keep(aLow);
    const __m128d kHigh = kByDifference ? __m128d() : Keep(aHigh);
    __m128d wLow = __m128d(), wHigh = __m128d(), uLow = __m128d(), uHigh = __m128d();
    if (Blend::kLeans) {
      const __m128i sum = _mm_add_epi32(
          _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(red + x)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(green + x))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + x)));
      const __m128d k765 = _mm_set1_pd(blend::kInverse765);
      wLow = _mm_mul_pd(_mm_cvtepi32_pd(sum), k765);
      wHigh = _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2))), k765);
      const __m128d one = _mm_set1_pd(blend::kOne);
      uLow = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_sub_pd(one, wLow)));
      uHigh = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_sub_pd(one, wHigh)));
    }
    MixFour<Blend, kByDifference>(red + x, redSource + x, aLow, aHigh, kLow, kHigh, wLow, wHigh, uLow, uHigh);
    MixFour<Blend, kByDifference>(green + x, greenSource + x, aLow, aHigh, kLow, kHigh, wLow, wHigh, uLow,
                                  uHigh);
    MixFour<Blend, kByDifference>(blue + x, blueSource + x, aLow, aHigh, kLow, kHigh, wLow, wHigh, uLow,
                                  uHigh);
  }
#endif
  for (; x < n; ++x) {
    const double a = alphaAt.At(x);
    double w = 0.0;
    float u = 0.0f;
    if (Blend::kLeans) {
      w = blend::OverlayWeight(destination[0][x], destination[1][x], destination[2][x]);
      u = blend::OverlayComplement(w);
    }
    for (int c = 0; c < 3; ++c) {
      const uint8_t blended = static_cast<uint8_t>(Blend::Scalar(source[c][x], destination[c][x], w, u));
      destination[c][x] = blend::Mix(destination[c][x], blended, a);
    }
  }
}

}  // namespace banded_mix
