// The commands of plughost. Each answers the process's exit status: 0 on
// success; it prints its result on stdout and any failure on stderr.
#pragma once

#include "args.h"

int RunDescribe(const Options& options);
int RunInfo(const Options& options);
int RunLoad(const Options& options);
int RunFilter(const Options& options);

// Prints "plughost: MESSAGE" on stderr and answers 1.
int Fail(const std::string& message);

// The reader module a command uses: --reader, or for info and load also
// --module, else the default place (module_paths.h).
std::string ReaderModulePath(const Options& options);

// Writes `raster` as a PNG that appears under `path` only once complete.
struct Raster;
bool WritePngFile(const std::string& path, const Raster& raster, std::string* error);
