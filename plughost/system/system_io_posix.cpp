// The calls of system_io.h on POSIX systems.
#include "system/system_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <vector>

namespace {

// Answers what a path names and does the file and stream work for callers, over POSIX and C
// library calls. No state is kept between calls. A failure comes back as the return value or as
// error text, and LastSystemError() is called straight after the failing call, while errno is
// still its own. Only opening a stream turns a lack of memory into std::bad_alloc.
constexpr int kMostLinks = 40;  // as the system's own limit on a chain of links

}  // namespace

// Follows links one at a time with lstat, so that `resolved` ends as the last path reached, even
// when nothing is there: a dangling link gives its missing target, with no error and the kind left
// as it was.
PathInfo InspectPath(const std::string& path) {
  PathInfo info;
  info.resolved = path;
  struct stat st;
  for (int hops = 0;; ++hops) {
    if (lstat(info.resolved.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        info.kind = PathKind::kOther;
        info.error = LastSystemError();
      }
      return info;
    }
    if (!S_ISLNK(st.st_mode)) break;
    // Forty links are followed; a forty-first, met with hops at 40, is the error, which also ends
    // a loop of links.
    if (hops == kMostLinks) {
      info.kind = PathKind::kOther;
      info.error = "too many levels of symbolic links";
      return info;
    }
    // Some links, as those in /proc, report a size of 0.
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t length = readlink(info.resolved.c_str(), target.data(), target.size());
    if (length < 0) {
      info.kind = PathKind::kOther;
      info.error = LastSystemError();
      return info;
    }
    // readlink writes no terminating zero, so the length it answers bounds the text.
    const std::string next(target.data(), static_cast<size_t>(length));
    // A relative target counts from the link's own folder, not the current one.
    info.resolved = next[0] == '/' ? next : FolderOf(info.resolved) + "/" + next;
  }
  info.permissions = st.st_mode & 0777;  // never the set-id or sticky bits
  info.size = static_cast<unsigned long long>(st.st_size);
  if (S_ISDIR(st.st_mode)) info.kind = PathKind::kDirectory;
  else if (S_ISREG(st.st_mode)) info.kind = PathKind::kRegular;
  else info.kind = PathKind::kStream;
  return info;
}

bool SetPermissions(const std::string& path, unsigned permissions) {
  return chmod(path.c_str(), static_cast<mode_t>(permissions)) == 0;
}

bool ReplaceFile(const std::string& from, const std::string& to, std::string* error) {
  // Replaces an existing `to` in one step, but only within one file system.
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *error = LastSystemError();
  return false;
}

FILE* OpenStream(const std::string& path, const char* mode) {
  FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr && errno == ENOMEM) throw std::bad_alloc();
  return file;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::string TemporaryFolder() {
  std::error_code failed;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(failed);
  return (failed ? std::string(".") : folder.string()) + "/";
}

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // An answer that fills the buffer may have been cut, so 4095 bytes is the longest taken.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return "";
  const std::string path(buffer.data(), static_cast<size_t>(length));
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool ReaderPath(const std::string& path, size_t longest, std::string* narrow, std::string* reason) {
  if (path.size() > longest) {
    *reason = "path longer than the host's " + std::to_string(longest) + " characters";
    return false;
  }
  *narrow = path;
  return true;
}

bool WriteStream(FILE* stream, const void* data, size_t size, std::string* reason) {
  // Success may mean only that the bytes are buffered: a full disk can still show at the flush or
  // close.
  if (std::fwrite(data, 1, size, stream) == size) return true;
  *reason = LastSystemError();
  return false;
}

static_assert(sizeof(off_t) == 8, "64-bit file offsets: build with _FILE_OFFSET_BITS=64 (cmake/Flags.cmake)");
bool SeekStream(FILE* stream, long long offset, int whence) {
  return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}
// -1 when the stream has no position, as for a pipe.
long long StreamPosition(FILE* stream) { return static_cast<long long>(ftello(stream)); }

void MakeBinary(FILE*) {}
bool IsTerminal(FILE* stream) { return isatty(fileno(stream)) != 0; }

void WriteText(FILE* stream, const char* text, size_t size) { std::fwrite(text, 1, size, stream); }
int ProcessId() { return static_cast<int>(getpid()); }
