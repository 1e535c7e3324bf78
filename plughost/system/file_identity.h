// Whether two names reach one file, as the system decides it: never by
// comparing the texts, which on Windows differ for one file by case, by
// "sub\..", by separators, by a trailing dot or space, by the full or the
// short 8.3 form; and on every system by hard and symbolic links.
#pragma once

#include <string>

// The system's name for an existing file: its device and inode on POSIX; on
// Windows the volume's serial number and the file's 128-bit ID where the
// file system gives one (FILE_ID_INFO), else its 64-bit file index.
struct FileIdentity {
  unsigned long long volume = 0;
  unsigned long long high = 0;
  unsigned long long low = 0;
  int form = 0;  // which of the system's answers the numbers are

  bool operator==(const FileIdentity& other) const {
    return form == other.form && volume == other.volume && high == other.high && low == other.low;
  }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the file `path` reaches, links followed; false when there
// is nothing there or the system will not say (standard input's "-" is no
// file). Running out of memory throws std::bad_alloc.
bool IdentifyFile(const std::string& path, FileIdentity* identity);

// True when `a` and `b` name one file: when both exist, by their
// identities; when neither does, when their folders are one (by identity,
// else by their full paths) and their last parts are one name as that file
// system compares names (without case on Windows, where a trailing dot or
// space is dropped but in the "\\?\" form). "-" is the same only as "-".
bool SameFile(const std::string& a, const std::string& b);

// The part of the comparison that each system answers in its own way
// (file_identity_win32.cpp, file_identity_posix.cpp, beside IdentifyFile):
// for two names of which neither exists, true when they would name one file
// once made, their folders being one and their last parts one name as the
// file system compares names.
bool SameMissingName(const std::string& a, const std::string& b);
