// setup and about show a module's own dialog, which needs Windows: off it
// each says so in one line and writes nothing; their usage errors are
// found first.
#include <gtest/gtest.h>

#include "plughost_runner.h"

namespace {

TEST(Setup, NeedsWindowsAndChecksItsOptions) {
  ScratchDir dir;
  const std::string saved = dir.File("s.bin");
  const char* const setupLine = "plughost: setup shows the filter's own dialog, which needs Windows\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // the start of what stderr holds
  } cases[] = {
      {{"setup"}, 1, setupLine},
      {{"setup", "--contrast", "0.5", "--mode", "absolute", "--save-settings", saved}, 1, setupLine},
      {{"setup", "--settings", dir.File("none.bin"), "--module", CONTRAST_MODULE_PATH}, 1, setupLine},
      {{"about", PSD_MODULE_PATH}, 1,
       "plughost: about shows the module's About box, which needs Windows\n"},
      {{"setup", "in.png"}, 2, "plughost: setup takes 0 operands, got 1; try plughost --help\n"},
      {{"setup", "--out-dir", "d"}, 2, "plughost: unknown option '--out-dir' for setup"},
      {{"setup", "--contrast", "2"}, 2, "plughost: --contrast needs a number from -1 to 1"},
      {{"setup", "--settings", "s.bin", "--brightness", "0"}, 2, "plughost: --settings replaces"},
      {{"setup", "--save-settings"}, 2, "plughost: --save-settings needs a value"},
      {{"about"}, 2, "plughost: about takes 1 operand, got 0"},
      {{"about", PSD_MODULE_PATH, "--module", PSD_MODULE_PATH}, 2,
       "plughost: unknown option '--module' for about"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult run = RunPlughost(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
