// Writes the seed catalogue as files: `psd_seed_writer <folder>` fills
// <folder>/documents, <folder>/compositing, <folder>/rle and
// <folder>/settings. Deterministic: the same files on every run.
#include <cstdio>
#include <filesystem>
#include <string>

#include "psd_writer.h"
#include "seed_documents.h"

namespace {

bool WriteAll(const std::filesystem::path& folder, const std::vector<seeds::NamedBytes>& inputs) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  for (const seeds::NamedBytes& input : inputs) {
    if (!psdw::WriteBytesToFile((folder / input.name).string(), input.bytes)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  if (!WriteAll(root / "documents", seeds::SeedDocuments()) ||
      !WriteAll(root / "compositing", seeds::CompositingSeeds()) ||
      !WriteAll(root / "rle", seeds::RleSeeds()) ||
      !WriteAll(root / "settings", seeds::SettingsSeeds())) {
    std::fprintf(stderr, "%s: cannot write the seeds\n", argv[0]);
    return 1;
  }
  return 0;
}
