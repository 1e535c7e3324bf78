// Decoding of one PackBits row of channel data.
#pragma once

#include <cstdint>
#include <cstdio>

// Decodes the row whose run-length bytes start at the file's position into
// `row` (null when W is 0: the bytes are still consumed). Runs are taken
// until `count` bytes are consumed; a last run that reaches past the count is
// read to its end, and the file is left right after it. Fails on a short
// read, on a run that would carry the row past `width` samples, and when the
// row does not hold exactly `width` samples.
bool DecodePackBitsRow(FILE* file, uint16_t count, uint8_t* row, uint32_t width);
