// plughost: a command-line host for the plug-in modules. It reaches them only
// through the host's loader and protocol, with the stand-in host libraries.
#include <cstdio>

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

int main(int argc, char** argv) {
  RemoveFilesOnEndingSignals();
  Options options;
  std::string error;
  if (!ParseArgs(argc, argv, &options, &error)) {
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
    const int status = ExpandInputOperands(&options);
    if (status != kExitSuccess) return status;
  }
  if (options.command == "describe") return RunDescribe(options);
  if (options.command == "info") return RunInfo(options);
  if (options.command == "load") return RunLoad(options);
  if (options.command == "curve") return RunCurve(options);
  return RunFilter(options);
}
