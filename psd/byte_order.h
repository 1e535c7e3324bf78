// The document's numbers are big-endian; the reader runs on little-endian
// processors only. Every number is read through ReadBigEndian, or, when it
// comes inside a block read whole, turned into host order in place by one of
// the swaps right after the block is read.
#pragma once

#include <cstdint>
#include <cstdio>

void SwapBytes16(uint16_t& field);
void SwapBytes16(int16_t& field);
void SwapBytes32(uint32_t& field);
void SwapBytes32(int32_t& field);

// Reads one number of the document into host order. False on a short read
// (the value is then not set).
bool ReadBigEndian(FILE* file, uint16_t* value);
bool ReadBigEndian(FILE* file, int16_t* value);
bool ReadBigEndian(FILE* file, uint32_t* value);
bool ReadBigEndian(FILE* file, int32_t* value);
