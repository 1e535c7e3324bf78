/*
 * Writes a set of generated documents into the folder named on the command line, then an index of
 * their names.
 */
#include "document_folder.h"

#include <cstdio>

int DocumentFolderMain(int argc, char** argv, const std::function<std::vector<NamedBytes>()>& make) {
  // A wrong call ends with 2 before `make` runs; a failed write ends with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const std::vector<NamedBytes> documents = make();
  std::string index;
  for (const NamedBytes& d : documents) {
    if (!psdw::WriteBytesToFile(folder + d.name, d.bytes)) {
      std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), d.name.c_str());
      return 1;
    }
    index += d.name + "\n";
  }
  // Written last, so a failed document leaves the index untouched.
  if (!psdw::WriteBytesToFile(folder + "documents.txt", psdw::Bytes(index.begin(), index.end()))) {
    std::fprintf(stderr, "cannot write %sdocuments.txt\n", folder.c_str());
    return 1;
  }
  std::printf("%zu documents written to %s\n", documents.size(), folder.c_str());
  return 0;
}
