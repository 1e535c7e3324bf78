#include <sys/stat.h>

#include "system/file_identity.h"
#include "system/system_io.h"

bool IdentifyFile(const std::string& path, FileIdentity* identity) {
  struct stat st;
  if (path == "-" || stat(path.c_str(), &st) != 0) return false;
  identity->form = 1;
  identity->volume = static_cast<unsigned long long>(st.st_dev);
  identity->high = 0;
  identity->low = static_cast<unsigned long long>(st.st_ino);
  return true;
}

bool SameMissingName(const std::string& a, const std::string& b) {
  // Names compare byte for byte here; a folder that can't be identified
  // either leaves only the texts to compare.
  if (BaseName(a) != BaseName(b)) return false;
  FileIdentity first, second;
  if (IdentifyFile(FolderOf(a), &first) && IdentifyFile(FolderOf(b), &second)) return first == second;
  return a == b;
}
