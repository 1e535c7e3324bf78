// The robustness sweep: prefixes and seeded mutations of every document in
// the seed catalogue and, when the folder is there, of every real document in
// the corpus. Each variant loads or is refused cleanly (see CheckedLoad).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "document_sweep.h"
#include "seed_documents.h"

namespace {

using regression::SweepCounts;

void Load(SweepCounts& counts, const std::string& what, const psdw::Bytes& bytes) {
  regression::CheckedLoad(bytes, what, counts);
}

TEST(SeedSweep, EverySeedLoadsAsBuilt) {
  SweepCounts counts;
  for (const seeds::NamedBytes& seed : seeds::SeedDocuments())
    EXPECT_TRUE(regression::CheckedLoad(seed.bytes, seed.name, counts)) << seed.name;
}

TEST(SeedSweep, EveryPrefixLoadsOrIsRefusedCleanly) {
  SweepCounts counts;
  for (const seeds::NamedBytes& seed : seeds::SeedDocuments()) {
    regression::ForEachPrefix(seed.bytes, seed.name, seed.bytes.size(), 0,
                              [&](const std::string& what, const psdw::Bytes& bytes) {
                                Load(counts, what, bytes);
                              });
  }
  // A prefix may still load when only unread bytes (a skipped merged image) are cut.
  EXPECT_GT(counts.refused, counts.loads / 2);
}

TEST(SeedSweep, ByteAndLengthMutationsLoadOrAreRefused) {
  SweepCounts counts;
  for (const seeds::NamedBytes& seed : seeds::SeedDocuments()) {
    regression::ForEachMutation(seed.bytes, seed.name, 64,
                                [&](const std::string& what, const psdw::Bytes& bytes) {
                                  Load(counts, what, bytes);
                                });
  }
  // Both ways out are taken: the mutations are not all harmless, nor all fatal.
  EXPECT_GT(counts.loaded, counts.loads / 10);
  EXPECT_GT(counts.refused, counts.loads / 10);
}

// Real documents from other tools: the head of each (headers, sections and
// layer records) cut at every length, the rest at evenly spaced lengths, and
// seeded mutations.
TEST(CorpusSweep, PrefixesAndMutationsOfRealDocuments) {
  const std::filesystem::path folder = PLUGINS_CORPUS_DIR;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  std::vector<std::filesystem::path> documents;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".psd") documents.push_back(entry.path());
  std::sort(documents.begin(), documents.end());
  ASSERT_FALSE(documents.empty());
  SweepCounts counts;
  for (const std::filesystem::path& path : documents) {
    std::ifstream in(path, std::ios::binary);
    const psdw::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = path.filename().string();
    auto load = [&](const std::string& what, const psdw::Bytes& variant) {
      Load(counts, what, variant);
    };
    regression::ForEachPrefix(bytes, name, 2048, 64, load);
    regression::ForEachMutation(bytes, name, 16, load, 12);
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(counts.loaded, 0);
  EXPECT_GT(counts.refused, 0);
}

}  // namespace
