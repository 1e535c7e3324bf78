// What the commands share.
#include "commands.h"

#include <cstdio>

#include "console.h"
#include "exit_status.h"
#include "module_paths.h"

namespace {

constexpr Command kCommands[] = {
    {"describe", RunDescribe},
    {"info", RunInfo},
    {"load", RunLoad},
    {"filter", RunFilter},
    {"curve", RunCurve},
    {"setup", RunSetup},
    {"about", RunAbout},
};

}  // namespace

const Command* FindCommand(const std::string& name) {
  for (const Command& command : kCommands)
    if (name == command.name) return &command;
  return nullptr;
}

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
  if (chosen.empty() && options.command != "filter" && options.command != "curve")
    chosen = options.modulePath;
  return ModulePath(chosen, kReaderModuleName);
}
