// How many rows a band takes: the one rule of the banded compositor and of
// the index bands of an indexed document, each with its own budget.
#pragma once

#include <cstddef>

// As many rows of `bytesPerRow` as fit `budget`, and at least one; at most
// `most`, and at most the canvas's `height` rows (one without rows).
inline int BandRowsFor(size_t bytesPerRow, size_t budget, int most, int height) {
  size_t rows = bytesPerRow > 0 ? budget / bytesPerRow : budget;
  if (rows > static_cast<size_t>(most)) rows = static_cast<size_t>(most);
  if (height > 0 && rows > static_cast<size_t>(height)) rows = static_cast<size_t>(height);
  if (height <= 0 || rows < 1) rows = 1;
  return static_cast<int>(rows);
}
