// plughost: a command-line host for the plug-in modules. It reaches them only
// through the host's loader and protocol, with the stand-in host libraries.
#include <cstdio>

#include "commands.h"

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseArgs(argc, argv, &options, &error)) {
    std::fprintf(stderr, "plughost: %s\n%s", error.c_str(), UsageText());
    return 2;
  }
  if (options.command == "help") {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (options.command == "describe") return RunDescribe(options);
  if (options.command == "info") return RunInfo(options);
  if (options.command == "load") return RunLoad(options);
  return RunFilter(options);
}
