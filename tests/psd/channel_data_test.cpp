// Channel image data: run-length rows against the decoding rules, raw rows,
// empty rectangles, and both layouts of the merged image.
#include <gtest/gtest.h>

#include <vector>

#include "allocation_meter.h"
#include "open_document.h"

namespace {

using psdtest::OpenDocument;
using psdtest::PlaneRow;
using psdw::Bytes;
using psdw::Layer;

// A grayscale document with one layer of `rows` x `width` whose gray channel
// carries exactly `encoded` after its compression word.
Bytes GrayLayerWith(int rows, int width, uint16_t compression, const Bytes& encoded) {
  // The helper supplies a consistent record for the rectangle; the channel then carries the given
  // bytes in place of encoded samples, so a case can hold rows that no correct encoder would
  // write.
  Layer layer = psdw::SolidGrayLayer(0, 0, rows, width, 0);
  layer.channels[0].compression = compression;
  layer.channels[0].encoded = encoded;
  // The document itself stays 1 x 1 with a flat image, whatever the size of the layer, because
  // only the layer's own rectangle governs how its channel is decoded.
  psdw::Document doc = psdw::FlatGray(1, 1, psdw::UniformPlane(1, 1, 0));
  doc.layers.present = true;
  doc.layers.layers = {layer};
  return doc.Build();
}

// The answer of a layer section read together with the set it filled. The planes belong to the set
// until the test passes it to ReleaseLayerSet.
struct Loaded {
  int answer = 0;
  LayerSet set{};
};

// Leaves the answer at 0 and the set zeroed when the layer section cannot even be reached, so
// tests that go on to use the set assert an answer of 1 first.
Loaded ReadSection(OpenDocument& doc) {
  Loaded loaded;
  if (doc.ToLayerSection())
    loaded.answer = doc.Reader().ReadLayerSection(loaded.set, doc.File(), doc.Context());
  return loaded;
}

// Counts, then rows, of a one-row run-length channel.
Bytes OneRow(uint16_t count, const Bytes& row) {
  return psdw::ByteWriter().U16(count).Append(row).Get();
}

// The expected rows are compared only when the section loads and the layer has columns, and the
// second only when there is a second row; the other cases leave them empty.
struct RleCase {
  const char* what;
  int rows, width;
  Bytes encoded;     // counts and rows
  bool ok;
  Bytes firstRow;    // expected samples of row 0 when ok
  Bytes secondRow;
};

Bytes Repeat(size_t count, uint8_t value) { return Bytes(count, value); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A header n up to 127 is followed by n + 1 literal bytes, one above 128 by a single byte repeated
// 257 - n times, and 128 stands for nothing. For a width of 10, one literal and header 249 give 1
// + 8 = 9 samples, one too few, while header 247 gives 1 + 10 = 11, one too many. Both must fail,
// since a row has to end exactly at its width.
std::vector<RleCase> RleCases() {
  // The same 128 bytes serve as the literals of the encoded row and as the expected samples.
  Bytes literal128 = psdw::PatternPlane(1, 128, 3)[0];
  return {
      {"header 0: one literal", 1, 1, OneRow(2, {0, 7}), true, {7}, {}},
      {"header 127: 128 literals", 1, 128, OneRow(129, Cat({{127}, literal128})), true, literal128, {}},
      {"header 129: 128 copies", 1, 128, OneRow(2, {129, 5}), true, Repeat(128, 5), {}},
      {"header 255: 2 copies", 1, 2, OneRow(2, {255, 6}), true, {6, 6}, {}},
      {"header 128 appends nothing", 1, 1, OneRow(3, {128, 0, 9}), true, {9}, {}},
      {"row one short of W", 1, 10, OneRow(4, {0, 1, 249, 2}), false, {}, {}},
      {"run one past W", 1, 10, OneRow(4, {0, 1, 247, 2}), false, {}, {}},
      {"count 0 with columns", 1, 3, OneRow(0, {}), false, {}, {}},
      {"count 0 without columns", 2, 0, psdw::ByteWriter().U16(0).U16(0).Get(), true, {}, {}},
      {"header 128 without columns", 1, 0, OneRow(2, {128, 128}), true, {}, {}},
      // The last run of row 0 reaches two bytes past its count of 2; row 1
      // starts right after that run.
      {"lenient count", 2, 3,
       psdw::ByteWriter().U16(2).U16(2).Append({2, 1, 2, 3}).Append({254, 4}).Get(), true,
       {1, 2, 3}, {4, 4, 4}},
  };
}

TEST(RunLength, RowsDecodeByTheRules) {
  for (const RleCase& c : RleCases()) {
    SCOPED_TRACE(c.what);
    OpenDocument doc(GrayLayerWith(c.rows, c.width, psdw::kRle, c.encoded));
    Loaded loaded = ReadSection(doc);
    ASSERT_EQ(loaded.answer, c.ok ? 1 : 0);
    if (!c.ok) continue;
    const LayerRecord& record = loaded.set.records[0];
    ASSERT_NE(record.planes, nullptr);
    ASSERT_NE(record.planes[0], nullptr);
    // A layer without columns has no samples to compare, but its row table must still exist, as
    // asserted above.
    if (c.width > 0) {
      EXPECT_EQ(PlaneRow(record, 0, 0, c.width), c.firstRow);
      if (c.rows > 1) {
        EXPECT_EQ(PlaneRow(record, 0, 1, c.width), c.secondRow);
      }
    }
    doc.Reader().ReleaseLayerSet(loaded.set);
  }
}

TEST(ChannelData, RawAndRunLengthChannelsOfSeveralLayers) {
  // With an alpha value given, the transparency channel comes first, so index 0 holds 200, index 2
  // is green and index 3 is blue. The rectangle from (1, 2) to (4, 6) has 3 rows of 4 samples,
  // which is why the pattern replacing green is 3 x 4.
  Layer bottom = psdw::SolidRgbLayer(1, 2, 4, 6, 10, 20, 30, uint8_t{200}, psdw::kRle);
  bottom.channels[2].samples = psdw::PatternPlane(3, 4, 50);
  Layer top = psdw::SolidRgbLayer(0, 0, 2, 2, 1, 2, 3);
  top.channels[0].samples = psdw::PatternPlane(2, 2, 7);
  // A second channel with id 0, stored after red, green and blue. Both reds are decoded and kept,
  // and the role goes to the later one, at index 3.
  top.channels.push_back(psdw::Channel{0, psdw::kRle, psdw::PatternPlane(2, 2, 90), {}, {}});
  psdw::Document doc = psdw::LayeredRgb(8, 8, {bottom, top});
  doc.layers.afterLayers = Bytes(8, 0xFF);  // global mask information, never read
  OpenDocument open(doc.Build());
  Loaded loaded = ReadSection(open);
  ASSERT_EQ(loaded.answer, 1);
  ASSERT_EQ(loaded.set.count, 2);
  const LayerRecord& first = loaded.set.records[0];
  EXPECT_EQ(PlaneRow(first, 0, 2, 4), Bytes(4, 200));
  EXPECT_EQ(PlaneRow(first, 2, 1, 4), psdw::PatternPlane(3, 4, 50)[1]);
  EXPECT_EQ(PlaneRow(first, 3, 2, 4), Bytes(4, 30));
  const LayerRecord& second = loaded.set.records[1];
  EXPECT_EQ(PlaneRow(second, 0, 1, 2), psdw::PatternPlane(2, 2, 7)[1]);
  EXPECT_EQ(PlaneRow(second, 3, 1, 2), psdw::PatternPlane(2, 2, 90)[1]);
  EXPECT_EQ(second.redChannel, 3);
  // The section ends where the merged image begins: its 2-byte compression word and three raw 8 x
  // 8 planes of 64 bytes are the last 194 bytes of the document. The end must therefore lie behind
  // the global mask bytes, although nothing decodes them.
  EXPECT_EQ(loaded.set.sectionEnd, static_cast<int64_t>(doc.Build().size() - 2 - 3 * 64));
  open.Reader().ReleaseLayerSet(loaded.set);
}

TEST(ChannelData, EmptyRectanglesGetEmptyRowTables) {
  // No rows: nothing but the compression words. Rows without columns: raw
  // rows of no bytes, run-length rows with counts of 0.
  Layer noRows = psdw::SolidRgbLayer(3, 0, 3, 5, 1, 2, 3);
  // Left and right are both 4, so there are 3 rows of no columns. Its middle channel is switched
  // to raw, which puts a channel without any counts between two that have three each; a miscounted
  // one would shift the next compression word.
  Layer noColumns = psdw::SolidRgbLayer(0, 4, 3, 4, 1, 2, 3, std::nullopt, psdw::kRle);
  noColumns.channels[1].compression = psdw::kRaw;
  psdw::Document doc = psdw::LayeredRgb(4, 4, {noRows, noColumns});
  OpenDocument open(doc.Build());
  Loaded loaded = ReadSection(open);
  ASSERT_EQ(loaded.answer, 1);
  // Code that indexes planes by channel can rely on a table being there even when the rectangle is
  // empty.
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NE(loaded.set.records[i].planes[k], nullptr);
  open.Reader().ReleaseLayerSet(loaded.set);
}

TEST(ChannelData, CompressionOtherThanRawOrRunLengthFails) {
  // The word 2 marks ZIP data in the format. It must be refused for the word alone, even with
  // bytes following it.
  OpenDocument doc(GrayLayerWith(1, 1, 2, {0, 0, 0}));
  EXPECT_EQ(ReadSection(doc).answer, 0);
}

// The merged image of an RGB document with an extra channel, whose channels
// encode to different lengths so that a wrong order of the counts shows.
psdw::Document MergedRgba(uint16_t compression) {
  // In the run-length layout the counts of all channels come first, 4 x 3 = 12 of them here, and
  // then the rows in the same channel order.
  const int rows = 3, columns = 5;
  return psdw::FlatRgb(rows, columns,
                       {psdw::UniformPlane(rows, columns, 11), psdw::PatternPlane(rows, columns, 1),
                        psdw::UniformPlane(rows, columns, 33), psdw::PatternPlane(rows, columns, 100)},
                       compression);
}

// The section read comes first because it leaves the file at the merged image and the set empty;
// ReadMergedImage then fills that same set with one record covering the whole document.
TEST(MergedImage, BothLayoutsGiveOnePseudoLayer) {
  for (uint16_t compression : {psdw::kRaw, psdw::kRle}) {
    SCOPED_TRACE(compression);
    psdw::Document doc = MergedRgba(compression);
    OpenDocument open(doc.Build());
    Loaded loaded = ReadSection(open);
    ASSERT_EQ(loaded.answer, 1);
    EXPECT_EQ(loaded.set.count, 0);
    ASSERT_EQ(open.Reader().ReadMergedImage(loaded.set, open.File(), open.Context()), 1);
    ASSERT_EQ(loaded.set.count, 1);
    const LayerRecord& pseudo = loaded.set.records[0];
    EXPECT_EQ(pseudo.bottom, 3);
    EXPECT_EQ(pseudo.right, 5);
    EXPECT_EQ(pseudo.opacity, 255);
    EXPECT_EQ(std::string(pseudo.blendKey.code, 4), "norm");
    EXPECT_EQ(pseudo.blendingRanges, nullptr);
    EXPECT_EQ(pseudo.redChannel, 0);
    EXPECT_EQ(pseudo.greenChannel, 1);
    EXPECT_EQ(pseudo.blueChannel, 2);
    EXPECT_EQ(pseudo.transparencyChannel, -1);  // the extra channel has no role
    for (int k = 0; k < 4; ++k)
      for (int r = 0; r < 3; ++r) EXPECT_EQ(PlaneRow(pseudo, k, r, 5), doc.merged.channels[k][r]);
    // Both layouts must be consumed to their last byte, since the merged image ends the document.
    EXPECT_EQ(std::fgetc(open.File()), EOF);
    open.Reader().ReleaseLayerSet(loaded.set);
  }
}

// With a single color channel, green and blue point at index 0 too, so later code can treat the
// record like an RGB one. The 768 bytes are the color table, 256 entries of 3.
TEST(MergedImage, GrayAndIndexedChannelServesAllThree) {
  psdw::Document doc = psdw::FlatIndexed(2, 2, Bytes(768, 1), psdw::PatternPlane(2, 2), psdw::kRle);
  OpenDocument open(doc.Build());
  Loaded loaded = ReadSection(open);
  ASSERT_EQ(loaded.answer, 1);
  ASSERT_EQ(open.Reader().ReadMergedImage(loaded.set, open.File(), open.Context()), 1);
  const LayerRecord& pseudo = loaded.set.records[0];
  EXPECT_EQ(pseudo.greenChannel, 0);
  EXPECT_EQ(pseudo.blueChannel, 0);
  EXPECT_EQ(PlaneRow(pseudo, 0, 1, 2), psdw::PatternPlane(2, 2)[1]);
  open.Reader().ReleaseLayerSet(loaded.set);
}

TEST(MergedImage, PositionsBeyondSixteenBitIdsTakeNoRole) {
  // Channels 65534 and 65535 have positions that a 16-bit id cannot hold;
  // taken as -2 and -1 they would become a user mask without a rectangle
  // (its rows never freed) and a transparency channel.
  std::vector<psdw::Plane> planes;
  for (int k = 0; k < 65535; ++k) planes.push_back(psdw::UniformPlane(1, 1, static_cast<uint8_t>(k)));
  OpenDocument open(psdw::FlatRgb(1, 1, planes).Build());
  Loaded loaded = ReadSection(open);
  ASSERT_EQ(loaded.answer, 1);
  // Started after the section read, so that the balance covers just the merged image and its
  // release. The set must be released before the count is taken.
  psdtest::AllocationMeter meter;
  ASSERT_EQ(open.Reader().ReadMergedImage(loaded.set, open.File(), open.Context()), 1);
  const LayerRecord& pseudo = loaded.set.records[0];
  EXPECT_EQ(pseudo.transparencyChannel, -1);
  EXPECT_EQ(pseudo.userMaskChannel, -1);
  // The plane was filled with its index cut to a byte, 65534 - 255 x 256 = 254.
  EXPECT_EQ(PlaneRow(pseudo, 65534, 0, 1), Bytes{static_cast<uint8_t>(65534)});
  open.Reader().ReleaseLayerSet(loaded.set);
  if (psdtest::AllocationMeterAvailable()) {
    EXPECT_EQ(meter.Counts().liveBlocks, 0);
  }
}

TEST(MergedImage, RefusalsLeaveTheSetAsItWas) {
  psdw::Document twoChannels = MergedRgba(psdw::kRaw);
  // The header claims two channels while the data still holds four, so the refusal can come from
  // the header alone, before a byte of the image is read.
  twoChannels.header.channels = 2;
  psdw::Document badWord = MergedRgba(psdw::kRaw);
  badWord.merged.compression = 3;
  Bytes cut = MergedRgba(psdw::kRle).Build();
  // Dropping one byte leaves all counts and all earlier rows whole, so the failure comes at the
  // very end, after planes have been allocated.
  cut.resize(cut.size() - 1);
  struct Refusal {
    const char* what;
    Bytes bytes;
    bool readsNothing;
  };
  const std::vector<Refusal> refusals = {
      {"RGB with two channels", twoChannels.Build(), true},
      {"compression 3", badWord.Build(), false},
      {"last run cut short", cut, false},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    OpenDocument open(refusal.bytes);
    Loaded loaded = ReadSection(open);
    ASSERT_EQ(loaded.answer, 1);
    const long before = open.Position();
    EXPECT_EQ(open.Reader().ReadMergedImage(loaded.set, open.File(), open.Context()), 0);
    // The set must look as ReadSection left it, with no pointer to planes of the failed read,
    // because it is still released below.
    EXPECT_EQ(loaded.set.records, nullptr);
    EXPECT_EQ(loaded.set.count, 0);
    if (refusal.readsNothing) {
      EXPECT_EQ(open.Position(), before);
    }
    open.Reader().ReleaseLayerSet(loaded.set);
  }
}

}  // namespace
