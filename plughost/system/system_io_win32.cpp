// The calls of system_io.h on Windows: each takes its path in UTF-8 and
// gives the system's wide functions its UTF-16, in the "\\?\" form when it
// is long.
#include "system/system_io.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <new>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include "platform/win.h"
#undef ReplaceFile  // the system's name for its own function; ours is declared in system_io.h

#include "system/utf16.h"
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

// Paths from this length on are given in their "\\?\" form, which the
// wide functions take past MAX_PATH (260) whatever the system's settings;
// 248 is the longest folder CreateDirectory takes in the plain form.
constexpr size_t kLongPath = 248;

std::wstring Wide(const std::string& text) {
  const std::u16string wide = Utf8ToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

// A full path's "\\?\" form: "\\?\C:\..." or "\\?\UNC\server\share\...".
std::wstring LongForm(const std::wstring& full) {
  if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// GetFullPathNameW's answer for `path`; false when it gives none.
bool FullPathOf(const std::wstring& path, std::wstring* full) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return false;
  full->assign(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, &(*full)[0], nullptr);
  if (length == 0 || length >= needed) return false;
  full->resize(length);
  return true;
}

}  // namespace

std::wstring FullSystemPath(const std::wstring& path) {
  std::wstring full;
  return FullPathOf(path, &full) ? full : path;
}

std::wstring SystemPath(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (wide.size() < kLongPath) return wide;
  std::wstring full;
  return FullPathOf(wide, &full) ? LongForm(full) : wide;
}

namespace {

// The process's narrow form of `wide` (its ANSI code page, UTF-8 where the
// manifest made it so); false when the code page cannot say it exactly.
bool AnsiForm(const std::wstring& wide, std::string* narrow) {
  if (wide.empty()) return false;
  const int length = static_cast<int>(wide.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), length, &text[0], bytes, nullptr, nullptr);
  // What a best fit or a default character changed does not come back.
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), bytes, nullptr, 0);
  std::wstring back(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), bytes, &back[0], units);
  if (back != wide) return false;
  *narrow = text;
  return true;
}

std::wstring ShortName(const std::wstring& wide) {
  const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (needed == 0) return L"";
  std::wstring shortName(needed, L'\0');
  const DWORD length = GetShortPathNameW(wide.c_str(), &shortName[0], needed);
  if (length == 0 || length >= needed) return L"";
  shortName.resize(length);
  return shortName;
}

}  // namespace

std::string Utf8Of(const wchar_t* text) {
  return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text)));
}

std::string SystemErrorText(unsigned long code) {
  const std::string words = SystemWords(code);
  const std::string number = "system error " + std::to_string(code);
  return words.empty() ? number : words + ", " + number;
}

std::string SystemWords(unsigned long code) {
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, text, sizeof text / sizeof text[0], nullptr);
  while (length > 0 && std::wcschr(L"\r\n. ", text[length - 1]) != nullptr) --length;
  text[length] = L'\0';
  if (length > 0 && text[0] < 0x80) text[0] = static_cast<wchar_t>(std::towlower(text[0]));
  return Utf8Of(text);
}

FILE* OpenStream(const std::string& path, const char* mode) {
  FILE* file = _wfopen(SystemPath(path).c_str(), Wide(mode).c_str());
  if (file == nullptr && errno == ENOMEM) throw std::bad_alloc();
  return file;
}

bool RemoveFile(const std::string& path) { return _wunlink(SystemPath(path).c_str()) == 0; }

bool SeekStream(FILE* stream, long long offset, int whence) {
  return _fseeki64(stream, offset, whence) == 0;
}

bool WriteStream(FILE* stream, const void* data, size_t size, std::string* reason) {
  if (std::fflush(stream) != 0) {
    *reason = LastSystemError();
    return false;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  const char* bytes = static_cast<const char*>(data);
  constexpr size_t kMostAtOnce = size_t(1) << 30;
  while (size > 0) {
    DWORD written = 0;
    const BOOL done = WriteFile(handle, bytes, static_cast<DWORD>(size < kMostAtOnce ? size : kMostAtOnce),
                                &written, nullptr);
    if (!done || written == 0) {
      // Nothing written without an error is a full disk, as the C runtime takes it.
      *reason = SystemErrorText(done ? ERROR_DISK_FULL : GetLastError());
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}
long long StreamPosition(FILE* stream) { return _ftelli64(stream); }

std::string TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return ".\\";
  return Utf8Of(folder);  // ends in a backslash
}

std::string ProgramFolder() {
  std::vector<wchar_t> wide(32768);  // the longest path the system has
  const DWORD length = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
  if (length == 0 || length >= wide.size()) return "";
  const std::string path = Utf8Of(wide.data());
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool ReaderPath(const std::string& path, size_t longest, std::string* narrow, std::string* reason) {
  const std::wstring wide = Wide(path);
  std::string plain;
  const bool sayable = AnsiForm(wide, &plain);
  if (sayable && plain.size() <= longest) {
    *narrow = plain;
    return true;
  }
  // The 8.3 name, where the volume keeps them: ASCII for any long name. A
  // long path is asked about in its "\\?\" form, and the answer given back
  // in the plain one.
  const std::wstring system = SystemPath(path);
  std::wstring shortName = ShortName(system);
  if (system != wide && shortName.compare(0, 8, L"\\\\?\\UNC\\") == 0)
    shortName.replace(0, 8, L"\\\\");
  else if (system != wide && shortName.compare(0, 4, L"\\\\?\\") == 0)
    shortName.erase(0, 4);
  std::string shortForm;
  if (!shortName.empty() && AnsiForm(shortName, &shortForm) && shortForm.size() <= longest) {
    *narrow = shortForm;
    return true;
  }
  if (sayable)
    *reason = "path longer than the host's " + std::to_string(longest) + " characters" +
              (shortName.empty() ? ", and it has no short 8.3 form" : ", even in its short 8.3 form");
  else
    *reason = "the reader module cannot open this name: it cannot be written in the system's code page " +
              std::to_string(GetACP()) + " and has no short name that can; rename it or copy it to a plainer name";
  return false;
}

namespace {

// What a path names, by its attributes: for the "\\?\" form and a path that
// ends in a separator (a folder typed as "C:\out\"), which the C runtime's
// stat does not take. No device has such a path.
PathInfo InspectByAttributes(const std::wstring& system, PathInfo info) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(system.c_str(), GetFileExInfoStandard, &data)) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
      info.kind = PathKind::kOther;
      info.error = SystemErrorText(code);
    }
    return info;
  }
  const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.kind = directory ? PathKind::kDirectory : PathKind::kRegular;
  info.permissions = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  info.size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return info;
}

}  // namespace

PathInfo InspectPath(const std::string& path) {
  PathInfo info;
  info.resolved = path;
  const std::wstring system = SystemPath(path);
  if (system.size() >= kLongPath || system.back() == L'\\' || system.back() == L'/')
    return InspectByAttributes(system, info);
  struct _stat64 st;
  if (_wstat64(system.c_str(), &st) != 0) {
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

bool SetPermissions(const std::string& path, unsigned permissions) {
  return _wchmod(SystemPath(path).c_str(), (permissions & 0200) ? _S_IREAD | _S_IWRITE : _S_IREAD) == 0;
}

bool ReplaceFile(const std::string& from, const std::string& to, std::string* error) {
  // One step that replaces an existing file (rename() does not), so the old
  // file stays whole when the move fails.
  const std::wstring source = SystemPath(from);
  if (MoveFileExW(source.c_str(), SystemPath(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  *error = SystemErrorText(GetLastError());
  _wchmod(source.c_str(), _S_IREAD | _S_IWRITE);  // so that the copy can be removed
  return false;
}

bool ListFolderFiles(const std::string& folder, std::vector<std::string>* names,
                     std::string* error) {
  WIN32_FIND_DATAW found;
  // Every name, matched by plughost itself: the system's own matching would
  // also try each file's short 8.3 name, and "*.psd" would take "a.psdx".
  HANDLE search = FindFirstFileW(SystemPath(folder + "*").c_str(), &found);
  DWORD code = GetLastError();
  if (search == INVALID_HANDLE_VALUE && code == ERROR_FILE_NOT_FOUND)
    return true;  // a folder without even "." (a drive's root)
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names->push_back(Utf8Of(found.cFileName));
    } while (FindNextFileW(search, &found));
    code = GetLastError();
    FindClose(search);
    if (code == ERROR_NO_MORE_FILES) return true;
  }
  *error = code == ERROR_PATH_NOT_FOUND || code == ERROR_DIRECTORY
               ? "no such folder"
               : "the folder cannot be listed (" + SystemErrorText(code) + ")";
  return false;
}

void MakeBinary(FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }
bool IsTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }
int ProcessId() { return _getpid(); }

void WriteText(FILE* stream, const char* text, size_t size) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    std::fwrite(text, 1, size, stream);
    return;
  }
  // A console takes UTF-16, whatever its code page.
  std::fflush(stream);
  char16_t units[512];
  while (size > 0) {
    size_t used;
    const size_t count = Utf8ToUtf16(text, size, units, sizeof units / sizeof units[0], &used);
    DWORD written;
    if (!WriteConsoleW(handle, units, static_cast<DWORD>(count), &written, nullptr)) return;
    text += used;
    size -= used;
  }
}
