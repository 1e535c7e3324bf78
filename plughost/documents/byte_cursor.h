// Sequential reading of a document as a stream reads it: a position that
// seeks may carry past the end of the file, reads that fail there, and a
// buffer of the file's bytes so that walking a channel a byte at a time costs
// no system call a byte. Reads go through a CheckedFile, which keeps a
// failure of the system's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "system/checked_file.h"

class ByteCursor {
 public:
  ByteCursor(CheckedFile* file, uint64_t fileSize, uint64_t at = 0);

  // A cursor of its own over the same file, at `position`.
  ByteCursor At(uint64_t position) const { return ByteCursor(file, size, position); }

  uint64_t Position() const { return at; }
  uint64_t FileSize() const { return size; }
  // Bytes between the position and the end; 0 at or past the end.
  uint64_t Left() const { return at < size ? size - at : 0; }
  // Whether `count` bytes lie between the position and the end, as the
  // reader asks before it reads or allocates for them (0 always does).
  bool Holds(uint64_t count) const { return count == 0 || count <= Left(); }

  // `count` bytes, or false when the file ends first or a read fails; the
  // position moves past them only on success.
  bool Read(void* into, size_t count);
  // One byte; false as Read.
  bool Next(uint8_t* byte);
  // Moves the position anywhere, the end of the file no bound.
  void SeekTo(uint64_t position) { at = position; }
  void Skip(uint64_t count) { at += count; }

 private:
  bool Fill();

  CheckedFile* file;
  uint64_t size;
  uint64_t at;
  std::vector<uint8_t> buffer;
  uint64_t bufferStart = 0;  // file offset of buffer[0]
  size_t buffered = 0;       // bytes of the file in the buffer
};
