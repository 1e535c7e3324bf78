#include "psd/file_io.h"

#include <cstdio>

namespace {

#if defined(_WIN32)
int Seek64(FILE* file, int64_t offset, int origin) { return _fseeki64(file, offset, origin); }
int64_t Tell64(FILE* file) { return _ftelli64(file); }
#else
static_assert(sizeof(off_t) == 8, "64-bit file offsets: build with _FILE_OFFSET_BITS=64 (cmake/Flags.cmake)");
int Seek64(FILE* file, int64_t offset, int origin) {
  return fseeko(file, static_cast<off_t>(offset), origin);
}
int64_t Tell64(FILE* file) { return static_cast<int64_t>(ftello(file)); }
#endif

}  // namespace

bool ReadBytes(FILE* file, void* buffer, size_t count) {
  if (count == 0) return true;
  return std::fread(buffer, 1, count, file) == count;
}

bool SeekRelative(FILE* file, int64_t offset) { return Seek64(file, offset, SEEK_CUR) == 0; }

bool SeekAbsolute(FILE* file, int64_t offset) {
  return offset >= 0 && Seek64(file, offset, SEEK_SET) == 0;
}

int64_t FilePosition(FILE* file) { return Tell64(file); }

int64_t DocumentSize(FILE* file) {
  const int64_t position = Tell64(file);
  if (position < 0 || Seek64(file, 0, SEEK_END) != 0) return -1;
  const int64_t size = Tell64(file);
  if (Seek64(file, position, SEEK_SET) != 0) return -1;
  return size;
}

void KnowDocumentSize(int64_t& size, FILE* file) {
  // A failed query leaves -1 here, which still counts as unknown, so the next call asks again.
  if (size <= 0) size = DocumentSize(file);
}

bool BytesRemain(FILE* file, int64_t size, uint64_t needed) {
  const int64_t position = Tell64(file);
  if (size < 0 || position < 0) return false;
  // A seek can land past the end without failing; the subtraction below would then go negative and
  // become a huge unsigned count.
  if (position >= size) return needed == 0;
  return needed <= static_cast<uint64_t>(size - position);
}
