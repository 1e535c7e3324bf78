// make_sample OUT.psd: writes the project's sample document.
#include <cstdio>

#include "sample_document.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample OUT.psd\n");
    return 2;
  }
  const psdw::Bytes bytes = SampleDocument().Build();
  FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "make_sample: cannot create %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose flushes what stdio still holds, so a full disk may show up only here. It stands first
  // in the condition so that the file is closed even after a short fwrite.
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "make_sample: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
