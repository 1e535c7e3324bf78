// plughost: a command-line host for the plug-in modules. It reaches them only
// through the host's loader and protocol, with the stand-in host libraries.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/exit_status.h"
#include "commands/input_operands.h"
#include "system/console.h"
#include "system/ending_signals.h"
#include "system/system_io.h"

#ifdef __MINGW32__
// The C runtime is not to expand wildcards before main(), whatever its build
// chose as the default: plughost expands them itself (input_operands.h).
extern "C" {
int _dowildcard = 0;
}
#endif

namespace {

int Run(int argc, char** argv) {
  Options options;
  std::string error;
  bool parsed = false;
  try {
    parsed = ParseArgs(argc, argv, &options, &error);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory while reading the command line");
  }
  if (!parsed) {
    PrintFormatted(stderr, "plughost: %s; try plughost --help\n", error.c_str());
    return kExitUsage;
  }
  SetConsole(options.quiet, options.verbose);
  if (options.version) {
    Print(stdout, VersionText());
    return kExitSuccess;
  }
  if (options.help) {
    Print(stdout, options.helpTopic == nullptr ? UsageText() : CommandUsageText(*options.helpTopic));
    return kExitSuccess;
  }
  const Operands operands = options.command->operands;
  if (operands == Operands::kInputs || operands == Operands::kInputThenOutput) {
    int status = kExitSuccess;
    try {
      status = ExpandInputOperands(&options);
    } catch (const std::bad_alloc&) {
      return Fail("out of memory while listing the input files");
    }
    if (status != kExitSuccess) return status;
  }
  return options.command->run(options);
}

int Main(int argc, char** argv) {
  RemoveFilesOnEndingSignals();
  // Each command fails a file that runs out of memory with a line of its
  // own; this is for what lies outside any one file (the settings, the
  // reader for info, a batch's summary).
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    Print(stderr, "plughost: out of memory\n");
    return kExitFailure;
  }
}

}  // namespace

#ifdef _WIN32
// The command line comes in UTF-16 (the program is linked with -municode),
// so that every name typed reaches plughost, which holds it as UTF-8.
extern "C" int wmain(int argc, wchar_t** wideArgs) {
  std::vector<std::string> args;
  std::vector<char*> argv;
  try {
    for (int i = 0; i < argc; ++i) args.push_back(Utf8Of(wideArgs[i]));
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
  } catch (const std::bad_alloc&) {
    Print(stderr, "plughost: out of memory while reading the command line\n");
    return kExitFailure;
  }
  return Main(argc, argv.data());
}
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif
