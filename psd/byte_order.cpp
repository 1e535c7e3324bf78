// The document's big-endian numbers into host order.
#include "psd/byte_order.h"

#include <cstring>

#include "psd/file_io.h"

// Reverses the bytes of 16- and 32-bit fields in place; the readers fill a local, swap it there
// and only then store it through the caller's pointer. The swap is unconditional, so a second one
// undoes the first.
void SwapBytes16(uint16_t& field) { field = static_cast<uint16_t>((field >> 8) | (field << 8)); }

void SwapBytes16(int16_t& field) {
  uint16_t bits;
  // Shifting the unsigned bits keeps the sign from smearing: 0xFEFF becomes 0xFFFE, which is -2.
  std::memcpy(&bits, &field, 2);
  SwapBytes16(bits);
  std::memcpy(&field, &bits, 2);
}

void SwapBytes32(uint32_t& field) {
  // 0x11223344 gives 0x11 | 0x2200 | 0x330000 | 0x44000000, that is 0x44332211.
  field = (field >> 24) | ((field >> 8) & 0x0000FF00u) | ((field << 8) & 0x00FF0000u) | (field << 24);
}

void SwapBytes32(int32_t& field) {
  uint32_t bits;
  std::memcpy(&bits, &field, 4);
  SwapBytes32(bits);
  std::memcpy(&field, &bits, 4);
}

namespace {

template <typename T>
bool ReadSwapped(FILE* file, T* value) {
  T read;
  if (!ReadBytes(file, &read, sizeof read)) return false;
  // Chosen at compile time, since a 4-byte local can't bind to the 16-bit swap's reference.
  if constexpr (sizeof read == 2) {
    SwapBytes16(read);
  } else {
    SwapBytes32(read);
  }
  *value = read;
  return true;
}

}  // namespace

bool ReadBigEndian(FILE* file, uint16_t* value) { return ReadSwapped(file, value); }
bool ReadBigEndian(FILE* file, int16_t* value) { return ReadSwapped(file, value); }
bool ReadBigEndian(FILE* file, uint32_t* value) { return ReadSwapped(file, value); }
bool ReadBigEndian(FILE* file, int32_t* value) { return ReadSwapped(file, value); }
