/*
 * Finds a module file by trying a short list of folders, and words the failure from the same list,
 * so the message names the places really searched.
 */
#include "modules/module_paths.h"

#include <cstdlib>
#include <vector>

#include "system/system_io.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == kPathSeparator; }

std::string WithSeparator(std::string folder) {
  // back() needs a folder that is not empty; ModuleDirSetting gives null for an empty setting.
  if (!IsSeparator(folder.back())) folder += kPathSeparator;
  return folder;
}

// The folder above `folder` (which ends in a separator), with its separator;
// "" for a root (C:\ or /).
std::string ParentFolder(const std::string& folder) {
  // First the trailing separators go, then the last name: "C:\a\b\" becomes "C:\a\". For "C:\" the
  // second loop takes "C:" as the name and leaves "".
  size_t end = folder.size();
  while (end > 0 && IsSeparator(folder[end - 1])) --end;
  while (end > 0 && !IsSeparator(folder[end - 1])) --end;
  return folder.substr(0, end);
}

const char* ModuleDirSetting() {
  const char* folder = std::getenv(kModuleDirVariable);
  return folder != nullptr && folder[0] != '\0' ? folder : nullptr;
}

}  // namespace

std::vector<std::string> ModuleFolders() {
  // A folder set in the environment replaces the others; there is no falling back to the program's
  // folder.
  if (const char* folder = ModuleDirSetting()) return {WithSeparator(folder)};
  const std::string program = ProgramFolder();
  if (program.empty()) return {""};
  const std::string parent = ParentFolder(program);
  if (parent.empty()) return {program};
  return {program, parent};
}

std::string ModulePath(const std::string& chosen, const char* fileName) {
  if (!chosen.empty()) return chosen;
  for (const std::string& folder : ModuleFolders())
    if (InspectPath(folder + fileName).kind == PathKind::kRegular) return folder + fileName;
  // ModuleSession::OpenKind takes the empty path as "not found" and answers with ModuleNotFound.
  return "";
}

std::string ModuleNotFound(const char* fileName, const char* option) {
  const std::vector<std::string> folders = ModuleFolders();
  std::string places;
  // Asked first, because a list of one folder can also mean that the program's folder has no
  // parent or is unknown.
  if (ModuleDirSetting() != nullptr)
    places = "in " + folders[0] + " (the folder " + kModuleDirVariable + " names)";
  else if (folders.size() == 2)
    places = "beside plughost (" + folders[0] + ") or in the folder above (" + folders[1] + ")";
  else
    places = folders[0].empty() ? "in the current folder" : "beside plughost (" + folders[0] + ")";
  return std::string(fileName) + ": no such module " + places + "; name one with " + option +
         " PATH, or its folder with " + kModuleDirVariable;
}
