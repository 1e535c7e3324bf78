/*
 * Settles which path a module opens for an input. `given` keeps the name for messages, while
 * `path` starts equal to it and moves to the copy once Open() has created one, so Path() is good
 * for "-" only after Open(). `slot` ties the copy to its later removal.
 */
#include "system/input_file.h"

#include <cstdio>

#include "system/ending_signals.h"
#include "system/system_io.h"
#include "system/temporary_file.h"

std::string DisplayName(const std::string& path) {
  return path == "-" ? "(standard input)" : path;
}

InputFile::InputFile(std::string name) : given(name), path(std::move(name)) {}

InputFile::~InputFile() {
  // For a named file `slot` stays -1, so the user's own file is never removed.
  if (slot < 0) return;
  RemoveFile(path);
  ForgetFile(slot);
}

std::string InputFile::Shown() const { return DisplayName(given); }

bool InputFile::OpenExisting(std::string* error) {
  if (given != "-" && InspectPath(given).kind == PathKind::kMissing) {
    *error = Shown() + ": no such file";
    return false;
  }
  return Open(error);
}

bool InputFile::Open(std::string* error) {
  if (given != "-") return true;
  // A copy a killed plughost left behind (where process ids are soon used
  // again, as under Wine) keeps its name; this copy takes the next.
  std::string reason, copyPath;
  FILE* copy = CreateUnderFreeName(TemporaryFolder() + "plughost-stdin-" + std::to_string(ProcessId()),
                                   &copyPath, &slot, &reason);
  if (copy == nullptr) {
    *error = Shown() + ": cannot make a copy to read (" + reason + ")";
    return false;
  }
  path = copyPath;
  MakeBinary(stdin);
  char buffer[65536];
  bool copied = true;
  // fread answers 0 both at the end and on an error; the ferror check below tells them apart.
  for (size_t got; copied && (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
    copied = WriteStream(copy, buffer, got, &reason);
  if (copied && std::ferror(stdin) != 0) {
    reason = LastSystemError();
    copied = false;
  }
  // Closing can fail too, as buffered bytes go out; an earlier reason is kept.
  if (std::fclose(copy) != 0 && copied) {
    reason = LastSystemError();
    copied = false;
  }
  if (!copied) *error = Shown() + ": cannot make a copy to read (" + reason + ")";
  return copied;
}
