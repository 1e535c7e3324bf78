// Writes what the modules of this build make of the fixed inputs, for a build
// on another platform to compare with: write_module_outputs MODULE_FOLDER FILE
#include <cstdio>
#include <string>

#include "module_outputs.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MODULE_FOLDER OUTPUT_FILE\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  std::vector<outputs::Entry> entries;
  std::string error;
  if (!outputs::Compute(folder, &entries, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!outputs::WriteFile(argv[2], entries)) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%zu outputs written to %s\n", entries.size(), argv[2]);
  return 0;
}
