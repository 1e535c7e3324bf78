#include "system/checked_file.h"

#include "system/system_io.h"

void CheckedFile::Fail(const std::string& why) {
  if (failure.empty()) failure = why;
}

bool CheckedFile::ReadAt(uint64_t at, void* bytes, size_t count) {
  if (Failed()) return false;
  if (!SeekStream(file, static_cast<long long>(at), SEEK_SET)) {
    Fail(LastSystemError());
    return false;
  }
  if (std::fread(bytes, 1, count, file) == count) return true;
  // Within the size the system gave, the bytes are there unless the read
  // failed or the file was cut short since.
  Fail(std::ferror(file) != 0 ? LastSystemError() : "it became shorter while being read");
  return false;
}

size_t CheckedFile::ReadSome(void* bytes, size_t count) {
  const size_t got = std::fread(bytes, 1, count, file);
  if (got < count && std::ferror(file) != 0) Fail(LastSystemError());
  return got;
}
