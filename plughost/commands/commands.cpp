// What the commands share.
#include "commands/commands.h"

#include <cstdio>

#include "commands/exit_status.h"
#include "modules/module_paths.h"
#include "system/console.h"

namespace {

// The rows in the order the help gives them, which is that of their ids.
const Command* const kCommands[] = {&kDescribeCommand, &kInfoCommand,  &kLoadCommand, &kFilterCommand,
                                    &kCurveCommand,    &kSetupCommand, &kAboutCommand};
static_assert(sizeof kCommands / sizeof kCommands[0] == kCommandCount,
              "every command id has its row in kCommands");

}  // namespace

const Command* FindCommand(const std::string& name) {
  for (const Command* command : kCommands)
    if (name == command->name) return command;
  return nullptr;
}

const Command& CommandOf(CommandId id) { return *kCommands[static_cast<unsigned>(id)]; }

int Fail(const std::string& message) {
  PrintFormatted(stderr, "plughost: %s\n", message.c_str());
  return kExitFailure;
}

int FailLine(const std::string& line, int status) {
  PrintFormatted(stderr, "%s\n", line.c_str());
  return status;
}

std::string ReaderModulePath(const Options& options) {
  // info and load take the reader from --reader or --module; filter's and
  // curve's --module names the filter.
  std::string chosen = options.readerPath;
  if (chosen.empty() && options.command->moduleOption == ModuleOption::kNamesTheReader)
    chosen = options.modulePath;
  return ModulePath(chosen, kReaderModuleName);
}
