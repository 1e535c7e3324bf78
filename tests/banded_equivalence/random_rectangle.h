// Random layer and mask rectangles for the equivalence tests.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <utility>

namespace banded_test {

// A rectangle inside, across or outside a canvas of width × height; one time
// in `invertedOneIn` top and bottom swapped.
inline std::array<int32_t, 4> Rectangle(std::mt19937& rng, int width, int height,
                                        unsigned invertedOneIn = 10) {
  auto coordinate = [&](int extent) { return static_cast<int32_t>(rng() % (extent + 12)) - 6; };
  int32_t top = coordinate(height), left = coordinate(width);
  int32_t bottom = top + static_cast<int32_t>(rng() % (height + 4));
  int32_t right = left + static_cast<int32_t>(rng() % (width + 4));
  if (rng() % invertedOneIn == 0) std::swap(top, bottom);
  if (rng() % 3 == 0) top = 0, left = 0, bottom = height, right = width;
  return {top, left, bottom, right};
}

// The rows or columns between two edges of a rectangle, in either order.
inline int Extent(int32_t a, int32_t b) { return a < b ? b - a : a - b; }

}  // namespace banded_test
