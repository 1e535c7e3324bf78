// plughost with each heap request it makes failing in turn, through a heap
// preloaded into it (failing_heap.c): every run either succeeds as a run
// without the failure does, or ends with status 1 and one line; none aborts,
// leaves a temporary file or touches an output that was there before.
// Small inputs, so that every request of a run can be failed.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

#include "fault_sweep.h"
#include "plughost_runner.h"
#include "png_file.h"
#include "psd_writer.h"

namespace {

#ifdef FAILING_HEAP_PATH

// An RGB document of three layers: a half-transparent base, a layer
// clipped to it and a masked layer, the last two run-length encoded.
psdw::Bytes LayeredDocument() {
  psdw::Layer base = psdw::SolidRgbLayer(0, 0, 4, 6, 200, 100, 50, 160);
  psdw::Layer clipped = psdw::SolidRgbLayer(1, 1, 4, 5, 10, 220, 30, 255, psdw::kRle);
  clipped.clipping = 1;
  psdw::Layer masked = psdw::SolidRgbLayer(0, 2, 3, 6, 90, 90, 250, std::nullopt, psdw::kRle);
  masked.mask = psdw::MaskBlock{0, 2, 2, 6, 0, 0, 0, {}, std::nullopt};
  masked.channels.push_back(psdw::Channel{-2, psdw::kRaw, psdw::PatternPlane(2, 4), std::nullopt,
                                          std::nullopt});
  return psdw::LayeredRgb(4, 6, {base, clipped, masked}).Build();
}

// A hidden group and blend keys the reader does not know: what info counts of
// them takes memory too.
psdw::Bytes GroupedDocument() {
  psdw::Layer marker = psdw::SolidRgbLayer(0, 0, 0, 0, 0, 0, 0);
  marker.tagged = {psdw::SectionDivider(3)};
  psdw::Layer inside = psdw::SolidRgbLayer(0, 0, 2, 2, 9, 9, 9);
  inside.blendKey = {'l', 'd', 'd', 'g'};
  psdw::Layer opening = psdw::SolidRgbLayer(0, 0, 0, 0, 0, 0, 0);
  opening.tagged = {psdw::SectionDivider(1, "vLit")};
  opening.flags = 2;
  return psdw::LayeredRgb(2, 2, {marker, inside, opening}).Build();
}

psdw::Bytes IndexedDocument() {
  psdw::Bytes palette(768);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7);
  return psdw::FlatIndexed(2, 3, palette, {{0, 1, 2}, {3, 4, 255}}).Build();
}

psdw::Bytes GrayDocument(uint8_t value) {
  return psdw::FlatGray(2, 2, {{value, 0}, {255, value}}).Build();
}

// A PNG of 3 x 2 pixels, RGB with alpha, 8 bits a sample.
void WriteRgbaPng(const std::string& path) {
  WritePngFile(path, PngFile{3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, 4,
                             {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                              10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120},
                             {}});
}

// Whether `line` is what a run on `input` may end with when memory ran out:
// plughost's own line, or the report of the loader, a module or the stand-in
// host, which plughost passes on as it does for any failure (the reader
// tells the host only that its load failed).
bool IsOutOfMemoryLine(const std::string& line, const std::string& input) {
  const std::regex noObject(
      "(plughost: )?.+: the module made no object \\(CreateInstance answered null\\)");
  const std::string prefix = input + ": ";
  if (line.rfind(prefix, 0) == 0) {
    const std::string rest = line.substr(prefix.size());
    return std::regex_match(rest, std::regex("out of memory while .+")) ||
           std::regex_match(rest, std::regex("the reader refused it without a reason: .+|the bitmap "
                                             "manager (would not reserve memory for .+|made no storage for it)")) ||
           std::regex_match(rest, noObject) ||
           rest == "the filter answered 0; nothing written";
  }
  const std::regex others[] = {
      std::regex("plughost: out of memory( while .+)?"),  // outside the work on any one file
      std::regex("(plughost: )?.+: cannot load the module: .+"),
      noObject,
  };
  for (const std::regex& form : others)
    if (std::regex_match(line, form)) return true;
  return false;
}

// Runs plughost ARGS with request 0, 1, 2, ... of its heap failing, until a
// run no longer makes the request it was to fail; `check` sees every run.
// Answers how many runs had a request failed.
int SweepRequests(const std::vector<std::string>& args, const std::function<void()>& prepare,
                  const std::function<void(const RunResult&)>& check) {
  return SweepFaults(args, FAILING_HEAP_PATH, {}, "FAILING_HEAP_REQUEST", "FAILING_HEAP_REPORT",
                     prepare, check);
}

// One input, converted or described: a run succeeds with the output and the
// text of a run without failures, or fails with one line and leaves every
// output as it was. Answers the runs that had a request failed.
int SweepOneFile(const ScratchDir& dir, const std::string& input, std::vector<std::string> args,
                 const std::vector<std::string>& outputs) {
  args.insert(args.begin() + 1, input);
  for (size_t i = 0; i < outputs.size(); ++i) {
    auto named = std::find(args.begin(), args.end(), outputs[i]);
    if (named != args.end()) *named = dir.File(outputs[i]);
  }
  const RunResult baseline = RunPlughost(args);
  EXPECT_EQ(baseline.status, 0) << baseline.err;
  std::vector<std::vector<unsigned char>> written;
  for (const std::string& output : outputs) written.push_back(FileBytes(dir.File(output)));
  const std::vector<std::string> names = dir.Names();
  int ownLines = 0;
  const int injected = SweepRequests(
      args,
      [&] {
        for (const std::string& output : outputs) dir.Put(output, kEarlierOutput);
      },
      [&](const RunResult& run) {
        EXPECT_EQ(dir.Names(), names);  // no temporary file left
        const bool succeeded = run.status == 0;
        if (!succeeded) {
          EXPECT_EQ(run.status, 1);
          EXPECT_EQ(run.out, "");
          const std::string line = OneLine(run.err);
          EXPECT_TRUE(IsOutOfMemoryLine(line, input)) << "[" << run.err << "]";
          if (line.rfind(input + ": out of memory while ", 0) == 0) ++ownLines;
        } else {
          EXPECT_EQ(run.out, baseline.out);
          EXPECT_EQ(run.err, "");
        }
        for (size_t i = 0; i < outputs.size(); ++i)
          EXPECT_EQ(FileBytes(dir.File(outputs[i])), succeeded ? written[i] : kEarlierOutput)
              << outputs[i];
      });
  EXPECT_GT(ownLines, 0);  // plughost's own allocations were among those failed
  return injected;
}

TEST(OutOfMemory, EveryRequestOfALoadAFilterAndAnInfo) {
  struct Case {
    const char* name;
    psdw::Bytes document;  // empty: a PNG
    std::vector<std::string> args;
    std::vector<std::string> outputs;
  };
  const std::vector<std::string> load{"load", "out.png"};
  const Case cases[] = {
      {"layered load", LayeredDocument(), load, {"out.png"}},
      {"indexed load", IndexedDocument(), load, {"out.png"}},
      {"info", LayeredDocument(), {"info"}, {}},
      {"info of groups", GroupedDocument(), {"info"}, {}},
      {"document filter", LayeredDocument(), {"filter", "out.png", "--contrast", "0.3"}, {"out.png"}},
      {"png filter",
       {},
       {"filter", "out.png", "--brightness", "-0.2", "--save-settings", "saved.bin"},
       {"out.png", "saved.bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string input = dir.File("in.png");
    if (c.document.empty()) WriteRgbaPng(input);
    else input = dir.Put("in.psd", c.document);
    EXPECT_GT(SweepOneFile(dir, input, c.args, c.outputs), 20);
  }
}

// A batch goes on past the file that ran out of memory, and says so.
TEST(OutOfMemory, ABatchGoesOnWithTheNextFile) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("out"));
  const std::string a = dir.Put("a.psd", GrayDocument(10));
  const std::string b = dir.Put("b.psd", GrayDocument(20));
  const std::vector<std::string> args{"load", a, b, "--out-dir", dir.File("out")};
  ASSERT_EQ(RunPlughost(args).status, 0);
  const std::string outputs[] = {dir.File("out/a.png"), dir.File("out/b.png")};
  const std::vector<unsigned char> written[] = {FileBytes(outputs[0]), FileBytes(outputs[1])};
  const auto prepare = [&] {
    for (const std::string& output : outputs) std::filesystem::remove(output);
  };
  const int injected = SweepRequests(args, prepare, [&](const RunResult& run) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("out")))  // no temporary file
      EXPECT_TRUE(entry.path() == outputs[0] || entry.path() == outputs[1]) << entry.path();
    if (run.status == 0) {
      for (size_t i = 0; i < 2; ++i) EXPECT_EQ(FileBytes(outputs[i]), written[i]);
      return;
    }
    EXPECT_EQ(run.status, 1);
    const std::string line = OneLine(run.err);
    if (line.rfind("plughost: out of memory", 0) == 0) return;  // before or after the files
    EXPECT_TRUE(IsOutOfMemoryLine(line, a) || IsOutOfMemoryLine(line, b)) << "[" << run.err << "]";
    // The other file is written, and the summary counts the failure.
    const bool firstDone = std::filesystem::exists(outputs[0]);
    EXPECT_NE(firstDone, std::filesystem::exists(outputs[1]));
    EXPECT_EQ(FileBytes(outputs[firstDone ? 0 : 1]), written[firstDone ? 0 : 1]);
    EXPECT_NE(run.out.find("1 of 2 files done, 1 failed\n"), std::string::npos) << run.out;
  });
  EXPECT_GT(injected, 20);
}

#else

TEST(OutOfMemory, EveryRequestOfALoadAFilterAndAnInfo) {
  GTEST_SKIP() << "no heap to preload in this build (the sanitizers keep the heap to themselves)";
}

#endif

}  // namespace
