// The wildcards plughost expands on Windows: which names a pattern takes,
// in what order, and under which folder.
#include <gtest/gtest.h>

#include "commands/name_pattern.h"

namespace {

TEST(NamePattern, WhichNamesMatch) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.psd", "a.psd", true},
      {"*.psd", "A.PSD", true},       // letters without case, as Windows names
      {"*.psd", "a.psdx", false},     // no short-name leniency
      {"*.psd", ".psd", true},        // `*` takes nothing too
      {"*.psd", "a.psd.bak", false},
      {"*", "anything at all", true},
      {"?.psd", "a.psd", true},
      {"?.psd", "ab.psd", false},     // `?` is exactly one character
      {"?.psd", ".psd", false},
      {"a*b*c", "aXbYbZc", true},     // a later `*` takes what an earlier one could not
      {"a*b*c", "aXbYcZ", false},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"**x", "x", true},
      {"photo*", "photo", true},
      {"", "", true},
      {"\xC9t\xE9.psd", "\xC9t\xE9.psd", true},  // other bytes as they are
      {"\xC9t\xE9.psd", "\xE9t\xE9.psd", false},
      {"???.psd", "日本語.psd", true},   // `?` is one character of the UTF-8 name
      {"??.psd", "日本語.psd", false},
      {"?????????.psd", "日本語.psd", false},
      {"? emoji.psd", "😀 emoji.psd", true},
      {"*?語.psd", "日本語.psd", true},
      {"*??語.psd", "本語.psd", false},  // `*` never takes part of a character
  };
  for (const auto& c : cases)
    EXPECT_EQ(NameMatches(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST(NamePattern, FolderPartAsTyped) {
  const struct {
    const char* pattern;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\in\\*.psd", "C:\\in\\", "*.psd"},
      {"Z:/tmp/in/?.psd", "Z:/tmp/in/", "?.psd"},
      {"*.psd", "", "*.psd"},
      {"C:*.psd", "C:", "*.psd"},     // drive C's current folder
      {"\\\\server\\share\\*", "\\\\server\\share\\", "*"},
      {"in*\\a.psd", "in*\\", "a.psd"},  // wildcards in the folder: the caller refuses them
  };
  for (const auto& c : cases) {
    const SplitPattern split = SplitAtName(c.pattern);
    EXPECT_EQ(split.folder, c.folder) << c.pattern;
    EXPECT_EQ(split.name, c.name) << c.pattern;
  }
  EXPECT_TRUE(HasWildcards("in*\\"));
  EXPECT_FALSE(HasWildcards("C:\\in\\a.psd"));
}

// Sorted by name with letters compared without case, byte by byte (no
// number order), equal names but for case upper case first: the same
// order whatever order the folder lists them in.
TEST(NamePattern, MatchesInNameOrderUnderTheFolder) {
  const std::vector<std::string> listed = {"b.psd", "a10.psd", "A2.psd", "notes.txt", "a2.psd",
                                           "_x.psd", "B.PSD", "a.psd"};
  const std::vector<std::string> sorted = MatchingPaths(SplitAtName("C:\\in\\*.psd"), listed);
  EXPECT_EQ(sorted, (std::vector<std::string>{"C:\\in\\_x.psd", "C:\\in\\a.psd", "C:\\in\\a10.psd",
                                              "C:\\in\\A2.psd", "C:\\in\\a2.psd", "C:\\in\\B.PSD",
                                              "C:\\in\\b.psd"}));
  std::vector<std::string> reversed(listed.rbegin(), listed.rend());
  EXPECT_EQ(MatchingPaths(SplitAtName("C:\\in\\*.psd"), reversed), sorted);
  EXPECT_TRUE(MatchingPaths(SplitAtName("*.png"), listed).empty());
}

}  // namespace
