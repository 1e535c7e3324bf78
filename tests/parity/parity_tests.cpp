// The parity step's own pieces: the comparison that decides what differs
// between the two builds, and the documents it derives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "document_variants.h"
#include "parity_outcomes.h"
#include "psd_writer.h"
#include "raster_file.h"

namespace {

// Writes a 3 x 2 gray image whose samples are all 1000 except index 4, at column 1, row 1. The
// level sets only how the file is packed, so equal samples can be written as different files.
std::string WriteImage(const char* name, uint16_t sample, int level) {
  Raster raster;
  raster.Allocate(3, 2, 1, 16);
  for (uint16_t& s : raster.samples) s = 1000;
  raster.samples[4] = sample;
  const std::string path = testing::TempDir() + name;
  std::string error;
  PngWriteOptions options;
  options.level = level;
  EXPECT_TRUE(WriteRaster(path, raster, &error, options)) << error;
  return path;
}

// An empty expected kind means no difference. No case has both sides written, so none reaches the
// image comparison and the empty paths are never opened.
TEST(ParityCompare, NamesEachKindOfDifference) {
  const parity::Outcome written{"written", ""};
  const struct {
    parity::Outcome native, windows;
    const char* kind;
  } cases[] = {
      {{"failed", "../inputs/a.psd: out/b/a.png cannot be written"},
       {"failed", "../inputs/a.psd: out/b\\a.png cannot be written\r"}, ""},
      // A backslash of the document's own, in a layer's name, is one on both sides.
      {{"failed", "../inputs/a.psd: layer 2 \"[\\]\", channel 1: compression 256"},
       {"failed", "../inputs/a.psd: layer 2 \"[\\]\", channel 1: compression 256"}, ""},
      {{"failed", "../inputs/a.psd: damaged"}, {"failed", "../inputs/a.psd: damaged!"}, "text"},
      {written, {"failed", "x"}, "outcome"},
      {written, {"missing", ""}, "outcome"},
      {{"failed", "x"}, {"crashed", "status 5"}, "crash"},
      {{"hung", ""}, {"failed", "x"}, "crash"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parity::Compare(c.native, c.windows, "", "").kind, c.kind)
        << c.native.kind << " " << c.native.text << " / " << c.windows.kind << " " << c.windows.text;
  }
}

TEST(ParityCompare, ComparesSamplesNotFileBytes) {
  const parity::Outcome written{"written", ""};
  const std::string stored = WriteImage("stored.png", 7, 0);
  const std::string packed = WriteImage("packed.png", 7, 9);
  const std::string other = WriteImage("other.png", 8, 0);
  // Levels 0 and 9 with the same samples must compare equal.
  EXPECT_EQ(parity::Compare(written, written, stored, packed).kind, "");
  const parity::Difference difference = parity::Compare(written, written, stored, other);
  EXPECT_EQ(difference.kind, "pixels");
  EXPECT_EQ(difference.detail, "1 samples differ; the first at (1, 1) channel 0: 7 native, 8 Windows");
  // A file that is not there counts as a pixel difference, with the read error as its detail.
  EXPECT_EQ(parity::Compare(written, written, stored, testing::TempDir() + "absent.png").kind, "pixels");
}

// The key must hold at least 4 characters, as exactly 4 are copied. The 6 bytes of colour mode
// data keep that section from being empty, so the cut in its middle falls 3 bytes past its start.
psdw::Document TwoLayers(const char* topKey) {
  psdw::Layer top = psdw::SolidRgbLayer(0, 0, 4, 4, 200, 100, 50, 128);
  std::copy(topKey, topKey + 4, top.blendKey.begin());
  psdw::Document document = psdw::LayeredRgb(4, 4, {psdw::SolidRgbLayer(0, 0, 4, 4, 1, 2, 3), top});
  document.colorModeData = psdw::Bytes(6, 1);
  return document;
}

TEST(ParityDocuments, CutsFallInTheSectionsTheyAreNamedFor) {
  const psdw::Bytes document = TwoLayers("norm").Build();
  const parity::Sections s = parity::FindSections(document);
  ASSERT_EQ(s.colorModeLength, 6u);
  // The strict bounds below need image data to be present, so the test stops here without it.
  ASSERT_LT(s.imageData, document.size());
  for (const parity::Cut& cut : parity::Cuts(document)) {
    EXPECT_LT(cut.size, document.size()) << cut.where;
    if (cut.where == "header") {
      EXPECT_LT(cut.size, 26u);
    }
    if (cut.where == "color-mode-data") {
      EXPECT_GT(cut.size, s.colorModeData);
    }
    // Matches by prefix, which takes in the cuts for the layer length, records and channels.
    if (cut.where.rfind("layer-", 0) == 0) {
      EXPECT_GT(cut.size, s.layerSection) << cut.where;
      EXPECT_LT(cut.size, s.imageData) << cut.where;
    }
    if (cut.where == "image-data") {
      // One byte past the section's start is already the compression cut, so this one must lie
      // further in.
      EXPECT_GT(cut.size, s.imageData + 1);
    }
  }
  EXPECT_EQ(parity::Cuts(document).back().size, document.size() - 1);
  // All nine wanted cuts survive, so in this document none is out of range and no two share a
  // size.
  EXPECT_EQ(parity::Cuts(document).size(), 9u);
}

// Comparing with a document built with the other key shows that nothing but the key changed. The
// second pass finds no key left and answers 0.
TEST(ParityDocuments, NormCopyIsTheDocumentWrittenWithNorm) {
  psdw::Bytes dissolve = TwoLayers("diss").Build();
  EXPECT_EQ(parity::ReplaceDissolveKeys(&dissolve), 1);
  EXPECT_EQ(dissolve, TwoLayers("norm").Build());
  EXPECT_EQ(parity::ReplaceDissolveKeys(&dissolve), 0);

  // A damaged signature does not keep the reader from the key, nor the copy.
  psdw::Bytes damaged = TwoLayers("diss").Build();
  const psdw::Bytes key = {'d', 'i', 's', 's'};
  const auto at = std::search(damaged.begin(), damaged.end(), key.begin(), key.end());
  // Stops the test before the write below, which steps back 4 bytes from the match and needs a
  // real one.
  ASSERT_NE(at, damaged.end());
  *(at - 4) = 0xFF;
  EXPECT_EQ(parity::ReplaceDissolveKeys(&damaged), 1);
}

TEST(ParityDocuments, MutationsAndSizesChangeOnlyWhatTheySay) {
  const psdw::Bytes document = TwoLayers("norm").Build();
  const psdw::Bytes mutated = parity::Mutated(document, 42);
  EXPECT_EQ(mutated, parity::Mutated(document, 42));
  EXPECT_EQ(mutated.size(), document.size());
  size_t changed = 0;
  for (size_t i = 0; i < document.size(); ++i) changed += mutated[i] != document[i];
  // An upper bound only, since draws may repeat a position or write the value already there.
  EXPECT_LE(changed, 4u);

  const psdw::Bytes sized = parity::WithSize(document, 0x80000000u, 65535);
  // Rows, then columns, each with its high byte first, filling bytes 14 to 21.
  const psdw::Bytes expected_header = {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  EXPECT_EQ(psdw::Bytes(sized.begin() + 14, sized.begin() + 22), expected_header);
  EXPECT_EQ(psdw::Bytes(sized.begin() + 22, sized.end()), psdw::Bytes(document.begin() + 22, document.end()));
}

// The memory allowance reads rows x columns x (channels + 3) from the header,
// exactly past 2^53, and UINT64_MAX once the product leaves 64 bits.
TEST(ParityDocuments, HeaderNeedIsRowsColumnsAndPlanes) {
  const psdw::Bytes rgb = TwoLayers("norm").Build();  // 4 x 4, three channels
  // Takes its document by value, so both uses below start from the same unchanged copy. The count
  // is a 16-bit word at 12, and its high byte is cleared.
  auto withChannels = [](psdw::Bytes document, uint8_t channels) {
    document[12] = 0;
    document[13] = channels;
    return document;
  };
  // With 2^62 pixels, 0 channels give a factor of 3 and 0xC000000000000000, which still fits. One
  // channel gives a factor of 4 and 2^64, one more than 64 bits can hold.
  const psdw::Bytes quarter = parity::WithSize(rgb, 0x80000000u, 0x80000000u);  // 2^62 pixels
  const struct {
    psdw::Bytes document;
    uint64_t need;
  } cases[] = {
      {rgb, 4 * 4 * 6},
      {psdw::Bytes(rgb.begin(), rgb.begin() + 22), 4 * 4 * 6},
      {psdw::Bytes(rgb.begin(), rgb.begin() + 21), 0},
      {parity::WithSize(rgb, 0x80000001u, 0x40000001u), 0x20000000C0000001ull * 6},
      {withChannels(quarter, 0), 0xC000000000000000ull},
      {withChannels(quarter, 1), UINT64_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(parity::HeaderNeed(c.document), c.need);
}

}  // namespace
