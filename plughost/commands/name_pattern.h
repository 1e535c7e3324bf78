// File-name patterns as plughost expands them on Windows, where the command
// shell leaves `*` and `?` to the program: `*` stands for any run of
// characters (none too), `?` for exactly one (of the UTF-8 name). ASCII
// letters compare without case, as Windows names do. Only the last part of a path may hold them; the names
// are matched here, the folder is listed by the caller.
#pragma once

#include <string>
#include <vector>

// True when `operand` holds `*` or `?`.
bool HasWildcards(const std::string& operand);

// A pattern split where its last part begins: `folder` keeps its separator
// (`C:\in\`, `C:`, or empty for the current folder) and is what the matches
// are named under; `name` is the pattern of the file names.
struct SplitPattern {
  std::string folder;
  std::string name;
};
SplitPattern SplitAtName(const std::string& pattern);

// True when `name` fits `pattern` (a file name's pattern, no folder).
bool NameMatches(const std::string& pattern, const std::string& name);

// The order of the matches: A-Z and a-z count as one letter, otherwise byte
// by byte ("a10" before "a2"); names equal but for case go upper case first,
// so the order never depends on the folder's own.
bool NameBefore(const std::string& a, const std::string& b);

// The names of `names` that fit the split pattern, in that order, each under
// the pattern's folder.
std::vector<std::string> MatchingPaths(const SplitPattern& pattern,
                                       const std::vector<std::string>& names);
