#include "commands/input_operands.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "commands/commands.h"
#include "commands/exit_status.h"
#include "commands/list_file.h"
#include "commands/name_pattern.h"
#include "system/console.h"
#include "system/system_io.h"

namespace {

#ifdef _WIN32
bool ExpandPattern(const std::string& pattern, std::vector<std::string>* paths, std::string* error) {
  const SplitPattern split = SplitAtName(pattern);
  if (HasWildcards(split.folder)) {
    *error = pattern + ": wildcards are expanded in the last part of a path only";
    return false;
  }
  std::vector<std::string> names;
  std::string reason;
  if (!ListFolderFiles(split.folder, &names, &reason)) {
    *error = pattern + ": " + reason;
    return false;
  }
  const std::vector<std::string> matches = MatchingPaths(split, names);
  if (matches.empty()) {
    *error = pattern + ": no file matches this pattern";
    return false;
  }
  paths->insert(paths->end(), matches.begin(), matches.end());
  return true;
}
#endif

// What one operand names, appended to `paths`; false with a line saying why
// it names nothing.
bool ExpandOperand(const std::string& operand, std::vector<std::string>* paths, std::string* error) {
  if (operand.size() > 1 && operand[0] == '@') return ReadListFile(operand.substr(1), paths, error);
#ifdef _WIN32
  if (HasWildcards(operand)) return ExpandPattern(operand, paths, error);
#endif
  // A POSIX shell has expanded the patterns already, and there `*` and `?`
  // may stand in a file's name.
  paths->push_back(operand);
  return true;
}

// Standard input holds one thing: a list (@-), read once, or an input (-).
const std::string kListFromStandardInputOperand = std::string("@") + kListFromStandardInput;

// `typed` the input operands, `inputs` the inputs they name (so far).
bool StandardInputReadOnce(const std::vector<std::string>& typed,
                           const std::vector<std::string>& inputs) {
  const auto lists = std::count(typed.begin(), typed.end(), kListFromStandardInputOperand);
  if (lists > 1) {
    Print(stderr, "plughost: @- is given twice; standard input holds one list; try plughost --help\n");
    return false;
  }
  if (lists == 1 && std::find(inputs.begin(), inputs.end(), "-") != inputs.end()) {
    Print(stderr,
          "plughost: @- and - both read standard input; give the list or the input there; "
          "try plughost --help\n");
    return false;
  }
  return true;
}

}  // namespace

int ExpandInputOperands(Options* options) {
  std::vector<std::string>& operands = options->positional;
  const bool many = TakesManyInputs(*options);
  // One input and its output: only the first operand is an input.
  const size_t inputs = many ? operands.size() : 1;
  const std::vector<std::string> typed(operands.begin(),
                                       operands.begin() + static_cast<std::ptrdiff_t>(inputs));
  if (!StandardInputReadOnce(typed, typed)) return kExitUsage;
  std::vector<std::string> expanded;
  bool failed = false;
  for (size_t i = 0; i < inputs; ++i) {
    std::string error;
    if (!ExpandOperand(operands[i], &expanded, &error)) {
      FailLine(error);
      failed = true;
    }
  }
  if (failed) return kExitFailure;
  // Nor may a list name standard input as an input while @- reads it.
  if (!StandardInputReadOnce(typed, expanded)) return kExitUsage;
  if (!many && expanded.size() != 1) {
    PrintFormatted(stderr,
                   "plughost: %s takes 1 input before its output, %s names %zu; --out-dir DIR "
                   "converts many files into a folder\n",
                   options->command->name, operands[0].c_str(), expanded.size());
    return kExitUsage;
  }
  expanded.insert(expanded.end(), operands.begin() + static_cast<std::ptrdiff_t>(inputs), operands.end());
  operands = expanded;
  return kExitSuccess;
}
