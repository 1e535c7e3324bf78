// Replays kept fuzzer inputs: every file of tests/regression/inputs/<target>/
// goes through the fuzzer body of that target, which aborts on any broken
// invariant (the sanitizer build adds its own reports).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace regression {

typedef int (*FuzzBody)(const uint8_t* data, size_t size);

// Answers the number of inputs replayed.
inline int ReplayFolder(const std::filesystem::path& folder, FuzzBody body) {
  if (!std::filesystem::is_directory(folder)) return 0;
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
      inputs.push_back(entry.path());
  for (const std::filesystem::path& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    body(bytes.data(), bytes.size());
  }
  return static_cast<int>(inputs.size());
}

}  // namespace regression
