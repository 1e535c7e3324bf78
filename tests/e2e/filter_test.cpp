// plughost filter: the contrast module run over PNG and document inputs
// through the host protocol, its settings block, and an interrupted pass.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>

#include "plughost_runner.h"
#include "png_file.h"
#include "psd_writer.h"

namespace {

// A 16-bit RGBA picture of two pixels, one row each, in rows rows.
PngFile Rgba16(const std::vector<std::array<uint16_t, 4>>& pixels, int rows = 1) {
  PngFile png;
  png.width = static_cast<int>(pixels.size());
  png.height = rows;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  png.bitDepth = 16;
  png.channels = 4;
  // The same pixels are repeated for each row: {{1, 2, 3, 4}} with `rows` 4 is a picture 1 wide
  // and 4 high, with 16 samples.
  for (int y = 0; y < rows; ++y)
    for (const auto& p : pixels) png.samples.insert(png.samples.end(), p.begin(), p.end());
  return png;
}

PngFile ReadOutput(const std::string& path) {
  PngFile png;
  std::string error;
  // EXPECT, since gtest's ASSERT cannot be used in a function that returns a value. After a failed
  // read the caller still gets a picture and goes on to its own comparisons.
  EXPECT_TRUE(ReadPngFile(path, &png, &error)) << error;
  return png;
}

TEST(Filter, Rgba16WithKnownSettings) {
  const PngFile input = Rgba16({{60000, 0, 0, 1234}, {1000, 2000, 3000, 65535}});
  struct Case {
    std::vector<std::string> settings;
    std::vector<uint16_t> expected;  // both pixels, alpha as read
  };
  // The expected values fit one shift per pixel, cut toward zero, added to the three colours and
  // clamped to 0..65535. At contrast -0.5 the shift is 32767.5 less the largest colour in absolute
  // mode, less their mean in derived mode. For 60000, 0, 0 that is -27232 (giving 32768, 0, 0) or
  // 32767.5 - 20000 = 12767 (giving 65535, 12767, 12767). Brightness 0.5 shifts by 32767.
  const Case cases[] = {
      {{"--contrast", "-0.5", "--mode", "absolute"},
       {32768, 0, 0, 1234, 30767, 31767, 32767, 65535}},
      {{"--contrast", "-0.5", "--mode", "derived"},
       {65535, 12767, 12767, 1234, 31767, 32767, 33767, 65535}},
      {{"--contrast", "-0.5"},  // derived is the default
       {65535, 12767, 12767, 1234, 31767, 32767, 33767, 65535}},
      {{"--brightness", "0.5"}, {65535, 32767, 32767, 1234, 33767, 34767, 35767, 65535}},
      {{"--brightness", "-1"}, {0, 0, 0, 1234, 0, 0, 0, 65535}},
      {{}, {60000, 0, 0, 1234, 1000, 2000, 3000, 65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.settings));
    ScratchDir dir;
    WritePngFile(dir.File("in.png"), input);
    std::vector<std::string> args{"filter", dir.File("in.png"), dir.File("out.png")};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    const RunResult run = RunPlughost(args);
    // ASSERT leaves the whole test, later cases included, as a failed run has no output worth
    // comparing.
    ASSERT_EQ(run.status, 0) << run.err;
    const PngFile output = ReadOutput(dir.File("out.png"));
    EXPECT_EQ(output.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(output.bitDepth, 16);
    EXPECT_EQ(output.samples, c.expected);
  }
}

// 8-bit samples are widened by 257; gray stays gray, alpha comes through.
TEST(Filter, EightBitGrayAlphaIsWidened) {
  PngFile input;
  input.width = 3;
  input.height = 1;
  input.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  input.bitDepth = 8;
  input.channels = 2;
  // Three pixels of gray and alpha in turn: (0, 255), (128, 7), (255, 0).
  input.samples = {0, 255, 128, 7, 255, 0};
  ScratchDir dir;
  WritePngFile(dir.File("in.png"), input);
  const RunResult same = RunPlughost({"filter", dir.File("in.png"), dir.File("same.png")});
  ASSERT_EQ(same.status, 0) << same.err;
  const PngFile output = ReadOutput(dir.File("same.png"));
  EXPECT_EQ(output.colorType, PNG_COLOR_TYPE_GRAY_ALPHA);
  EXPECT_EQ(output.bitDepth, 16);
  // 128 * 257 = 32896 and 7 * 257 = 1799; 255 lands exactly on 65535.
  EXPECT_EQ(output.samples, (std::vector<uint16_t>{0, 65535, 32896, 1799, 65535, 0}));

  const RunResult brighter =
      RunPlughost({"filter", dir.File("in.png"), dir.File("brighter.png"), "--brightness", "0.5"});
  ASSERT_EQ(brighter.status, 0) << brighter.err;
  // The shift of 32767 is added after widening: 0 becomes 32767, while 32896 + 32767 is past the
  // top and is held at 65535. The alpha values are those of the first run.
  EXPECT_EQ(ReadOutput(dir.File("brighter.png")).samples,
            (std::vector<uint16_t>{32767, 65535, 65535, 1799, 65535, 0}));
}

// A document goes through the reader module first; its samples come out of
// the storage times 256.
TEST(Filter, DocumentInput) {
  ScratchDir dir;
  const std::string in =
      dir.Put("in.psd", psdw::FlatRgb(1, 2, {{{255, 0}}, {{0, 1}}, {{128, 2}}}).Build());
  const RunResult run = RunPlughost({"filter", in, dir.File("out.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  const PngFile output = ReadOutput(dir.File("out.png"));
  EXPECT_EQ(output.colorType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(output.bitDepth, 16);
  // The document was given plane by plane, the PNG holds pixel by pixel: (255, 0, 128) and then
  // (0, 1, 2). At times 256 a full 255 becomes 65280, not the 65535 that an 8-bit PNG sample would
  // give.
  EXPECT_EQ(output.samples, (std::vector<uint16_t>{65280, 0, 32768, 0, 256, 512}));

  // A document the reader refuses: its report, and nothing written.
  psdw::Document cmyk = psdw::FlatGray(1, 1, {{0}});
  cmyk.header.mode = 4;
  const RunResult refused =
      RunPlughost({"filter", dir.Put("cmyk.psd", cmyk.Build()), dir.File("cmyk.png")});
  // A document refused for its kind ends with 3, while the inputs of the next test, which cannot
  // be read at all, end with 1.
  EXPECT_EQ(refused.status, 3);
  EXPECT_NE(refused.err.find("CMYK at 8 bits per channel is not supported"), std::string::npos) << refused.err;
  // The whole listing is compared, so a file left behind under some other name fails here as
  // cmyk.png would.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"cmyk.psd", "in.psd", "out.png"}));
}

// Inputs the filter cannot read: one line each, nothing written.
TEST(Filter, InputsItCannotRead) {
  // The cut PNG has its full eight-byte signature and stops inside the first chunk's type, so it
  // is taken for a PNG and fails in the reading. Bytes without that signature are tried as a
  // document, hence the PSD reason for "hello".
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;  // empty: no file
    const char* reason;
  } cases[] = {
      {"missing", {}, "no such file"},
      {"cut PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'},
       "not a readable PNG (Read Error)"},
      {"neither", {'h', 'e', 'l', 'l', 'o'}, "not a PSD document (no 8BPS signature)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string in = c.bytes.empty() ? dir.File("in") : dir.Put("in", c.bytes);
    // Taken after the input is in place, so the comparison holds both for the case with a file and
    // for the one without.
    const std::vector<std::string> before = dir.Names();
    const RunResult run = RunPlughost({"filter", in, dir.File("out.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, in + ": " + c.reason + "\n");
    EXPECT_EQ(dir.Names(), before);
  }
}

// The 16 bytes of a settings file: version, mode (0 derived, 1 absolute), contrast and brightness,
// four bytes each at offsets 0, 4, 8 and 12, in the byte order of the machine running the test.
std::vector<unsigned char> Block(uint32_t version, int32_t absolute, float contrast,
                                 float brightness) {
  std::vector<unsigned char> block(16);
  std::memcpy(block.data(), &version, 4);
  std::memcpy(block.data() + 4, &absolute, 4);
  std::memcpy(block.data() + 8, &contrast, 4);
  std::memcpy(block.data() + 12, &brightness, 4);
  return block;
}

TEST(Filter, SettingsRoundTrip) {
  ScratchDir dir;
  WritePngFile(dir.File("in.png"), Rgba16({{60000, 100, 40000, 9}, {20000, 30000, 10, 65535}}));
  const RunResult first =
      RunPlughost({"filter", dir.File("in.png"), dir.File("first.png"), "--contrast", "0.25",
                   "--brightness", "-0.125", "--mode", "absolute", "--save-settings",
                   dir.File("saved.bin")});
  ASSERT_EQ(first.status, 0) << first.err;
  // 0.25 and -0.125 are exact in binary, so the values parsed from the arguments can be compared
  // byte for byte. A value such as 0.1 would depend on how it was rounded.
  EXPECT_EQ(FileBytes(dir.File("saved.bin")), Block(100, 1, 0.25f, -0.125f));

  // No contrast, brightness or mode is given here, so equal pictures mean that the three came from
  // the file.
  const RunResult second = RunPlughost(
      {"filter", dir.File("in.png"), dir.File("second.png"), "--settings", dir.File("saved.bin")});
  ASSERT_EQ(second.status, 0) << second.err;
  const PngFile a = ReadOutput(dir.File("first.png"));
  EXPECT_EQ(a.samples, ReadOutput(dir.File("second.png")).samples);
  // Without this, two runs that both left the picture unchanged would pass as a round trip.
  EXPECT_NE(a.samples, ReadOutput(dir.File("in.png")).samples);

  // A block plughost refuses before any pass: nothing is written.
  const std::string wrong = dir.Put("wrong.bin", Block(99, 0, 0.5f, 0.0f));
  const RunResult refused =
      RunPlughost({"filter", dir.File("in.png"), dir.File("refused.png"), "--settings", wrong,
                   "--save-settings", dir.File("refused.bin")});
  EXPECT_NE(refused.status, 0);
  EXPECT_EQ(refused.err, wrong + ": settings version 99; the filter takes 100\n");
  // Neither refused.png nor refused.bin is there: the refusal also comes before the settings asked
  // for with --save-settings are written.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"first.png", "in.png", "saved.bin",
                                                   "second.png", "wrong.bin"}));
}

// Settings files are taken as the setup dialog would: anything else is
// refused with the reason before any pass, and nothing is written.
TEST(Filter, SettingsFilesCheckedLikeTheDialog) {
  const float nan = std::nanf("");
  const float inf = HUGE_VALF;
  std::vector<unsigned char> longer = Block(100, 0, 0.5f, 0.0f);
  longer.insert(longer.end(), {0, 0});
  std::vector<unsigned char> shorter = Block(100, 0, 0.5f, 0.0f);
  shorter.pop_back();
  // Each case spoils one thing in an otherwise valid block, so the reason expected does not depend
  // on the order of the checks. NaN has a reason of its own because it compares false with both -1
  // and 1, and a test for being below or above the range would let it through.
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* reason;
  } cases[] = {
      {"18 bytes", longer, "a settings file is exactly 16 bytes; this one has more"},
      {"15 bytes", shorter, "a settings file is exactly 16 bytes; this one has 15"},
      {"version 101", Block(101, 0, 0.5f, 0.0f), "settings version 101; the filter takes 100"},
      {"mode 7", Block(100, 7, 0.5f, 0.0f), "mode 7 is none the filter knows (0 derived, 1 absolute)"},
      {"contrast 5", Block(100, 0, 5.0f, 0.0f), "contrast 5 is outside -1 to 1"},
      {"infinite contrast", Block(100, 1, -inf, 0.0f), "contrast -inf is outside -1 to 1"},
      {"NaN brightness", Block(100, 0, 0.0f, nan), "brightness is not a number"},
      {"brightness just above 1", Block(100, 0, 0.0f, 1.0001f), "brightness 1.0001 is outside -1 to 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WritePngFile(dir.File("in.png"), Rgba16({{1, 2, 3, 4}}));
    const std::string settings = dir.Put("s.bin", c.bytes);
    // Both commands that take --settings here must refuse the file with the same words.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"filter", dir.File("in.png"), dir.File("out.png")},
          {"curve", dir.File("out.png")}}) {
      std::vector<std::string> all = args;
      all.insert(all.end(), {"--settings", settings});
      // The interrupt is set for row 0, so a filter pass that did start would end with status 130
      // and another message. Status 1 with the reason alone shows that the file was refused first.
      const RunResult run = RunPlughost(all, {{"PLUGHOST_INTERRUPT_AT_ROW", "0"}});
      EXPECT_EQ(run.status, 1) << args[0];
      EXPECT_EQ(run.err, settings + ": " + c.reason + "\n");
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.png", "s.bin"}));
  }
  ScratchDir dir;
  // Kept out of the loop, whose cases all put a settings file in place.
  const RunResult missing =
      RunPlughost({"curve", dir.File("c.csv"), "--settings", dir.File("none.bin")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, dir.File("none.bin") + ": cannot open the settings file (no such file or directory)\n");
}

// SIGINT during the pass: the next abort query stops it, and neither the
// picture nor the settings are written.
TEST(Filter, InterruptedPassWritesNothing) {
  // Row 0 stops the pass before any row is done, row 2 with part of the four-row picture behind
  // it; the message must name that same row.
  for (const char* row : {"0", "2"}) {
    SCOPED_TRACE(row);
    ScratchDir dir;
    WritePngFile(dir.File("in.png"), Rgba16({{1, 2, 3, 4}}, 4));
    const RunResult run =
        RunPlughost({"filter", dir.File("in.png"), dir.File("out.png"), "--brightness", "0.5",
                     "--save-settings", dir.File("saved.bin")},
                    {{"PLUGHOST_INTERRUPT_AT_ROW", row}});
    // 128 plus 2, the number of SIGINT, as shells report a program ended by that signal.
    EXPECT_EQ(run.status, 130);
    EXPECT_NE(run.err.find(std::string("interrupted; the filter stopped at row ") + row +
                           "; nothing written"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.png"});
  }
}

// With stderr a terminal the progress messages draw a bar, one frame per
// step of the percentage, ending at 100% and then a new line; the writing
// of the PNG draws its own. --quiet draws neither.
TEST(Filter, ProgressBarOnTerminal) {
  ScratchDir dir;
  WritePngFile(dir.File("in.png"), Rgba16({{1, 2, 3, 4}}, 4));
  const RunResult run = RunPlughost(
      {"filter", dir.File("in.png"), dir.File("out.png"), "--brightness", "0.5"}, {}, true);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bar(40, '#');
  // Four rows make four steps of 25%, and a step fills 10 of the bar's 40 places. A frame starts
  // with "\r" to draw over the one before it; the closing "\r\n" is how a terminal by default
  // passes on a line feed.
  const auto frames = [&](const std::string& label) {
    return "\r" + label + " [" + bar.substr(0, 10) + std::string(30, ' ') + "]  25%" +
           "\r" + label + " [" + bar.substr(0, 20) + std::string(20, ' ') + "]  50%" +
           "\r" + label + " [" + bar.substr(0, 30) + std::string(10, ' ') + "]  75%" +
           "\r" + label + " [" + bar + "] 100%\r\n";
  };
  // Compared whole, so a frame at 0%, a repeated frame or any other text on stderr fails the test.
  EXPECT_EQ(run.err, frames("filtering") + frames("writing"));

  // Writes over the out.png of the first run, which must not bring a message either.
  const RunResult quiet = RunPlughost(
      {"filter", dir.File("in.png"), dir.File("out.png"), "--brightness", "0.5", "-q"}, {}, true);
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

}  // namespace
