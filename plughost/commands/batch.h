// One input to one output, or many inputs into --out-dir, each under its own
// name with the extension .png. A batch goes on past a file that fails,
// prints a line a file and a summary, and fails if any file failed. A file
// that runs out of memory fails as any other does (outcome.h).
#pragma once

#include <functional>
#include <string>

#include "commands/args.h"
#include "commands/outcome.h"

// What the work on one file is doing, for the line of a file that runs out
// of memory.
class Activity {
 public:
  void Now(const char* doing) { current = doing; }
  const char* Doing() const { return current; }

 private:
  const char* current = "starting";
};

// Converts `input` to `output` ("" with load --null), telling `activity`
// what it is doing.
typedef std::function<Outcome(const std::string& input, const std::string& output,
                              Activity* activity)>
    ConvertFile;

// Runs `convert` over the command's operands; answers the exit status.
int ConvertAll(const Options& options, const ConvertFile& convert);
