// Numbers as documents and PNG files store them: big-endian, of 1 to 4 bytes.
#pragma once

#include <cstdint>

inline uint32_t BigEndian(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | at[i];
  return value;
}
