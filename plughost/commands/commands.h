// The commands of plughost. Each answers the process's exit status
// (exit_status.h); it prints its result on stdout and any failure on stderr.
#pragma once

#include <string>

#include "commands/args.h"

// How a command takes its operands.
enum class Operands {
  kNone,             // setup
  kModule,           // describe, about: one module
  kOutput,           // curve: the one file it writes
  kInputs,           // info: any number of inputs
  kInputThenOutput,  // load, filter: an input and its output, or many inputs
                     // into --out-dir (load also with --null)
};

// What --module names for a command that takes it.
enum class ModuleOption { kNotTaken, kNamesTheReader, kNamesTheFilter };

// A command: its name as typed, what runs it, how it takes operands and
// --module, and its part of the help. Each command's file defines its row,
// a constant, beside its run function, which is that file's own: a run
// function without a row is unused, an error as every warning is; a row
// without its function or its usage does not compile either.
struct Command {
  constexpr Command(CommandId commandId, const char* typed, RunCommand runs, Operands takes,
                    ModuleOption module, const char* usageText)
      : id(commandId),
        name(typed),
        run(runs != nullptr ? runs : throw "a command row needs its run function"),
        operands(takes),
        moduleOption(module),
        usage(usageText != nullptr ? usageText : throw "a command row needs its usage") {}

  CommandId id;
  const char* name;
  RunCommand run;
  Operands operands;
  ModuleOption moduleOption;
  const char* usage;  // its lines of the help: the forms it is typed in, then what it does
};

// The rows, each defined in its command's file.
extern const Command kDescribeCommand;
extern const Command kInfoCommand;
extern const Command kLoadCommand;
extern const Command kFilterCommand;
extern const Command kCurveCommand;
extern const Command kSetupCommand;
extern const Command kAboutCommand;

// The command typed as `name`; null when there is none (help and version
// are no rows: they are answered before any command runs).
const Command* FindCommand(const std::string& name);
// The row of `id`.
const Command& CommandOf(CommandId id);

// Prints "plughost: MESSAGE" on stderr and answers 1.
int Fail(const std::string& message);
// Prints LINE (which names the file it is about) on stderr and answers `status`.
int FailLine(const std::string& line, int status = 1);

// The reader module a command uses: --reader, or --module where it names
// the reader, else the default place (module_paths.h).
std::string ReaderModulePath(const Options& options);
