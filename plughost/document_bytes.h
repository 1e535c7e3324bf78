// plughost's reading of a document's bytes, for its own look at a document
// (document_facts.h, layer_record_walk.h): reads at 64-bit offsets on every
// build, each checked, so that a failed or short read is said as such and
// never taken for bytes of the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class DocumentBytes {
 public:
  // `size` is the file's length as the system gave it.
  DocumentBytes(FILE* file, uint64_t size) : file(file), size(size) {}

  uint64_t Size() const { return size; }
  // `count` bytes from `at`, which the caller has bounded by Size(). False
  // when the seek or the read fails or delivers fewer bytes; the first such
  // failure is kept, and every read after it fails too.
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
  uint64_t size;
  std::string failure;
};
