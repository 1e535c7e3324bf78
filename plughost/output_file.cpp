/*
 * Writes to a temporary file beside the target and renames it into place, or writes straight to
 * standard output or another stream. The first Write opens the file; Commit then flushes and
 * closes it in Finish and renames it in Place. Discard cleans up after a failure there and in the
 * destructor. A non-empty tempPath marks a file still to be renamed or removed, and slot is its
 * registration for clean-up.
 */
#include "output_file.h"

#include "signal_cleanup.h"
#include "system_io.h"

namespace {

constexpr int kMostAttempts = 100;  // temporary names tried before giving up

}  // namespace

OutputFile::OutputFile(std::string path) : name(std::move(path)) {}

OutputFile::~OutputFile() { Discard(); }

// Closes before removing, since Windows may refuse to remove an open file, and gives up the slot
// last so the file stays registered until then. Standard output is left open.
void OutputFile::Discard() {
  if (file != nullptr && !toStandardOutput) std::fclose(file);
  file = nullptr;
  if (!tempPath.empty()) RemoveFile(tempPath);
  tempPath.clear();
  ForgetFile(slot);
  slot = -1;
}

bool OutputFile::Open(std::string* error) {
  const std::string shown = name == "-" ? "(standard output)" : name;
  if (name == "-") {
    if (IsTerminal(stdout)) {
      *error = shown + ": is a terminal; redirect it to a file or a program";
      return false;
    }
    MakeBinary(stdout);
    toStandardOutput = true;
    file = stdout;
    return true;
  }
  const PathInfo info = InspectPath(name);
  target = info.resolved;
  switch (info.kind) {
    case PathKind::kDirectory:
      *error = name + ": is a directory; name a file to write (--out-dir DIR writes into a folder)";
      return false;
    case PathKind::kOther:
      *error = name + ": cannot be looked at (" + info.error + ")";
      return false;
    case PathKind::kStream:
      file = OpenStream(target, "wb");
      if (file == nullptr) *error = name + ": cannot be opened for writing (" + LastSystemError() + ")";
      return file != nullptr;
    case PathKind::kRegular:
#ifdef _WIN32
      // As the system's own copy refuses it; a rename would replace it.
      if ((info.permissions & 0200) == 0) {
        *error = name + ": is read-only; nothing written";
        return false;
      }
#endif
      replacing = true;
      permissions = info.permissions;
      break;
    case PathKind::kMissing:
      break;
  }
  std::string reason;
  for (int attempt = 0; attempt < kMostAttempts && file == nullptr; ++attempt) {
    // For target out.png and process 4321 the names run out.png.partial-4321,
    // out.png.partial-4321-1, out.png.partial-4321-2 and so on.
    tempPath = target + ".partial-" + std::to_string(ProcessId()) +
               (attempt == 0 ? "" : "-" + std::to_string(attempt));
    // Registered before it is created, so the file is never on disk without being known to the
    // clean-up.
    slot = RegisterFile(tempPath);
    if (slot < 0) {
      reason = "too many files at once";
      break;
    }
    file = CreateNewFile(tempPath, &reason);
    if (file != nullptr) break;
    ForgetFile(slot);
    slot = -1;
    // Only a name already taken is worth another try.
    if (reason != "file exists") break;
  }
  if (file == nullptr) {
    // The last name tried may belong to someone else's file; clearing it keeps Discard from
    // removing that file.
    tempPath.clear();
    const PathInfo folder = InspectPath(FolderOf(target));
    if (folder.kind == PathKind::kMissing) reason = "no such folder";
    *error = name + ": cannot create a file in " + FolderOf(target) + " (" + reason + ")";
    return false;
  }
  return true;
}

bool OutputFile::Write(const void* data, size_t size, std::string* error) {
  if (file == nullptr && !Open(error)) return false;
  if (std::fwrite(data, 1, size, file) == size) return true;
  *error = name + ": cannot write (" + LastSystemError() + ")";
  return false;
}

bool OutputFile::Commit(std::string* error) { return Finish(error) && Place(error); }

// Needs an open file, so a Write or Open must have succeeded first.
bool OutputFile::Finish(std::string* error) {
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  // Taken before fclose, which can overwrite the system's error.
  const std::string reason = flushed ? "" : LastSystemError();
  bool closed = true;
  if (!toStandardOutput) closed = std::fclose(file) == 0;
  // The stream is gone even when fclose fails, so Discard must not close it again.
  file = nullptr;
  if (!flushed || !closed) {
    *error = name + ": cannot write (" + (flushed ? LastSystemError() : reason) + ")";
    Discard();
    return false;
  }
  return true;
}

bool OutputFile::Place(std::string* error) {
  if (tempPath.empty()) return true;  // a stream: written in place
  std::string why;
  // Done before the rename, so the new file does not appear under its final name with other
  // permissions.
  if (replacing && !SetPermissions(tempPath, permissions)) {
    *error = name + ": cannot keep the permissions of the file it replaces (" + LastSystemError() + ")";
    Discard();
    return false;
  }
  if (!ReplaceFile(tempPath, target, &why)) {
    *error = name + ": cannot put the finished file in place (" + why + ")";
    Discard();
    return false;
  }
  tempPath.clear();
  ForgetFile(slot);
  slot = -1;
  return true;
}
