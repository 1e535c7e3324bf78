// What the temporary files do the same way on every system: their names,
// and the named form's creation and placing.
#include "system/temporary_file.h"

#include <cstdio>

#include "system/ending_signals.h"
#include "system/system_io.h"

// Names temporary files, creates one under the first free name and moves a finished one over its
// target. A file's entry with the signal handler is made before the file and dropped after its
// rename or removal. snprintf answers the length without the terminator, so a length equal to
// `size` means the name was cut.
bool FormatTemporaryName(const std::string& target, int attempt, char* out, size_t size) {
  const int length = attempt == 0
                         ? std::snprintf(out, size, "%s.partial-%d", target.c_str(), ProcessId())
                         : std::snprintf(out, size, "%s.partial-%d-%d", target.c_str(), ProcessId(), attempt);
  return length >= 0 && static_cast<size_t>(length) < size;
}

std::string TemporaryName(const std::string& target) {
  // A ten-digit process number needs 9 + 10 characters and a terminator, 20 of the 40 spare.
  std::vector<char> name(target.size() + kTemporaryNameExtra);
  FormatTemporaryName(target, 0, name.data(), name.size());
  return name.data();
}

FILE* CreateUnderFreeName(const std::string& base, std::string* path, int* slot, std::string* reason) {
  for (int attempt = 0; attempt < kMostTemporaryNames; ++attempt) {
    *path = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    // Registered first, so that a signal never finds it made and unknown.
    *slot = RegisterFile(*path);
    if (*slot < 0) {
      *reason = "too many files at once";
      return nullptr;
    }
    FILE* stream = nullptr;
    try {
      stream = CreateNewFile(*path, reason);
    } catch (...) {
      ForgetFile(*slot);
      *slot = -1;
      throw;
    }
    if (stream != nullptr) return stream;
    ForgetFile(*slot);
    *slot = -1;
    // Only a taken name leads to the next one; the test is on the text, so it must match
    // CreateNewFile's wording.
    if (*reason != "file exists") break;
  }
  return nullptr;
}

void TemporaryFile::DropName(bool remove) {
  // Removed before it is forgotten, so a signal in between still finds it.
  if (remove && !named.empty()) RemoveFile(named);
  named.clear();
  ForgetFile(slot);
  slot = -1;
}

TemporaryFile::Placed TemporaryFile::PlaceNamed(bool keep, unsigned permissions, std::string* reason) {
  // Set before the rename, so the target never appears with other permissions.
  if (keep && !SetPermissions(named, permissions)) {
    *reason = LastSystemError();
    Discard();
    return Placed::kPermissionsFailed;
  }
  PlacementGuard guard;
  if (!ReplaceFile(named, target, reason)) {
    Discard();
    return Placed::kRenameFailed;
  }
  ForgetFile(slot);
  slot = -1;
  named.clear();
  return Placed::kDone;
}
