// A read-only FILE* over a copy of the input, so that no file is written per
// input. An empty input reads as an empty stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace fuzz {

class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) : bytes(data, data + size) {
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

}  // namespace fuzz
