// The commands of plughost. Each answers the process's exit status
// (exit_status.h); it prints its result on stdout and any failure on stderr.
#pragma once

#include "commands/args.h"

// A command as typed after the options that may stand before it, what runs
// it, and its part of the help. The table of them is built at compile time,
// so a row without its function or its usage does not compile.
struct Command {
  constexpr Command(const char* typed, RunCommand runs, const char* usageText)
      : name(typed),
        run(runs != nullptr ? runs : throw "a command row needs its run function"),
        usage(usageText != nullptr ? usageText : throw "a command row needs its usage") {}

  const char* name;
  RunCommand run;
  const char* usage;  // its lines of the help: the forms it is typed in, then what it does
};

// The command typed as `name`; null when there is none (help and version
// are no rows: they are answered before any command runs).
const Command* FindCommand(const std::string& name);
// Every command, in the order the help gives them.
const Command* CommandsBegin();
const Command* CommandsEnd();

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
