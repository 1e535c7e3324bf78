// An input named on the command line. "-" is standard input, copied first
// to a temporary file (the modules open their documents by path), which
// is removed when the object ends or a signal ends plughost.
#pragma once

#include <string>

class InputFile {
 public:
  explicit InputFile(std::string path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Makes the copy of standard input; false with the reason.
  bool Open(std::string* error);
  // Open() for a document: a file that does not exist is reported as such
  // ("NAME: no such file"), before any reader is asked about it.
  bool OpenExisting(std::string* error);
  // The path to open: the file itself, or the copy.
  const std::string& Path() const { return path; }
  // The file as messages name it.
  std::string Shown() const;

 private:
  std::string given;
  std::string path;
  int slot = -1;
};

// The display name of an input named on the command line ("-" is standard input).
std::string DisplayName(const std::string& path);
