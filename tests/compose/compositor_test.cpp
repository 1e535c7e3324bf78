// The compositor: the walk over records, every weight, clipping, masks,
// blending ranges, the widening and the indexed path. Layer sets are built in
// memory; the blend itself is "norm" unless a test says otherwise.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "layer_builder.h"
#include "psd/psd_reader.h"
#include "recording_storage.h"

namespace {

using compose_test::Pattern;
using compose_test::RecordingStorage;
using compose_test::SetBuilder;
using compose_test::SetHeader;
using compose_test::Uniform;

// The 8-bit value the pixel's red word carries after widening.
int RedAt(PsdReader& reader, SetBuilder& builder, int x, int y) {
  // The pixel starts at 1, 2, 3 rather than 0, so a caller expecting 0 also proves that the walk
  // sets the colour to black first. Alpha 99 must come through untouched.
  BMM_Color_64 pixel = {1, 2, 3, 99};
  // The set is taken from the builder at every call, so a test can edit a record between two calls
  // and see the effect.
  const LayerSet set = builder.Set();
  reader.CompositePixel(set, &pixel, x, y);
  EXPECT_EQ(99, pixel.a);
  // Widening multiplies by 256, so 200 becomes 51200 (0xC800) with an empty low byte. Multiplying
  // by 257 would leave 200 there and fail here.
  EXPECT_EQ(0, pixel.r & 0xFF) << "widened by a shift";
  return pixel.r >> 8;
}

TEST(CompositeLayers, EmptySetIsBlackWithAlphaAsRead) {
  PsdReader reader;
  ASSERT_TRUE(SetHeader(reader, kModeRgb, 2, 3));
  // RecordingStorage takes columns before rows, while SetHeader takes rows before columns: both
  // describe 2 rows of 3 pixels.
  RecordingStorage storage(3, 2, 0x1234);
  SetBuilder builder;
  EXPECT_TRUE(reader.CompositeLayers(builder.Set(), &storage, LoadContext()));
  for (const BMM_Color_64& p : storage.pixels) {
    EXPECT_EQ(0, p.r);
    EXPECT_EQ(0, p.g);
    EXPECT_EQ(0, p.b);
    EXPECT_EQ(0x1234, p.a);
  }
  // Each row is read before it is written, because its alpha words come from the storage, and it
  // is finished before the next one starts.
  EXPECT_EQ("R0 W0 R1 W1 ", storage.log);
}

TEST(CompositeLayers, OpaqueNormalRecordGivesSamplesTimes256) {
  PsdReader reader;
  ASSERT_TRUE(SetHeader(reader, kModeRgb, 3, 4));
  RecordingStorage storage(4, 3, 7);
  SetBuilder builder;
  // Covers columns 1..3 of rows 0..1; the rest stays black.
  builder.Add(0, 1, 2, 4, {{0, Pattern(2, 3, 250)}, {1, Uniform(2, 3, 255)}, {2, Uniform(2, 3, 1)}});
  EXPECT_TRUE(reader.CompositeLayers(builder.Set(), &storage, LoadContext()));
  EXPECT_EQ(250 * 256, storage.At(1, 0).r);
  // Column 2 of row 1 is column 1 of the layer's second row: 250 + 1 × 3 + 1 = 254. Reading it
  // with canvas coordinates instead of layer coordinates would give another sample.
  EXPECT_EQ(254 * 256, storage.At(2, 1).r);
  EXPECT_EQ(65280, storage.At(3, 1).r);  // 255 becomes 65280, not 65535
  EXPECT_EQ(65280, storage.At(3, 1).g);
  EXPECT_EQ(256, storage.At(3, 1).b);
  EXPECT_EQ(7, storage.At(3, 1).a);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(0, storage.At(0, y).r) << "uncovered column";
  EXPECT_EQ(0, storage.At(2, 2).g) << "uncovered row";
}

TEST(CompositeLayers, GrayRecordFillsAllThreeChannels) {
  PsdReader reader;
  ASSERT_TRUE(SetHeader(reader, kModeGrayscale, 1, 2, 1));
  RecordingStorage storage(2, 1, 0);
  SetBuilder builder;
  builder.Add(0, 0, 1, 2, {{0, Pattern(1, 2, 40)}}, true);
  EXPECT_TRUE(reader.CompositeLayers(builder.Set(), &storage, LoadContext()));
  EXPECT_EQ(41 * 256, storage.At(1, 0).r);
  EXPECT_EQ(41 * 256, storage.At(1, 0).g);
  EXPECT_EQ(41 * 256, storage.At(1, 0).b);
}

TEST(CompositeLayers, IndexedDocumentGetsItsIndexRowsUnchanged) {
  PsdReader reader;
  ASSERT_TRUE(SetHeader(reader, kModeIndexed, 3, 5, 1));
  RecordingStorage storage(5, 3, 0);
  SetBuilder builder;
  builder.Add(0, 0, 3, 5, {{0, Pattern(3, 5, 200)}}, true);
  EXPECT_TRUE(reader.CompositeLayers(builder.Set(), &storage, LoadContext()));
  // Index values are looked up in a palette, so blending or widening them would change their
  // meaning. They must go out as whole index rows.
  EXPECT_EQ("I0 I1 I2 ", storage.log) << "no row read, no pixel written";
  ASSERT_EQ(3u, storage.indexRows.size());
  EXPECT_EQ(Pattern(3, 5, 200), storage.indexRows);
}

TEST(CompositeLayers, OtherModesWriteNothingAndSucceed) {
  PsdReader reader;
  ASSERT_TRUE(SetHeader(reader, 4, 2, 2, 4));
  RecordingStorage storage(2, 2, 0);
  SetBuilder builder;
  // The record covers the whole canvas, so the empty log comes from the mode alone and not from a
  // lack of anything to draw.
  builder.AddSolid(0, 0, 2, 2, 9, 9, 9);
  EXPECT_TRUE(reader.CompositeLayers(builder.Set(), &storage, LoadContext()));
  EXPECT_EQ("", storage.log);
}

TEST(CompositePixel, HiddenRecordDrawsNothing) {
  PsdReader reader;
  SetBuilder builder;
  builder.AddSolid(0, 0, 1, 1, 50, 50, 50);
  const int top = builder.AddSolid(0, 0, 1, 1, 200, 200, 200);
  // Bit 2 hides the record, so the 50 of the record below shows through.
  builder.Record(top).flags = 2;
  EXPECT_EQ(50, RedAt(reader, builder, 0, 0));
  builder.Record(top).flags = 1 | 4 | 8;  // other bits do not hide
  EXPECT_EQ(200, RedAt(reader, builder, 0, 0));
}

TEST(CompositePixel, RectangleIsHalfOpenAndMayBeNegative) {
  PsdReader reader;
  SetBuilder builder;
  // The layer spans rows -2..1 and columns -3..0, so only column 0 of rows 0 and 1 lies on the
  // canvas. The builder takes top, left, bottom, right, but RedAt takes x before y.
  builder.AddSolid(-2, -3, 2, 1, 77, 77, 77);
  EXPECT_EQ(77, RedAt(reader, builder, 0, 0));
  EXPECT_EQ(77, RedAt(reader, builder, 0, 1));
  EXPECT_EQ(0, RedAt(reader, builder, 1, 0)) << "right edge excluded";
  EXPECT_EQ(0, RedAt(reader, builder, 0, 2)) << "bottom edge excluded";
}

// A destination of 0 under a source of 200: any alpha below 1.0 would give 199.
TEST(CompositePixel, FullSamplesWeighExactlyOne) {
  PsdReader reader;
  SetBuilder builder;
  const int i = builder.AddSolid(0, 0, 1, 1, 200, 200, 200, 255);
  builder.SetMask(i, 0, 0, 1, 1, 0, 0, Uniform(1, 1, 255));
  EXPECT_EQ(200, RedAt(reader, builder, 0, 0));
}

TEST(CompositePixel, InvertedMaskOfFullSampleIsSlightlyNegative) {
  PsdReader reader;
  SetBuilder builder;
  builder.AddSolid(0, 0, 1, 1, 100, 100, 100);
  const int top = builder.AddSolid(0, 0, 1, 1, 200, 200, 200);
  builder.SetMask(top, 0, 0, 1, 1, 0, 4, Uniform(1, 1, 255));
  // 1 - 255 × c is about -5.9e-8, not 0: (1 + e) × 100 - 200 × e lies just below 100.
  EXPECT_EQ(99, RedAt(reader, builder, 0, 0));
  // Without the inversion bit the same sample weighs exactly 1, so the top record replaces the 100
  // completely.
  builder.Record(top).mask->flags = 0;
  EXPECT_EQ(200, RedAt(reader, builder, 0, 0));
}

TEST(CompositePixel, TransparencyAndOpacityWeigh) {
  PsdReader reader;
  SetBuilder builder;
  const int i = builder.AddSolid(0, 0, 1, 1, 200, 200, 200, 128);
  EXPECT_EQ(100, RedAt(reader, builder, 0, 0));  // 200 × 0.5019608 = 100.39
  // Without its transparency channel the record is weighed by opacity alone. If the 128 still
  // counted, the next result would be 200 × 0.50196 × 0.25098 = 25.2.
  builder.Record(i).transparencyChannel = -1;
  builder.Record(i).opacity = 64;
  EXPECT_EQ(50, RedAt(reader, builder, 0, 0));   // 200 × 0.2509804 = 50.196
}

TEST(CompositePixel, RelativeMaskRectangleIsShiftedByTheLayerCorner) {
  PsdReader reader;
  SetBuilder builder;
  // Layer rows 5..19, columns 20..39; mask 0,0,10,10 relative: rows 5..14, columns 20..29.
  const int i = builder.AddSolid(5, 20, 20, 40, 255, 255, 255);
  // Bit 1 of the flags makes the mask rectangle relative to the layer's top left corner. The
  // pattern starts at 1 so that its first sample differs from the default colour 0.
  builder.SetMask(i, 0, 0, 10, 10, 0, 1, Pattern(10, 10, 1));
  // A full source over black gives the mask sample back: 255 × s × c truncates to s.
  EXPECT_EQ(1, RedAt(reader, builder, 20, 5)) << "row 0, byte 0 of the mask plane";
  // Document row 14 is mask row 14 - 5 = 9 and column 29 is mask column 29 - 20 = 9, the last
  // sample of the plane.
  EXPECT_EQ(1 + 9 * 10 + 9, RedAt(reader, builder, 29, 14));
  EXPECT_EQ(0, RedAt(reader, builder, 30, 5)) << "outside: default colour 0";
  builder.Record(i).mask->defaultColor = 255;
  EXPECT_EQ(255, RedAt(reader, builder, 30, 5)) << "outside: default colour 255";
  // Bit 4 inverts samples only: sample 1 turns into a weight of 1 - 1 × c, which gives 254, while
  // the default colour 255 outside the rectangle stays as it is.
  builder.Record(i).mask->flags = 1 | 4;
  EXPECT_EQ(255, RedAt(reader, builder, 30, 5)) << "inversion leaves the default colour";
  EXPECT_EQ(254, RedAt(reader, builder, 20, 5));
}

TEST(CompositePixel, AbsoluteMaskRectangleIsInDocumentPixels) {
  PsdReader reader;
  SetBuilder builder;
  const int i = builder.AddSolid(5, 20, 20, 40, 255, 255, 255);
  // With bit 1 clear the rectangle is rows 10..11 and columns 30..32 of the document. Shifted by
  // the corner (5, 20) it would start at row 15, column 50, and both points checked inside it
  // would read the default 0.
  builder.SetMask(i, 10, 30, 12, 33, 0, 0, Pattern(2, 3, 100));
  EXPECT_EQ(0, RedAt(reader, builder, 20, 5));
  EXPECT_EQ(100, RedAt(reader, builder, 30, 10));
  EXPECT_EQ(105, RedAt(reader, builder, 32, 11));
}

TEST(CompositePixel, DisabledMaskWeighsOneEverywhere) {
  PsdReader reader;
  SetBuilder builder;
  const int i = builder.AddSolid(0, 0, 4, 4, 180, 180, 180);
  // Bit 2 disables the mask. The sample and the default colour are both 0, so any use of either
  // would turn 180 into 0.
  builder.SetMask(i, 0, 0, 1, 1, 0, 2, Uniform(1, 1, 0));
  EXPECT_EQ(180, RedAt(reader, builder, 0, 0)) << "inside, sample 0";
  EXPECT_EQ(180, RedAt(reader, builder, 3, 3)) << "outside, default colour 0";
}

TEST(CompositePixel, MaskNeedsBothBlockAndChannel) {
  PsdReader reader;
  SetBuilder withoutChannel;
  const int i = withoutChannel.AddSolid(0, 0, 2, 2, 180, 180, 180);
  // The mask rectangle lies outside the layer and its default colour is 0, so a block that counted
  // without a channel would blank the pixel.
  withoutChannel.SetMask(i, 5, 5, 6, 6, 0, 0, {});
  EXPECT_EQ(180, RedAt(reader, withoutChannel, 0, 0));

  SetBuilder withoutBlock;
  const int j = withoutBlock.AddSolid(0, 0, 2, 2, 180, 180, 180);
  withoutBlock.AddChannel(j, -2, {});
  EXPECT_EQ(180, RedAt(reader, withoutBlock, 1, 1));
}

// Clipping: record 0 is a base with transparency 128 under two clipped records.
class Clipping : public ::testing::Test {
 protected:
  void SetUp() override {
    // The base covers columns 0 and 1, the clipped records columns 0 to 2. Column 2 is therefore
    // the place where only clipped records have pixels.
    base = builder.AddSolid(0, 0, 1, 2, 100, 100, 100, 128);
    first = builder.AddSolid(0, 0, 1, 3, 200, 200, 200);
    second = builder.AddSolid(0, 0, 1, 3, 50, 50, 50);
    builder.Record(first).clipping = 1;
    builder.Record(second).clipping = 1;
  }
  PsdReader reader;
  SetBuilder builder;
  int base = 0, first = 0, second = 0;
};

TEST_F(Clipping, EveryClippedRecordAboveTheBaseIsRestrictedByItsTransparency) {
  // Base: 100 × 0.50196 = 50. First: 50 × 0.49804 + 200 × 0.50196 = 125.29.
  // Second: 125 × 0.49804 + 50 × 0.50196 = 87.35. (Drawn unrestricted, the
  // first record would give 200 and the second 124.)
  EXPECT_EQ(87, RedAt(reader, builder, 0, 0));
  builder.Record(second).flags = 2;
  EXPECT_EQ(125, RedAt(reader, builder, 0, 0)) << "the second record of the list is clipped too";
}

TEST_F(Clipping, OutsideTheBaseClippedRecordsDrawNothing) {
  EXPECT_EQ(0, RedAt(reader, builder, 2, 0));
}

TEST_F(Clipping, HiddenBaseStillRestricts) {
  builder.Record(base).flags = 2;
  // A hidden base counts as weight 0 for its clipped records. If its transparency of 128 still
  // applied, the two records would give 100 and then 74.
  EXPECT_EQ(0, RedAt(reader, builder, 0, 0));
}

TEST_F(Clipping, BaseWithoutTransparencyNeverRestricts) {
  // Restriction comes only from a base's transparency channel. Without one, neither hiding the
  // base nor leaving its rectangle limits the clipped records, and the opaque second one gives 50.
  builder.Record(base).transparencyChannel = -1;
  builder.Record(base).flags = 2;
  EXPECT_EQ(50, RedAt(reader, builder, 0, 0)) << "hidden";
  builder.Record(base).flags = 0;
  EXPECT_EQ(50, RedAt(reader, builder, 2, 0)) << "not covering";
}

TEST_F(Clipping, ClippedRecordWithoutBaseIsDrawnUnclipped) {
  // The lowest record is now clipped itself, so the walk finds no unclipped record below any of
  // the three.
  builder.Record(base).clipping = 1;
  // Nothing restricts: 50, then 200, then 50 × 1.0.
  EXPECT_EQ(50, RedAt(reader, builder, 0, 0));
}

TEST_F(Clipping, ClippedOwnTransparencyIsMultipliedByTheBase) {
  builder.AddChannel(first, -1, Uniform(1, 3, 128));
  // The second record is opaque apart from the clipping and would mix into the result, so it is
  // hidden to show the first one alone.
  builder.Record(second).flags = 2;
  // First: (128 × 0.50196) × c = 0.25198: 50 × 0.74802 + 200 × 0.25198 = 87.8.
  EXPECT_EQ(87, RedAt(reader, builder, 0, 0));
}

TEST_F(Clipping, AnUnclippedRecordStartsANewBase) {
  const int next = builder.AddSolid(0, 0, 1, 3, 10, 10, 10);  // opaque, covers all
  const int clipped = builder.AddSolid(0, 0, 1, 3, 90, 90, 90);
  builder.Record(clipped).clipping = 1;
  (void)next;
  // Column 2 lies outside the first base. If that base still applied, the clipped record would
  // draw nothing there and 10 would remain.
  EXPECT_EQ(90, RedAt(reader, builder, 2, 0)) << "the new base has no transparency";
}

TEST(RampWeight, BlackAndWhiteRamps) {
  PsdReader reader;
  // Weights rise from 50 to 100, stay at 1 up to 150 and fall to 0 at 200: 75 gives (75 - 50) / 50
  // = 0.5 and 175 gives (200 - 175) / 50 = 0.5. The outer ends themselves weigh 0.
  const uint8_t range[4] = {50, 100, 150, 200};
  const struct {
    int value;
    float weight;
  } cases[] = {{49, 0.0f}, {50, 0.0f}, {75, 0.5f}, {100, 1.0f}, {150, 1.0f},
               {175, 0.5f}, {200, 0.0f}, {201, 0.0f}, {0, 0.0f}, {255, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.weight, reader.RampWeight(static_cast<uint8_t>(c.value), range)) << c.value;
  }
  // The ramp is (60 - 30) / (120 - 30). A third has no exact float, so the comparison needs the
  // quotient taken in double and then narrowed.
  EXPECT_EQ(static_cast<float>(1.0 / 3.0), reader.RampWeight(60, (const uint8_t[4]){30, 120, 255, 255}));
  // Both ramps have zero width here. Values 0 and 255 must still weigh 1, unlike the outer ends of
  // a real ramp, and no division by the width may happen.
  const uint8_t full[4] = {0, 0, 255, 255};
  for (int v = 0; v < 256; ++v) ASSERT_EQ(1.0f, reader.RampWeight(static_cast<uint8_t>(v), full));
}

class Ranges : public ::testing::Test {
 protected:
  float Weight(const std::vector<std::array<uint8_t, 8>>& pairs, uint8_t r, uint8_t g, uint8_t b,
               std::array<uint8_t, 4> gray = {50, 100, 150, 200}) {
    SetBuilder builder;
    const int i = builder.AddSolid(0, 0, 1, 1, r, g, b);
    builder.SetRanges(i, gray, pairs);
    // RangeWeight is called directly, so the float can be compared before truncation to an 8-bit
    // value hides small differences.
    return reader.RangeWeight(*builder.Record(i).blendingRanges, r, g, b);
  }
  PsdReader reader;
  const std::array<uint8_t, 8> all{{0, 0, 255, 255, 0, 0, 255, 255}};
  const std::array<uint8_t, 8> ramp{{50, 100, 150, 200, 0, 0, 255, 255}};
};

TEST_F(Ranges, WithoutPairsTheGrayValueCounts) {
  EXPECT_EQ(0.5f, Weight({}, 74, 75, 76));   // 225 / 3 = 75
  EXPECT_EQ(0.5f, Weight({}, 75, 76, 76));   // 227 / 3 rounds down to 75
  EXPECT_EQ(1.0f, Weight({}, 0, 150, 150));  // 100
  // The plain mean (0 + 255 + 255) / 3 is 170, and (200 - 170) / 50 = 0.6.
  EXPECT_EQ(0.6f, Weight({}, 0, 255, 255));  // 170 on the white ramp
  EXPECT_EQ(0.0f, Weight({}, 255, 255, 255));
}

TEST_F(Ranges, WithThreePairsTheGrayRangeIsIgnored) {
  // This gray range gives 0 for the gray values used below, so any use of it would pull the least
  // weight down to 0.
  const std::array<uint8_t, 4> none{{255, 255, 255, 255}};
  EXPECT_EQ(1.0f, Weight({all, all, all}, 10, 20, 30, none));
  EXPECT_EQ(0.5f, Weight({all, ramp, all}, 10, 75, 30, none));
  EXPECT_EQ(0.5f, Weight({ramp, all, ramp, ramp}, 175, 0, 120, none)) << "least of three; fourth unread";
}

TEST_F(Ranges, ChannelsWithoutAPairUseTheGrayValue) {
  // Gray of (120, 120, 60) is 100: 1.0 against the gray range; (60, 60, 60) is 0.2.
  EXPECT_EQ(0.5f, Weight({ramp}, 75, 120, 105)) << "red has its own pair";
  EXPECT_EQ(1.0f, Weight({all}, 75, 120, 105)) << "green and blue by gray 100";
  // Red and green have pairs that weigh 1. Blue falls back to gray 60, and (60 - 50) / 50 = 0.2 is
  // the least of the three.
  EXPECT_EQ(0.2f, Weight({all, all}, 60, 60, 60)) << "blue by gray 60";
  EXPECT_EQ(0.5f, Weight({all, ramp}, 200, 175, 200 - 75)) << "green's pair, gray 183 ramps down";
}

TEST(CompositePixel, RangesWeighTheRecord) {
  PsdReader reader;
  SetBuilder builder;
  const int i = builder.AddSolid(0, 0, 1, 1, 75, 75, 75);
  // With no pairs the gray value 75 decides and weighs 0.5. Over black that is 37.5, truncated to
  // 37.
  builder.SetRanges(i, {50, 100, 150, 200}, {});
  EXPECT_EQ(37, RedAt(reader, builder, 0, 0));  // 75 × 0.5
}

TEST(CompositePixel, RecordsAreVisitedBottomToTop) {
  PsdReader reader;
  SetBuilder builder;
  builder.AddSolid(0, 0, 1, 1, 10, 10, 10);
  const int mul = builder.AddSolid(0, 0, 1, 1, 128, 128, 128);
  // A blend key is four characters with no terminator, so exactly four bytes are copied.
  std::memcpy(builder.Record(mul).blendKey.code, "scrn", 4);
  // screen(128 over 10) = 255 - 245 × 127 × c = 132.98 → 132; norm the other way gives 10.
  EXPECT_EQ(132, RedAt(reader, builder, 0, 0));
}

}  // namespace
