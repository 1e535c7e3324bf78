// The UTF-8 and UTF-16 of plughost.exe's names: every name a Windows folder
// can hold comes back as it was, lone surrogates included.
#include <gtest/gtest.h>

#include "system/utf16.h"

namespace {

TEST(Utf16, NamesInSeveralScriptsRoundTrip) {
  const struct {
    const char* utf8;
    std::u16string utf16;
  } cases[] = {
      {"plain.psd", u"plain.psd"},
      {"caf\xC3\xA9 cr\xC3\xA8me.psd", u"caf\u00E9 cr\u00E8me.psd"},
      {"日本語.psd", u"\u65E5\u672C\u8A9E.psd"},
      {"Кириллица", u"\u041A\u0438\u0440\u0438\u043B\u043B\u0438\u0446\u0430"},
      {"한국어", u"\uD55C\uAD6D\uC5B4"},
      {"\xF0\x9F\x98\x80 emoji", u"\xD83D\xDE00 emoji"},      // a surrogate pair
      {"a\xED\xA0\x80" "b", u"a\xD800" "b"},                     // a lone high surrogate
      {"\xED\xB0\x80", u"\xDC00"},                               // a lone low one
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\xDBFF\xDFFF"},  // the last codes
      {"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(Utf16, BytesThatAreNoUtf8BecomeReplacements) {
  const struct {
    const char* bytes;
    std::u16string utf16;
  } cases[] = {
      {"\xE9t\xE9", u"\uFFFDt\uFFFD"},     // Latin-1
      {"\xC3", u"\uFFFD"},                  // cut short
      {"\xE6\x97" "a", u"\uFFFD\uFFFD" "a"},  // cut short before another character
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xBF", u"\uFFFD"},                  // a lone continuation byte
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.bytes), c.utf16) << c.bytes;
}

// The console is written in chunks: a chunk ends before a character that
// does not fit whole, a surrogate pair included.
TEST(Utf16, ChunksEndOnWholeCharacters) {
  const std::string text = "a\xF0\x9F\x98\x80" "b";
  char16_t out[2];
  size_t used = 0;
  EXPECT_EQ(Utf8ToUtf16(text.data(), text.size(), out, 2, &used), 1u);
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(Utf8ToUtf16(text.data() + 1, text.size() - 1, out, 2, &used), 2u);
  EXPECT_EQ(used, 4u);
  EXPECT_EQ(out[0], 0xD83D);
  EXPECT_EQ(out[1], 0xDE00);
  EXPECT_EQ(Utf8ToUtf16(text.data(), text.size(), out, 0, &used), 0u);
  EXPECT_EQ(used, 0u);
}

}  // namespace
