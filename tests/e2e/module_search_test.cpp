// Where plughost finds its modules when no option names one (the folder
// PLUGHOST_MODULE_DIR names; else beside the program, then the folder above,
// as the release package has them), and the one line it prints when a module
// is found nowhere or can't be loaded.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "plughost_runner.h"
#include "png_file.h"
#include "psd_writer.h"

namespace fs = std::filesystem;

namespace {

psdw::Bytes GrayDocument() { return psdw::FlatGray(1, 2, {{10, 200}}).Build(); }

// A copy of plughost in FOLDER/tools, as the package holds it.
std::string CopyOfPlughost(const ScratchDir& dir, const std::string& folder) {
  fs::create_directories(dir.File(folder + "/tools"));
  const std::string program = dir.File(folder + "/tools/plughost");
  fs::copy_file(PLUGHOST_PATH, program);
  return program;
}

const Environment kNoModuleDir{{"PLUGHOST_MODULE_DIR", ""}};

TEST(ModuleSearch, BesideTheProgramThenTheFolderAbove) {
  ScratchDir dir;
  const std::string program = CopyOfPlughost(dir, "package");
  fs::copy_file(PSD_MODULE_PATH, dir.File("package/PSD.bmi"));
  fs::copy_file(CONTRAST_MODULE_PATH, dir.File("package/Contrast.flt"));
  const std::string in = dir.Put("in.psd", GrayDocument());

  // From the folder above, both modules.
  EXPECT_EQ(RunPlughostAt(program, {"info", in}, kNoModuleDir).status, 0);
  const RunResult filtered = RunPlughostAt(program, {"filter", in, dir.File("out.png")}, kNoModuleDir);
  EXPECT_EQ(filtered.status, 0) << filtered.err;

  // A module beside the program comes first, even one that does not load.
  const std::string beside = dir.Put("package/tools/PSD.bmi", {'M', 'Z'});
  const RunResult first = RunPlughostAt(program, {"info", in}, kNoModuleDir);
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.err.find("plughost: " + beside + ": cannot load the module: "), 0u) << first.err;

  // The variable's folder, then an option, come before both.
  EXPECT_EQ(RunPlughostAt(program, {"info", in}, {{"PLUGHOST_MODULE_DIR", dir.File("package")}}).status, 0);
  for (const char* option : {"--reader", "--module"}) {
    const RunResult chosen = RunPlughostAt(program, {"info", in, option, PSD_MODULE_PATH},
                                           {{"PLUGHOST_MODULE_DIR", dir.File("nowhere")}});
    EXPECT_EQ(chosen.status, 0) << option << ": " << chosen.err;
  }
}

// One line each: the module, what is wrong, and for a module found nowhere
// the places looked in and how to choose one; a module of the other kind,
// given or found, is named as such.
TEST(ModuleSearch, ModulesFoundNowhereOrNotLoaded) {
  ScratchDir dir;
  const std::string program = CopyOfPlughost(dir, "bare");
  const std::string psd = dir.Put("in.psd", GrayDocument());
  const std::string png = dir.File("in.png");
  WritePngFile(png, PngFile{1, 1, PNG_COLOR_TYPE_GRAY, 8, 1, {128}, {}});
  const std::string noExports = fs::path(PLUGHOST_PATH).parent_path() / "libbmm.so";
  const std::string out = dir.File("out.png");
  const std::string swapped = dir.File("swapped/PSD.bmi");
  fs::create_directory(dir.File("swapped"));
  fs::copy_file(CONTRAST_MODULE_PATH, swapped);
  const std::string choose = "name one with --reader PATH, or its folder with PLUGHOST_MODULE_DIR";
  const struct {
    const char* what;
    std::vector<std::string> args;
    Environment environment;
    std::string line;
  } cases[] = {
      {"reader found nowhere", {"info", psd}, kNoModuleDir,
       "plughost: PSD.bmi: no such module beside plughost (" + dir.File("bare/tools/") +
           ") or in the folder above (" + dir.File("bare/") + "); " + choose},
      {"filter found nowhere", {"filter", png, out}, kNoModuleDir,
       "Contrast.flt: no such module beside plughost (" + dir.File("bare/tools/") +
           ") or in the folder above (" + dir.File("bare/") +
           "); name one with --module PATH, or its folder with PLUGHOST_MODULE_DIR"},
      {"not in the variable's folder", {"load", psd, out}, {{"PLUGHOST_MODULE_DIR", dir.File("none")}},
       "PSD.bmi: no such module in " + dir.File("none/") + " (the folder PLUGHOST_MODULE_DIR names); " +
           choose},
      {"no such file", {"info", psd, "--reader", dir.File("gone.bmi")}, {},
       "plughost: " + dir.File("gone.bmi") + ": cannot load the module: no such file"},
      {"a folder", {"load", psd, out, "--reader", dir.File("bare")}, {},
       dir.File("bare") + ": cannot load the module: a folder, not a module file"},
      {"a library without the exports", {"filter", png, out, "--module", noExports}, {},
       noExports + ": cannot load the module: exports none of LibDescription, LibNumberClasses, "
                   "LibClassDesc and LibVersion: not a plug-in module"},
      {"a filter as the reader", {"load", psd, out, "--reader", CONTRAST_MODULE_PATH}, {},
       std::string(CONTRAST_MODULE_PATH) + " is a filter; --reader takes a reader such as PSD.bmi"},
      {"a reader as the filter", {"filter", png, out, "--module", PSD_MODULE_PATH}, {},
       std::string(PSD_MODULE_PATH) + " is a reader; --module takes a filter such as Contrast.flt"},
      {"a filter found as the reader", {"info", psd}, {{"PLUGHOST_MODULE_DIR", dir.File("swapped")}},
       "plughost: " + swapped + " is a filter; --reader takes a reader such as PSD.bmi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = RunPlughostAt(program, c.args, c.environment);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.line + "\n");
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
