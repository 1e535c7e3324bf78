// 64-bit size arithmetic with overflow checks, for every count taken from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Largest height or width of a rectangle the reader accepts.
constexpr int64_t kMaxExtent = INT32_MAX;

// |to - from| without overflow: coordinates are widened before subtracting.
inline int64_t Extent(int32_t from, int32_t to) {
  const int64_t difference = static_cast<int64_t>(to) - static_cast<int64_t>(from);
  return difference < 0 ? -difference : difference;
}

inline bool CheckedMul(uint64_t a, uint64_t b, uint64_t* product) {
  if (a != 0 && b > UINT64_MAX / a) return false;
  *product = a * b;
  return true;
}

// malloc for a 64-bit size: null when it does not fit the address space or
// the heap refuses. A size of 0 still answers a block of its own.
inline void* AllocateBytes(uint64_t bytes) {
  if (bytes > SIZE_MAX) return nullptr;
  return std::malloc(bytes == 0 ? 1 : static_cast<size_t>(bytes));
}

inline void* AllocateZeroed(uint64_t count, uint64_t size) {
  uint64_t bytes = 0;
  if (!CheckedMul(count, size, &bytes) || bytes > SIZE_MAX) return nullptr;
  return std::calloc(count == 0 ? 1 : static_cast<size_t>(count), static_cast<size_t>(size));
}
