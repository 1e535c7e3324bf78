// Built for 256-bit lanes (see psd/CMakeLists.txt) and only run where
// Available() (wide_lanes_available.cpp, built without them) says so; built
// for other processors, it mixes nothing.
//
// The blends are written out again here rather than shared with banded_mix.h
// and blend_arithmetic.h: this file must not compile any inline function that
// other files use too, since the linker keeps one copy of such a function for
// all of them, and a copy built for the wide lanes would fault on a processor
// without them. blend_constants.h, which holds no function, lends the
// constants; tests/banded_equivalence/banded_compositor_test.cpp checks these
// copies against the shared blends for every source and destination value.
#include "psd/banded_mix_wide.h"

#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "psd/blend_constants.h"

namespace banded_mix_wide {

#if defined(__AVX2__)

namespace {

// The blends, each by banded_mix's expressions for two lanes, in four.
inline __m256d Truncated(__m256d value) { return _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(value)); }

struct NormalBlend {
  static constexpr bool kLeans = false;
  static constexpr bool kSourceAsIs = true;
  static __m256d Quad(__m256d s, __m256d, __m256d, __m256d) { return s; }
};

struct MultiplyBlend {
  static constexpr bool kLeans = false;
  static constexpr bool kSourceAsIs = false;
  static __m256d Quad(__m256d s, __m256d d, __m256d, __m256d) {
    return Truncated(_mm256_mul_pd(_mm256_mul_pd(s, d), _mm256_set1_pd(blend::kInverse255)));
  }
};

struct ScreenBlend {
  static constexpr bool kLeans = false;
  static constexpr bool kSourceAsIs = false;
  static __m256d Quad(__m256d s, __m256d d, __m256d, __m256d) {
    const __m256d full = _mm256_set1_pd(blend::kFull);
    const __m256d product = _mm256_mul_pd(_mm256_sub_pd(full, d), _mm256_sub_pd(full, s));
    return Truncated(_mm256_sub_pd(full, _mm256_mul_pd(product, _mm256_set1_pd(blend::kInverse255))));
  }
};

struct OverlayBlend {
  static constexpr bool kLeans = true;
  static constexpr bool kSourceAsIs = false;
  static __m256d Quad(__m256d s, __m256d d, __m256d w, __m256d u) {
    const __m256d full = _mm256_set1_pd(blend::kFull);
    const __m256d c = _mm256_set1_pd(blend::kInverse255);
    const __m256d screenProduct = _mm256_mul_pd(_mm256_sub_pd(full, s), _mm256_sub_pd(full, d));
    const __m128i screened =
        _mm256_cvttpd_epi32(_mm256_mul_pd(w, _mm256_sub_pd(full, _mm256_mul_pd(screenProduct, c))));
    const __m128i multiplied =
        _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(d, s), u), c));
    return _mm256_cvtepi32_pd(_mm_and_si128(_mm_add_epi32(screened, multiplied), _mm_set1_epi32(0xFF)));
  }
};

// Alpha of columns x to x + 3, and whether they are all clear.
struct AlphaArrays {
  const double* alpha;
  bool Clear(int) const { return false; }
  __m256d Quad(int x) const { return _mm256_loadu_pd(alpha + x); }
};
struct AlphaBySample {
  const uint8_t* transparency;
  const double* alpha;
  bool Clear(int x) const {
    uint32_t samples;
    std::memcpy(&samples, transparency + x, 4);
    return samples == 0 && alpha[0] == 0.0;
  }
  __m256d Quad(int x) const {
    return _mm256_set_pd(alpha[transparency[x + 3]], alpha[transparency[x + 2]], alpha[transparency[x + 1]],
                         alpha[transparency[x]]);
  }
};
struct AlphaConstant {
  double alpha;
  bool Clear(int) const { return false; }
  __m256d Quad(int) const { return _mm256_set1_pd(alpha); }
};

// Four columns of one channel: d + trunc(a × (s − d) + 256) − 256.
template <typename Blend>
inline void MixFour(int32_t* destination, const uint8_t* source, __m256d a, __m256d w, __m256d u) {
  const __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination));
  int32_t sourceWord;
  std::memcpy(&sourceWord, source, 4);
  const __m128i s4 = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(sourceWord));
  __m256d difference;
  if (Blend::kSourceAsIs) {
    difference = _mm256_cvtepi32_pd(_mm_sub_epi32(s4, d4));
  } else {
    const __m256d d = _mm256_cvtepi32_pd(d4);
    difference = _mm256_sub_pd(Blend::Quad(_mm256_cvtepi32_pd(s4), d, w, u), d);
  }
  const __m128i floors = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(a, difference), _mm256_set1_pd(256.0)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(destination),
                   _mm_add_epi32(floors, _mm_sub_epi32(d4, _mm_set1_epi32(256))));
}

template <typename Blend, typename AlphaSource>
int MixQuads(int32_t* const destination[3], const uint8_t* const source[3], int n, const AlphaSource at) {
  int32_t* const red = destination[0];
  int32_t* const green = destination[1];
  int32_t* const blue = destination[2];
  const uint8_t* const redSource = source[0];
  const uint8_t* const greenSource = source[1];
  const uint8_t* const blueSource = source[2];
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    if (at.Clear(x)) continue;
    const __m256d a = at.Quad(x);
    __m256d w = _mm256_setzero_pd(), u = _mm256_setzero_pd();
    if (Blend::kLeans) {
      // The overlay's weights, from the destination before it changes.
      const __m128i sum = _mm_add_epi32(
          _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(red + x)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(green + x))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + x)));
      w = _mm256_mul_pd(_mm256_cvtepi32_pd(sum), _mm256_set1_pd(blend::kInverse765));
      u = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sub_pd(_mm256_set1_pd(blend::kOne), w)));
    }
    MixFour<Blend>(red + x, redSource + x, a, w, u);
    MixFour<Blend>(green + x, greenSource + x, a, w, u);
    MixFour<Blend>(blue + x, blueSource + x, a, w, u);
  }
  return x;
}

template <typename AlphaSource>
int MixBy(Blend blend, int32_t* const destination[3], const uint8_t* const source[3], int n,
          const AlphaSource at) {
  switch (blend) {
    case kNormal: return MixQuads<NormalBlend>(destination, source, n, at);
    case kMultiply: return MixQuads<MultiplyBlend>(destination, source, n, at);
    case kScreen: return MixQuads<ScreenBlend>(destination, source, n, at);
    case kOverlay: return MixQuads<OverlayBlend>(destination, source, n, at);
  }
  return 0;
}

}  // namespace

int MixByColumn(Blend blend, int32_t* const destination[3], const uint8_t* const source[3], int n,
                const double* alpha) {
  return MixBy(blend, destination, source, n, AlphaArrays{alpha});
}

int MixBySample(Blend blend, int32_t* const destination[3], const uint8_t* const source[3], int n,
                const uint8_t* transparency, const double* alphaBySample) {
  return MixBy(blend, destination, source, n, AlphaBySample{transparency, alphaBySample});
}

int MixConstant(Blend blend, int32_t* const destination[3], const uint8_t* const source[3], int n,
                double alpha) {
  return MixBy(blend, destination, source, n, AlphaConstant{alpha});
}

#else

int MixByColumn(Blend, int32_t* const[3], const uint8_t* const[3], int, const double*) { return 0; }
int MixBySample(Blend, int32_t* const[3], const uint8_t* const[3], int, const uint8_t*, const double*) {
  return 0;
}
int MixConstant(Blend, int32_t* const[3], const uint8_t* const[3], int, double) { return 0; }

#endif

}  // namespace banded_mix_wide
