/*
 * Wraps the operating-system calls for paths, files, terminals and signals, with one set of
 * definitions for Windows and one for POSIX. The path helpers and stream functions are shared, and
 * CreateNewFile builds on the small descriptor functions that each platform defines for itself.
 * Failures travel through errno, so code that cleans up after a failed call saves errno first and
 * restores it before the reason is turned into text. The signal functions form a sequence: a
 * handler is installed, it removes files, and then it ends the process by the signal's default
 * action.
 */
#include "system_io.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef ReplaceFile  // the system's name for its own function; ours is declared in system_io.h
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Both separators count on every platform. "a/b.psd" gives "a", "b.psd" gives ".", and "/b.psd"
// gives "/", since cutting at position 0 would leave an empty path instead of the root.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

// A path that ends in a separator gives an empty name.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FILE* OpenStream(const std::string& path, const char* mode) {
  FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr && errno == ENOMEM) throw std::bad_alloc();
  return file;
}

// Bytes read before a failure stay appended, so the caller must not use the vector after a false
// answer.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  ClosingFile file(OpenStream(path, "rb"));
  if (file == nullptr) return false;
  uint8_t chunk[65536];
  // fread answers 0 both at the end of the file and on an error; ferror tells them apart after the
  // loop.
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
    bytes->insert(bytes->end(), chunk, chunk + got);
  const bool failed = std::ferror(file.get()) != 0;
  // Closing the file can change errno, so the reason for a failed read is kept across it.
  const int reason = errno;
  file.reset();
  errno = reason;
  return !failed;
}

// Must run before another library call has a chance to change errno.
std::string LastSystemError() {
  std::string text = std::strerror(errno);
  // tolower is defined only for unsigned char values and EOF, hence the inner cast for bytes above
  // 127.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

#ifdef _WIN32

PathInfo InspectPath(const std::string& path) {
  PathInfo info;
  info.resolved = path;
  struct _stat64 st;
  if (_stat64(path.c_str(), &st) != 0) {
    // Nothing at the path is an ordinary answer: the kind stays kMissing and the error empty.
    // Other failures are reported as kOther.
    if (errno != ENOENT) {
      info.kind = PathKind::kOther;
      info.error = LastSystemError();
    }
    return info;
  }
  info.permissions = st.st_mode & 0777;
  info.size = static_cast<unsigned long long>(st.st_size);
  if (st.st_mode & _S_IFDIR) info.kind = PathKind::kDirectory;
  else if (st.st_mode & _S_IFREG) info.kind = PathKind::kRegular;
  else info.kind = PathKind::kStream;
  return info;
}

namespace {

int CreateDescriptor(const std::string& path) {
  // _O_EXCL makes the call fail when the name exists, so an existing file is never opened or
  // overwritten.
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
FILE* StreamOf(int fd) { return _fdopen(fd, "wb"); }
void Abandon(int fd, const std::string& path) {
  // Closed before the unlink, because Windows does not delete a file that is still open here.
  _close(fd);
  _unlink(path.c_str());
}

}  // namespace

bool SetPermissions(const std::string& path, unsigned permissions) {
  // Windows keeps only a read-only flag, so just the owner's write bit matters: 0644 gives a
  // writable file, 0444 a read-only one.
  return _chmod(path.c_str(), (permissions & 0200) ? _S_IREAD | _S_IWRITE : _S_IREAD) == 0;
}

bool ReplaceFile(const std::string& from, const std::string& to, std::string* error) {
  // One step that replaces an existing file (rename() does not), so the old
  // file stays whole when the move fails.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  *error = "the system refused to move it (error " + std::to_string(GetLastError()) + ")";
  _chmod(from.c_str(), _S_IREAD | _S_IWRITE);  // so that the copy can be removed
  return false;
}

bool SameFile(const std::string& a, const std::string& b) { return a == b; }

bool ListFolderFiles(const std::string& folder, std::vector<std::string>* names,
                     std::string* error) {
  WIN32_FIND_DATAA found;
  // Every name, matched by plughost itself: the system's own matching would
  // also try each file's short 8.3 name, and "*.psd" would take "a.psdx".
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  DWORD code = GetLastError();
  if (search == INVALID_HANDLE_VALUE && code == ERROR_FILE_NOT_FOUND)
    return true;  // a folder without even "." (a drive's root)
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names->push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    // Read before FindClose, which could replace the code. Only ERROR_NO_MORE_FILES means the
    // listing is complete; after another code the names collected so far remain in the vector.
    code = GetLastError();
    FindClose(search);
    if (code == ERROR_NO_MORE_FILES) return true;
  }
  *error = code == ERROR_PATH_NOT_FOUND || code == ERROR_DIRECTORY
               ? "no such folder"
               : "the folder cannot be listed (error " + std::to_string(code) + ")";
  return false;
}

void MakeBinary(FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }
bool IsTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }
int ProcessId() { return _getpid(); }

void CatchEndingSignals(void (*handler)(int)) {
  std::signal(SIGINT, handler);
  std::signal(SIGTERM, handler);
}

void RemoveFileFromHandler(const char* path) { _unlink(path); }

void EndBySignal(int signal) {
  // The default action goes back first, or raise would enter the handler again. _exit is reached
  // only if the signal did not end the process; SIGINT, number 2, then gives exit code 130.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  _exit(128 + signal);
}

bool RaiseNamedSignal(const std::string& name) {
  if (name == "INT") return std::raise(SIGINT) == 0;
  if (name == "TERM") return std::raise(SIGTERM) == 0;
  return false;
}

#else

namespace {

constexpr int kMostLinks = 40;  // as the system's own limit on a chain of links

}  // namespace

// Follows links one at a time with lstat instead of letting stat do it, so that `resolved` names
// the final target even when that target does not exist.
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
    // Forty links are followed; a forty-first, or a loop of links, ends here.
    if (hops == kMostLinks) {
      info.kind = PathKind::kOther;
      info.error = "too many levels of symbolic links";
      return info;
    }
    // Some file systems report a link's size as 0, so 255 is assumed then. readlink adds no
    // terminating zero, so the text is built from the length it returns.
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t length = readlink(info.resolved.c_str(), target.data(), target.size());
    if (length < 0) {
      info.kind = PathKind::kOther;
      info.error = LastSystemError();
      return info;
    }
    const std::string next(target.data(), static_cast<size_t>(length));
    // A relative target counts from the link's own folder: "/a/link" pointing to "b/c" gives
    // "/a/b/c".
    info.resolved = next[0] == '/' ? next : FolderOf(info.resolved) + "/" + next;
  }
  info.permissions = st.st_mode & 0777;  // never the set-id or sticky bits
  info.size = static_cast<unsigned long long>(st.st_size);
  if (S_ISDIR(st.st_mode)) info.kind = PathKind::kDirectory;
  else if (S_ISREG(st.st_mode)) info.kind = PathKind::kRegular;
  else info.kind = PathKind::kStream;
  return info;
}

namespace {

int CreateDescriptor(const std::string& path) {
  // O_EXCL also refuses a symbolic link at the path, even a dangling one. The process's umask cuts
  // 0666 down.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
FILE* StreamOf(int fd) { return fdopen(fd, "wb"); }
void Abandon(int fd, const std::string& path) {
  close(fd);
  unlink(path.c_str());
}

}  // namespace

bool SetPermissions(const std::string& path, unsigned permissions) {
  return chmod(path.c_str(), static_cast<mode_t>(permissions)) == 0;
}

bool ReplaceFile(const std::string& from, const std::string& to, std::string* error) {
  // rename works only within one file system, so `from` has to be made on the same one as `to`.
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *error = LastSystemError();
  return false;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  // Device and inode together identify a file, so hard links and symbolic links to it match. If
  // either path cannot be looked up, the answer is false.
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void MakeBinary(FILE*) {}
bool IsTerminal(FILE* stream) { return isatty(fileno(stream)) != 0; }
int ProcessId() { return static_cast<int>(getpid()); }

void CatchEndingSignals(void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Each of the three is blocked while the handler runs, so a second ending signal cannot
  // interrupt the removal of files.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void RemoveFileFromHandler(const char* path) { unlink(path); }

void EndBySignal(int signal) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  // The signal is blocked while its own handler runs, and raise would only leave it pending. It is
  // unblocked after the default action is back, so that it ends the process.
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  _exit(128 + signal);
}

bool RaiseNamedSignal(const std::string& name) {
  if (name == "INT") return raise(SIGINT) == 0;
  if (name == "TERM") return raise(SIGTERM) == 0;
  if (name == "HUP") return raise(SIGHUP) == 0;
  return false;
}

#endif

FILE* CreateNewFile(const std::string& path, std::string* error) {
  const int fd = CreateDescriptor(path);
  FILE* file = fd < 0 ? nullptr : StreamOf(fd);
  if (file != nullptr) return file;
  // Closing and unlinking can change errno, so the first failure is kept and put back for
  // LastSystemError. The cleanup also comes before the throw, so that running out of memory leaves
  // no empty file behind.
  const int failure = errno;
  if (fd >= 0) Abandon(fd, path);  // made, but no stream for it
  if (failure == ENOMEM) throw std::bad_alloc();
  errno = failure;
  *error = LastSystemError();
  return nullptr;
}
