// Where an output goes, so that it never harms what is there. A file is
// written to a temporary file in its target's folder (temporary_file.h)
// which takes the target's place only when complete, keeping the permission
// bits of the file it replaces; a symbolic link is followed and its target
// replaced; a device, FIFO or "-" (standard output) is written in place, as
// a stream; an existing directory is refused. The temporary file is removed
// on every other way out, a signal included.
#pragma once

#include <cstdio>
#include <string>

#include "system/system_io.h"
#include "system/temporary_file.h"

// Why an existing `target` is not to be replaced at all, as the end of a
// line ("is read-only; nothing written"); null when it may be. On Windows a
// file with the read-only attribute is refused, as the system's own copy
// refuses it; elsewhere the file's folder decides, as it does for a rename.
const char* RefusedOutput(const PathInfo& target);

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();  // closes, and removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Looks at the target and opens what the bytes go to; false with the
  // reason, as a line naming the file.
  bool Open(std::string* error);
  FILE* Stream() const { return file; }
  const std::string& Name() const { return name; }

  // Open, then `size` bytes as the whole content.
  bool Write(const void* data, size_t size, std::string* error);
  // Completes the output: Finish, then Place.
  bool Commit(std::string* error);
  // Writes out and closes what was written; false, the output discarded,
  // when that fails. Nothing is in the target's place yet.
  bool Finish(std::string* error);
  // The finished temporary file takes the target's place.
  bool Place(std::string* error);

 private:
  void Discard();

  std::string name;      // as given
  std::string target;    // with links followed
  TemporaryFile temporary;
  bool toTemporary = false;  // the stream goes to `temporary`, not to the target itself
  FILE* file = nullptr;
  bool toStandardOutput = false;
  bool replacing = false;  // an existing file is replaced
  unsigned permissions = 0;
};
