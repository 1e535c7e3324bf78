// The file an output is written to until it is complete, in its target's
// folder, and the one step that puts it in the target's place. Where the
// system can promise it, a process killed while writing leaves nothing of
// it: on Linux the file has no name until it is placed (O_TMPFILE), then it
// is linked as TARGET.partial-PID and renamed over the target; on Windows
// it is TARGET.partial-PID, marked for deletion until it is placed. Where
// the file system takes neither, it is TARGET.partial-PID from the start:
// a signal's handler (ending_signals.h) removes it, a kill leaves it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile();  // Discard()
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Makes the file that is to take `target`'s place and answers a stream
  // to write it through, which the caller closes before Place; null with
  // the reason, and nothing made. Running out of memory throws
  // std::bad_alloc, with nothing left.
  FILE* Create(const std::string& target, std::string* reason);

  enum class Placed { kDone, kPermissionsFailed, kRenameFailed };
  // Gives the file `permissions` (of the file it replaces) when `keep`,
  // then puts it at the target in one step that nothing from outside ends
  // halfway. It allocates nothing unless it fails (but for a named file on
  // Windows), so that of two outputs placed one after the other, running
  // out of memory never places only the first. On failure the file is
  // removed, the reason left in `reason`.
  Placed Place(bool keep, unsigned permissions, std::string* reason);

  // Removes the file, unless it was placed.
  void Discard();

 private:
  // Forgets the file's name, removing the file by it when `remove`.
  void DropName(bool remove);
  // Place for a file that has its name from the start.
  Placed PlaceNamed(bool keep, unsigned permissions, std::string* reason);

  std::string target;    // where it goes
  std::string named;     // the file's path while it has one of its own
  std::vector<unsigned char> placing;  // made ready for Place: a name, or the system's rename request
  intptr_t own = -1;     // descriptor or handle kept open until placed, or -1
  bool unnamed = false;  // made without a name (O_TMPFILE) or marked for deletion
  int slot = -1;         // the signal handler's entry for `named`
};

// The name of a temporary file for `target`: TARGET.partial-PID.
std::string TemporaryName(const std::string& target);
// That name at the given attempt (TARGET.partial-PID, then
// TARGET.partial-PID-1 and so on) into `out` of `size` bytes, with no
// allocation; false when it does not fit. kTemporaryNameExtra bytes beyond
// the target's always do.
bool FormatTemporaryName(const std::string& target, int attempt, char* out, size_t size);
constexpr size_t kTemporaryNameExtra = 40;
// Names tried before giving up.
constexpr int kMostTemporaryNames = 100;

// Creates a new file (CreateNewFile) under the name `base`, or, while the
// name is taken (by a file a killed plughost left, say), under base-1,
// base-2 and so on; each name is registered with the signal handler
// (ending_signals.h) before the file is made. Answers its stream, with the
// name in `path` and the handler's entry in `slot`, or null with the reason
// and `slot` -1. Running out of memory throws std::bad_alloc, nothing made.
FILE* CreateUnderFreeName(const std::string& base, std::string* path, int* slot, std::string* reason);
