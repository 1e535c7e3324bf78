// compare_parity_outputs NATIVE.tsv NATIVE_OUT WINDOWS.tsv WINDOWS_OUT: for
// every key of the native outcomes (parity_outcomes.h), one line on standard
// output: KEY <tab> same, or KEY <tab> KIND <tab> what differs, KIND as
// parity::Difference has it; a key the Windows side has no outcome for is an
// "outcome" difference. Status 0 when every line was written, 2 on a
// file that cannot be read; the step decides what a difference means.
#include <cstdio>
#include <string>

#include "parity_outcomes.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: compare_parity_outputs NATIVE.tsv NATIVE_OUT WINDOWS.tsv WINDOWS_OUT\n");
    return 2;
  }
  parity::Outcomes native, windows;
  std::string error;
  if (!parity::ReadOutcomes(argv[1], &native, &error) || !parity::ReadOutcomes(argv[3], &windows, &error)) {
    std::fprintf(stderr, "compare_parity_outputs: %s\n", error.c_str());
    return 2;
  }
  const std::string nativeOut = argv[2], windowsOut = argv[4];
  for (const std::string& key : native.keys) {
    const auto other = windows.byKey.find(key);
    const parity::Outcome none{"missing", ""};
    const parity::Difference difference =
        parity::Compare(native.byKey[key], other == windows.byKey.end() ? none : other->second,
                        nativeOut + "/" + key + ".png", windowsOut + "/" + key + ".png");
    if (difference.kind.empty())
      std::printf("%s\tsame\n", key.c_str());
    else
      std::printf("%s\t%s\t%s\n", key.c_str(), difference.kind.c_str(), difference.detail.c_str());
  }
  return 0;
}
