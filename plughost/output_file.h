// A file that appears under its name only once it is complete: written to a
// temporary name beside it, renamed on Commit, removed otherwise.
#pragma once

#include <string>

class OutputFile {
 public:
  explicit OutputFile(std::string finalPath);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& TempPath() const { return tempPath; }
  // Writes `size` bytes as the whole temporary file; false with a message.
  bool Write(const void* data, size_t size, std::string* error);
  // Moves the temporary file to the final name; false with a message.
  bool Commit(std::string* error);

 private:
  std::string finalPath;
  std::string tempPath;
  bool committed = false;
};

// Reads exactly `size` bytes from the start of `path`; false with a message.
bool ReadFilePrefix(const std::string& path, void* data, size_t size, std::string* error);
