// The difference form of the span mix (banded_mix.h) four columns at a time,
// in 256-bit lanes, for processors that have them: the same operations on the
// same values in the same order, so the same bits, and half the instructions.
#pragma once

#include <cstdint>

namespace banded_mix_wide {

// The blends the wide lanes know, in banded_mix's terms.
enum Blend { kNormal, kMultiply, kScreen, kOverlay };

// Whether this processor runs the wide lanes and its system keeps their
// registers: checked each time it is asked, which a load does once.
bool Available();

// Mixes the first columns of a span of n, in the largest multiple of four,
// and answers how many that was; the caller mixes the rest. Alpha comes per
// column, by the column's transparency sample, or as one value for the span.
// Every alpha must allow the difference form (banded_mix::AllowDifferenceForm).
int MixByColumn(Blend blend, int32_t* const destination[3], const uint8_t* const source[3], int n,
                const double* alpha);
int MixBySample(Blend blend, int32_t* const destination[3], const uint8_t* const source[3], int n,
                const uint8_t* transparency, const double* alphaBySample);
int MixConstant(Blend blend, int32_t* const destination[3], const uint8_t* const source[3], int n,
                double alpha);

}  // namespace banded_mix_wide
