/*
 * Serves sequential reads from one block of the file held in memory. Next and Read look for the
 * position inside that block and call Fill when it lies outside, so a seek costs nothing until the
 * next read.
 */
#include "documents/byte_cursor.h"

#include <cstring>

namespace {

// Large enough that a walk over a channel makes few reads, small enough that
// two cursors at once cost nothing to speak of.
constexpr size_t kBufferBytes = size_t{1} << 16;

}  // namespace

ByteCursor::ByteCursor(CheckedFile* file, uint64_t fileSize, uint64_t at)
    : file(file), size(fileSize), at(at) {}

bool ByteCursor::Fill() {
  if (buffer.empty()) buffer.resize(kBufferBytes);
  // Callers make sure that the position is before the end; otherwise this subtraction would wrap.
  const uint64_t left = size - at;
  const size_t want = left < kBufferBytes ? static_cast<size_t>(left) : kBufferBytes;
  // Emptied before the read, so that after a failure no stale bytes pass for the file's.
  buffered = 0;
  bufferStart = at;
  if (!file->ReadAt(at, buffer.data(), want)) return false;
  buffered = want;
  return true;
}

bool ByteCursor::Next(uint8_t* byte) {
  if (at >= size) return false;
  if (at < bufferStart || at >= bufferStart + buffered) {
    if (!Fill()) return false;
  }
  *byte = buffer[static_cast<size_t>(at - bufferStart)];
  ++at;
  return true;
}

bool ByteCursor::Read(void* into, size_t count) {
  if (!Holds(count)) return false;
  const uint64_t start = at;
  uint8_t* out = static_cast<uint8_t*>(into);
  uint64_t from = at;
  size_t left = count;
  while (left > 0) {
    if (from < bufferStart || from >= bufferStart + buffered) {
      // Fill loads from `at`, so the position moves along with the copy and is put back if a load
      // fails.
      at = from;
      if (!Fill()) {
        at = start;
        return false;
      }
    }
    const size_t offset = static_cast<size_t>(from - bufferStart);
    const size_t part = buffered - offset < left ? buffered - offset : left;
    std::memcpy(out, buffer.data() + offset, part);
    out += part;
    from += part;
    left -= part;
  }
  at = from;
  return true;
}
