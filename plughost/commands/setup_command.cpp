// plughost setup [settings] [--save-settings FILE]: shows the filter's own
// setup dialog, as the host does, starting from the given settings. On OK
// the block the filter then answers is written to FILE and its settings are
// printed as the options that give them; on Cancel nothing is written.
#include <cstdio>
#include <new>

#include "commands/commands.h"
#include "commands/exit_status.h"
#include "modules/dialog_owner.h"
#include "modules/filter_session.h"
#include "modules/settings_block.h"
#include "system/console.h"
#include "system/output_file.h"

namespace {

int ShowSetup(const Options& options, const unsigned char* block) {
  std::string error;
  FilterSession filter;
  if (!filter.Open(options, block, &error)) return FailLine(error);
  Detail("filter " + filter.ModulePath() + ": LoadSettings, ShowSetupDialog, SaveSettings");
  int answer = 0;
  {
    DialogOwner owner;
    if (!owner.Create()) return FailWithoutOwner("setup", "the filter's own dialog");
    answer = filter->ShowSetupDialog(owner.Handle());
  }
  if (answer == 0) return Fail("setup cancelled; nothing written");
  if (answer != 1)
    return Fail("the setup dialog could not be shown (it answered " + std::to_string(answer) +
                "); nothing written");
  unsigned char saved[kSettingsBlockSize];
  if (!filter.Save(saved)) return Fail("the filter gave no settings block; nothing written");
  if (!options.saveSettingsFile.empty()) {
    OutputFile output(options.saveSettingsFile);
    if (!output.Write(saved, sizeof saved, &error) || !output.Commit(&error)) return FailLine(error);
  }
  // The settings are the result, printed even with --quiet.
  Print(stdout, SettingsOptions(saved) + "\n");
  return kExitSuccess;
}

int RunSetup(const Options& options) {
  if (!kModuleDialogsShown) return FailWithoutDialogs("setup", "the filter's own dialog");
  std::string error;
  unsigned char block[kSettingsBlockSize];
  if (!SettingsBlock(options, block, &error)) return FailLine(error);
  try {
    return ShowSetup(options, block);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory while showing the setup dialog; nothing written");
  }
}

}  // namespace

constexpr Command kSetupCommand{
    CommandId::kSetup, "setup", RunSetup, Operands::kNone, ModuleOption::kNamesTheFilter,
    "  plughost setup [settings] [--save-settings FILE]\n"
    "      show the filter's own setup dialog (--module PATH names the filter),\n"
    "      starting from the settings; on OK print the settings it answers, as\n"
    "      options, and with --save-settings write its 16-byte block to FILE;\n"
    "      on Cancel nothing is written and the status is 1\n"};
