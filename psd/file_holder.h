// Holds the document file of one operation and closes it exactly once, on
// every way out of that operation, an exception included.
#pragma once

#include <cstdio>

class FileHolder {
 public:
  explicit FileHolder(FILE* file) : file(file) {}
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  FILE* Get() const { return file; }
  // Closes the file now (after an error report, before answering) and forgets it.
  void Close();

 private:
  FILE* file;
};
