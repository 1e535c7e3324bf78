// Real documents written by other tools, read section by section as the load
// reads them: the ones of a supported type that the reader loads succeed,
// the ones with ZIP channel data fail, and every read leaves nothing behind.
// Skipped when the folder of documents is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "allocation_meter.h"
#include "open_document.h"
#include "psd/image_type.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusDocuments() {
  std::vector<fs::path> documents;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(PSDTEST_CORPUS_DIR, error))
    if (entry.path().extension() == ".psd") documents.push_back(entry.path());
  std::sort(documents.begin(), documents.end());
  return documents;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

TEST(Corpus, SectionsOfRealDocumentsReadCleanly) {
  const std::vector<fs::path> documents = CorpusDocuments();
  if (documents.empty()) GTEST_SKIP() << "no documents in " << PSDTEST_CORPUS_DIR;
  const bool metered = psdtest::AllocationMeterAvailable();
  int read = 0;
  for (const fs::path& path : documents) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    std::ifstream in(path, std::ios::binary);
    const psdw::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // The load refuses a document whose header fails or whose type is not
    // supported before it reaches the sections.
    psdtest::OpenDocument probe(bytes);
    BitmapInfo info{};
    if (!probe.Reader().ReadDocumentHeader(probe.File())) continue;
    ImageTypeForHeader(&info, probe.Reader().Header());
    if (info.type == 0) continue;

    psdtest::OpenDocument doc(bytes);
    psdtest::AllocationMeter meter;
    const int answer = psdtest::ReadSections(doc);
    if (StartsWith(name, "ok_")) {
      EXPECT_EQ(answer, 1);
    }
    if (StartsWith(name, "zip_")) {
      EXPECT_EQ(answer, 0);
    }
    if (metered) {
      EXPECT_EQ(meter.Counts().liveBlocks, 0);
    }
    ++read;
  }
  EXPECT_GT(read, 0);
}

}  // namespace
