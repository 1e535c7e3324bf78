// The temporary file on Windows: made with DELETE access and shared for
// deletion, then marked for deletion through its handle (FileDispositionInfo),
// so that the system removes it when the process ends, TerminateProcess
// included. Calls by path fail on a file marked so: it is placed through its
// handle (FileBasicInfo, then FileRenameInfo), after the mark is cleared.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "platform/win.h"
#undef ReplaceFile  // the system's name for its own function; ours is declared in system_io.h

#include "system/ending_signals.h"
#include "system/pause_hook.h"
#include "system/system_io.h"
#include "system/temporary_file.h"

namespace {

// The C runtime's errno for a failure of a file call, by the runtime's own
// table, so that the reasons read as they do for the runtime's calls.
int ErrnoOf(DWORD code) {
  if (code >= ERROR_WRITE_PROTECT && code <= ERROR_SHARING_BUFFER_EXCEEDED) return EACCES;
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NO_MORE_FILES:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NOT_ENOUGH_QUOTA: return ENOMEM;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_FAIL_I24:
    case ERROR_DRIVE_LOCKED:
    case ERROR_LOCK_FAILED: return EACCES;
    default: return EINVAL;
  }
}

bool MarkForDeletion(HANDLE file, bool marked) {
  FILE_DISPOSITION_INFO disposition;
  disposition.DeleteFile = marked ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Sets or clears the read-only attribute, keeping the others and the times.
bool SetReadOnly(HANDLE file, bool readOnly) {
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return false;
  DWORD attributes = basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
  attributes = readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  std::memset(&basic, 0, sizeof basic);  // times of 0 are left as they are
  basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

// The request that renames a file to `name`, replacing what is there. The
// system takes the name as a path like any other, from the current folder.
std::vector<unsigned char> RenameRequest(const std::wstring& name) {
  const size_t bytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + bytes);
  FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(rename->FileName, name.data(), bytes);
  return buffer;
}

}  // namespace

FILE* CreateNewFile(const std::string& path, std::string* error) {
  // Shared for deletion, so that the signal handler can remove it while it is open.
  const HANDLE file = CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  int failure = file == INVALID_HANDLE_VALUE ? ErrnoOf(GetLastError()) : 0;
  if (file != INVALID_HANDLE_VALUE) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    FILE* stream = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (stream != nullptr) return stream;
    failure = errno;
    // Made, but no stream for it: removed as it is closed.
    MarkForDeletion(file, true);
    if (fd >= 0) _close(fd);
    else CloseHandle(file);
    RemoveFile(path);
  }
  if (failure == ENOMEM) throw std::bad_alloc();
  errno = failure;
  *error = LastSystemError();
  return nullptr;
}

TemporaryFile::~TemporaryFile() { Discard(); }

void TemporaryFile::Discard() {
  if (own != -1) CloseHandle(reinterpret_cast<HANDLE>(own));  // a marked file goes with it
  own = -1;
  DropName(!unnamed);
  unnamed = false;
}

FILE* TemporaryFile::Create(const std::string& path, std::string* reason) {
  Discard();
  target = path;
  FILE* stream = CreateUnderFreeName(TemporaryName(target), &named, &slot, reason);
  if (stream == nullptr) return nullptr;
  try {
    placing = RenameRequest(SystemPath(target));
  } catch (...) {
    std::fclose(stream);
    Discard();
    throw;
  }
  // A handle of its own, which outlives the stream, holds the mark.
  HANDLE copy = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))),
                      GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    if (MarkForDeletion(copy, true)) {
      own = reinterpret_cast<intptr_t>(copy);
      unnamed = true;
      ForgetFile(slot);  // nothing for the signal handler to remove
      slot = -1;
    } else {
      CloseHandle(copy);  // a file system without the mark: named from the start
    }
  }
  return stream;
}

TemporaryFile::Placed TemporaryFile::Place(bool keep, unsigned permissions, std::string* reason) {
  if (!unnamed) return PlaceNamed(keep, permissions, reason);
  const HANDLE file = reinterpret_cast<HANDLE>(own);
  PlacementGuard guard;
  const bool readOnly = keep && (permissions & 0200) == 0;
  if (!MarkForDeletion(file, false)) {
    *reason = SystemErrorText(GetLastError());
    Discard();
    return Placed::kRenameFailed;
  }
  if (PauseWanted("place")) PauseHere();
  if (readOnly && !SetReadOnly(file, true)) {
    errno = ErrnoOf(GetLastError());
    *reason = LastSystemError();
    if (!MarkForDeletion(file, true)) unnamed = false;  // else closing it removes it
    Discard();
    return Placed::kPermissionsFailed;
  }
  if (SetFileInformationByHandle(file, FileRenameInfo, placing.data(), static_cast<DWORD>(placing.size()))) {
    CloseHandle(file);
    own = -1;
    unnamed = false;
    DropName(false);
    return Placed::kDone;
  }
  // Where the system renames no open file by its handle: by its path, as a
  // file named from the start is (the reason then the same as for that one).
  CloseHandle(file);
  own = -1;
  unnamed = false;
  if (ReplaceFile(named, target, reason)) {
    DropName(false);
    return Placed::kDone;
  }
  Discard();
  return Placed::kRenameFailed;
}
