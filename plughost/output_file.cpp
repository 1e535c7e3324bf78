#include "output_file.h"

#include <cstdio>

#ifdef _WIN32
#include <process.h>
#define PROCESS_ID _getpid
#else
#include <unistd.h>
#define PROCESS_ID getpid
#endif

OutputFile::OutputFile(std::string path)
    : finalPath(std::move(path)),
      tempPath(finalPath + ".partial-" + std::to_string(PROCESS_ID())) {}

OutputFile::~OutputFile() {
  if (!committed) std::remove(tempPath.c_str());
}

bool OutputFile::Commit(std::string* error) {
  // rename() does not replace an existing file on Windows.
  std::remove(finalPath.c_str());
  if (std::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
    *error = "cannot rename " + tempPath + " to " + finalPath;
    return false;
  }
  committed = true;
  return true;
}

bool OutputFile::Write(const void* data, size_t size, std::string* error) {
  FILE* file = std::fopen(tempPath.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create " + finalPath;
    return false;
  }
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) {
    *error = "cannot write " + finalPath;
    return false;
  }
  return true;
}

bool ReadFilePrefix(const std::string& path, void* data, size_t size, std::string* error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot open " + path;
    return false;
  }
  const size_t got = std::fread(data, 1, size, file);
  std::fclose(file);
  if (got != size) {
    *error = path + " holds " + std::to_string(got) + " bytes, " + std::to_string(size) +
             " needed";
    return false;
  }
  return true;
}
