// BlendPixel: draws one record at one pixel into the 8-bit accumulator.
//
// Arithmetic is carried out in double from integer and single-precision
// operands; a value is rounded to single (static_cast<float>) only where the
// format's rules store it. The float constants are the single-precision
// values the rules name (see blend_constants.h).
#include <cstdlib>

#include "host/core.h"
#include "psd/blend_modes.h"

#include "psd/blend_arithmetic.h"
#include "psd/blend_keys.h"
#include "psd/dissolve.h"
#include "psd/psd_reader.h"

namespace {

// The hard and soft lights' scales, nearest floats to 1/128 and 1/512.
const float kInverse128 = 0.0078125f;
const float kInverse512 = 0.001953125f;

// Hard and soft light share one form and differ in the scale of k.
int Light(int s, int d, float scale) {
  const double k = static_cast<double>(s - 128) * scale;
  if (k > 0) return d + static_cast<int>(k * (255 - d));
  return d + static_cast<int>(k * d);
}

DWORD PackColor(int red, int green, int blue) {
  return static_cast<DWORD>(red) | (static_cast<DWORD>(green) << 8) |
         (static_cast<DWORD>(blue) << 16);
}

// Exchanges hue, saturation and value between source and destination through
// the host's conversions; the source channels receive the result.
void BlendHsv(BlendMode mode, const int d[3], int s[3]) {
  int hS = 0, sS = 0, vS = 0, hD = 0, sD = 0, vD = 0;
  RGBtoHSV(PackColor(s[0], s[1], s[2]), &hS, &sS, &vS);
  RGBtoHSV(PackColor(d[0], d[1], d[2]), &hD, &sD, &vD);
  DWORD out = 0;
  switch (mode) {
    case BlendMode::kHue: out = HSVtoRGB(hS, sD, vD); break;
    case BlendMode::kSaturation: out = HSVtoRGB(hD, sS, vD); break;
    case BlendMode::kLuminosity: out = HSVtoRGB(hD, sD, vS); break;
    default: out = HSVtoRGB(hS, sS, vD); break;  // colour
  }
  s[0] = static_cast<int>(out & 0xFF);
  s[1] = static_cast<int>((out >> 8) & 0xFF);
  s[2] = static_cast<int>((out >> 16) & 0xFF);
}

}  // namespace

int BlendPixel(BlendKey blendKey, BMM_Color_64* pixel, float rangeWeight, float transparencyWeight,
               float maskWeight, float opacityWeight, uint8_t red, uint8_t green, uint8_t blue) {
  float alpha = blend::Alpha(rangeWeight, transparencyWeight, maskWeight, opacityWeight);

  const int d[3] = {pixel->r, pixel->g, pixel->b};
  int s[3] = {red, green, blue};
  const BlendMode mode = ModeOfKey(blendKey);

  switch (mode) {
    case BlendMode::kDarken:
      for (int i = 0; i < 3; ++i) if (s[i] > d[i]) s[i] = d[i];
      break;
    case BlendMode::kLighten:
      for (int i = 0; i < 3; ++i) if (s[i] < d[i]) s[i] = d[i];
      break;
    case BlendMode::kHue:
    case BlendMode::kSaturation:
    case BlendMode::kLuminosity:
    case BlendMode::kColor:
      BlendHsv(mode, d, s);
      break;
    case BlendMode::kMultiply:
      for (int i = 0; i < 3; ++i) s[i] = blend::Multiply(s[i], d[i]);
      break;
    case BlendMode::kScreen:
      for (int i = 0; i < 3; ++i) s[i] = blend::Screen(s[i], d[i]);
      break;
    case BlendMode::kDissolve:
      // Where a number is drawn and keeps the record, its transparency
      // weight drops out (see dissolve.h).
      if (transparencyWeight < blend::kOne) {
        if (!dissolve::Keeps(dissolve::Draw(), transparencyWeight)) return 1;
        alpha = static_cast<float>(static_cast<double>(rangeWeight) *
                                   blend::Cover(opacityWeight, maskWeight));
      }
      break;
    case BlendMode::kOverlay: {
      const double w = blend::OverlayWeight(d[0], d[1], d[2]);
      const float u = blend::OverlayComplement(w);
      for (int i = 0; i < 3; ++i) s[i] = blend::Overlay(s[i], d[i], w, u);
      break;
    }
    case BlendMode::kHardLight:
      for (int i = 0; i < 3; ++i) s[i] = Light(s[i], d[i], kInverse128);
      break;
    case BlendMode::kSoftLight:
      for (int i = 0; i < 3; ++i) s[i] = Light(s[i], d[i], kInverse512);
      break;
    case BlendMode::kDifference:
      for (int i = 0; i < 3; ++i) s[i] = s[i] > d[i] ? s[i] - d[i] : d[i] - s[i];
      break;
    case BlendMode::kNormal:
    case BlendMode::kCount:  // not a mode: no key has it
      break;
  }

  // The blended colour is an 8-bit value before it is mixed.
  uint16_t* channels[3] = {&pixel->r, &pixel->g, &pixel->b};
  for (int i = 0; i < 3; ++i)
    *channels[i] = static_cast<uint16_t>(blend::Mix(d[i], static_cast<uint8_t>(s[i]), alpha));
  return 1;
}

int PsdReader::BlendPixel(BlendKey blendKey, BMM_Color_64* pixel, float rangeWeight,
                          float transparencyWeight, float maskWeight, float opacityWeight,
                          uint8_t red, uint8_t green, uint8_t blue) {
  return ::BlendPixel(blendKey, pixel, rangeWeight, transparencyWeight, maskWeight, opacityWeight, red,
                      green, blue);
}
