// The documents of the parity step, as files:
//   make_parity_documents seeds DIR        the seed catalogue's documents
//   make_parity_documents derive LIST DIR  for each document named in LIST (a
//       path a line): its cuts, and MUTATIONS (default 3) byte mutations
//       (the parity step asks for 6)
//   make_parity_documents limits DIR       small documents of each kind with
//       the header sizes at the host's limits, and layers of limit sizes
//   make_parity_documents norm IN OUT      IN with "norm" for each "diss" key;
//       status 1 when IN has none
//   make_parity_documents needs IN BYTES  status 0 when IN's header asks for
//       at least BYTES of storage and planes (HeaderNeed), 1 when it asks for
//       less or is too short to ask
// Deterministic: the same inputs give the same files on every run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document_variants.h"
#include "psd_writer.h"
#include "seed_documents.h"

namespace {

namespace fs = std::filesystem;

bool ReadFile(const std::string& path, parity::Bytes* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool Write(const fs::path& path, const parity::Bytes& bytes) {
  if (psdw::WriteBytesToFile(path.string(), bytes)) return true;
  std::fprintf(stderr, "make_parity_documents: cannot write %s\n", path.string().c_str());
  return false;
}

// FNV-1a of the name: each source's mutations depend on its name only.
uint32_t NameSeed(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  return hash;
}

int WriteSeeds(const fs::path& folder) {
  for (const seeds::NamedBytes& seed : seeds::CompositingSeeds())
    if (!Write(folder / (seed.name + ".psd"), seed.bytes)) return 1;
  return 0;
}

int Derive(const std::string& list, const fs::path& folder, int mutations) {
  std::ifstream in(list);
  if (!in) {
    std::fprintf(stderr, "make_parity_documents: cannot read %s\n", list.c_str());
    return 1;
  }
  std::string path;
  while (std::getline(in, path)) {
    if (path.empty()) continue;
    parity::Bytes document;
    if (!ReadFile(path, &document)) {
      std::fprintf(stderr, "make_parity_documents: cannot read %s\n", path.c_str());
      return 1;
    }
    const std::string stem = fs::path(path).stem().string();
    for (const parity::Cut& cut : parity::Cuts(document)) {
      const parity::Bytes kept(document.begin(), document.begin() + static_cast<long>(cut.size));
      if (!Write(folder / (stem + "~cut-" + cut.where + ".psd"), kept)) return 1;
    }
    for (int k = 0; k < mutations; ++k) {
      const uint32_t seed = NameSeed(stem) + static_cast<uint32_t>(k);
      if (!Write(folder / (stem + "~mutation-" + std::to_string(k) + ".psd"),
                 parity::Mutated(document, seed)))
        return 1;
    }
  }
  return 0;
}

int WriteLimits(const fs::path& folder) {
  const psdw::Bytes palette(768, 7);
  const std::vector<std::pair<std::string, psdw::Document>> bases = {
      {"gray", psdw::FlatGray(2, 3, psdw::PatternPlane(2, 3))},
      {"gray-rle", psdw::FlatGray(2, 3, psdw::PatternPlane(2, 3), psdw::kRle)},
      {"indexed", psdw::FlatIndexed(2, 3, palette, psdw::PatternPlane(2, 3))},
      {"rgb", psdw::FlatRgb(2, 3, {psdw::PatternPlane(2, 3), psdw::PatternPlane(2, 3, 1),
                                   psdw::PatternPlane(2, 3, 2)})},
      {"rgb-layer", psdw::LayeredRgb(2, 3, {psdw::SolidRgbLayer(0, 0, 2, 3, 10, 20, 30, 128)})},
  };
  for (const auto& base : bases) {
    const psdw::Bytes bytes = base.second.Build();
    for (const parity::Size& size : parity::LimitSizes()) {
      const std::string name = base.first + "~" + size.why + ".psd";
      if (!Write(folder / name, parity::WithSize(bytes, size.rows, size.columns))) return 1;
    }
  }
  // A small canvas with one layer of each limit size, its channels raw and
  // 65,536 bytes each, with as many bytes again after them: enough for a
  // channel size wrapped to 65,536 or less to seem there.
  for (const parity::Size& size : parity::LayerLimitSizes()) {
    psdw::Layer layer;
    layer.bottom = static_cast<int32_t>(size.rows);
    layer.right = static_cast<int32_t>(size.columns);
    for (int16_t id = 0; id < 3; ++id) {
      psdw::Channel channel;
      channel.id = id;
      channel.encoded = psdw::Bytes(65536, static_cast<uint8_t>(99 + id));
      layer.channels.push_back(channel);
    }
    psdw::Document document = psdw::LayeredRgb(4, 4, {layer});
    document.trailing = psdw::Bytes(4 * 65536, 77);
    if (!Write(folder / (std::string("rgb-") + size.why + ".psd"), document.Build())) return 1;
  }
  return 0;
}

int NormCopy(const std::string& input, const std::string& output) {
  parity::Bytes document;
  if (!ReadFile(input, &document)) {
    std::fprintf(stderr, "make_parity_documents: cannot read %s\n", input.c_str());
    return 2;
  }
  if (parity::ReplaceDissolveKeys(&document) == 0) return 1;
  return Write(output, document) ? 0 : 2;
}

int NeedsAtLeast(const std::string& input, const char* bytes) {
  std::ifstream in(input, std::ios::binary);
  parity::Bytes header(22);  // the sizes only: a document may be large
  if (!in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size())) &&
      !in.eof()) {
    std::fprintf(stderr, "make_parity_documents: cannot read %s\n", input.c_str());
    return 2;
  }
  header.resize(static_cast<size_t>(in.gcount()));
  return parity::HeaderNeed(header) >= std::strtoull(bytes, nullptr, 10) ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: make_parity_documents seeds DIR | derive LIST DIR [MUTATIONS] | limits DIR |"
               " norm IN OUT | needs IN BYTES\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "norm") return argc == 4 ? NormCopy(argv[2], argv[3]) : Usage();
  if (command == "needs") return argc == 4 ? NeedsAtLeast(argv[2], argv[3]) : Usage();
  const fs::path folder = argv[command == "derive" ? 3 : 2];
  std::error_code error;
  if (command == "derive" && argc < 4) return Usage();
  fs::create_directories(folder, error);
  if (command == "seeds" && argc == 3) return WriteSeeds(folder);
  if (command == "limits" && argc == 3) return WriteLimits(folder);
  if (command == "derive" && (argc == 4 || argc == 5))
    return Derive(argv[2], folder, argc == 5 ? std::atoi(argv[4]) : 3);
  return Usage();
}
