// Blending-range weights. Each is formed in double and rounded to single once.
#include "psd/range_weights.h"

#include "psd/blend_constants.h"
#include "psd/psd_reader.h"
#include "psd/range_pairs.h"

float RampWeight(uint8_t value, const uint8_t range[4]) {
  const int v = value, b0 = range[0], b1 = range[1], b2 = range[2], b3 = range[3];
  if (v < b0) return 0.0f;
  if (v < b1) return static_cast<float>(static_cast<double>(v - b0) / (b1 - b0));
  if (v <= b2) return 1.0f;
  if (v > b3) return 0.0f;
  return static_cast<float>(static_cast<double>(b3 - v) / (b3 - b2));
}

float RangeWeight(const BlendingRanges& ranges, uint8_t red, uint8_t green, uint8_t blue) {
  const int gray = static_cast<int>(static_cast<double>(red + green + blue) * blend::kOneThird);
  const float grayWeight = RampWeight(static_cast<uint8_t>(gray), ranges.graySource);
  if (ranges.channelRanges == nullptr) return grayWeight;

  // A channel without a pair of its own weighs its gray value against the
  // composite range; no pair beyond those stored is read.
  const int64_t pairs = RangePairCount(ranges);
  const uint8_t samples[3] = {red, green, blue};
  float weight = 0.0f;
  for (int k = 0; k < 3; ++k) {
    const float w = k < pairs ? RampWeight(samples[k], ranges.channelRanges + 8 * k) : grayWeight;
    if (k == 0 || w < weight) weight = w;
  }
  return weight;
}

float PsdReader::RampWeight(uint8_t value, const uint8_t range[4]) { return ::RampWeight(value, range); }

float PsdReader::RangeWeight(const BlendingRanges& ranges, uint8_t red, uint8_t green, uint8_t blue) {
  return ::RangeWeight(ranges, red, green, blue);
}
