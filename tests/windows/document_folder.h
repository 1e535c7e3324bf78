// Documents written into a folder for another program to load, with their
// names, one a line, in FOLDER/documents.txt.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "psd_writer.h"

struct NamedBytes {
  std::string name;
  psdw::Bytes bytes;
};

// The whole of such a program: `PROGRAM FOLDER` writes the documents that
// `make` answers and the list into FOLDER and says how many it wrote, or
// which file it could not write; answers main's status (2 for a usage error).
int DocumentFolderMain(int argc, char** argv, const std::function<std::vector<NamedBytes>()>& make);
