// A file plughost reads itself (its own look at a document, document_facts.h,
// layer_record_walk.h and reader_checks.h; a PNG through zlib,
// png_io_zlib.cpp): reads at
// 64-bit offsets on every build, each checked, so that a failed or short
// read is said as such and never taken for bytes of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class CheckedFile {
 public:
  explicit CheckedFile(FILE* file) : file(file) {}

  // `count` bytes from `at`, which the caller has bounded by the file's
  // size as the system gave it. False when the seek or the read fails or
  // delivers fewer bytes; the first such failure is kept, and every read
  // after it fails too.
  bool ReadAt(uint64_t at, void* bytes, size_t count);
  // The bytes from the current position, up to `count`: for the start of a
  // file whose size the system does not know (a FIFO). Answers how many
  // came; a failure of the read is kept as ReadAt's is.
  size_t ReadSome(void* bytes, size_t count);
  bool Failed() const { return !failure.empty(); }
  // Why reading failed, in the system's words ("input/output error").
  const std::string& Failure() const { return failure; }

 private:
  void Fail(const std::string& why);

  FILE* file;
  std::string failure;
};
