#include "commands/list_file.h"

#include <cstdio>

#include "system/system_io.h"
#include "system/utf16.h"

namespace {

// UTF-16 text after its byte order mark, as UTF-8; false with the reason.
// Odd lengths and unpaired surrogates are refused here, with their line,
// rather than carried along as a file name could carry them.
bool Utf16ToUtf8(const std::vector<uint8_t>& bytes, bool bigEndian, std::string* text,
                 std::string* reason) {
  if (bytes.size() % 2 != 0) {
    *reason = "UTF-16 text of an odd number of bytes (" + std::to_string(bytes.size()) + ")";
    return false;
  }
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t at = 2; at < bytes.size(); at += 2)
    units += static_cast<char16_t>(bigEndian ? bytes[at] << 8 | bytes[at + 1]
                                             : bytes[at + 1] << 8 | bytes[at]);
  size_t line = 1;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit == u'\n') ++line;
    if (unit < 0xD800 || unit >= 0xE000) continue;
    const bool paired = unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                        units[i + 1] < 0xE000;
    if (!paired) {
      *reason = "UTF-16 text with an unpaired surrogate on line " + std::to_string(line);
      return false;
    }
    ++i;
  }
  *text = ::Utf16ToUtf8(units);
  return true;
}

// The list as UTF-8 text: UTF-16 (little- or big-endian, known by its byte
// order mark) converted, anything else taken as it is.
bool ListText(const std::vector<uint8_t>& bytes, std::string* text, std::string* reason) {
  const bool little = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  const bool big = bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  if (little || big) return Utf16ToUtf8(bytes, big, text, reason);
  text->assign(bytes.begin(), bytes.end());
  return true;
}

bool ReadStandardInput(std::vector<uint8_t>* bytes) {
  MakeBinary(stdin);
  return ReadWholeStream(stdin, bytes);
}

// The name a line gives, as `name`; false for a line that gives none (blank,
// or a comment), and false with `reason` set for a quoted name that is not
// closed at the line's end, or is empty.
bool ListedName(const std::string& line, std::string* name, std::string* reason) {
  const char* const blank = " \t";
  const size_t first = line.find_first_not_of(blank);
  if (first == std::string::npos || line[first] == '#') return false;
  const size_t last = line.find_last_not_of(blank);
  if (line[first] != '"') {
    *name = line.substr(first, last + 1 - first);
    return true;
  }
  if (last == first || line[last] != '"') {
    *reason = "a name in quotes needs its closing quote at the end of the line";
    return false;
  }
  *name = line.substr(first + 1, last - first - 1);
  if (name->empty()) *reason = "\"\" names no file";
  return !name->empty();
}

// The names the list's lines give; false with the line that is wrong, as
// `reason`.
bool ListedPaths(const std::string& text, std::vector<std::string>* paths, std::string* reason) {
  const std::string bom = "\xEF\xBB\xBF";
  size_t start = text.compare(0, bom.size(), bom) == 0 ? bom.size() : 0;
  for (size_t number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string name, wrong;
    if (ListedName(line, &name, &wrong)) paths->push_back(name);
    if (!wrong.empty()) {
      *reason = "line " + std::to_string(number) + ": " + wrong;
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

bool ReadListFile(const std::string& path, std::vector<std::string>* paths, std::string* error) {
  const bool standardInput = path == kListFromStandardInput;
  const std::string shown = standardInput ? "standard input (@-)" : path;
  std::vector<uint8_t> bytes;
  if (standardInput) {
    if (!ReadStandardInput(&bytes)) {
      *error = shown + ": cannot be read (" + LastSystemError() + ")";
      return false;
    }
  } else {
    const PathInfo where = InspectPath(path);
    if (where.kind == PathKind::kMissing) {
      *error = path + ": no such list file";
      return false;
    }
    if (where.kind == PathKind::kDirectory) {
      *error = path + ": is a directory, not a list file";
      return false;
    }
    if (!ReadWholeFile(path, &bytes)) {
      *error = path + ": the list file cannot be read (" + LastSystemError() + ")";
      return false;
    }
  }
  std::string text, reason;
  if (!ListText(bytes, &text, &reason)) {
    *error = shown + ": " + reason;
    return false;
  }
  if (text.find('\0') != std::string::npos) {
    *error = shown + ": holds NUL bytes, not a list of paths a line (UTF-16 needs its byte order mark)";
    return false;
  }
  std::vector<std::string> listed;
  if (!ListedPaths(text, &listed, &reason)) {
    *error = shown + ": " + reason;
    return false;
  }
  if (listed.empty()) {
    *error = shown + ": the list names no file";
    return false;
  }
  paths->insert(paths->end(), listed.begin(), listed.end());
  return true;
}
