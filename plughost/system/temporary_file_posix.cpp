// The temporary file on POSIX systems: without a name (O_TMPFILE) where the
// file system takes it, linked into the folder only when it is placed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "system/ending_signals.h"
#include "system/pause_hook.h"
#include "system/system_io.h"
#include "system/temporary_file.h"

namespace {

// The name through which linkat gives a descriptor's file a name (without
// AT_EMPTY_PATH, which takes a privilege).
struct DescriptorPath {
  explicit DescriptorPath(int fd) { std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd); }
  char text[40];
};

#ifdef O_TMPFILE
// A stream of its own over a copy of `fd`, which stays open; null with
// errno set when there is none.
FILE* StreamOver(int fd) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  FILE* stream = copy < 0 ? nullptr : fdopen(copy, "wb");
  if (stream == nullptr && copy >= 0) {
    const int failure = errno;
    close(copy);
    errno = failure;
  }
  return stream;
}
#endif

}  // namespace

FILE* CreateNewFile(const std::string& path, std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (file != nullptr) return file;
  const int failure = errno;
  if (fd >= 0) {  // made, but no stream for it
    close(fd);
    unlink(path.c_str());
  }
  if (failure == ENOMEM) throw std::bad_alloc();
  errno = failure;
  *error = LastSystemError();
  return nullptr;
}

TemporaryFile::~TemporaryFile() { Discard(); }

void TemporaryFile::Discard() {
  if (own >= 0) close(static_cast<int>(own));  // an unnamed file goes with it
  own = -1;
  unnamed = false;
  DropName(true);
}

FILE* TemporaryFile::Create(const std::string& path, std::string* reason) {
  Discard();
  target = path;
#ifdef O_TMPFILE
  // Where the file system or the kernel cannot make it, or there is no
  // /proc to link it through, the file is named from the start.
  placing.assign(target.size() + kTemporaryNameExtra, 0);  // the name it is linked under
  const int fd = open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0 && access(DescriptorPath(fd).text, F_OK) == 0) {
    if (FILE* stream = StreamOver(fd)) {
      own = fd;
      unnamed = true;
      return stream;
    }
  }
  const int failure = errno;
  if (fd >= 0) close(fd);
  if (failure == ENOMEM) throw std::bad_alloc();
#endif
  return CreateUnderFreeName(TemporaryName(target), &named, &slot, reason);
}

TemporaryFile::Placed TemporaryFile::Place(bool keep, unsigned permissions, std::string* reason) {
  if (!unnamed) return PlaceNamed(keep, permissions, reason);
  const int fd = static_cast<int>(own);
  if (keep && fchmod(fd, static_cast<mode_t>(permissions)) != 0) {
    *reason = LastSystemError();
    Discard();
    return Placed::kPermissionsFailed;
  }
  // A link cannot replace the target, so the file is linked under a
  // temporary name and that is renamed over it; a process killed between
  // the two (no signal: the guard holds them off) leaves that name.
  PlacementGuard guard;
  const DescriptorPath source(fd);
  char* link = reinterpret_cast<char*>(placing.data());
  bool linked = false;
  for (int attempt = 0; attempt < kMostTemporaryNames && !linked; ++attempt) {
    FormatTemporaryName(target, attempt, link, placing.size());
    linked = linkat(AT_FDCWD, source.text, AT_FDCWD, link, AT_SYMLINK_FOLLOW) == 0;
    if (!linked && errno != EEXIST) break;
  }
  if (linked && PauseWanted("place")) PauseHere();
  if (linked && std::rename(link, target.c_str()) != 0) {
    const int failure = errno;
    unlink(link);
    errno = failure;
    linked = false;
  }
  if (!linked) {
    *reason = LastSystemError();
    Discard();
    return Placed::kRenameFailed;
  }
  close(fd);
  own = -1;
  unnamed = false;
  return Placed::kDone;
}
