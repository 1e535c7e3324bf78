// plughost: a command-line host for the plug-in modules. It reaches them only
// through the host's loader and protocol, with the stand-in host libraries.
#include <cstdio>
#include <new>

#include "commands.h"
#include "console.h"
#include "exit_status.h"
#include "input_operands.h"
#include "signal_cleanup.h"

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
    std::fprintf(stderr, "plughost: %s; try plughost --help\n", error.c_str());
    return kExitUsage;
  }
  SetConsole(options.quiet, options.verbose);
  if (options.command == "help") {
    std::fputs(UsageText(), stdout);
    return kExitSuccess;
  }
  if (options.command == "version") {
    std::fputs(VersionText(), stdout);
    return kExitSuccess;
  }
  if (options.command == "info" || options.command == "load" || options.command == "filter") {
    int status = kExitSuccess;
    try {
      status = ExpandInputOperands(&options);
    } catch (const std::bad_alloc&) {
      return Fail("out of memory while listing the input files");
    }
    if (status != kExitSuccess) return status;
  }
  if (options.command == "describe") return RunDescribe(options);
  if (options.command == "info") return RunInfo(options);
  if (options.command == "load") return RunLoad(options);
  if (options.command == "curve") return RunCurve(options);
  if (options.command == "setup") return RunSetup(options);
  if (options.command == "about") return RunAbout(options);
  return RunFilter(options);
}

}  // namespace

int main(int argc, char** argv) {
  RemoveFilesOnEndingSignals();
  // Each command fails a file that runs out of memory with a line of its
  // own; this is for what lies outside any one file (the settings, the
  // reader for info, a batch's summary).
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("plughost: out of memory\n", stderr);
    return kExitFailure;
  }
}
