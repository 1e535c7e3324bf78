// What the reader does with sizes and blocks that the file cannot back:
// declared sizes never drive allocations past the file, unusable channels are
// passed over, odd section shapes, and release on every way out.
#include <gtest/gtest.h>

#include <vector>

#include "allocation_meter.h"
#include "host/standin.h"
#include "open_document.h"

namespace {

using psdtest::AllocationMeter;
using psdtest::OpenDocument;
using psdtest::PlaneRow;
using psdtest::ReadSections;
using psdw::Bytes;
using psdw::Layer;

// A few-kilobyte document may make the reader ask for this much at most.
constexpr uint64_t kFewMegabytes = 4u << 20;

// What one metered read gave: the reader's answer, 1 for accepted and 0 for refused, and the
// allocation counts taken straight after it.
struct Bounded {
  int answer;
  psdtest::AllocationCounts counts;
};

// The document is opened before the meter exists and is still open when the counts are taken, so
// the counts speak of ReadSections alone. ReadSections hands back nothing but an answer, so it has
// to release whatever it read, on success as well as on failure.
Bounded ReadMetered(const Bytes& bytes) {
  OpenDocument doc(bytes);
  AllocationMeter meter;
  const int answer = ReadSections(doc);
  return {answer, meter.Counts()};
}

// A gray layer whose one channel carries exactly `encoded`; no samples are
// built, so a declared size far beyond the bytes costs the test nothing.
Layer GrayLayerOf(int32_t bottom, int32_t right, uint16_t compression, const Bytes& encoded) {
  Layer layer;
  layer.bottom = bottom;
  layer.right = right;
  layer.channels.push_back(psdw::Channel{0, compression, {}, encoded, {}});
  return layer;
}

// The base is a 2 x 2 gray document with a merged image of zeros. Marking the layers as present
// also holds for an empty list; callers change single fields of the result before they call Build,
// which is how counts and lengths come to disagree with the data.
psdw::Document GrayWithLayers(const std::vector<Layer>& layers) {
  psdw::Document doc = psdw::FlatGray(2, 2, psdw::UniformPlane(2, 2, 0));
  doc.layers.present = true;
  doc.layers.layers = layers;
  return doc;
}

struct HugeCase {
  const char* what;
  Bytes bytes;
  int answer;
};

std::vector<HugeCase> HugeCases() {
  std::vector<HugeCase> cases;
  // As run-length data, 0x81 announces 128 copies of the byte after it, so these 3000 bytes could
  // expand to at most 1500 x 128 = 192000 samples. That is far below what the cases declare.
  const Bytes someBytes(3000, 0x81);
  // 30000 x 30000 raw samples would take 900,000,000 bytes, and 3000 are there.
  cases.push_back({"raw layer of 30000 x 30000",
                   GrayWithLayers({GrayLayerOf(30000, 30000, psdw::kRaw, someBytes)}).Build(), 0});
  // Each run-length row has a two-byte count ahead of the data, so 2^31-1 rows need nearly 4 GB of
  // counts before the first sample.
  cases.push_back({"run-length layer of 2^31-1 rows",
                   GrayWithLayers({GrayLayerOf(INT32_MAX, 1, psdw::kRle, someBytes)}).Build(), 0});
  // Counts present, but 2^31-1 samples need at least 2 bytes per 128.
  cases.push_back({"run-length row of 2^31-1 samples",
                   GrayWithLayers({GrayLayerOf(1, INT32_MAX, psdw::kRle,
                                               psdw::ByteWriter().U16(2).Append(someBytes).Get())})
                       .Build(),
                   0});
  // Zero columns make the raw plane zero bytes long, so the file does back it and the answer is 1.
  // The row count alone must still not lead to a table of 2^31-1 entries.
  cases.push_back({"2^31-1 rows without columns hold nothing",
                   GrayWithLayers({GrayLayerOf(INT32_MAX, 0, psdw::kRaw, {})}).Build(), 1});
  // Unlike the raw case above, empty rows still have their two-byte counts here, 4,294,967,294
  // bytes in all, so the same rectangle is refused.
  cases.push_back({"run-length counts for 2^31-1 rows without columns",
                   GrayWithLayers({GrayLayerOf(INT32_MAX, 0, psdw::kRle, someBytes)}).Build(), 0});

  Layer ranges = psdw::SolidGrayLayer(0, 0, 1, 1, 0);
  // The length word says 4,294,967,288, which is a multiple of the 8 bytes of one range entry and
  // would be -8 if taken as a signed 32-bit number. Only 3000 bytes follow it.
  ranges.rangesRaw = psdw::ByteWriter().U32(0xFFFFFFF8u).Append(someBytes).Get();
  cases.push_back({"blending ranges of 4 GB", GrayWithLayers({ranges}).Build(), 0});
  psdw::Document manyLayers = GrayWithLayers({psdw::SolidGrayLayer(0, 0, 1, 1, 0)});
  // The count is the largest a signed 16-bit field can hold, while a single record is present.
  manyLayers.layers.layerCount = 32767;
  cases.push_back({"32767 layers", manyLayers.Build(), 0});
  Layer manyChannels = psdw::SolidGrayLayer(0, 0, 1, 1, 0);
  // The 600 real entries of 6 bytes each give the reader 3600 bytes of channel list to walk,
  // whereas the 65535 declared below would need 393,210.
  manyChannels.channels.resize(600, manyChannels.channels[0]);
  Bytes record = psdw::EncodeLayerRecord(manyChannels);
  psdw::Document wide = GrayWithLayers({});
  // The section is put together by hand: section length, layer information length, a layer count
  // of 1, then the record. Its first 16 bytes are the rectangle and the next two the channel
  // count, so the copy leaves out bytes 16 and 17 and writes 65535 in their place.
  wide.layers.raw = psdw::ByteWriter().U32(100).U32(100).I16(1).Append(Bytes(record.begin(), record.begin() + 16))
                        .U16(65535).Append(Bytes(record.begin() + 18, record.end())).Get();
  cases.push_back({"65535 channels", wide.Build(), 0});

  // No planes are given, so the header's channel count is set explicitly. The counts for 3 x 60000
  // rows would take 360,000 bytes.
  psdw::Document mergedRle = psdw::FlatRgb(60000, 60000, {});
  mergedRle.header.channels = 3;
  mergedRle.merged.raw = psdw::ByteWriter().U16(psdw::kRle).Append(someBytes).Get();
  cases.push_back({"merged run-length counts of 3 x 60000 rows", mergedRle.Build(), 0});
  // Only the compression word differs from the case before. Three raw planes of 60000 x 60000 come
  // to 10,800,000,000 bytes, more than 32 bits can hold.
  psdw::Document mergedRaw = mergedRle;
  mergedRaw.merged.raw = psdw::ByteWriter().U16(psdw::kRaw).Append(someBytes).Get();
  cases.push_back({"merged raw 60000 x 60000", mergedRaw.Build(), 0});
  return cases;
}

TEST(DeclaredSizes, NeverDriveAllocationsPastTheFile) {
  if (!psdtest::AllocationMeterAvailable()) GTEST_SKIP() << "allocations cannot be counted here";
  for (const HugeCase& c : HugeCases()) {
    SCOPED_TRACE(c.what);
    // The bounds below mean something only while the file itself is tiny, so each case is held
    // under 10000 bytes first.
    ASSERT_LT(c.bytes.size(), 10000u);
    const Bounded read = ReadMetered(c.bytes);
    EXPECT_EQ(read.answer, c.answer);
    // The largest single request and the sum of all requests are bounded separately, since many
    // modest requests could add up to what one large request is not allowed to be.
    EXPECT_LT(read.counts.largestRequest, kFewMegabytes);
    EXPECT_LT(read.counts.requestedBytes, kFewMegabytes);
    EXPECT_EQ(read.counts.liveBlocks, 0);
  }
}

TEST(UnusableChannels, ArePassedOverByTheirListedLength) {
  // Channel -3 (the real user mask) has a rectangle of its own, 1 x 2 here;
  // decoding it with the layer's 2 x 3 would take bytes of the next layer.
  Layer first = psdw::SolidRgbLayer(0, 0, 2, 3, 10, 20, 30);
  // The three colour channels come first, so this one gets index 3 and the -2 channel below gets
  // index 4. It holds 2 samples where the layer's rectangle would ask for 6.
  first.channels.push_back(psdw::Channel{-3, psdw::kRaw, psdw::UniformPlane(1, 2, 99), {}, {}});
  // A user mask -2 without a mask block has no rectangle at all.
  first.channels.push_back(psdw::Channel{-2, psdw::kRle, psdw::UniformPlane(4, 4, 77), {}, {}});
  Layer second = psdw::SolidRgbLayer(1, 1, 2, 2, 40, 50, 60);
  OpenDocument doc(psdw::LayeredRgb(4, 4, {first, second}).Build());
  ASSERT_TRUE(doc.ToLayerSection());
  LayerSet set{};
  ASSERT_EQ(doc.Reader().ReadLayerSection(set, doc.File(), doc.Context()), 1);
  const LayerRecord& record = set.records[0];
  // Passed-over channels keep their index in the record but get no plane. The index of the user
  // mask is noted all the same, so a null plane has to be expected behind userMaskChannel.
  EXPECT_EQ(record.planes[3], nullptr);
  EXPECT_EQ(record.planes[4], nullptr);
  EXPECT_EQ(record.userMaskChannel, 4);
  // Blue comes just before the unusable channels, and the second layer just after them. Its values
  // 40 and 60 come out right only if the reader stepped over exactly the listed lengths.
  EXPECT_EQ(PlaneRow(record, 2, 1, 3), Bytes(3, 30));
  EXPECT_EQ(PlaneRow(set.records[1], 0, 0, 1), Bytes{40});
  EXPECT_EQ(PlaneRow(set.records[1], 2, 0, 1), Bytes{60});
  // After a successful read the set belongs to the caller, who gives it back through the reader.
  doc.Reader().ReleaseLayerSet(set);
}

TEST(UnusableChannels, UserMaskWithAMaskBlockIsDecodedWithTheMaskRectangle) {
  Layer layer = psdw::SolidGrayLayer(0, 0, 3, 3, 5);
  // Rows 1 to 2 and columns 1 to 5 make a mask of 1 x 4, which reaches past the right edge of the
  // 3 x 3 layer. Decoding with the layer's size would look for 9 samples instead of 4.
  layer.mask = psdw::MaskBlock{1, 1, 2, 5, 0, 0, 0, {}, {}};
  layer.channels.push_back(psdw::Channel{-2, psdw::kRle, psdw::PatternPlane(1, 4, 9), {}, {}});
  OpenDocument doc(GrayWithLayers({layer}).Build());
  ASSERT_TRUE(doc.ToLayerSection());
  LayerSet set{};
  ASSERT_EQ(doc.Reader().ReadLayerSection(set, doc.File(), doc.Context()), 1);
  EXPECT_EQ(PlaneRow(set.records[0], 1, 0, 4), psdw::PatternPlane(1, 4, 9)[0]);
  doc.Reader().ReleaseLayerSet(set);
}

// A whole load over the stand-in host: the three pixels of the first row
// of an RGB document, or nothing when no storage was answered.
Bytes LoadedFirstRow(const Bytes& bytes) {
  OpenDocument doc(bytes);
  StandInResetBitmapState();
  Bitmap bitmap(StandInManager(), nullptr);
  BitmapInfo info;
  BMMRES status = 0;
  BitmapStorage* storage = doc.Reader().LoadFromOpenFile(&info, &bitmap, doc.File(), &status);
  if (storage == nullptr) return {};
  StandInStorageView view = {};
  Bytes row;
  // An RGB pixel takes three bytes here. The row is copied out because the view points into the
  // storage, which is deleted next.
  if (StandInViewStorage(storage, &view)) row.assign(view.pixels, view.pixels + 3 * view.width);
  delete storage;
  return row;
}

TEST(EmptyRowTables, MaskPlanesWithoutColumnsOrRowsAreDrawnAround) {
  // A user mask over rows without columns, or columns without rows, has an
  // empty row table: no row of it may be looked up, and outside its
  // rectangle the mask weighs by its default colour.
  for (const auto& [bottom, right] : {std::pair<int32_t, int32_t>{3, 0}, {0, 3}}) {
    SCOPED_TRACE(::testing::Message() << "mask of " << bottom << " x " << right);
    Layer layer = psdw::SolidRgbLayer(0, 0, 3, 3, 10, 20, 30);
    // The default colour is 255, full weight, so the layer's own 10, 20, 30 must come through
    // unchanged in all three pixels.
    layer.mask = psdw::MaskBlock{0, 0, bottom, right, 255, 0, 0, {}, {}};
    layer.channels.push_back(psdw::Channel{-2, psdw::kRle, psdw::UniformPlane(bottom, right, 0), {}, {}});
    EXPECT_EQ(LoadedFirstRow(psdw::LayeredRgb(3, 3, {layer}).Build()),
              (Bytes{10, 20, 30, 10, 20, 30, 10, 20, 30}));
  }
}

TEST(LayerSection, EmptyLayerInformationHoldsNoLayersAndLeadsToTheImageData) {
  psdw::Document doc = psdw::FlatRgb(2, 2, {psdw::PatternPlane(2, 2, 1), psdw::PatternPlane(2, 2, 2),
                                            psdw::PatternPlane(2, 2, 3)});
  // The section is 12 bytes long: a layer information length of 0 and eight filler bytes. The
  // reader has to trust the section length to get past the filler, ending 4 + 12 = 16 bytes after
  // the start.
  doc.layers.raw = psdw::ByteWriter().U32(12).U32(0).U32(0xAAAAAAAA).U32(0xBBBBBBBB).Get();
  OpenDocument open(doc.Build());
  ASSERT_TRUE(open.ToLayerSection());
  const long sectionStart = open.Position();
  LayerSet set{};
  ASSERT_EQ(open.Reader().ReadLayerSection(set, open.File(), open.Context()), 1);
  EXPECT_EQ(set.records, nullptr);
  EXPECT_EQ(set.count, 0);
  EXPECT_EQ(open.Position(), sectionStart + 16);
  EXPECT_EQ(set.sectionEnd, sectionStart + 16);
  // The same set goes on to the merged image. This works because the empty section left its
  // records null and its count 0, and the position at the image data.
  ASSERT_EQ(open.Reader().ReadMergedImage(set, open.File(), open.Context()), 1);
  EXPECT_EQ(PlaneRow(set.records[0], 2, 1, 2), psdw::PatternPlane(2, 2, 3)[1]);
  open.Reader().ReleaseLayerSet(set);
}

TEST(LayerSection, ZeroSectionLengthConsumesOnlyItself) {
  OpenDocument doc(psdw::FlatGray(1, 1, {{7}}).Build());
  ASSERT_TRUE(doc.ToLayerSection());
  const long start = doc.Position();
  LayerSet set{};
  ASSERT_EQ(doc.Reader().ReadLayerSection(set, doc.File(), doc.Context()), 1);
  EXPECT_EQ(set.records, nullptr);
  EXPECT_EQ(set.count, 0);
  // Only the four bytes of the length word are consumed. No release follows, as the set holds no
  // records.
  EXPECT_EQ(doc.Position(), start + 4);
  EXPECT_EQ(set.sectionEnd, start + 4);
}

TEST(LayerSection, LayerCountSignIsDroppedButZeroAndMostNegativeAreRefused) {
  // Dropping the sign turns -2 into 2, but -32768 has no positive counterpart in 16 bits. The file
  // holds two records whatever the count says.
  const std::vector<std::pair<int16_t, int>> counts = {{-2, 1}, {2, 1}, {0, 0}, {-32768, 0}};
  for (const auto& [count, answer] : counts) {
    SCOPED_TRACE(count);
    psdw::Document doc = GrayWithLayers({psdw::SolidGrayLayer(0, 0, 1, 1, 3),
                                         psdw::SolidGrayLayer(0, 0, 1, 1, 4)});
    doc.layers.layerCount = count;
    OpenDocument open(doc.Build());
    ASSERT_TRUE(open.ToLayerSection());
    LayerSet set{};
    ASSERT_EQ(open.Reader().ReadLayerSection(set, open.File(), open.Context()), answer);
    // Only an accepted section hands over a set that has to be released.
    if (answer) {
      EXPECT_EQ(set.count, 2);
      EXPECT_EQ(PlaneRow(set.records[1], 0, 0, 1), Bytes{4});
      open.Reader().ReleaseLayerSet(set);
    }
  }
}

struct FailureCase {
  const char* what;
  psdw::Document doc;
};

std::vector<FailureCase> FailureCases() {
  // Each of the three equal layers has five channels, a mask block, ranges and a name, so that
  // giving up at a later layer leaves many kinds of blocks to release.
  auto three = [] {
    Layer a = psdw::SolidRgbLayer(0, 0, 2, 2, 1, 2, 3, uint8_t{9}, psdw::kRle);
    a.mask = psdw::MaskBlock{0, 0, 2, 2, 255, 0, 0, {}, {}};
    a.channels.push_back(psdw::Channel{-2, psdw::kRaw, psdw::UniformPlane(2, 2, 1), {}, {}});
    a.ranges.pairs.assign(4, {{0, 0, 255, 255, 0, 0, 255, 255}});
    a.name = "bottom";
    return psdw::LayeredRgb(4, 4, {a, a, a});
  };
  std::vector<FailureCase> cases;
  psdw::Document noBlue = three();
  // Only the id changes and the data stay complete. The reader gives up at the second record, with
  // the first already taken in.
  noBlue.layers.layers[1].channels[3].id = -1;
  cases.push_back({"second record without blue", noBlue});
  psdw::Document badName = three();
  // The length byte claims 200 characters and one follows. The merged image is emptied so that its
  // bytes cannot make up for the missing ones.
  badName.layers.layers[2].nameRaw = Bytes{200, 'a'};
  badName.layers.layers[2].extraLength = 1000;
  badName.merged.raw = Bytes{};
  cases.push_back({"third record ends in its name", badName});
  psdw::Document badWord = three();
  // The compression word is neither raw nor run-length. The bytes are given directly, and the
  // first layer's planes are already decoded when the reader meets them.
  badWord.layers.layers[1].channels[2].compression = 2;
  badWord.layers.layers[1].channels[2].encoded = Bytes(8, 0);
  cases.push_back({"second layer's third channel of compression 2", badWord});
  psdw::Document shortRow = three();
  // The raw 2 x 2 mask needs four samples and gets three. Without the emptied merged image, the
  // fourth could be taken from there.
  shortRow.layers.layers[2].channels[4].encoded = Bytes{0, 0, 0};
  shortRow.merged.raw = Bytes{};
  cases.push_back({"last channel cut short", shortRow});
  return cases;
}

TEST(Release, AFailedSectionLeavesNothingAllocated) {
  if (!psdtest::AllocationMeterAvailable()) GTEST_SKIP() << "allocations cannot be counted here";
  for (const FailureCase& c : FailureCases()) {
    SCOPED_TRACE(c.what);
    const Bounded read = ReadMetered(c.doc.Build());
    EXPECT_EQ(read.answer, 0);
    EXPECT_EQ(read.counts.liveBlocks, 0);
  }
}

// Documents for the truncation sweep, with the bytes at their end that the
// reader never reads: everything before those is needed, from the header to
// the last byte of the merged image or of the last layer's channel data.
struct SweepDocument {
  Bytes bytes;
  size_t unread;
};

std::vector<SweepDocument> SweepDocuments() {
  Layer masked = psdw::SolidRgbLayer(1, 1, 3, 4, 9, 8, 7, uint8_t{200}, psdw::kRle);
  // The 16 extra bytes lengthen the mask block, so the sweep also cuts inside its optional part.
  masked.mask = psdw::MaskBlock{0, 0, 2, 2, 0, 1, 0, Bytes(16, 0), {}};
  masked.channels.push_back(psdw::Channel{-2, psdw::kRle, psdw::PatternPlane(2, 2), {}, {}});
  // This channel is passed over, yet its bytes count as needed because the plain layer's data come
  // after them.
  masked.channels.push_back(psdw::Channel{-3, psdw::kRaw, psdw::PatternPlane(1, 5), {}, {}});
  masked.ranges.pairs.assign(2, {{1, 2, 3, 4, 5, 6, 7, 8}});
  masked.name = "masked layer";
  masked.additional = Bytes(12, 3);
  Layer plain = psdw::SolidRgbLayer(0, 0, 2, 2, 1, 2, 3);
  plain.channels[1].samples = psdw::PatternPlane(2, 2, 40);
  psdw::Document layered = psdw::LayeredRgb(4, 4, {masked, plain});
  // Global mask information after the layers: an RGB document with layers
  // is built from them alone, so nothing after their channel data is read.
  layered.layers.afterLayers = Bytes(4, 0);
  layered.merged.raw = Bytes{};

  // One run-length packet covers at most 128 samples, so a row of 130 takes at least two and can
  // be cut between them.
  psdw::Document grayRle = psdw::FlatGray(3, 130, psdw::PatternPlane(3, 130), psdw::kRle);
  psdw::Document rgbRaw = psdw::FlatRgb(2, 3, {psdw::PatternPlane(2, 3, 1), psdw::PatternPlane(2, 3, 2),
                                               psdw::PatternPlane(2, 3, 3)});
  rgbRaw.layers.raw = psdw::ByteWriter().U32(8).U32(0).U32(0).Get();
  // An indexed document is built from its merged image even with layers:
  // the image data follows the whole layer section.
  psdw::Document indexed = psdw::FlatIndexed(2, 3, Bytes(768, 5), psdw::PatternPlane(2, 3), psdw::kRle);
  indexed.layers.present = true;
  indexed.layers.layers = {psdw::SolidGrayLayer(0, 0, 1, 2, 4, uint8_t{128}, psdw::kRle)};
  indexed.layers.layers[0].name = "index";
  // These bytes lie before the merged image that the reader goes on to, so they count as needed,
  // unlike the same field of the layered document.
  indexed.layers.afterLayers = Bytes(8, 0);
  return {{layered.Build(), layered.layers.afterLayers.size()}, {grayRle.Build(), 0},
          {rgbRaw.Build(), 0}, {indexed.Build(), 0}};
}

TEST(Truncation, EveryPrefixMissingBytesTheReaderReadsFailsCleanly) {
  const bool metered = psdtest::AllocationMeterAvailable();
  for (const SweepDocument& full : SweepDocuments()) {
    const size_t needed = full.bytes.size() - full.unread;
    // The full length is included. For the layered document with its 4 unread bytes, the last five
    // lengths must succeed and all shorter ones fail.
    for (size_t length = 0; length <= full.bytes.size(); ++length) {
      SCOPED_TRACE(::testing::Message() << length << " of " << full.bytes.size() << " bytes");
      const Bounded read =
          ReadMetered(Bytes(full.bytes.begin(), full.bytes.begin() + static_cast<long>(length)));
      ASSERT_EQ(read.answer, length >= needed ? 1 : 0);
      if (metered) {
        ASSERT_EQ(read.counts.liveBlocks, 0);
      }
    }
  }
}

TEST(Release, EveryFailedAllocationLeavesNothingAllocated) {
  if (!psdtest::AllocationFailureAvailable()) GTEST_SKIP() << "allocations cannot fail here";
  for (const SweepDocument& document : SweepDocuments()) {
    bool loaded = false;
    // Each round fails one later request, until a round ends without reaching the chosen one. If a
    // read makes three requests, rounds 0, 1 and 2 must answer 0 and round 3 must answer 1, so no
    // request may fail unnoticed.
    for (uint64_t failing = 0; !loaded; ++failing) {
      SCOPED_TRACE(::testing::Message() << "request " << failing << " fails");
      // Every round opens the document anew, since the round before has moved its position. The
      // meter comes second, so request 0 is the reader's first and not one made by opening.
      OpenDocument doc(document.bytes);
      AllocationMeter meter;
      meter.FailRequest(failing);
      const int answer = ReadSections(doc);
      loaded = !meter.FailureInjected();
      ASSERT_EQ(answer, loaded ? 1 : 0);
      ASSERT_EQ(meter.Counts().liveBlocks, 0);
    }
  }
}

}  // namespace
