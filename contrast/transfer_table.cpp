// The contrast curve: 65,536 output levels indexed by a 16-bit input level.
#include <cmath>

#include "contrast/contrast_filter.h"

namespace {

// Entries take the low 16 bits of the value truncated toward zero; with the
// contrast limited to -1..1 every value lies within 0..65535 (and a stays far
// inside the int range).
inline uint16_t Level(double a) { return static_cast<uint16_t>(static_cast<int32_t>(a)); }

// Positive contrast: a steep run from black, a joining run up to white and the
// top n entries at white.
void FillRaisedCurve(uint16_t* table, double c) {
  const int n = static_cast<int>(c * 65535.0);
  // The per-entry rise is held as a single, as the curve has always been built.
  const float s = static_cast<float>(std::sqrt(c) / c);
  double a = 0.0;
  for (int i = 0; i < n; ++i) {
    table[i] = Level(a);
    a += s;
  }
  const int m = 65535 - n;
  double step = 65536.0 / static_cast<double>(65535 - 2 * n);  // odd divisor, never 0
  if (n <= m) {
    for (int j = n; j <= m; ++j) {
      if (a > 65535.0) {
        a = 65535.0;
        step = 0.0;
      }
      table[j] = Level(a);
      a += step;
    }
  }
  // Last on purpose: for n > 32767 this overwrites the upper part of the first run.
  for (int k = kTransferTableSize - n; k < kTransferTableSize; ++k) table[k] = 65535;
}

// Negative contrast: a straight line from 65535 * -c that flattens to middle
// grey at -0.5 and reverses the scale below it.
void FillLoweredCurve(uint16_t* table, double c) {
  const double step = (65536.0 - c * -131070.0) * (1.0 / 65536.0);
  double a = c * -65535.0;
  for (int i = 0; i < kTransferTableSize; ++i) {
    table[i] = Level(a);
    a += step;
  }
}

}  // namespace

int ContrastFilter::BuildTransferTable() {
  if (!transferTable.Allocate(kTransferTableSize)) return 0;
  uint16_t* const table = transferTable.Get();
  for (int i = 0; i < kTransferTableSize; ++i) table[i] = static_cast<uint16_t>(i);

  const double c = UsableSetting(settings.contrast);
  if (c > 0.0) {
    FillRaisedCurve(table, c);
  } else if (c < 0.0) {
    FillLoweredCurve(table, c);
  }
  return 1;
}
