// Runs of plughost with one fault injected at a time through a library
// preloaded into it (failing_heap.c, failing_files.c), and what the tests of
// such runs share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plughost_runner.h"

// Runs plughost ARGS with `preload` and the variables `fixed`, failing
// fault 0, 1, 2, ... (the number in the variable `numberVariable`) in turn
// until a run no longer reaches the fault it was to have, which the library
// tells by the report file it writes to the path in `reportVariable`.
// `prepare` is called before each run; `check` sees each run, the last one
// without its fault included. Answers how many runs had their fault.
int SweepFaults(const std::vector<std::string>& args, const std::string& preload,
                const Environment& fixed, const char* numberVariable, const char* reportVariable,
                const std::function<void()>& prepare, const std::function<void(const RunResult&)>& check);

// The one line of a failed run, without its end; "" when there is not exactly one.
std::string OneLine(const std::string& text);

// What an output holds before each run, to be found unchanged after a failed one.
extern const std::vector<unsigned char> kEarlierOutput;
