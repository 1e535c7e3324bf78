// plughost with each file call it makes failing in turn, one kind at a time,
// through calls preloaded into it (failing_files.c): every run either
// succeeds with exactly the output of a run without the failure, or ends
// with status 1 and one line that names the file, leaving no temporary file
// and every output that was there as it was. Where plughost made the failed
// call the line gives the system's reason; where the reader module made it,
// the reader's report.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "fault_sweep.h"
#include "plughost_runner.h"
#include "png_file.h"
#include "psd_writer.h"

namespace {

#ifdef FAILING_FILES_PATH

// The kinds of call failed, and the system's words for the error each fails
// with (failing_files.c).
struct Kind {
  const char* name;
  const char* reason;
};
const Kind kKinds[] = {
    {"open", "permission denied"},       {"read", "input/output error"},
    {"seek", "input/output error"},      {"tell", "input/output error"},
    {"write", "no space left on device"}, {"flush", "no space left on device"},
    {"close", "no space left on device"}, {"rename", "permission denied"},
};

psdw::Bytes LayeredDocument() {
  psdw::Layer base = psdw::SolidRgbLayer(0, 0, 3, 4, 200, 100, 50, 160);
  psdw::Layer top = psdw::SolidRgbLayer(1, 1, 3, 3, 10, 220, 30, 255, psdw::kRle);
  top.blendKey = {'l', 'd', 'd', 'g'};  // one info counts
  return psdw::LayeredRgb(3, 4, {base, top}).Build();
}

psdw::Bytes IndexedDocument() {
  psdw::Bytes palette(768);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7);
  return psdw::FlatIndexed(2, 3, palette, {{0, 1, 2}, {3, 4, 255}}).Build();
}

// A command swept: plughost ARGS with files of the test's folder.
struct Case {
  const char* name;
  std::vector<std::string> args;     // names of files in the folder stand for their paths
  std::vector<std::string> outputs;  // written by the run
  std::vector<std::string> inputs;   // read by the run (the module's path besides)
  // Lines some failure of plughost's own calls must give, each after a
  // file's name and ": ".
  std::vector<std::pair<std::string, std::string>> said;
};

class FileSweep {
 public:
  FileSweep(const ScratchDir& dir, const Case& c) : dir(dir), c(c) {
    for (std::string arg : c.args) {
      if (std::filesystem::exists(dir.File(arg)) || Listed(c.outputs, arg)) arg = dir.File(arg);
      args.push_back(arg);
    }
    for (const std::string& name : c.outputs) files.push_back(dir.File(name));
    for (const std::string& name : c.inputs) files.push_back(dir.File(name));
    files.push_back(PSD_MODULE_PATH);
    files.push_back(CONTRAST_MODULE_PATH);
  }

  // Runs the sweep of one kind; answers how many runs had a call failed.
  int Run(const Kind& kind) {
    Prepare();
    const RunResult baseline = RunPlughost(args);
    EXPECT_EQ(baseline.status, 0) << baseline.err;
    std::vector<std::vector<unsigned char>> written;
    for (const std::string& output : c.outputs) written.push_back(FileBytes(dir.File(output)));
    const std::vector<std::string> names = dir.Names();
    return SweepFaults(
        args, FAILING_FILES_PATH, {{"FAILING_FILES_KIND", kind.name}}, "FAILING_FILES_CALL",
        "FAILING_FILES_REPORT", [this] { Prepare(); },
        [&](const RunResult& run) {
          SCOPED_TRACE(kind.name);
          EXPECT_EQ(dir.Names(), names);  // no temporary file left
          const bool succeeded = run.status == 0;
          if (succeeded) {
            EXPECT_EQ(run.out, baseline.out);
            EXPECT_EQ(run.err, baseline.err);
          } else {
            EXPECT_EQ(run.status, 1);
            CheckLine(OneLine(run.err), kind);
            lines.insert(OneLine(run.err));
          }
          for (size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ(FileBytes(dir.File(c.outputs[i])), succeeded ? written[i] : kEarlierOutput)
                << c.outputs[i];
        });
  }

  // Whether a failure gave the line `text` after the path of `name`.
  bool Said(const std::string& name, const std::string& text) const {
    return lines.count(dir.File(name) + ": " + text) == 1;
  }

 private:
  static bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  void Prepare() {
    for (const std::string& output : c.outputs) dir.Put(output, kEarlierOutput);
  }

  // The line of a failed run names a file of the run and says why: the
  // system's reason when plughost made the call, else the reader's refusal.
  void CheckLine(const std::string& line, const Kind& kind) {
    ASSERT_NE(line, "");
    bool named = false;
    for (const std::string& file : files) named = named || line.rfind(file + ": ", 0) == 0;
    EXPECT_TRUE(named) << "[" << line << "]";
    EXPECT_EQ(line.find("Write Error"), std::string::npos) << line;
    // A call of the reader's that failed leaves it nothing to report but
    // its refusal; plughost's own reading found nothing wrong.
    if (line.find(": the reader refused it without a reason: ") != std::string::npos) return;
    const std::string reason = std::string("(") + kind.reason + ")";
    EXPECT_TRUE(line.size() >= reason.size() &&
                line.compare(line.size() - reason.size(), reason.size(), reason) == 0)
        << "[" << line << "]";
  }

  const ScratchDir& dir;
  const Case& c;
  std::vector<std::string> args;
  std::vector<std::string> files;  // what a failure's line may name
  std::set<std::string> lines;     // of the failed runs so far
};

TEST(FailingFiles, EveryCallOfEachKindInEachCommand) {
  ScratchDir dir;
  dir.Put("layered.psd", LayeredDocument());
  dir.Put("indexed.psd", IndexedDocument());
  WritePngFile(dir.File("in.png"), PngFile{2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, 4,
                                           {255, 0, 0, 255, 0, 255, 0, 128,
                                            10, 20, 30, 40, 50, 60, 70, 80},
                                           {}});
  dir.Put("in.bin", {100, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0, 0});  // absolute, contrast 0.5
  const Case cases[] = {
      {"load",
       {"load", "layered.psd", "out.png"},
       {"out.png"},
       {"layered.psd"},
       {{"out.png", "cannot write (no space left on device)"},
        {"out.png", "cannot put the finished file in place (permission denied)"}}},
      {"indexed load", {"load", "indexed.psd", "out.png"}, {"out.png"}, {"indexed.psd"}, {}},
      {"info",
       {"info", "layered.psd", "indexed.psd"},
       {},
       {"layered.psd", "indexed.psd"},
       {{"layered.psd", "cannot be read (input/output error)"},
        {"indexed.psd", "cannot be read (input/output error)"}}},
      {"info --json", {"info", "layered.psd", "--json"}, {}, {"layered.psd"}, {}},
      {"document filter", {"filter", "layered.psd", "out.png", "--contrast", "0.3"}, {"out.png"},
       {"layered.psd"}, {}},
      {"png filter",
       {"filter", "in.png", "out.png", "--settings", "in.bin", "--save-settings", "saved.bin"},
       {"out.png", "saved.bin"},
       {"in.png", "in.bin"},
       {{"in.png", "cannot be read (input/output error)"},
        {"in.png", "cannot be read (permission denied)"},
        {"in.bin", "cannot read the settings file (input/output error)"},
        {"saved.bin", "cannot write (no space left on device)"}}},
      {"curve",
       {"curve", "--contrast", "0.4", "out.csv"},
       {"out.csv"},
       {},
       {{"out.csv", "cannot write (no space left on device)"}}},
      {"curve plot", {"curve", "--settings", "in.bin", "out.png"}, {"out.png"}, {"in.bin"}, {}},
      // The module is opened by the dynamic loader, whose calls are not
      // counted: what describe itself opens, natively none.
      {"describe", {"describe", PSD_MODULE_PATH}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileSweep sweep(dir, c);
    int failed = 0;
    for (const Kind& kind : kKinds) failed += sweep.Run(kind);
    for (const auto& [name, text] : c.said) EXPECT_TRUE(sweep.Said(name, text)) << name << ": " << text;
    if (c.args[0] != "describe") {
      EXPECT_GT(failed, 3);
    }
  }
}

#else

TEST(FailingFiles, EveryCallOfEachKindInEachCommand) {
  GTEST_SKIP() << "no file calls to preload in this build";
}

#endif

}  // namespace
