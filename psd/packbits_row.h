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

// Passes over the row as DecodePackBitsRow decodes it, with the same reads
// and the same refusals, and keeps no sample. `consumed` receives the bytes
// the row took: its count, or more when its last run reaches past it.
bool ScanPackBitsRow(FILE* file, uint16_t count, uint32_t width, uint32_t* consumed);

// Bytes past a row's end that DecodePackBitsBytes may read from its input and
// write to its output: short runs are moved in blocks of this size.
constexpr uint32_t kPackBitsSlack = 16;

// Decodes a row held in memory whose runs take exactly `extent` bytes, as a
// scan of the file found them or its count says, into `row`. Fails unless the
// runs end exactly at `extent` and give exactly `width` samples. `bytes` must
// be readable and `row` writable kPackBitsSlack bytes past their ends.
bool DecodePackBitsBytes(const uint8_t* bytes, uint32_t extent, uint8_t* row, uint32_t width);

