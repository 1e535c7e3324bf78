// The commands of plughost. Each answers the process's exit status
// (exit_status.h); it prints its result on stdout and any failure on stderr.
#pragma once

#include "args.h"

int RunDescribe(const Options& options);
int RunInfo(const Options& options);
int RunLoad(const Options& options);
int RunFilter(const Options& options);
int RunCurve(const Options& options);
int RunSetup(const Options& options);
int RunAbout(const Options& options);

// Prints "plughost: MESSAGE" on stderr and answers 1.
int Fail(const std::string& message);
// Prints LINE (which names the file it is about) on stderr and answers `status`.
int FailLine(const std::string& line, int status = 1);

// The reader module a command uses: --reader, or for info and load also
// --module, else the default place (module_paths.h).
std::string ReaderModulePath(const Options& options);
