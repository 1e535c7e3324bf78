// The dissolve key's draws, shared by BlendPixel and the banded compositor so
// that both draw the same numbers and decide alike.
#pragma once

#include <cstdlib>

namespace dissolve {

const float kScale = 32767.0f;

// One draw of 0 to 32767 from the runtime's generator, whatever its range
// (the Windows runtime's is exactly that; others are wider and are scaled).
inline int Draw() {
  const unsigned scale = (static_cast<unsigned>(RAND_MAX) + 1u) / 32768u;
  return static_cast<int>(static_cast<unsigned>(std::rand()) / scale);
}

// Below a transparency weight of 1.0 a number is drawn; the record is drawn
// at the pixel, as if fully opaque there, only where the number lies below
// weight × 32767, so a weight of 0 draws nothing.
inline bool Keeps(int drawn, float transparencyWeight) {
  return static_cast<double>(drawn) < static_cast<double>(transparencyWeight) * kScale;
}

}  // namespace dissolve
