// How many channel pairs a blending-ranges block holds, as both compositors
// count them: from the stored length, taken as a signed 32-bit value, less
// the gray pair, in eight-byte pairs. Zero or less means none.
#pragma once

#include <cstdint>

#include "psd/layer_set.h"

inline int64_t RangePairCount(const BlendingRanges& ranges) {
  return (static_cast<int64_t>(static_cast<int32_t>(ranges.length)) - 8) / 8;
}
