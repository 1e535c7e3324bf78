/*
 * Finds whether converting an input to a given output would write over a file the batch reads or
 * has already written. The constructor identifies the inputs and sorts them by identity, so that
 * InTheWay can look an output up by binary search. Outputs are kept in a second list in the order
 * they were entered, and InTheWay fills in their identities on later calls, once the files exist.
 */
#include "commands/batch_files.h"

#include <algorithm>
#include <tuple>

#include "system/input_file.h"
#include "system/output_file.h"

namespace {

// Compares the four fields in order, form first. The sort and the later search must both use this
// one ordering.
bool Earlier(const FileIdentity& a, const FileIdentity& b) {
  return std::tie(a.form, a.volume, a.high, a.low) < std::tie(b.form, b.volume, b.high, b.low);
}

}  // namespace

BatchFiles::BatchFiles(const Options& options) : options(options) {
  const std::vector<std::string>& operands = options.positional;
  // In the plain IN OUT form operands[1] is the output, so only operands[0] counts as an input.
  const size_t count = options.outDir.empty() && !options.discard ? 1 : operands.size();
  for (size_t i = 0; i < count; ++i) {
    Input input{FileIdentity(), i};
    // An input that can't be identified is left out here. The stored index keeps the operand's
    // position through the sort.
    if (IdentifyFile(operands[i], &input.identity)) inputs.push_back(input);
  }
  std::sort(inputs.begin(), inputs.end(),
            [](const Input& a, const Input& b) { return Earlier(a.identity, b.identity); });
  written.reserve(count);
}

std::string BatchFiles::InTheWay(size_t index, const std::string& output) {
  const std::string& input = options.positional[index];
  if (!options.outDir.empty() && input == "-")
    return "standard input has no name to write under in a folder";
  // The outputs written so far are there now to be identified.
  for (Written& earlier : written)
    if (!earlier.identified) earlier.identified = IdentifyFile(earlier.output, &earlier.identity);
  FileIdentity identity;
  const bool there = IdentifyFile(output, &identity);
  // The same spelling is enough for a match, even where identification failed.
  for (const Written& earlier : written)
    if (earlier.output == output || (there && earlier.identified && earlier.identity == identity))
      return "its output " + output + " is also " + DisplayName(options.positional[earlier.input]) + "'s";
  if (SameFile(input, output)) return "its output " + output + " is the input itself";
  if (const char* refusal = RefusedOutput(InspectPath(output))) return "its output " + output + " " + refusal;
  if (there) {
    // The 0 is only a filler, since the ordering ignores the index.
    const auto same = std::equal_range(
        inputs.begin(), inputs.end(), Input{identity, 0},
        [](const Input& a, const Input& b) { return Earlier(a.identity, b.identity); });
    for (auto other = same.first; other != same.second; ++other)
      if (other->index != index)
        return "its output " + output + " is " + DisplayName(options.positional[other->index]) +
               ", another input";
  }
  const std::string& reads = options.settingsFile;
  if (!reads.empty() && SameFile(reads, output))
    return "its output " + output + " is the settings file it reads";
  const std::string& saves = options.saveSettingsFile;
  // This file is written too, so it must differ from the input as well as the output.
  if (!saves.empty() && SameFile(saves, input)) return "its settings file " + saves + " is the input itself";
  if (!saves.empty() && SameFile(saves, output)) return "its settings file " + saves + " is its output too";
  return "";
}

void BatchFiles::Enter(size_t index, const std::string& output) {
  // The identity stays blank because the conversion has yet to put its file there.
  written.push_back(Written{output, index, FileIdentity(), false});
}
