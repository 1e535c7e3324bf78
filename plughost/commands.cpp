// What the commands share.
#include "commands.h"

#include <cstdio>

#include "module_paths.h"

int Fail(const std::string& message) {
  std::fprintf(stderr, "plughost: %s\n", message.c_str());
  return 1;
}

std::string ReaderModulePath(const Options& options) {
  // info and load take the reader from --reader or --module; filter's
  // --module names the filter.
  std::string chosen = options.readerPath;
  if (chosen.empty() && options.command != "filter") chosen = options.modulePath;
  return ModulePath(chosen, kReaderModuleName);
}
