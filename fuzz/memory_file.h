// Documents in memory for code that reads files: a FILE* over a copy of the
// bytes, and an anonymous in-memory file that has a path of its own. Neither
// writes anything to disk.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

// A read-only FILE* over a copy of the input. An empty input reads as an
// empty stream.
class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) : bytes(size) {
    if (size > 0) std::memcpy(bytes.data(), data, size);
    // fmemopen refuses a size of 0; one byte that is read away at once reads
    // as the end, but the stream would then report a size of 1.
    if (bytes.empty()) {
      file = std::fopen("/dev/null", "rb");
    } else {
      file = fmemopen(bytes.data(), bytes.size(), "rb");
    }
  }
  ~MemoryFile() {
    if (file) std::fclose(file);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  FILE* Get() const { return file; }

 private:
  std::vector<uint8_t> bytes;
  FILE* file = nullptr;
};

// An anonymous in-memory file, rewritten by Fill; code under test opens it by
// Path() as it opens any file (each open is a descriptor of its own).
class AnonymousFile {
 public:
  AnonymousFile() {
    descriptor = memfd_create("document", 0);
    if (descriptor >= 0) path = "/proc/self/fd/" + std::to_string(descriptor);
  }
  ~AnonymousFile() {
    if (descriptor >= 0) close(descriptor);
  }
  AnonymousFile(const AnonymousFile&) = delete;
  AnonymousFile& operator=(const AnonymousFile&) = delete;
  bool Valid() const { return descriptor >= 0; }
  const char* Path() const { return path.c_str(); }
  // Replaces the content; false when the file cannot be written.
  bool Fill(const uint8_t* data, size_t size) {
    if (descriptor < 0 || ftruncate(descriptor, 0) != 0) return false;
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(descriptor, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int descriptor = -1;
  std::string path;
};

}  // namespace fuzz
