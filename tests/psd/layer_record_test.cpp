// Layer records: fields, the byte accounting of the extra data, and the
// resolution of channel ids into roles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "open_document.h"

namespace {

using psdtest::OpenDocument;
using psdw::Bytes;
using psdw::Layer;

// Bytes before the first record: header, two empty section lengths, the
// section and layer info lengths and the layer count.
constexpr long kFirstRecord = 26 + 4 + 4 + 4 + 4 + 2;

Layer GrayLayer() { return psdw::SolidGrayLayer(0, 0, 2, 3, 9); }

Bytes GrayDocument(const std::vector<Layer>& layers) {
  psdw::Document doc = psdw::FlatGray(4, 4, psdw::UniformPlane(4, 4, 0));
  doc.layers.present = true;
  doc.layers.layers = layers;
  return doc.Build();
}

// The record outlives the document it was read from and still owns its blocks, so a test that gets
// an answer of 1 hands it to FreeRecord.
struct RecordRead {
  int answer = 0;
  long endOffset = 0;  // where the file stands after the record, from its start
  LayerRecord record{};
};

RecordRead ReadFirstRecord(const Layer& layer) {
  OpenDocument doc(GrayDocument({layer}));
  RecordRead read;
  // Skips the two 4-byte lengths and the 2-byte layer count, 10 bytes in all, to stand at the
  // first record. If that fails, the answer stays 0.
  if (!doc.ToLayerSection() || std::fseek(doc.File(), 10, SEEK_CUR) != 0) return read;
  read.answer = doc.Reader().ReadLayerRecord(doc.File(), &read.record, doc.Context());
  read.endOffset = doc.Position() - kFirstRecord;
  return read;
}

// ReleaseLayerSet takes a whole set, its record array included, so the record is first copied into
// a malloc block and wrapped as a set of one. Afterwards the caller's record still holds the old
// pointers and must not be used or freed again.
void FreeRecord(PsdReader& reader, LayerRecord& record) {
  LayerRecord* copy = static_cast<LayerRecord*>(std::malloc(sizeof record));
  std::memcpy(copy, &record, sizeof record);
  reader.ReleaseLayerSet(LayerSet{copy, 1, 0, nullptr});
}

TEST(LayerRecord, FixedFieldsAndChannelList) {
  Layer layer = psdw::SolidRgbLayer(-5, 7, 10, 20, 1, 2, 3, uint8_t{4});
  layer.blendKey = {'d', 'i', 'v', ' '};
  layer.signature = {'8', 'B', '6', '4'};
  layer.opacity = 128;
  layer.clipping = 1;
  layer.flags = 2;
  layer.filler = 0x5A;
  // A length that does not fit the samples: the record read just stores it, without reading or
  // checking channel data.
  layer.channels[2].dataLength = 0xDEADBEEF;
  psdw::Document doc = psdw::LayeredRgb(20, 20, {layer});
  OpenDocument open(doc.Build());
  ASSERT_TRUE(open.ToLayerSection());
  ASSERT_EQ(std::fseek(open.File(), 10, SEEK_CUR), 0);
  LayerRecord record;
  ASSERT_EQ(open.Reader().ReadLayerRecord(open.File(), &record, open.Context()), 1);
  EXPECT_EQ(record.top, -5);
  EXPECT_EQ(record.left, 7);
  EXPECT_EQ(record.bottom, 10);
  EXPECT_EQ(record.right, 20);
  ASSERT_EQ(record.channelCount, 4);
  EXPECT_EQ(record.channelInfo[0].id, -1);
  // A 2-byte compression word and the raw samples of 10 - (-5) = 15 rows by 20 - 7 = 13 columns.
  EXPECT_EQ(record.channelInfo[1].dataLength, 2u + 15 * 13);
  EXPECT_EQ(record.channelInfo[2].dataLength, 0xDEADBEEFu);
  EXPECT_EQ(std::string(record.blendSignature, 4), "8B64");
  EXPECT_EQ(std::string(record.blendKey.code, 4), "div ");
  EXPECT_EQ(record.opacity, 128);
  EXPECT_EQ(record.clipping, 1);
  EXPECT_EQ(record.flags, 2);
  EXPECT_EQ(record.filler, 0x5A);
  // Planes come later, with the channel data; the roles below are already resolved, as indexes
  // into channelInfo and not as channel ids.
  EXPECT_EQ(record.planes, nullptr);
  EXPECT_EQ(record.transparencyChannel, 0);
  EXPECT_EQ(record.redChannel, 1);
  EXPECT_EQ(record.blueChannel, 3);
  FreeRecord(open.Reader(), record);
}

// What one shape of the extra data should leave in the record. The pairs are the 8-byte range
// entries that follow the first 8 bytes of the blending ranges.
struct ExtraCase {
  const char* what;
  Layer layer;
  bool hasMask;
  bool hasRanges;
  int pairs;
  std::string name;
};

// States the length apart from the body, and numbers the body bytes from 1 so that a value tells
// its position.
Bytes RangesOfLength(uint32_t length, size_t bodyBytes) {
  psdw::ByteWriter w;
  w.U32(length);
  for (size_t i = 0; i < bodyBytes; ++i) w.U8(static_cast<uint8_t>(i + 1));
  return w.Get();
}

std::vector<ExtraCase> ExtraCases() {
  std::vector<ExtraCase> cases;
  auto add = [&](const char* what, Layer layer, bool mask, bool ranges, int pairs,
                 std::string name) { cases.push_back({what, layer, mask, ranges, pairs, name}); };
  Layer plain = GrayLayer();
  add("no mask, no pairs, empty name", plain, false, true, 0, "");

  Layer mask20 = GrayLayer();
  // Four 4-byte edges, the default color, the flags and 2 bytes of padding make the 20 bytes; the
  // next case adds a tail of 16 to reach 36.
  mask20.mask = psdw::MaskBlock{1, 2, 3, 4, 255, 5, 0x0102, {}, {}};
  add("mask of 20", mask20, true, true, 0, "");
  Layer mask36 = mask20;
  mask36.mask->tail = Bytes(16, 0x77);
  add("mask of 36", mask36, true, true, 0, "");
  Layer mask10 = GrayLayer();
  // A length of 10 followed by 10 bytes, too few for the 20 bytes of fields. No mask is kept, but
  // the bytes must be skipped for the ranges and name after them to be found.
  mask10.maskRaw = Bytes{0, 0, 0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  add("mask of 10 is passed over", mask10, false, true, 0, "");

  Layer pairs4 = GrayLayer();
  // 8 bytes and four pairs of 8 make 40. Lengths below 8, as in the next two cases, give no ranges
  // at all.
  pairs4.ranges.pairs.assign(4, {{1, 2, 3, 4, 5, 6, 7, 8}});
  add("ranges of 40", pairs4, false, true, 4, "");
  Layer ranges4 = GrayLayer();
  ranges4.rangesRaw = RangesOfLength(4, 4);
  add("ranges of 4", ranges4, false, false, 0, "");
  Layer ranges0 = GrayLayer();
  ranges0.rangesRaw = RangesOfLength(0, 0);
  add("ranges of 0", ranges0, false, false, 0, "");
  Layer ranges19 = GrayLayer();
  // After the first 8 bytes 11 are left: one whole pair and 3 bytes that are passed over.
  ranges19.rangesRaw = RangesOfLength(19, 19);
  add("ranges of 19 hold one pair", ranges19, false, true, 1, "");

  // The name and its length byte are padded to a multiple of 4: 3 letters fill 4 bytes exactly, 4
  // letters need 3 bytes of padding, and 255 is the most a length byte can state. The final z
  // shows a name that lost its last letter.
  for (size_t n : {3u, 4u, 255u}) {
    Layer named = GrayLayer();
    named.name = std::string(n, 'a');
    named.name[n - 1] = 'z';
    add("named", named, false, true, 0, named.name);
  }
  Layer longer = GrayLayer();
  longer.name = "x";
  longer.additional = Bytes(10, 0xCC);
  add("extra data ten bytes longer than its blocks", longer, false, true, 0, "x");
  Layer shorter = mask36;
  // Declares 12 bytes less than the encoding's size. The blocks are still read whole, and the file
  // must then go back to the declared end.
  shorter.extraLength = static_cast<uint32_t>(psdw::EncodeExtraData(shorter).size() - 12);
  add("extra data shorter than its blocks", shorter, true, true, 0, "");
  return cases;
}

TEST(LayerRecord, ExtraDataBlocksAndTheRecordEnd) {
  for (const ExtraCase& c : ExtraCases()) {
    SCOPED_TRACE(c.what);
    RecordRead read = ReadFirstRecord(c.layer);
    ASSERT_EQ(read.answer, 1);
    const LayerRecord& record = read.record;
    // The next record begins at the declared end of the extra data, whatever
    // the blocks inside held.
    EXPECT_EQ(read.endOffset, 34 + 6 * record.channelCount + static_cast<long>(record.extraDataLength));
    ASSERT_EQ(record.mask != nullptr, c.hasMask);
    if (c.hasMask) {
      // The stated length where the case sets one, otherwise the 20 bytes of fields and the tail.
      EXPECT_EQ(record.mask->length, c.layer.mask->length.value_or(20 + c.layer.mask->tail.size()));
      EXPECT_EQ(record.mask->top, 1);
      EXPECT_EQ(record.mask->right, 4);
      EXPECT_EQ(record.mask->defaultColor, 255);
      EXPECT_EQ(record.mask->flags, 5);
      EXPECT_EQ(record.mask->padding, 0x0102);
    }
    ASSERT_EQ(record.blendingRanges != nullptr, c.hasRanges);
    if (c.hasRanges) {
      EXPECT_EQ(record.blendingRanges->channelRanges != nullptr, c.pairs > 0);
      if (c.pairs > 0) {
        // The last byte of the last pair. In the case of 19 the pair covers body bytes 9 to 16,
        // hence 16; the pairs of the case of 40 each end in 8.
        EXPECT_EQ(record.blendingRanges->channelRanges[8 * c.pairs - 1],
                  c.layer.rangesRaw ? 16 : 8);
      }
    }
    // An empty name is still an allocated, terminated string, unlike the null left when there is
    // no extra data.
    ASSERT_NE(record.name, nullptr);
    EXPECT_EQ(std::string(record.name), c.name);
    PsdReader reader;
    FreeRecord(reader, read.record);
  }
}

TEST(LayerRecord, EmptyExtraDataHoldsNothingAndTheNextRecordFollows) {
  Layer bare = GrayLayer();
  bare.noExtraData = true;
  RecordRead read = ReadFirstRecord(bare);
  ASSERT_EQ(read.answer, 1);
  // The fixed part is 34 bytes: 16 for the rectangle, 2 for the channel count, 8 for signature and
  // blend key, 4 single-byte fields and 4 for the extra data length. One channel adds 6.
  EXPECT_EQ(read.endOffset, 34 + 6);
  EXPECT_EQ(read.record.mask, nullptr);
  EXPECT_EQ(read.record.blendingRanges, nullptr);
  EXPECT_EQ(read.record.name, nullptr);
  EXPECT_EQ(read.record.redChannel, 0);
  PsdReader reader;
  FreeRecord(reader, read.record);
}

TEST(LayerRecord, RectanglesTallerOrWiderThanTheLargestIntAreRefused) {
  Layer tall = GrayLayer();
  // The height would be 0 - INT32_MIN = 2147483648, one more than an int holds; the wide layer
  // below exceeds it by two. A width of exactly INT32_MAX passes, as no samples are read here.
  tall.top = INT32_MIN;
  tall.bottom = 0;
  EXPECT_EQ(ReadFirstRecord(tall).answer, 0);
  Layer wide = GrayLayer();
  wide.left = -2;
  wide.right = INT32_MAX;
  EXPECT_EQ(ReadFirstRecord(wide).answer, 0);
  Layer largest = GrayLayer();
  largest.left = 0;
  largest.right = INT32_MAX;
  RecordRead read = ReadFirstRecord(largest);
  EXPECT_EQ(read.answer, 1);
  PsdReader reader;
  FreeRecord(reader, read.record);
}

// The roles are positions in the list of ids, with -1 for a role that no channel takes.
struct RoleCase {
  uint16_t mode;
  std::vector<int16_t> ids;
  int answer;
  int red, green, blue, transparency, userMask;
};

// The answer is 1 once the colors are complete: ids 0, 1 and 2 in mode 3, id 0 alone in modes 1
// and 2, where it serves all three. Id -1 is the transparency and -2 the user mask; ids such as 3
// and -3 take no role. When a color is missing the answer is 0, yet the roles that were found stay
// set.
TEST(ChannelRoles, IdsBecomeRoles) {
  const std::vector<RoleCase> cases = {
      {3, {0, 1, 2}, 1, 0, 1, 2, -1, -1},
      {3, {-1, 0, 1, 2}, 1, 1, 2, 3, 0, -1},
      {3, {0, 0, 1, 2}, 1, 1, 2, 3, -1, -1},  // a later id replaces the earlier
      {3, {2, 1, 0, -2, 3, -3}, 1, 2, 1, 0, -1, 3},
      {1, {-1, 0}, 1, 1, 1, 1, 0, -1},
      {2, {0}, 1, 0, 0, 0, -1, -1},
      {1, {0, 1, 2}, 1, 0, 0, 0, -1, -1},
      {3, {0, 1, -1}, 0, 0, 1, -1, 2, -1},
      {1, {1, -1}, 0, -1, -1, -1, 1, -1},
      {3, {}, 0, -1, -1, -1, -1, -1},
  };
  for (const RoleCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", " << c.ids.size() << " ids");
    psdw::Header header;
    header.mode = c.mode;
    OpenDocument doc(psdw::EncodeHeader(header));
    // The roles depend on the color mode, which the reader takes from the header it has read, so
    // this must come first.
    ASSERT_EQ(doc.Reader().ReadDocumentHeader(doc.File()), 1);
    std::vector<ChannelInfo> info;
    for (int16_t id : c.ids) info.push_back({id, 0});
    LayerRecord record{};
    record.channelCount = static_cast<uint16_t>(info.size());
    // The record merely borrows the vector's storage, so it must not go to FreeRecord.
    record.channelInfo = info.data();
    EXPECT_EQ(doc.Reader().ResolveChannelRoles(&record), c.answer);
    EXPECT_EQ(record.redChannel, c.red);
    EXPECT_EQ(record.greenChannel, c.green);
    EXPECT_EQ(record.blueChannel, c.blue);
    EXPECT_EQ(record.transparencyChannel, c.transparency);
    EXPECT_EQ(record.userMaskChannel, c.userMask);
  }
}

}  // namespace
