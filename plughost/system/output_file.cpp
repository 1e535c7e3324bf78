/*
 * Carries an output from Open through writing to Finish and Place. Open picks the route: standard
 * output and streams are written directly, while regular and missing targets go through
 * `temporary`. `toTemporary` records that choice, and Place has work to do only when it is set.
 * Finish must come before Place, because it closes the stream and finds late write errors while
 * the target is still untouched.
 */
#include "system/output_file.h"

#include "system/system_io.h"

// 0200 is the owner's write bit: permissions 0444 leave 0 and are refused, 0644 leaves 0200 and
// passes.
const char* RefusedOutput(const PathInfo& target) {
#ifdef _WIN32
  // As the system's own copy refuses it; a rename would replace it.
  if (target.kind == PathKind::kRegular && (target.permissions & 0200) == 0)
    return "is read-only; nothing written";
#else
  (void)target;  // the folder decides, as it does for a rename
#endif
  return nullptr;
}

OutputFile::OutputFile(std::string path) : name(std::move(path)) {}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  // Standard output belongs to the whole process, so it is never closed here. After Finish `file`
  // is null, and only the temporary file is left to discard.
  if (file != nullptr && !toStandardOutput) std::fclose(file);
  file = nullptr;
  temporary.Discard();
  toTemporary = false;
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
      if (const char* refusal = RefusedOutput(info)) {
        *error = name + ": " + refusal;
        return false;
      }
      replacing = true;
      permissions = info.permissions;
      break;
    case PathKind::kMissing:
      break;
  }
  std::string reason;
  file = temporary.Create(target, &reason);
  if (file == nullptr) {
    // The folder is looked at only after the failure, to give a plainer reason than the system's
    // when it is missing.
    const PathInfo folder = InspectPath(FolderOf(target));
    if (folder.kind == PathKind::kMissing) reason = "no such folder";
    *error = name + ": cannot create a file in " + FolderOf(target) + " (" + reason + ")";
    return false;
  }
  toTemporary = true;
  return true;
}

bool OutputFile::Write(const void* data, size_t size, std::string* error) {
  if (file == nullptr && !Open(error)) return false;
  std::string reason;
  if (WriteStream(file, data, size, &reason)) return true;
  *error = name + ": cannot write (" + reason + ")";
  return false;
}

bool OutputFile::Commit(std::string* error) { return Finish(error) && Place(error); }

// Needs a stream that Open or Write has opened, since `file` goes unchecked to fflush and ferror.
bool OutputFile::Finish(std::string* error) {
  // ferror also catches an earlier failed write that this flush would not report.
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  // The reason is taken before fclose, which may change errno.
  const std::string reason = flushed ? "" : LastSystemError();
  bool closed = true;
  if (!toStandardOutput) closed = std::fclose(file) == 0;
  file = nullptr;
  if (!flushed || !closed) {
    *error = name + ": cannot write (" + (flushed ? LastSystemError() : reason) + ")";
    Discard();
    return false;
  }
  return true;
}

bool OutputFile::Place(std::string* error) {
  if (!toTemporary) return true;  // a stream: written in place
  toTemporary = false;
  std::string why;
  // For a new file `replacing` is false and `permissions` still 0, its default.
  switch (temporary.Place(replacing, permissions, &why)) {
    case TemporaryFile::Placed::kDone:
      return true;
    case TemporaryFile::Placed::kPermissionsFailed:
      *error = name + ": cannot keep the permissions of the file it replaces (" + why + ")";
      return false;
    case TemporaryFile::Placed::kRenameFailed:
      break;
  }
  *error = name + ": cannot put the finished file in place (" + why + ")";
  return false;
}
