// Colour conversions of the host's core library, an exactly inverse pair.
//
// Hue is an angle on the colour wheel in kHueCircle steps: six equal
// sectors of 256 steps, linear within each. A sector has more steps than the
// largest chroma (255), so the rounding of RGBtoHSV is undone exactly by the
// rounding of HSVtoRGB. Saturation is chroma relative to value, 0..65535;
// value is the largest channel, 0..255.
#include "host/core.h"

namespace {

constexpr int kSectorSteps = 256;
constexpr int kHueCircle = 6 * kSectorSteps;
constexpr int kFullSaturation = 65535;

// round(numerator / denominator) for non-negative operands.
int RoundDivide(int numerator, int denominator) { return (2 * numerator + denominator) / (2 * denominator); }

}  // namespace

void RGBtoHSV(DWORD rgb, int* hue, int* saturation, int* value) {
  int r = static_cast<int>(rgb & 0xFF);
  int g = static_cast<int>((rgb >> 8) & 0xFF);
  int b = static_cast<int>((rgb >> 16) & 0xFF);
  int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
  int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
  int chroma = high - low;

  int h = 0, s = 0;
  if (chroma > 0) {
    s = RoundDivide(chroma * kFullSaturation, high);
    // Sector by which channel is largest and which smallest; the third
    // channel moves linearly across the sector.
    int sector, rising, along;
    if (r == high && b == low) { sector = 0; rising = 1; along = g; }
    else if (g == high && b == low) { sector = 1; rising = 0; along = r; }
    else if (g == high && r == low) { sector = 2; rising = 1; along = b; }
    else if (b == high && r == low) { sector = 3; rising = 0; along = g; }
    else if (b == high && g == low) { sector = 4; rising = 1; along = r; }
    else { sector = 5; rising = 0; along = b; }
    int distance = rising ? along - low : high - along;
    h = (sector * kSectorSteps + RoundDivide(distance * kSectorSteps, chroma)) % kHueCircle;
  }
  if (hue) *hue = h;
  if (saturation) *saturation = s;
  if (value) *value = high;
}

DWORD HSVtoRGB(int hue, int saturation, int value) {
  int h = hue % kHueCircle;
  if (h < 0) h += kHueCircle;
  int s = saturation < 0 ? 0 : (saturation > kFullSaturation ? kFullSaturation : saturation);
  int v = value < 0 ? 0 : (value > 255 ? 255 : value);

  int chroma = RoundDivide(s * v, kFullSaturation);
  int low = v - chroma;
  int sector = h / kSectorSteps;
  int distance = RoundDivide((h % kSectorSteps) * chroma, kSectorSteps);
  int up = low + distance;    // the moving channel in a rising sector
  int down = v - distance;    // the moving channel in a falling sector

  int r, g, b;
  switch (sector) {
    case 0: r = v; g = up; b = low; break;
    case 1: r = down; g = v; b = low; break;
    case 2: r = low; g = v; b = up; break;
    case 3: r = low; g = down; b = v; break;
    case 4: r = up; g = low; b = v; break;
    default: r = v; g = low; b = down; break;
  }
  return static_cast<DWORD>(r) | (static_cast<DWORD>(g) << 8) | (static_cast<DWORD>(b) << 16);
}
