// The robustness sweep: prefixes and seeded mutations of every document in
// the seed catalogue and, when the folder is there, of every real document in
// the corpus. Each variant loads or is refused cleanly (see CheckedLoad).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "document_sweep.h"
#include "seed_documents.h"

namespace {

using regression::SweepCounts;

void Load(SweepCounts& counts, const std::string& what, const psdw::Bytes& bytes) {
  regression::CheckedLoad(bytes, what, counts);
}

TEST(SeedSweep, EverySeedLoadsAsBuilt) {
  SweepCounts counts;
  for (const seeds::NamedBytes& seed : seeds::CompositingSeeds())
    EXPECT_TRUE(regression::CheckedLoad(seed.bytes, seed.name, counts)) << seed.name;
}

// Every prefix of every seed, in parts that ctest runs side by side: each
// part takes every kPrefixParts-th length of each seed (ForEachPrefix).
constexpr int kPrefixParts = 8;

class SeedPrefixes : public ::testing::TestWithParam<int> {};

TEST_P(SeedPrefixes, EveryPrefixLoadsOrIsRefusedCleanly) {
  SweepCounts counts;
  for (const seeds::NamedBytes& seed : seeds::SeedDocuments()) {
    regression::ForEachPrefix(seed.bytes, seed.name, seed.bytes.size(), 0,
                              [&](const std::string& what, const psdw::Bytes& bytes) {
                                Load(counts, what, bytes);
                              },
                              static_cast<size_t>(GetParam()), kPrefixParts);
  }
  // A prefix may still load when only unread bytes (a skipped merged image) are cut.
  EXPECT_GT(counts.refused, counts.loads / 2);
}

INSTANTIATE_TEST_SUITE_P(Part, SeedPrefixes, ::testing::Range(0, kPrefixParts));

// The parts together cut at each length the whole sweep cuts at, once.
TEST(PrefixParts, TogetherCutAtEveryLengthOnce) {
  const psdw::Bytes document(40, 7);
  auto lengths = [&](size_t part, size_t parts, std::vector<size_t>& into) {
    auto keep = [&](const std::string&, const psdw::Bytes& bytes) { into.push_back(bytes.size()); };
    regression::ForEachPrefix(document, "d", 11, 4, keep, part, parts);
  };
  std::vector<size_t> whole, together;
  lengths(0, 1, whole);
  for (size_t part = 0; part < 3; ++part) lengths(part, 3, together);
  std::sort(together.begin(), together.end());
  EXPECT_EQ(whole.size(), 15u);
  EXPECT_EQ(together, whole);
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

// Real documents from other tools, one test each: the head of each
// (headers, sections and layer records) cut at every length, the rest at
// evenly spaced lengths, and seeded mutations. A single empty name stands
// for an absent corpus.
std::vector<std::string> CorpusDocuments() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(PLUGINS_CORPUS_DIR, error))
    if (entry.path().extension() == ".psd") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  if (names.empty()) names.push_back("");
  return names;
}

class CorpusSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusSweep, PrefixesAndMutations) {
  if (GetParam().empty()) GTEST_SKIP() << "no corpus at " << PLUGINS_CORPUS_DIR;
  std::ifstream in(std::filesystem::path(PLUGINS_CORPUS_DIR) / GetParam(), std::ios::binary);
  const psdw::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  SweepCounts counts;
  auto load = [&](const std::string& what, const psdw::Bytes& variant) { Load(counts, what, variant); };
  regression::ForEachPrefix(bytes, GetParam(), 2048, 24, load);
  regression::ForEachMutation(bytes, GetParam(), 8, load, 6);
  EXPECT_GT(counts.refused, 0);
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.empty() ? "absent" : info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Documents, CorpusSweep, ::testing::ValuesIn(CorpusDocuments()), TestName);

}  // namespace
