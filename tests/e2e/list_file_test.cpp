// @LIST: the inputs named by a file, a path a line, taken as typed.
#include <gtest/gtest.h>

#include <filesystem>

#include "plughost_runner.h"
#include "psd_writer.h"

namespace {

psdw::Bytes Gray(uint8_t value) { return psdw::FlatGray(1, 1, {{value}}).Build(); }

psdw::Bytes Text(const std::string& text) { return psdw::Bytes(text.begin(), text.end()); }

// The list's order is kept; CR LF and LF both end a line, blank lines are
// passed over, the last line needs no newline, and a line is one path as it
// stands: spaces kept, no pattern or nested list expanded.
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
      {dir.Put("utf16.txt", {0xFF, 0xFE, 'a', 0, '\n', 0}),
       "holds NUL bytes, not a list of paths a line (UTF-16 text is not read)"},
  };
  std::vector<std::string> args{"load", good};
  std::string expected;
  for (const auto& c : cases) {
    args.push_back("@" + c.list);
    expected += c.list + ": " + c.reason + "\n";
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
