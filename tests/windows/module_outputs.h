// What the two modules make of a fixed set of inputs, as bytes: documents
// built with the test writer and loaded through the reader, and filter passes
// over fixed 16-bit bitmaps. The native build writes these bytes to a file;
// the Windows build computes them again and must give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace outputs {

struct Entry {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Loads the modules from `moduleFolder` (ending in a separator, or empty) and
// runs every case. False, with a message, when a module cannot be loaded.
bool Compute(const std::string& moduleFolder, std::vector<Entry>* entries, std::string* error);

bool WriteFile(const std::string& path, const std::vector<Entry>& entries);
bool ReadFile(const std::string& path, std::vector<Entry>* entries);

}  // namespace outputs
