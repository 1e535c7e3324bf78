/*
 * Puts together the path of a plug-in module without checking that a file is there. The program's
 * folder is asked for only when neither a chosen path nor the environment gives one.
 */
#include "module_paths.h"

#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include "platform/win.h"
#include "system_io.h"
#else
#include <unistd.h>
#endif

std::string ProgramFolder() {
#ifdef _WIN32
  std::vector<wchar_t> wide(32768);  // the longest path the system has
  const DWORD length = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
  // A path cut to fit returns the buffer's full size, so that length counts as failure too.
  if (length == 0 || length >= wide.size()) return "";
  const std::string path = Utf8Of(wide.data());
  const size_t slash = path.find_last_of("\\/");
#else
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink neither ends the text with a zero nor reports a cut, so a full buffer can't be
  // trusted to hold the whole path.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return "";
  std::string path(buffer.data(), static_cast<size_t>(length));
  const size_t slash = path.find_last_of('/');
#endif
  if (slash == std::string::npos) return "";
  // The slash is kept so that a file name can be appended directly: "/opt/p/plughost" gives
  // "/opt/p/".
  return path.substr(0, slash + 1);
}

std::string ModulePath(const std::string& chosen, const char* fileName) {
  if (!chosen.empty()) return chosen;
  const char* folder = std::getenv(kModuleDirVariable);
  if (folder != nullptr && folder[0] != '\0') {
    std::string path(folder);
    const char last = path.back();
    if (last != '/' && last != '\\') path += '/';
    return path + fileName;
  }
  return ProgramFolder() + fileName;
}
