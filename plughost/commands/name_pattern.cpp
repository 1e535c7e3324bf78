/*
 * Turns a wildcard pattern and a list of file names into sorted paths, working on strings alone
 * without touching the disk. The pattern is first split into folder and name; MatchingPaths then
 * tests each name against the name part, sorts those that fit and puts the folder in front.
 * Matching and sorting share one case folding, so they agree on which letters are equal.
 */
#include "commands/name_pattern.h"

#include <algorithm>

namespace {

// Only ASCII letters are folded; bytes of other characters compare exactly, so an accented letter
// matches only in its own case.
unsigned char Folded(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Where the UTF-8 character that begins at `at` ends: `?` stands for one
// character, and `*` takes whole ones.
size_t NextCharacter(const std::string& name, size_t at) {
  // Steps over the first byte, then over continuation bytes (10xxxxxx), so a two-byte letter
  // counts as one.
  ++at;
  while (at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

bool HasWildcards(const std::string& operand) {
  return operand.find_first_of("*?") != std::string::npos;
}

SplitPattern SplitAtName(const std::string& pattern) {
  size_t start = pattern.find_last_of("/\\");
  start = start == std::string::npos ? 0 : start + 1;
  // "C:*.psd" is the current folder of drive C.
  if (start == 0 && pattern.size() >= 2 && pattern[1] == ':') start = 2;
  return SplitPattern{pattern.substr(0, start), pattern.substr(start)};
}

bool NameMatches(const std::string& pattern, const std::string& name) {
  // Greedy with one step back: on a mismatch, the last `*` takes one more
  // character. At most name x pattern steps, and no recursion.
  size_t p = 0, n = 0;
  size_t starAt = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      starName = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n = NextCharacter(name, n);
    } else if (p < pattern.size() && Folded(pattern[p]) == Folded(name[n])) {
      ++p;
      ++n;
    } else if (starAt != std::string::npos) {
      // For "*ab" and "aab", the first a matches, then b meets a; the star takes that first a, and
      // matching restarts at the second.
      p = starAt + 1;
      n = starName = NextCharacter(name, starName);
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, and only stars can stand for nothing: "a*" fits "a", "a?" does not.
  return p == pattern.size();
}

bool NameBefore(const std::string& a, const std::string& b) {
  const auto folded = [](char x, char y) { return Folded(x) < Folded(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
  // Reached only by names equal but for case; raw bytes then put "A.psd" before "a.psd".
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

std::vector<std::string> MatchingPaths(const SplitPattern& pattern,
                                       const std::vector<std::string>& names) {
  std::vector<std::string> matches;
  for (const std::string& name : names)
    if (NameMatches(pattern.name, name)) matches.push_back(name);
  std::sort(matches.begin(), matches.end(), NameBefore);
  for (std::string& match : matches) match.insert(0, pattern.folder);
  return matches;
}
