// make_sample OUT.psd: writes the project's sample document.
// make_sample --set FOLDER: writes it as FOLDER/sample.psd, with a small
// grayscale (gray.psd) and a small indexed document (indexed.psd) beside
// it: one of each colour mode the reader takes, for converting a folder.
#include <cstdio>
#include <string>

#include "sample_document.h"

namespace {

psdw::Document SmallGray() { return psdw::FlatGray(24, 32, psdw::PatternPlane(24, 32, 7), psdw::kRle); }

psdw::Document SmallIndexed() {
  psdw::Bytes palette(768);
  for (size_t i = 0; i < 256; ++i) {
    palette[i] = static_cast<uint8_t>(i);
    palette[256 + i] = static_cast<uint8_t>(255 - i);
    palette[512 + i] = static_cast<uint8_t>(i * 3);
  }
  return psdw::FlatIndexed(16, 40, palette, psdw::PatternPlane(16, 40));
}

bool Write(const psdw::Document& document, const std::string& path) {
  const psdw::Bytes bytes = document.Build();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "make_sample: cannot create %s\n", path.c_str());
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "make_sample: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool set = argc == 3 && std::string(argv[1]) == "--set";
  if (argc != 2 && !set) {
    std::fprintf(stderr, "usage: make_sample OUT.psd | make_sample --set FOLDER\n");
    return 2;
  }
  if (!set) return Write(SampleDocument(), argv[1]) ? 0 : 1;
  const std::string folder = std::string(argv[2]) + "/";
  return Write(SampleDocument(), folder + "sample.psd") && Write(SmallGray(), folder + "gray.psd") &&
                 Write(SmallIndexed(), folder + "indexed.psd")
             ? 0
             : 1;
}
