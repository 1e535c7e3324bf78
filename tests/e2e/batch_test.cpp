// Many files at once: each into the folder under its own name, past the
// ones that fail, a line a file and a summary; and the transfer curve.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "plughost_runner.h"
#include "png_file.h"
#include "psd_writer.h"

namespace {

psdw::Bytes Gray(uint8_t value) { return psdw::FlatGray(1, 2, {{value, value}}).Build(); }

TEST(Batch, EachFileIntoTheFolderPastFailures) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("out"));
  std::filesystem::create_directory(dir.File("other"));
  const std::string a = dir.Put("a.psd", Gray(10));
  const std::string bad = dir.Put("bad.psd", {'n', 'o'});
  const std::string b = dir.Put("b.document", Gray(20));
  const std::string again = dir.Put("other/a.psd", Gray(30));
  const RunResult run = RunPlughost({"load", a, bad, b, again, "--out-dir", dir.File("out")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, a + " -> " + dir.File("out/a.png") + "\n" + b + " -> " +
                         dir.File("out/b.png") + "\n2 of 4 files done, 2 failed\n");
  EXPECT_EQ(run.err, bad + ": not a PSD document (no 8BPS signature)\n" + again +
                         ": its output " + dir.File("out/a.png") + " is also " + a + "'s\n");
  PngFile png;
  std::string error;
  ASSERT_TRUE(ReadPngFile(dir.File("out/a.png"), &png, &error)) << error;
  EXPECT_EQ(png.samples, (std::vector<uint16_t>{10, 10}));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.psd", "b.document", "bad.psd", "other", "out"}));

  // --quiet leaves the failures only; all done is status 0.
  const RunResult quiet = RunPlughost({"load", a, bad, "--out-dir", dir.File("out"), "-q"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, bad + ": not a PSD document (no 8BPS signature)\n");
  // On a terminal, a line a file as each begins, then its writing's bar.
  const RunResult shown = RunPlughost({"load", a, b, "--out-dir", dir.File("out")}, {}, true);
  EXPECT_EQ(shown.status, 0);
  const std::string bar = "\rwriting [" + std::string(40, '#') + "] 100%\r\n";
  EXPECT_EQ(shown.err, "[1/2] " + a + "\r\n" + bar + "[2/2] " + b + "\r\n" + bar);
}

// A PNG of one gray pixel, as a filter's input.
void WriteOneGrayPixel(const std::string& path) {
  PngFile input;
  input.width = input.height = 1;
  input.colorType = 0;
  input.bitDepth = 8;
  input.channels = 1;
  input.samples = {100};
  WritePngFile(path, input);
}

TEST(Batch, FilterNeverWritesOverItsInput) {
  ScratchDir dir;
  WriteOneGrayPixel(dir.File("in.png"));
  const std::vector<unsigned char> before = FileBytes(dir.File("in.png"));
  const RunResult run = RunPlughost({"filter", dir.File("in.png"), "--out-dir", dir.File("")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, dir.File("in.png") + ": its output " + dir.File("in.png") +
                         " is the input itself\n");
  EXPECT_EQ(FileBytes(dir.File("in.png")), before);

  const RunResult nowhere = RunPlughost({"filter", dir.File("in.png"), "--out-dir", dir.File("no")});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.err, dir.File("no") + ": no such folder to write into\n");
}

// No output of a batch is any of its inputs, whatever its own input is.
TEST(Batch, NoOutputIsAnotherInput) {
  ScratchDir dir;
  const std::string document = dir.Put("in.psd", Gray(40));
  const std::string png = dir.File("in.png");
  WriteOneGrayPixel(png);
  const std::vector<unsigned char> pngBefore = FileBytes(png);
  const RunResult run = RunPlughost({"filter", document, png, "--out-dir", dir.File("")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, document + ": its output " + png + " is " + png + ", another input\n" + png +
                         ": its output " + png + " is the input itself\n");
  EXPECT_EQ(FileBytes(png), pngBefore);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.png", "in.psd"}));
}

// One file at a time too: no output, and no settings file, is the input or
// the other output; nothing at all is written then.
TEST(Batch, NoOutputIsTheInputOrTheOtherOutput) {
  ScratchDir dir;
  const std::string document = dir.Put("doc.psd", Gray(40));
  const std::string png = dir.File("in.png");
  WriteOneGrayPixel(png);
  const std::vector<unsigned char> documentBefore = FileBytes(document), pngBefore = FileBytes(png);
  const std::string out = dir.File("out.png");
  // Other names of the same files: a hard link and a symbolic link.
  const std::string hard = dir.File("hard.psd"), soft = dir.File("soft.png");
  ASSERT_EQ(link(document.c_str(), hard.c_str()), 0);
  ASSERT_EQ(symlink("in.png", soft.c_str()), 0);
  // A settings file to read, and a link to it.
  const std::string settings = dir.File("s.bin"), settingsLink = dir.File("s-link.bin");
  ASSERT_EQ(RunPlughost({"filter", png, out, "--save-settings", settings}).status, 0);
  std::remove(out.c_str());
  ASSERT_EQ(symlink("s.bin", settingsLink.c_str()), 0);
  const std::vector<unsigned char> settingsBefore = FileBytes(settings);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"load", document, document}, document + ": its output " + document + " is the input itself"},
      {{"filter", png, png}, png + ": its output " + png + " is the input itself"},
      {{"filter", png, out, "--save-settings", png}, png + ": its settings file " + png + " is the input itself"},
      {{"filter", png, out, "--save-settings", out}, png + ": its settings file " + out + " is its output too"},
      {{"load", document, hard}, document + ": its output " + hard + " is the input itself"},
      {{"filter", soft, png}, soft + ": its output " + png + " is the input itself"},
      {{"filter", png, soft}, png + ": its output " + soft + " is the input itself"},
      {{"filter", png, out, "--save-settings", soft}, png + ": its settings file " + soft + " is the input itself"},
      {{"filter", png, settingsLink, "--settings", settings}, png + ": its output " + settingsLink + " is the settings file it reads"},
      {{"curve", "--settings", settings, settingsLink}, settingsLink + ": is the settings file it reads; nothing written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult run = RunPlughost(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message + "\n");
    EXPECT_EQ(FileBytes(document), documentBefore);
    EXPECT_EQ(FileBytes(png), pngBefore);
    EXPECT_EQ(FileBytes(settings), settingsBefore);
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"doc.psd", "hard.psd", "in.png", "s-link.bin", "s.bin", "soft.png"}));
  }
}

// A batch keeps the reader module it loaded for its first file; one it can't
// load (here a filter module, loaded and then refused for its category) is
// tried again for each file, which fails alike, after a missing input is
// named as such.
TEST(Batch, AReaderThatCannotBeLoadedFailsEachFileAlike) {
  ScratchDir dir;
  const std::string a = dir.Put("a.psd", Gray(10));
  const std::string b = dir.Put("b.psd", Gray(20));
  const std::string gone = dir.File("gone.psd");
  const RunResult run = RunPlughost({"load", a, gone, b, "--null", "--reader", CONTRAST_MODULE_PATH});
  EXPECT_EQ(run.status, 1);
  const std::string refused =
      std::string(CONTRAST_MODULE_PATH) + " is a filter; --reader takes a reader such as PSD.bmi\n";
  EXPECT_EQ(run.err, refused + gone + ": no such file\n" + refused);
  EXPECT_EQ(run.out, "0 of 3 files done, 3 failed\n");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// PLUGHOST_MEMORY_LOG: a line a file of the batch, and nothing else of the
// batch changed; a log that can't be written is said once and the batch
// still goes on to the same end.
TEST(Batch, MemoryLogALineAFileAndNothingElse) {
  ScratchDir dir;
  const std::string a = dir.Put("a.psd", Gray(10));
  const std::string bad = dir.Put("bad.psd", {'n', 'o'});
  const std::vector<std::string> args = {"load", a, bad, a, "--null"};
  const RunResult plain = RunPlughost(args);
  EXPECT_EQ(plain.status, 1);

  const RunResult logged = RunPlughost(args, {{"PLUGHOST_MEMORY_LOG", dir.File("memory.log")}});
  EXPECT_EQ(logged.status, plain.status);
  EXPECT_EQ(logged.out, plain.out);
  EXPECT_EQ(logged.err, plain.err);
  const std::vector<unsigned char> bytes = FileBytes(dir.File("memory.log"));
  const std::vector<std::string> lines = Lines(std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(lines.size(), 3u);
  const std::string names[] = {a, bad, a};
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    unsigned long long index = 0, privateBytes = 0, virtualBytes = 0, heapBytes = 0;
    int end = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%llu\t%llu\t%llu\t%llu\t%n", &index, &privateBytes, &virtualBytes,
                          &heapBytes, &end),
              4);
    EXPECT_EQ(index, i + 1);
    EXPECT_GT(privateBytes, 0u);
    EXPECT_GE(virtualBytes, privateBytes);
    EXPECT_GT(heapBytes, 0u);
    EXPECT_EQ(lines[i].substr(static_cast<size_t>(end)), names[i]);
  }

  const std::string nowhere = dir.File("no/memory.log");
  const RunResult unwritable = RunPlughost(args, {{"PLUGHOST_MEMORY_LOG", nowhere}});
  EXPECT_EQ(unwritable.status, plain.status);
  EXPECT_EQ(unwritable.out, plain.out);
  EXPECT_EQ(unwritable.err,
            "plughost: cannot write the memory log " + nowhere + ": no such file or directory\n" + plain.err);
}

// The curve is the filter's answer for every level: the same as filtering
// a picture of those levels.
TEST(Curve, CsvOfEveryLevelAndAPlot) {
  ScratchDir dir;
  const RunResult run = RunPlughost({"curve", dir.File("c.csv"), "--brightness", "0.5"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<unsigned char> bytes = FileBytes(dir.File("c.csv"));
  const std::vector<std::string> lines = Lines(std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(lines.size(), 65537u);
  EXPECT_EQ(lines[0], "input,output");
  EXPECT_EQ(lines[1], "0,32767");
  EXPECT_EQ(lines[1001], "1000,33767");
  EXPECT_EQ(lines[65536], "65535,65535");

  const RunResult plot = RunPlughost({"curve", dir.File("c.png"), "--contrast", "0.5"});
  ASSERT_EQ(plot.status, 0) << plot.err;
  PngFile png;
  std::string error;
  ASSERT_TRUE(ReadPngFile(dir.File("c.png"), &png, &error)) << error;
  EXPECT_EQ(png.channels, 3);
  EXPECT_GT(png.width, 512);
  EXPECT_GT(png.height, 512);
}

}  // namespace
