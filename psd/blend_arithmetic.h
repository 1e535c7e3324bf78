// The per-channel blends, the alpha of a record at a pixel and the mix that
// the per-pixel walk (blend_modes.cpp) and the banded compositor (banded_*)
// both compute, written once so that both give the same bits.
// banded_mix_wide.cpp keeps copies in its own lanes (it says why).
#pragma once

#include "psd/blend_constants.h"

namespace blend {

inline int Multiply(int s, int d) {
  return static_cast<int>(static_cast<double>(s * d) * kInverse255);
}

inline int Screen(int s, int d) {
  return static_cast<int>(kFull - static_cast<double>((255 - d) * (255 - s)) * kInverse255);
}

// The overlay: how far the destination leans to white, its channels' sum
// over 765.
inline double OverlayWeight(int red, int green, int blue) {
  return static_cast<double>(red + green + blue) * kInverse765;
}

// 1 − w, stored in single precision.
inline float OverlayComplement(double weight) { return static_cast<float>(kOne - weight); }

// One channel of the overlay: screen weighted by w plus multiply weighted by
// 1 − w, kept to its low 8 bits.
inline int Overlay(int s, int d, double weight, float complement) {
  const int screened = static_cast<int>(
      weight * (kFull - static_cast<double>((255 - s) * (255 - d)) * kInverse255));
  const int multiplied = static_cast<int>((static_cast<double>(d * s) * complement) * kInverse255);
  return (screened + multiplied) & 0xFF;
}

// A record's cover at a pixel: its opacity weight times its mask weight,
// stored in single precision.
inline float Cover(float opacityWeight, float maskWeight) {
  return static_cast<float>(static_cast<double>(opacityWeight) * maskWeight);
}

// alpha from the four weights: transparency times range weight, times the
// cover, stored in single precision.
inline float Alpha(float rangeWeight, float transparencyWeight, float maskWeight,
                   float opacityWeight) {
  const float cover = Cover(opacityWeight, maskWeight);
  return static_cast<float>((static_cast<double>(transparencyWeight) * rangeWeight) *
                            static_cast<double>(cover));
}

// One channel's mix of the 8-bit blended source s into destination d:
// trunc((1 − alpha) × d + s × alpha), kept to its low 8 bits.
inline int Mix(int d, int s, double alpha) {
  return static_cast<int>((1.0 - alpha) * d + static_cast<double>(s) * alpha) & 0xFF;
}

}  // namespace blend
