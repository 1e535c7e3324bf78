// @LIST: the inputs named by a file, a path a line, taken as typed.
#include <gtest/gtest.h>

#include <filesystem>

#include "plughost_runner.h"
#include "psd_writer.h"

namespace {

psdw::Bytes Gray(uint8_t value) { return psdw::FlatGray(1, 1, {{value}}).Build(); }

psdw::Bytes Text(const std::string& text) { return psdw::Bytes(text.begin(), text.end()); }

// `text` (UTF-8) as UTF-16 with its byte order mark, as PowerShell's `>` writes it.
psdw::Bytes Utf16(const std::string& text, bool bigEndian) {
  std::vector<uint16_t> units;
  for (size_t at = 0; at < text.size();) {
    const uint8_t lead = static_cast<uint8_t>(text[at]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; ++i) code = code << 6 | (static_cast<uint8_t>(text[at + i]) & 0x3F);
    at += length;
    if (code >= 0x10000) {
      units.push_back(static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
      code = 0xDC00 + ((code - 0x10000) & 0x3FF);
    }
    units.push_back(static_cast<uint16_t>(code));
  }
  psdw::Bytes bytes{0xFF, 0xFE};
  if (bigEndian) std::swap(bytes[0], bytes[1]);
  for (uint16_t unit : units) {
    const uint8_t low = static_cast<uint8_t>(unit), high = static_cast<uint8_t>(unit >> 8);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

// The list's order is kept; CR LF and LF both end a line, blank lines are
// passed over, the last line needs no newline, and a line is one path:
// spaces within it kept, no pattern or nested list expanded.
TEST(ListFile, APathALineInTheListsOrder) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("out"));
  const std::string b = dir.Put("b.psd", Gray(1));
  const std::string a = dir.Put("a.psd", Gray(2));
  const std::string spaced = dir.Put(" c d.psd", Gray(3));
  const std::string pattern = dir.File("*.psd");
  const std::string nested = "@" + dir.Put("inner.txt", Text(a + "\n"));
  const std::string list = dir.Put("list.txt", Text("\xEF\xBB\xBF" + b + "\r\n\r\n  \t\n" + a +
                                                    "\n" + pattern + "\r\n" + nested + "\n" + spaced));
  const RunResult run = RunPlughost({"load", "@" + list, "--out-dir", dir.File("out")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, b + " -> " + dir.File("out/b.png") + "\n" + a + " -> " + dir.File("out/a.png") +
                         "\n" + spaced + " -> " + dir.File("out/ c d.png") + "\n" +
                         "3 of 5 files done, 2 failed\n");
  EXPECT_EQ(run.err, pattern + ": no such file\n" + nested + ": no such file\n");

  // Beside other operands, in its place among them; one input to one output.
  const RunResult info = RunPlughost({"info", a, "@" + dir.Put("one", Text(b + "\n")), "--json"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out.find("{\"file\":\"" + a + "\""), 0u) << info.out;
  EXPECT_NE(info.out.find("\n{\"file\":\"" + b + "\""), std::string::npos) << info.out;
  const RunResult single = RunPlughost({"load", "@" + dir.File("one"), dir.File("one.png")});
  EXPECT_EQ(single.status, 0) << single.err;
  EXPECT_TRUE(std::filesystem::exists(dir.File("one.png")));
}

// The names of a list as a user writes them, relative to the current
// folder: in quotes (what "copy as path" gives) exactly as between them,
// else with the spaces around them dropped; # lines are comments.
TEST(ListFile, QuotesCommentsAndSpaces) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("out"));
  for (const char* name : {"a.psd", " b.psd", "#c.psd", "d e.psd "}) dir.Put(name, Gray(1));
  dir.Put("list.txt", Text("# the pictures\r\n  a.psd \t\r\n\" b.psd\"\n  \"#c.psd\"  \n"
                           "\"d e.psd \"\n  # an indented comment\n"));
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir.File(""));
  const RunResult run = RunPlughost({"load", "@list.txt", "--out-dir", "out"});
  std::filesystem::current_path(was);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "a.psd -> out/a.png\n b.psd -> out/ b.png\n#c.psd -> out/#c.png\nd e.psd  -> out/d e.png\n"
            "4 of 4 files done, 0 failed\n");

  const struct {
    std::string text;
    std::string reason;
  } refused[] = {
      {"a.psd\n\"a.psd\n", "line 2: a name in quotes needs its closing quote at the end of the line"},
      {"\"a.psd\" b.psd\n", "line 1: a name in quotes needs its closing quote at the end of the line"},
      {"  \"\n", "line 1: a name in quotes needs its closing quote at the end of the line"},
      {"\"\"\n", "line 1: \"\" names no file"},
      {"# only a comment\n", "the list names no file"},
  };
  for (const auto& c : refused) {
    const std::string list = dir.Put("refused.txt", Text(c.text));
    const RunResult bad = RunPlughost({"info", "@" + list});
    EXPECT_EQ(bad.status, 1) << c.text;
    EXPECT_EQ(bad.err, list + ": " + c.reason + "\n");
  }
}

// UTF-16 lists, either byte order, name the same files as UTF-8 would,
// names beyond ASCII and beyond the 16-bit plane included.
TEST(ListFile, Utf16WithItsByteOrderMark) {
  ScratchDir dir;
  const std::string plain = dir.Put("plain.psd", Gray(1));
  const std::string accented = dir.Put("caf\xC3\xA9.psd", Gray(2));
  const std::string astral = dir.Put("\xF0\x9F\x98\x80.psd", Gray(3));
  const std::string lines = plain + "\r\n" + accented + "\r\n" + astral + "\r\n";
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const std::string list = dir.Put("list.txt", Utf16(lines, bigEndian));
    const RunResult run = RunPlughost({"info", "@" + list, "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& name : {plain, accented, astral})
      EXPECT_NE(run.out.find("{\"file\":\"" + name + "\""), std::string::npos) << name;
  }
}

// @- reads the list from standard input; standard input is read once, so
// not for two lists, nor for a list and the input -.
TEST(ListFile, FromStandardInput) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("out"));
  const std::string a = dir.Put("a.psd", Gray(1));
  const std::string b = dir.Put("b.psd", Gray(2));
  const std::string list = dir.Put("list.txt", Utf16(a + "\r\n" + b + "\r\n", false));
  const RunResult run = RunPlughost({"load", "@-", "--out-dir", dir.File("out")}, {}, false, list);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, a + " -> " + dir.File("out/a.png") + "\n" + b + " -> " + dir.File("out/b.png") +
                         "\n2 of 2 files done, 0 failed\n");

  const std::string namesDash = dir.Put("dash.txt", Text(a + "\n-\n"));
  const struct {
    std::vector<std::string> args;
    std::string input;
    const char* line;
  } refused[] = {
      {{"info", "@-", "@-"}, list, "plughost: @- is given twice; standard input holds one list"},
      {{"info", "@-", "-"}, list,
       "plughost: @- and - both read standard input; give the list or the input there"},
      {{"info", "@-"}, namesDash,
       "plughost: @- and - both read standard input; give the list or the input there"},
  };
  for (const auto& c : refused) {
    const RunResult usage = RunPlughost(c.args, {}, false, c.input);
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err, std::string(c.line) + "; try plughost --help\n");
  }
}

// A list that names nothing is reported before any file is read: nothing at
// all is converted, and every such list has its line.
TEST(ListFile, ListsThatNameNoFile) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("out"));
  std::filesystem::create_directory(dir.File("folder"));
  const std::string good = dir.Put("good.psd", Gray(4));
  const struct {
    std::string list;
    std::string reason;
  } cases[] = {
      {dir.File("none.txt"), "no such list file"},
      {dir.Put("empty.txt", {}), "the list names no file"},
      {dir.Put("blank.txt", Text("\r\n \n\n")), "the list names no file"},
      {dir.File("folder"), "is a directory, not a list file"},
      {dir.Put("utf16-no-mark.txt", {'a', 0, '\n', 0}),
       "holds NUL bytes, not a list of paths a line (UTF-16 needs its byte order mark)"},
      {dir.Put("utf16-odd.txt", {0xFF, 0xFE, 'a', 0, '\n'}), "UTF-16 text of an odd number of bytes (5)"},
      {dir.Put("utf16-lone-high.txt", {0xFF, 0xFE, 'a', 0, '\n', 0, 0x3D, 0xD8, 'b', 0}),
       "UTF-16 text with an unpaired surrogate on line 2"},
      {dir.Put("utf16-lone-low.txt", {0xFE, 0xFF, 0xDE, 0x00, 0, '\n'}),
       "UTF-16 text with an unpaired surrogate on line 1"},
      {"-", "the list names no file"},  // @- with nothing on standard input
  };
  std::vector<std::string> args{"load", good};
  std::string expected;
  for (const auto& c : cases) {
    args.push_back("@" + c.list);
    expected += (c.list == "-" ? "standard input (@-)" : c.list) + ": " + c.reason + "\n";
  }
  args.insert(args.end(), {"--out-dir", dir.File("out")});
  const RunResult run = RunPlughost(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, expected);
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("out")));

  // What is to be one input may not name two.
  const std::string two = dir.Put("two.txt", Text(good + "\n" + good + "\n"));
  const RunResult many = RunPlughost({"filter", "@" + two, dir.File("out.png")});
  EXPECT_EQ(many.status, 2);
  EXPECT_EQ(many.err, "plughost: filter takes 1 input before its output, @" + two +
                          " names 2; --out-dir DIR converts many files into a folder\n");
}

}  // namespace
