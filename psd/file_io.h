// Checked reads, 64-bit relative seeks and the bytes left in a document file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The buffer a document's stream reads through. Reads of whole multiples of
// it from a multiple of it go straight from the file to the reader's memory,
// and a seek to such an offset reads nothing ahead.
constexpr size_t kStreamBufferBytes = size_t{1} << 16;
static_assert((kStreamBufferBytes & (kStreamBufferBytes - 1)) == 0, "a power of two");

// True when all `count` bytes arrived (a count of 0 always succeeds).
bool ReadBytes(FILE* file, void* buffer, size_t count);

// Moves the position by `offset` bytes, forwards or backwards; lengths of the
// format are unsigned 32-bit, which a 32-bit long cannot carry. True on success.
bool SeekRelative(FILE* file, int64_t offset);
bool SeekAbsolute(FILE* file, int64_t offset);

// The current position, or -1.
int64_t FilePosition(FILE* file);

// Size of the whole file in bytes, or -1; the position is left as it was.
int64_t DocumentSize(FILE* file);

// Sets `size` from the file when it is not known yet (0 or less).
void KnowDocumentSize(int64_t& size, FILE* file);

// True when at least `needed` bytes lie between the position and the end of a
// file of `size` bytes. Reading fewer would end in a short read, so callers
// ask this before allocating for data that the file is to fill.
bool BytesRemain(FILE* file, int64_t size, uint64_t needed);
