// Every option changes what each command it belongs to does. plughost's own
// table of options (args.h) is walked: each option of a command needs a
// case here, two runs that differ in that option only, and the two must end
// differently (status, stdout, stderr or the files left). An option parsed
// into a field that no command reads fails by name, with or without a case.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands/args.h"
#include "commands/commands.h"
#include "plughost_runner.h"
#include "png_file.h"
#include "psd_writer.h"

namespace {

struct Case {
  const char* option;
  const char* command;  // "" for an option of every command
  std::vector<std::string> without;
  std::vector<std::string> with;
};

// Names are of the fixture folder's files, which each run has a fresh copy of.
const Case kCases[] = {
    {"--help", "", {"load", "a.psd", "o.png"}, {"load", "a.psd", "o.png", "--help"}},
    {"--version", "", {"load", "a.psd", "o.png"}, {"--version", "load", "a.psd", "o.png"}},
    {"--quiet", "", {"load", "a.psd", "b.psd", "--out-dir", "d1"}, {"-q", "load", "a.psd", "b.psd", "--out-dir", "d1"}},
    {"--verbose", "", {"load", "a.psd", "o.png"}, {"-v", "load", "a.psd", "o.png"}},
    {"--json", "info", {"info", "a.psd"}, {"info", "a.psd", "--json"}},
    {"--module", "info", {"info", "a.psd"}, {"info", "a.psd", "--module", "none.bmi"}},
    {"--reader", "info", {"info", "a.psd"}, {"info", "a.psd", "--reader", "none.bmi"}},
    {"--null", "load", {"load", "a.psd", "b.psd", "--out-dir", "d1"}, {"load", "a.psd", "b.psd", "--null"}},
    {"--out-dir", "load", {"load", "a.psd", "--out-dir", "d1"}, {"load", "a.psd", "--out-dir", "d2"}},
    {"--png-level", "load", {"load", "a.psd", "o.png", "--png-level", "0"}, {"load", "a.psd", "o.png", "--png-level", "9"}},
    {"--module", "load", {"load", "a.psd", "o.png"}, {"load", "a.psd", "o.png", "--module", "none.bmi"}},
    {"--reader", "load", {"load", "a.psd", "o.png"}, {"load", "a.psd", "o.png", "--reader", "none.bmi"}},
    {"--out-dir", "filter", {"filter", "a.png", "--out-dir", "d1"}, {"filter", "a.png", "--out-dir", "d2"}},
    {"--png-level", "filter", {"filter", "a.png", "o.png", "--png-level", "0"}, {"filter", "a.png", "o.png", "--png-level", "9"}},
    {"--contrast", "filter", {"filter", "a.png", "o.png"}, {"filter", "a.png", "o.png", "--contrast", "0.5"}},
    {"--brightness", "filter", {"filter", "a.png", "o.png"}, {"filter", "a.png", "o.png", "--brightness", "0.5"}},
    {"--mode", "filter", {"filter", "a.png", "o.png", "--contrast", "-0.5", "--mode", "derived"}, {"filter", "a.png", "o.png", "--contrast", "-0.5", "--mode", "absolute"}},
    {"--settings", "filter", {"filter", "a.png", "o.png"}, {"filter", "a.png", "o.png", "--settings", "s.bin"}},
    {"--save-settings", "filter", {"filter", "a.png", "o.png"}, {"filter", "a.png", "o.png", "--save-settings", "t.bin"}},
    {"--module", "filter", {"filter", "a.png", "o.png"}, {"filter", "a.png", "o.png", "--module", "none.flt"}},
    {"--reader", "filter", {"filter", "a.psd", "o.png"}, {"filter", "a.psd", "o.png", "--reader", "none.bmi"}},
    {"--png-level", "curve", {"curve", "c.png", "--png-level", "0"}, {"curve", "c.png", "--png-level", "9"}},
    {"--contrast", "curve", {"curve", "c.csv"}, {"curve", "c.csv", "--contrast", "0.5"}},
    {"--brightness", "curve", {"curve", "c.csv"}, {"curve", "c.csv", "--brightness", "0.5"}},
    // Over all 65,536 levels the derived range is the whole scale, so both
    // modes draw one curve; that the mode is taken shows in its clash with a
    // settings file.
    {"--mode", "curve", {"curve", "c.csv", "--settings", "s.bin"}, {"curve", "c.csv", "--settings", "s.bin", "--mode", "derived"}},
    {"--settings", "curve", {"curve", "c.csv"}, {"curve", "c.csv", "--settings", "s.bin"}},
    {"--module", "curve", {"curve", "c.csv"}, {"curve", "c.csv", "--module", "none.flt"}},
    // setup's dialog needs Windows: elsewhere both runs of a pair end alike,
    // before any option is read, and the pair is passed over.
    {"--contrast", "setup", {"setup"}, {"setup", "--contrast", "0.5"}},
    {"--brightness", "setup", {"setup"}, {"setup", "--brightness", "0.5"}},
    {"--mode", "setup", {"setup", "--mode", "derived"}, {"setup", "--mode", "absolute"}},
    {"--settings", "setup", {"setup"}, {"setup", "--settings", "s.bin"}},
    {"--save-settings", "setup", {"setup"}, {"setup", "--save-settings", "t.bin"}},
    {"--module", "setup", {"setup"}, {"setup", "--module", "none.flt"}},
};

// The fixture folder: two small documents, a picture and a settings block
// other than the default one; two empty folders for --out-dir.
void MakeFixtures(const ScratchDir& dir) {
  dir.Put("a.psd", psdw::LayeredRgb(2, 2, {psdw::SolidRgbLayer(0, 0, 2, 2, 200, 100, 50)}).Build());
  dir.Put("b.psd", psdw::FlatGray(2, 1, {{0, 255}}).Build());
  PngFile png;
  png.width = 2;
  png.height = 1;
  png.colorType = PNG_COLOR_TYPE_RGB;
  png.bitDepth = 16;
  png.channels = 3;
  png.samples = {60000, 1000, 30000, 1000, 2000, 3000};
  WritePngFile(dir.File("a.png"), png);
  // Version 100, absolute, contrast 0.25, brightness -0.25 (little-endian floats).
  dir.Put("s.bin", {100, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80, 0x3e, 0, 0, 0x80, 0xbe});
  std::filesystem::create_directory(dir.File("d1"));
  std::filesystem::create_directory(dir.File("d2"));
}

// How a run ended, in a form that does not depend on its folder: status,
// stdout, stderr and every file under the folder with its bytes.
std::string Ending(const std::vector<std::string>& words) {
  ScratchDir dir;
  MakeFixtures(dir);
  const std::vector<std::string> names = {"a.psd", "b.psd", "a.png", "o.png", "c.png", "c.csv",
                                          "s.bin", "t.bin", "none.bmi", "none.flt", "d1", "d2"};
  std::vector<std::string> args;
  for (const std::string& word : words)
    args.push_back(std::find(names.begin(), names.end(), word) != names.end() ? dir.File(word) : word);
  const RunResult run = RunPlughost(args);
  const std::string folder = dir.File("");
  const auto relative = [&](std::string text) {
    for (size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "");
    return text;
  };
  std::string ending = "status " + std::to_string(run.status) + "\nout " + relative(run.out) +
                       "\nerr " + relative(run.err) + "\n";
  std::map<std::string, std::vector<unsigned char>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[relative(entry.path().string())] = FileBytes(entry.path().string());
  for (const auto& [name, bytes] : files) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a: a short name for the bytes
    for (const unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    ending += name + " " + std::to_string(bytes.size()) + " bytes, " + std::to_string(hash) + "\n";
  }
  return ending;
}

TEST(OptionRows, EveryOptionChangesWhatEachOfItsCommandsDoes) {
  for (const KnownOption* option = OptionsBegin(); option != OptionsEnd(); ++option) {
    for (unsigned id = 0; id < kCommandCount; ++id) {
      const Command& command = CommandOf(static_cast<CommandId>(id));
      const bool every = option->commands.IsEvery();
      if (!option->commands.Has(command.id) || (every && id != 0)) continue;
      const std::string commandName = every ? "" : command.name;
      const Case* found = nullptr;
      for (const Case& c : kCases)
        if (option->name == std::string(c.option) && commandName == c.command) found = &c;
      if (found == nullptr) {
        ADD_FAILURE() << option->name << (every ? "" : " for " + commandName)
                      << " has no case here that shows what it changes";
        continue;
      }
      SCOPED_TRACE(std::string(option->name) + " " + commandName);
      const std::string without = Ending(found->without), with = Ending(found->with);
      if (commandName == "setup" && without.find("needs Windows") != std::string::npos &&
          with == without)
        continue;
      EXPECT_NE(without, with) << "the option changed nothing:\n" << with;
    }
  }
}

}  // namespace
