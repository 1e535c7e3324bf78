// In-place reversal of the document's big-endian numbers into host order. The
// reader runs on little-endian processors only, so every number read from the
// file goes through one of these right after it is read.
#pragma once

#include <cstdint>

void SwapBytes16(uint16_t& field);
void SwapBytes16(int16_t& field);
void SwapBytes32(uint32_t& field);
void SwapBytes32(int32_t& field);
