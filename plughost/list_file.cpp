/*
 * Reads the whole list, checks it and splits it into paths. The caller's vector is added to only
 * after the last check, so a failed call leaves it as it was.
 */
#include "list_file.h"

#include "system_io.h"

namespace {

// Splits at LF and drops one CR before it. Spaces around a path are kept: "a.psd", CR LF, LF, "
// b.psd" gives "a.psd" and " b.psd".
std::vector<std::string> ListedPaths(const std::string& text) {
  std::vector<std::string> paths;
  const std::string bom = "\xEF\xBB\xBF";
  size_t start = text.compare(0, bom.size(), bom) == 0 ? bom.size() : 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) paths.push_back(line);
    // After a last line without LF this passes the end of the text, which ends the loop.
    start = end + 1;
  }
  return paths;
}

}  // namespace

bool ReadListFile(const std::string& path, std::vector<std::string>* paths, std::string* error) {
  const PathInfo where = InspectPath(path);
  if (where.kind == PathKind::kMissing) {
    *error = path + ": no such list file";
    return false;
  }
  if (where.kind == PathKind::kDirectory) {
    *error = path + ": is a directory, not a list file";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) {
    *error = path + ": the list file cannot be read (" + LastSystemError() + ")";
    return false;
  }
  const std::string text(bytes.begin(), bytes.end());
  // Checked before splitting, since UTF-16 text would otherwise yield paths with NUL bytes in
  // them.
  if (text.find('\0') != std::string::npos) {
    *error = path + ": holds NUL bytes, not a list of paths a line (UTF-16 text is not read)";
    return false;
  }
  const std::vector<std::string> listed = ListedPaths(text);
  if (listed.empty()) {
    *error = path + ": the list names no file";
    return false;
  }
  paths->insert(paths->end(), listed.begin(), listed.end());
  return true;
}
