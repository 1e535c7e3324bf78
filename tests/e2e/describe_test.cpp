// plughost describe on both module files: every answer, in the host's order.
#include <gtest/gtest.h>

#include <sstream>

#include "plughost_runner.h"

namespace {

// std::getline drops each newline, and a newline at the very end starts no further line: "a\nb\n"
// and "a\nb" both give two entries, and empty text gives none. A blank line in the middle is kept
// as an empty string, so it still counts in ExpectLines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Expected lines; one ending in "*" matches any line with that beginning
// (the author and copyright texts are the modules' own wording).
void ExpectLines(const std::vector<std::string>& got, const std::vector<std::string>& expected) {
  // Equal counts are checked first because the loop indexes got by the positions of expected. A
  // failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string& want = expected[i];
    // back() needs a non-empty string, hence the order of the two tests. For "ab*" the first two
    // characters are compared; a shorter answer is no error in substr, it just compares unequal.
    if (!want.empty() && want.back() == '*')
      EXPECT_EQ(got[i].substr(0, want.size() - 1), want.substr(0, want.size() - 1)) << "line " << i;
    else
      EXPECT_EQ(got[i], want) << "line " << i;
  }
}

// Both modules give the same answers here. The shared answers are split in two because four lines
// that differ by module (name, superclass, identity, category) are printed between them.
const std::vector<std::string> kDescriptorDefaults1to4 = {
    "descriptor.1(): 1", "descriptor.3(0): 0", "descriptor.4(0): 0"};
// Lines are compared by position, so an answer added here must stand where the host prints it, and
// it then applies to both modules.
const std::vector<std::string> kDescriptorDefaults9to15 = {
    "descriptor.9(0): 1",      "descriptor.10(): 0",   "descriptor.11(0): nothing",
    "descriptor.12(0): nothing", "descriptor.13(): 0", "descriptor.14(0): 0",
    "descriptor.15(0): 0",     "descriptor.CreateInstance(0): non-null"};

// Flattens the parts in the order given, so shared and module-specific lines read as one listing.
// The reader's parts hold 5, 3, 4, 8 and 15 lines, 35 in all; the filter's last part holds 12,
// which makes 32.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(Describe, ReaderModule) {
  const RunResult run = RunPlughost({"describe", PSD_MODULE_PATH});
  // Stops here on a failed run, so that the report shows stderr and not a mere difference in line
  // count.
  ASSERT_EQ(run.status, 0) << run.err;
  // The module path macro has to be a string literal, since it is joined to the literals on both
  // sides of it. The first line thus expects the path exactly as it was passed to the command.
  ExpectLines(Lines(run.out),
              Join({{"load " PSD_MODULE_PATH ": ok, process attach answered 1",
                     "LibNumberClasses(): 1", "LibVersion(): 200", "LibDescription(): \"PSD I/O\"",
                     "LibClassDesc(0): a descriptor"},
                    kDescriptorDefaults1to4,
                    {"descriptor.ClassName(): \"PSD\"", "descriptor.SuperClassId(): 2864 (0xB30)",
                     "descriptor.ClassIdentity(&id): (0x03671933, 0x00000000), answered the same pointer",
                     "descriptor.Category(): \"PSD I/O\""},
                    kDescriptorDefaults9to15,
                    {"reader.ExtensionCount(): 1", "reader.ExtensionText(0): \"psd\"",
                     "reader.LongDescription(): \"PSD I/O\"", "reader.ShortDescription(): \"PSD\"",
                     "reader.AuthorText(): \"*", "reader.CopyrightText(): \"*",
                     "reader.VersionNumber(): 100", "reader.CapabilityFlags(): 5 (0x5)",
                     "reader.12(0, 0): 1", "reader.13(): 1", "reader.14(0): 1", "reader.15(0): 1",
                     "reader.ChannelsRequired(): 0", "delete reader: done",
                     "process detach, unload: done"}}));
}

TEST(Describe, FilterModule) {
  const RunResult run = RunPlughost({"describe", CONTRAST_MODULE_PATH});
  ASSERT_EQ(run.status, 0) << run.err;
  // The settings lines belong together: a size of 16 and a block of 16 hex pairs, of which only
  // the first is not zero (0x64, which is 100). With a null block the same call answers 0 in place
  // of 1.
  ExpectLines(Lines(run.out),
              Join({{"load " CONTRAST_MODULE_PATH ": ok, process attach answered 1",
                     "LibNumberClasses(): 1", "LibVersion(): 200",
                     "LibDescription(): \"Image Contrast Filter\"", "LibClassDesc(0): a descriptor"},
                    kDescriptorDefaults1to4,
                    {"descriptor.ClassName(): \"Contrast\"", "descriptor.SuperClassId(): 3584 (0xE00)",
                     "descriptor.ClassIdentity(&id): (0x46554472, 0x00000000), answered the same pointer",
                     "descriptor.Category(): \"Image Filter\""},
                    kDescriptorDefaults9to15,
                    {"filter.ShortDescription(): \"Contrast\"", "filter.AuthorText(): \"*",
                     "filter.CopyrightText(): \"*", "filter.VersionNumber(): 100",
                     "filter.CapabilityFlags(): 6 (0x6)", "filter.SettingsSize(): 16",
                     "filter.SaveSettings(block): 1, block 64 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
                     "filter.SaveSettings(null): 0", "filter.ChannelsRequired(): 0",
                     "filter.IsInteractive(): 0", "delete filter: done",
                     "process detach, unload: done"}}));
}

TEST(Describe, FileThatIsNoModuleFails) {
  ScratchDir dir;
  // The file opens with the two letters of a Windows executable but ends after four bytes, so
  // there is nothing behind them to load.
  const std::string path = dir.Put("not-a-module.bmi", {'M', 'Z', 0, 0});
  const RunResult run = RunPlughost({"describe", path});
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.out, "");
  // Position 0 pins the message to the start of stderr. What follows the last colon is the reason
  // for the failure, and it is left open.
  EXPECT_EQ(run.err.find("plughost: " + path + ": cannot load the module: "), 0u) << run.err;
}

// Usage errors: the reason and the usage text on stderr, exit status 2.
// A usage error is one line ending in a pointer to --help, status 2.
TEST(Usage, ErrorsExitWithTwo) {
  // The arguments leave out the program's name. The reason is only the beginning of the message
  // after "plughost: ", so a case may stop early or run on into the hint.
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // No file named here is created, so each complaint must be about the arguments and not about a
  // missing file. Some cases fix which complaint wins: an unknown command is reported even with
  // --help after it. The "nan" case matters because NaN compares false with both bounds, so a
  // plain "below -1 or above 1" test would let it pass.
  const Case cases[] = {
      {{}, "no command given"},
      {{"convert", "a.psd"}, "unknown command 'convert'"},
      {{"info"}, "info takes at least 1 operand, got 0"},
      {{"load", "a.psd", "b.psd", "c.png"}, "load takes 2 operands, got 3; --out-dir DIR"},
      {{"load", "a.psd", "--out-dir", "d", "--null"}, "--out-dir does not go with --null"},
      {{"load", "a.psd", "b.png", "--png-level", "10"}, "--png-level is a whole number from 0 to 9"},
      {{"curve"}, "curve takes 1 operand, got 0"},
      {{"curve", "c.csv", "--save-settings", "s.bin"}, "unknown option '--save-settings' for curve"},
      {{"--quiet"}, "no command given"},
      {{"bogus", "--help"}, "unknown command 'bogus'"},
      {{"help", "bogus"}, "unknown command 'bogus'"},
      {{"help", "load", "info"}, "help takes at most 1 operand, got 2"},
      {{"info", "a.psd", "-x"}, "unknown option '-x' for info"},
      {{"load", "a.psd"}, "load takes 2 operands, got 1"},
      {{"info", "a.psd", "--null"}, "unknown option '--null' for info"},
      {{"filter", "a.png", "b.png", "--contrast", "1.5"}, "--contrast needs a number from -1 to 1"},
      {{"filter", "a.png", "b.png", "--brightness", "nan"}, "--brightness needs a number from -1 to 1"},
      {{"filter", "a.png", "b.png", "--mode", "max"}, "--mode is absolute or derived"},
      {{"filter", "a.png", "b.png", "--settings", "s.bin", "--contrast", "0"},
       "--settings replaces --contrast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult run = RunPlughost(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // rfind with position 0 can match only at the start, which makes it a test for a prefix.
    EXPECT_EQ(run.err.rfind(std::string("plughost: ") + c.reason, 0), 0u) << run.err;
    // The first newline must be the last character, so there is exactly one line. For empty text
    // both sides wrap to the same value and agree; the prefix check above is what catches that.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    // As the only newline ends the text, finding the pointer together with its newline puts it at
    // the very end.
    EXPECT_NE(run.err.find("; try plughost --help\n"), std::string::npos) << run.err;
  }
}

// --help and --version, long or short, win wherever they stand; -? and /?
// are --help. After a command, and after help, --help gives that command's
// usage only: its lines of the whole help.
TEST(Usage, HelpAndVersion) {
  const std::string whole = RunPlughost({"--help"}).out;
  EXPECT_NE(whole.find("PLUGHOST_MODULE_DIR"), std::string::npos);
  EXPECT_NE(whole.find("3 document not supported"), std::string::npos);
  // The first element is spelled out to give the list its element type; bare braces alone offer
  // nothing to deduce it from.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, {"help"}, {"-?"}, {"/?"}, {"-q", "/?"}, {"help", "--help"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const RunResult help = RunPlughost(args);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out, whole);
  }
  for (const std::string command : {"describe", "info", "load", "filter", "curve", "setup", "about"}) {
    SCOPED_TRACE(command);
    const RunResult usage = RunPlughost({command, "--help"});
    EXPECT_EQ(usage.status, 0);
    EXPECT_EQ(usage.out.rfind("usage:\n  plughost " + command + " ", 0), 0u) << usage.out;
    // Takes the heading and the command's rows, up to the first blank line. Without a blank line
    // the whole text is taken.
    const std::string rows = usage.out.substr(0, usage.out.find("\n\n"));
    // With the heading cut off, the rows must occur in the whole help as one unbroken stretch,
    // character for character.
    EXPECT_NE(whole.find(rows.substr(std::string("usage:\n").size())), std::string::npos) << rows;
    for (const std::string& line : Lines(rows))
      if (line.rfind("  plughost ", 0) == 0) {
        // Only lines that begin a new usage row are tested, so continuation lines may look
        // different. The space after the command makes it match as a whole word.
        EXPECT_EQ(line.rfind("  plughost " + command + " ", 0), 0u) << "another command's: " << line;
      }
    EXPECT_EQ(usage.out.find("Exit status"), std::string::npos);
    // Help is answered before operands are counted: "load a.psd" alone is a usage error, yet with
    // -? added it must print the usage.
    for (const std::vector<std::string>& same :
         {std::vector<std::string>{"help", command}, {command, "a.psd", "-?"}, {"-v", command, "-h"}})
      EXPECT_EQ(RunPlughost(same).out, usage.out) << ::testing::PrintToString(same);
  }
  for (const char* flag : {"--version", "-V"}) {
    const RunResult version = RunPlughost({flag});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("plughost ", 0), 0u) << version.out;
    // One line only: the first newline is also the last character.
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1);
  }
}

}  // namespace
