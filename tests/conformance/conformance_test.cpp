// The reader against documents written by other tools. Every document of the
// folder's manifest is loaded through the reader into a stand-in storage:
// unsupported modes and depths must be refused with their text, ZIP channels
// and damaged files must fail cleanly, and every supported document must
// load. Loaded images are compared with the composite their writer stored,
// and the distances are printed as a table; a distance alone never fails a
// test, since the writer renders things this reader does not (groups,
// adjustment layers, effects) and uses its own blend formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "documents/document_facts.h"
#include "load_harness.h"
#include "png_image.h"
#include "psd/blend_keys.h"

namespace {

using compose_test::LoadOutcome;

const std::string kCorpus = PLUGINS_CORPUS_DIR;

// Their stored composite is a white placeholder, not a rendering.
const char* const kPlaceholders[] = {"ok_mask_params_56", "ok_rgb_maxcompat_off",
                                     "ok_rgb_raw_channels"};

// Loads although its merged image is damaged: it has layers, so the merged
// image is never read.
const char kLoadsFromLayers[] = "bad_image_compression";

// Damaged in its version field: a version the reader does not take, which
// is a kind of document rather than damage to plughost.
const char kUnknownVersion[] = "bad_version";

typedef std::map<std::string, std::string> Row;

bool FileExists(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in.good();
}

std::vector<Row> ReadManifest() {
  std::vector<Row> rows;
  std::ifstream in(kCorpus + "/MANIFEST.tsv");
  std::string line;
  std::vector<std::string> columns;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    if (columns.empty()) {
      columns = fields;
      continue;
    }
    Row row;
    for (size_t i = 0; i < columns.size(); ++i) row[columns[i]] = i < fields.size() ? fields[i] : "";
    if (!row["name"].empty()) rows.push_back(row);
  }
  return rows;
}

std::string Stem(const std::string& name) {
  const size_t dot = name.rfind(".psd");
  return dot == std::string::npos ? name : name.substr(0, dot);
}

template <size_t N>
bool InList(const std::string& text, const char* const (&list)[N]) {
  for (const char* entry : list) {
    if (text == entry) return true;
  }
  return false;
}

bool KnownToTheReader(const std::string& key) {
  for (const BlendKeyEntry& entry : kBlendKeys) {
    if (key == entry.code) return true;
  }
  return false;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

LoadOutcome LoadCorpusDocument(const std::string& name) {
  PsdReader reader;
  BitmapInfo info;
  info.SetPath((kCorpus + "/" + name).c_str());
  return compose_test::LoadPath(reader, info, [] {});
}

// Why our image may lie away from the stored composite, from what the
// manifest says of the document and from the tagged blocks its layers carry.
std::string KnownDifferences(const Row& row) {
  std::vector<std::string> reasons;
  if (row.at("n_dividers") != "" && row.at("n_dividers") != "0") reasons.push_back("groups");

  const std::string bytes = FileBytes(kCorpus + "/" + row.at("name"));
  static const char* const kAdjustments[] = {"nvrt", "levl", "curv", "hue2", "brit", "blnc",
                                             "selc", "mixr", "grdm", "phfl", "expA", "vibA",
                                             "thrs", "post", "blwh", "clrL"};
  for (const char* key : kAdjustments) {
    if (Contains(bytes, (std::string("8BIM") + key).c_str())) {
      reasons.push_back("adjustment layer");
      break;
    }
  }
  if (Contains(bytes, "8BIMlfx2") || Contains(bytes, "8BIMlrFX") || Contains(bytes, "8BIMlmfx")) {
    reasons.push_back("effects blocks");
  }
  if (Contains(bytes, "8BIMvmsk") || Contains(bytes, "8BIMvsms")) reasons.push_back("vector masks");

  // Keys whose formula here is not the writer's (every key the reader knows
  // but these), and keys this reader draws as "norm".
  static const char* const kExact[] = {"norm", "dark", "lite", "mul ", "scrn", "diff"};
  std::string approximated, unknown;
  bool blended = false;  // some key other than "norm"
  std::stringstream keys(row.at("blend_keys"));
  std::string key;
  while (std::getline(keys, key, ',')) {
    if (key != "norm") blended = true;
    if (InList(key, kExact)) continue;
    std::string& list = KnownToTheReader(key) ? approximated : unknown;
    list += (list.empty() ? "" : ",") + key;
  }
  if (!approximated.empty()) reasons.push_back("blend formula " + approximated);
  if (!unknown.empty()) reasons.push_back("unknown keys as norm");
  // The writer blends a base with its clipped layers as one group, and blends
  // onto transparency rather than onto black.
  if (blended && row.at("n_clipping") != "" && row.at("n_clipping") != "0") {
    reasons.push_back("clipped layers over a blended base");
  }
  if (blended && Contains(row.at("layer_count_raw"), "-")) {
    reasons.push_back("blend over a transparent backdrop");
  }

  const std::string& flags = row.at("mask_flags");
  if (Contains(flags, "16") || Contains(flags, "24")) reasons.push_back("mask parameters");

  std::string joined;
  for (const std::string& reason : reasons) joined += (joined.empty() ? "" : "; ") + reason;
  return joined;
}

struct Distance {
  int channels = 0;
  int largest[3] = {0, 0, 0};
  double mean[3] = {0, 0, 0};
};

// Per channel, the largest and mean absolute difference between our image
// and the stored composite, with the white matte taken out of the composite
// where the merged transparency was saved.
bool Measure(const std::string& stem, const LoadOutcome& out, Distance* distance,
             std::string* problem) {
  const int channels = out.view.type == kImageTypeGray8 ? 1 : 3;
  conformance::PngImage stored;
  if (!conformance::ReadPng(kCorpus + "/composites/" + stem + ".merged.png", channels, &stored)) {
    *problem = "no composite";
    return false;
  }
  if (stored.width != out.view.width || stored.height != out.view.height) {
    *problem = "size differs";
    return false;
  }
  if (out.view.type == kImageTypeIndexed8 && out.palette.size() < 256) {
    *problem = "no palette";
    return false;
  }
  conformance::PngImage alpha;
  const std::string alphaPath = kCorpus + "/composites/" + stem + ".merged_alpha.png";
  const bool matted = FileExists(alphaPath) && conformance::ReadPng(alphaPath, 1, &alpha) &&
                      alpha.width == stored.width && alpha.height == stored.height;

  const size_t pixels = static_cast<size_t>(stored.width) * stored.height;
  double sums[3] = {0, 0, 0};
  distance->channels = channels;
  for (size_t p = 0; p < pixels; ++p) {
    for (int c = 0; c < channels; ++c) {
      int ours = 0;
      if (out.view.type == kImageTypeIndexed8) {
        const PaletteColor& entry = out.palette[out.pixels[p]];
        const uint16_t value = c == 0 ? entry.r : c == 1 ? entry.g : entry.b;
        ours = value >> 8;
      } else {
        ours = out.pixels[p * channels + c];
      }
      int theirs = stored.samples[p * channels + c];
      if (matted) theirs = std::max(0, theirs - (255 - alpha.samples[p]));
      const int difference = std::abs(ours - theirs);
      distance->largest[c] = std::max(distance->largest[c], difference);
      sums[c] += difference;
    }
  }
  for (int c = 0; c < channels; ++c) distance->mean[c] = pixels ? sums[c] / pixels : 0.0;
  return true;
}

void ExpectNothingLeftBehind(const LoadOutcome& out) {
  EXPECT_EQ(0, out.filesLeftOpen) << "file left open";
  EXPECT_EQ(0, out.liveStoragesAfter) << "storage left alive";
  EXPECT_EQ(0, StandInOutOfBoundsCount()) << "row access outside the storage";
}

class Corpus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FileExists(kCorpus + "/MANIFEST.tsv")) GTEST_SKIP() << "no documents in " << kCorpus;
    manifest = ReadManifest();
    ASSERT_FALSE(manifest.empty());
  }
  std::vector<Row> manifest;
};

TEST_F(Corpus, UnsupportedModesAndDepthsAreRefusedByText) {
  int checked = 0;
  for (const Row& row : manifest) {
    if (row.at("category") != "refuse") continue;
    SCOPED_TRACE(row.at("name"));
    const LoadOutcome out = LoadCorpusDocument(row.at("name"));
    EXPECT_EQ(nullptr, out.storage);
    EXPECT_EQ(1, out.error.calls);
    EXPECT_EQ(kStandInErrorText, out.error.form);
    EXPECT_STREQ("Unsupported PSD Image File", out.error.text);
    EXPECT_NE(0, out.status);
    ExpectNothingLeftBehind(out);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// ZIP channels and damaged files: one report, null answered, nothing left.
TEST_F(Corpus, CompressedAndDamagedDocumentsFailCleanly) {
  int checked = 0;
  for (const Row& row : manifest) {
    const std::string& category = row.at("category");
    if (category != "zip" && category != "bad") continue;
    if (Stem(row.at("name")) == kLoadsFromLayers) continue;
    SCOPED_TRACE(row.at("name"));
    const LoadOutcome out = LoadCorpusDocument(row.at("name"));
    EXPECT_EQ(nullptr, out.storage);
    EXPECT_EQ(1, out.error.calls);
    EXPECT_NE(0, out.status);
    ExpectNothingLeftBehind(out);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// plughost's own reading of each document, which `info`, `load` and
// `filter` report from, gives the reader's verdict: a reason exactly when
// the reader refuses (so no refusal is left without one), and a kind the
// reader does not take (status 3) exactly for other modes, depths, versions
// and ZIP.
TEST_F(Corpus, PlughostsVerdictIsTheReaders) {
  for (const Row& row : manifest) {
    SCOPED_TRACE(row.at("name"));
    const LoadOutcome out = LoadCorpusDocument(row.at("name"));
    const DocumentFacts facts = InspectDocument(kCorpus + "/" + row.at("name"), StandInReserveLimit());
    const std::string reason = PlainReason(facts);
    EXPECT_EQ(out.storage != nullptr, reason.empty()) << reason;
    const std::string& category = row.at("category");
    const bool kind = category == "refuse" || category == "zip" || Stem(row.at("name")) == kUnknownVersion;
    EXPECT_EQ(kind, KindNotSupported(facts)) << reason;
  }
}

TEST_F(Corpus, SupportedDocumentsLoadAndAreMeasured) {
  std::string table;
  char line[512];
  std::snprintf(line, sizeof line, "%-34s %7s %14s %23s  %s\n", "document", "mode", "largest r g b",
                "mean r g b", "known differences");
  table += line;
  int loaded = 0;
  for (const Row& row : manifest) {
    const std::string stem = Stem(row.at("name"));
    if (row.at("category") != "ok" && stem != kLoadsFromLayers) continue;
    SCOPED_TRACE(row.at("name"));
    const LoadOutcome out = LoadCorpusDocument(row.at("name"));
    EXPECT_NE(nullptr, out.storage) << "supported document does not load";
    EXPECT_EQ(0, out.status);
    EXPECT_EQ(0, out.error.calls);
    ExpectNothingLeftBehind(out);
    if (out.storage == nullptr) {
      std::snprintf(line, sizeof line, "%-34s %7s  does not load\n", stem.c_str(),
                    row.at("mode").c_str());
      table += line;
      continue;
    }
    ++loaded;

    std::string reasons = KnownDifferences(row);
    Distance distance;
    std::string problem;
    if (InList(stem, kPlaceholders)) {
      problem = "stored composite is a placeholder";
    } else if (Measure(stem, out, &distance, &problem)) {
      std::string largest, mean;
      char cell[32];
      for (int c = 0; c < distance.channels; ++c) {
        std::snprintf(cell, sizeof cell, " %3d", distance.largest[c]);
        largest += cell;
        std::snprintf(cell, sizeof cell, " %7.3f", distance.mean[c]);
        mean += cell;
      }
      std::snprintf(line, sizeof line, "%-34s %7s %14s %23s  %s\n", stem.c_str(),
                    row.at("mode").c_str(), largest.c_str(), mean.c_str(), reasons.c_str());
      table += line;
      continue;
    }
    if (!reasons.empty()) problem += "; " + reasons;
    std::snprintf(line, sizeof line, "%-34s %7s %14s %23s  %s\n", stem.c_str(),
                  row.at("mode").c_str(), "-", "-", problem.c_str());
    table += line;
  }
  std::printf("%s", table.c_str());
  EXPECT_GT(loaded, 0);
}

}  // namespace
