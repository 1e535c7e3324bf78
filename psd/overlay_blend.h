// The overlay key's arithmetic, shared by BlendPixel and the banded
// compositor so that both give the same bits. The float constants are the
// single-precision values the rules name (see blend_modes.cpp).
#pragma once

namespace overlay {

const float kInverse255 = 0.003921569f;   // nearest float to 1/255
const float kInverse765 = 0.0013071896f;  // nearest float to 1/765
const float kFull = 255.0f;
const float kOne = 1.0f;

// How far the destination leans to white: its channels' sum over 765.
inline double DestinationWeight(int red, int green, int blue) {
  return static_cast<double>(red + green + blue) * kInverse765;
}

// 1 − w, stored in single precision.
inline float Complement(double weight) { return static_cast<float>(kOne - weight); }

// One channel: screen weighted by w plus multiply weighted by 1 − w, kept to
// its low 8 bits.
inline int Channel(int s, int d, double weight, float complement) {
  const int screened = static_cast<int>(
      weight * (kFull - static_cast<double>((255 - s) * (255 - d)) * kInverse255));
  const int multiplied = static_cast<int>((static_cast<double>(d * s) * complement) * kInverse255);
  return (screened + multiplied) & 0xFF;
}

}  // namespace overlay
