// The system calls of system_io.h that are the same on every system; each
// system's own are in system_io_win32.cpp and system_io_posix.cpp.
#include "system/system_io.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>
// Both separators count on every system: "a/b.png" gives "a" and "b.png" gives ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  // Cutting at the slash would leave "" for "/b.png"; the root "/" is kept instead.
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

// A path that ends in a separator gives "".
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadWholeStream(FILE* stream, std::vector<uint8_t>* bytes) {
  uint8_t chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, stream)) > 0;)
    bytes->insert(bytes->end(), chunk, chunk + got);
  // The loop ends alike at the end and on an error, and bytes read before an error stay appended.
  return std::ferror(stream) == 0;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  ClosingFile file(OpenStream(path, "rb"));
  if (file == nullptr) return false;
  const bool failed = !ReadWholeStream(file.get(), bytes);
  const int reason = errno;
  // Closed by hand so that errno can be restored after fclose, which may change it.
  file.reset();
  errno = reason;
  return !failed;
}

std::string ReadFailure(FILE* stream, const std::string& path) {
  if (std::ferror(stream) == 0) return "";
  // Read before InspectPath, whose own calls may change errno.
  const std::string reason = LastSystemError();
  return InspectPath(path).kind == PathKind::kDirectory ? "" : reason;
}

std::string LastSystemError() {
  std::string text = std::strerror(errno);
  // tolower is undefined for negative values, hence the cast through unsigned char.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}
