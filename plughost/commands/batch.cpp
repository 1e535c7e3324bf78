#include "commands/batch.h"

#include <cstdio>
#include <new>

#include "commands/batch_files.h"
#include "commands/commands.h"
#include "commands/exit_status.h"
#include "system/console.h"
#include "system/input_file.h"
#include "system/memory_report.h"
#include "system/system_io.h"

namespace {

std::string OutputInFolder(const std::string& folder, const std::string& input) {
  std::string name = BaseName(input);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  const char last = folder.back();
  return folder + (last == '/' || last == '\\' ? "" : std::string(1, kPathSeparator)) + name + ".png";
}

// The conversion of the input `index` to `output`, unless something is in
// the way. The output is entered in `files` before the conversion and taken
// out again if it fails in any way, so that nothing is left to allocate
// once the output is in place.
Outcome ConvertUnlessInTheWay(const ConvertFile& convert, size_t index, const std::string& output,
                              BatchFiles* files, Activity* activity) {
  const std::string& input = files->InputName(index);
  if (output.empty()) return convert(input, output, activity);
  const std::string obstacle = files->InTheWay(index, output);
  if (!obstacle.empty()) return Outcome{kExitFailure, DisplayName(input) + ": " + obstacle};
  files->Enter(index, output);
  try {
    Outcome outcome = convert(input, output, activity);
    if (outcome.status != kExitSuccess) files->Withdraw();
    return outcome;
  } catch (...) {
    files->Withdraw();
    throw;
  }
}

// One input of a batch, converted into the folder (or discarded) and noted,
// with the conversion's own note after; the batch's note is made before the
// conversion.
Outcome ConvertInBatch(const Options& options, const ConvertFile& convert, size_t index, size_t count,
                       BatchFiles* files, Activity* activity) {
  const std::string& input = files->InputName(index);
  const std::string shown = DisplayName(input);
  if (count > 1 && ShowProgress()) PrintFormatted(stderr, "[%zu/%zu] %s\n", index + 1, count, shown.c_str());
  const std::string output = options.outDir.empty() ? "" : OutputInFolder(options.outDir, input);
  const std::string note = shown + " -> " + output;
  Outcome outcome = ConvertUnlessInTheWay(convert, index, output, files, activity);
  if (outcome.status == kExitSuccess && !output.empty()) Note(note);
  if (outcome.status == kExitSuccess && !outcome.note.empty()) Note(outcome.note);
  return outcome;
}

// `work` on one file, with running out of memory as that file's failure.
template <typename Work>
Outcome UnlessOutOfMemory(const std::string& input, Work work) {
  Activity activity;
  try {
    return work(&activity);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(DisplayName(input), activity.Doing());
  }
}

}  // namespace

int ConvertAll(const Options& options, const ConvertFile& convert) {
  const std::vector<std::string>& operands = options.positional;
  if (options.outDir.empty() && !options.discard) {
    const Outcome outcome = UnlessOutOfMemory(operands[0], [&](Activity* activity) {
      BatchFiles files(options);
      return ConvertUnlessInTheWay(convert, 0, operands[1], &files, activity);
    });
    // A PNG written to standard output leaves the note to stderr.
    if (outcome.status != kExitSuccess) FailLine(outcome.message, outcome.status);
    else if (!outcome.note.empty()) Note(outcome.note, operands[1] == "-" ? stderr : stdout);
    return outcome.status;
  }
  if (!options.outDir.empty() && InspectPath(options.outDir).kind != PathKind::kDirectory) {
    PrintFormatted(stderr, "%s: no such folder to write into\n", options.outDir.c_str());
    return kExitFailure;
  }
  const size_t count = operands.size();
  BatchFiles files(options);
  size_t failed = 0;
  int lastStatus = kExitSuccess;
  for (size_t i = 0; i < count; ++i) {
    const Outcome outcome = UnlessOutOfMemory(operands[i], [&](Activity* activity) {
      return ConvertInBatch(options, convert, i, count, &files, activity);
    });
    if (outcome.status == kExitInterrupted) {
      FailLine(outcome.message, outcome.status);
      return kExitInterrupted;
    }
    if (outcome.status != kExitSuccess) {
      ++failed;
      lastStatus = outcome.status;
      FailLine(outcome.message, outcome.status);
    }
    ReportMemoryAfterFile(i, operands[i]);
  }
  if (count == 1) return lastStatus;
  Note(std::to_string(count - failed) + " of " + std::to_string(count) + " files done, " +
       std::to_string(failed) + " failed");
  return failed == 0 ? kExitSuccess : kExitFailure;
}
