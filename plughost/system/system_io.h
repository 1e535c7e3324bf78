// The operating-system calls plughost makes for its files and its console
// (the signals that end a process are in ending_signals.h, the temporary
// files in temporary_file.h): each system's forms are in system_io_win32.cpp
// and system_io_posix.cpp, what they share in system_io.cpp. Paths are UTF-8
// on every system: on Windows each call gives the wide (UTF-16) functions
// the path, in its "\\?\" form when it is long, so that any name and any
// length works.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

enum class PathKind {
  kMissing,    // nothing there (or a dangling link's missing target)
  kRegular,    // a plain file
  kDirectory,
  kStream,     // a device, FIFO or socket: written and read in place
  kOther,      // could not be looked at (the reason is in `error`)
};

struct PathInfo {
  PathKind kind = PathKind::kMissing;
  std::string resolved;       // the path with every symbolic link followed
  unsigned permissions = 0;   // of an existing file
  unsigned long long size = 0;
  std::string error;          // why it could not be looked at
};

// What `path` names, following symbolic links (also a dangling one, whose
// missing target is where a new file goes).
PathInfo InspectPath(const std::string& path);

// The folder part of `path` ("." when it has none), without a trailing separator.
std::string FolderOf(const std::string& path);
// The last component of `path`.
std::string BaseName(const std::string& path);

// A stream closed when it goes out of scope, an exception's way included.
struct CloseFile {
  void operator()(FILE* file) const { std::fclose(file); }
};
typedef std::unique_ptr<FILE, CloseFile> ClosingFile;

// The separator plughost puts between the parts it joins.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif
// The longest path that a signal handler removes (ending_signals.h).
constexpr size_t kLongestHandledPath = 4096;

// std::fopen; null, with errno set, when the file can't be opened. Running
// out of memory throws std::bad_alloc instead, as every shortage of memory
// does in plughost (outcome.h).
FILE* OpenStream(const std::string& path, const char* mode);
// Removes the file at `path`; false, with errno set, when it can't be.
bool RemoveFile(const std::string& path);
// The folder for temporary files, with a trailing separator.
std::string TemporaryFolder();
// The folder that holds the running program, with a trailing separator;
// "" when it can't be found.
std::string ProgramFolder();
// The path the reader module is to be given for `path`, in at most `longest`
// bytes: a module opens its documents with the C runtime's narrow fopen,
// which takes the process's code page. On Windows that is the path itself
// when the code page can say it (UTF-8 where plughost.exe's manifest takes
// effect), else the file's short 8.3 name; false with the reason when
// neither can reach the file.
bool ReaderPath(const std::string& path, size_t longest, std::string* narrow, std::string* reason);
#ifdef _WIN32
// `path` as the system's wide functions are to take it: UTF-16, in its
// "\\?\" form when it is long.
std::wstring SystemPath(const std::string& path);
// The full path the system makes of `path` (GetFullPathNameW): "sub\.." gone,
// "/" as "\", and in the plain form (not "\\?\") a trailing dot or space of
// the last part dropped, as the file calls drop it; `path` itself when the
// system makes none.
std::wstring FullSystemPath(const std::wstring& path);
// The system's words for the error `code` (a GetLastError answer), starting
// in lower case and without their full stop; "" when it has none.
std::string SystemWords(unsigned long code);
// Those words with the number, as "access is denied, system error 5".
std::string SystemErrorText(unsigned long code);
#endif

// fseek and ftell with 64-bit positions; StreamPosition answers -1 on failure.
bool SeekStream(FILE* stream, long long offset, int whence);
long long StreamPosition(FILE* stream);
// Appends what is left of `stream` to `bytes`; false when reading fails.
// Running out of memory throws std::bad_alloc.
bool ReadWholeStream(FILE* stream, std::vector<uint8_t>* bytes);
// Appends the whole of the file at `path` to `bytes`; false, with errno set,
// when it can't be opened or read. Running out of memory throws std::bad_alloc.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes);
// Writes `size` bytes to `stream`; false with the system's reason in
// `reason`. On Windows the bytes go through the stream's handle, after what
// the stream holds, so that the reason is the system's own: the C runtime
// says "invalid argument" of a write that a full disk takes only in part
// (under Wine), where the system names the full disk.
bool WriteStream(FILE* stream, const void* data, size_t size, std::string* reason);
// The system's reason when a read of `stream`, opened from `path`, failed;
// "" when none did, and when `path` is a folder, which opens on POSIX systems
// and fails only its reads: a folder is said by the bytes read of it, none.
std::string ReadFailure(FILE* stream, const std::string& path);
// Creates `path`, which must not exist yet, for writing; null with the
// system's reason in `error`, and nothing left at `path`. Running out of
// memory throws std::bad_alloc. On Windows the file may be removed while it
// is open (temporary_file_win32.cpp).
FILE* CreateNewFile(const std::string& path, std::string* error);
// Gives the file at `path` the permission bits `permissions`.
bool SetPermissions(const std::string& path, unsigned permissions);
// Replaces `to` by `from` in one step; false with the system's reason.
bool ReplaceFile(const std::string& from, const std::string& to, std::string* error);

#ifdef _WIN32
// UTF-8 of the wide text the system gives (the command line, file names).
std::string Utf8Of(const wchar_t* text);
// The names of the files (not the folders) in a folder, through the search
// `folder` + "*" (`folder` as SplitAtName gives it, name_pattern.h), in the
// folder's own order; false with the reason, "no such folder" among them.
bool ListFolderFiles(const std::string& folder, std::vector<std::string>* names, std::string* error);
#endif

// Puts standard input or output into binary mode (a no-op on POSIX).
void MakeBinary(FILE* stream);
bool IsTerminal(FILE* stream);
// Writes `size` bytes of UTF-8 to `stream`: as UTF-16 to a Windows console,
// which shows every character that way, as they are to anything else.
// Allocates nothing.
void WriteText(FILE* stream, const char* text, size_t size);
int ProcessId();
// The system's text for the last failed call, in lower case ("no such file or directory").
std::string LastSystemError();
