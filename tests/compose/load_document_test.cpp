// The load sequence against the stand-in host: every refusal with its report
// and what it leaves behind, the sections in file order, the palette, the
// storage's own description, and the output-side operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "load_harness.h"

namespace {

using compose_test::LoadBytes;
using compose_test::LoadOutcome;
using compose_test::LoadPath;
using psdw::Bytes;
using psdw::Document;
using psdw::PatternPlane;
using psdw::UniformPlane;

// Two rows of three columns, with bases 10, 100 and 200 far enough apart that a sample's value
// tells its channel as well as its position.
Document SmallRgb() {
  return psdw::FlatRgb(2, 3, {PatternPlane(2, 3, 10), PatternPlane(2, 3, 100), PatternPlane(2, 3, 200)});
}

// The three colour channels lie one after another, 256 bytes each, rather than as triples. Each
// follows a different rule (rising, falling, scrambled), so swapped channels or a triple-wise
// reading would give other colours.
Bytes Palette() {
  Bytes palette(768);
  for (int i = 0; i < 256; ++i) {
    palette[i] = static_cast<uint8_t>(i);
    palette[256 + i] = static_cast<uint8_t>(255 - i);
    palette[512 + i] = static_cast<uint8_t>(i ^ 0x5A);
  }
  return palette;
}

// For failures reported without a text or a code. The report must be made exactly once, and the
// live storage count must be back to zero, whether or not the load had got as far as creating one.
void ExpectNullTextFailure(const LoadOutcome& out) {
  EXPECT_EQ(nullptr, out.storage);
  EXPECT_EQ(kStandInTextResult, out.status);
  EXPECT_EQ(1, out.error.calls);
  EXPECT_EQ(kStandInErrorNullText, out.error.form);
  EXPECT_EQ(0, out.liveStoragesAfter) << "storage destroyed";
  EXPECT_EQ(0, out.filesLeftOpen);
}

void ExpectCodeFailure(const LoadOutcome& out, int code) {
  EXPECT_EQ(nullptr, out.storage);
  EXPECT_EQ(kStandInCodeResult + code, out.status);
  EXPECT_EQ(1, out.error.calls);
  EXPECT_EQ(kStandInErrorCode, out.error.form);
  EXPECT_EQ(code, out.error.code);
  EXPECT_EQ(0, out.liveStoragesAfter);
  EXPECT_EQ(0, out.filesLeftOpen);
}

// Shares its status with the null-text failure, so the form and the wording of the report are what
// tell the two apart.
void ExpectUnsupported(const LoadOutcome& out) {
  EXPECT_EQ(nullptr, out.storage);
  EXPECT_EQ(kStandInTextResult, out.status);
  EXPECT_EQ(kStandInErrorText, out.error.form);
  EXPECT_STREQ("Unsupported PSD Image File", out.error.text);
  EXPECT_EQ(0, out.liveStoragesAfter);
  EXPECT_EQ(0, out.filesLeftOpen);
}

TEST(LoadDocument, SuccessFillsStorageAndItsOwnDescription) {
  psdw::TempFile file(SmallRgb().Build());
  PsdReader reader;
  BitmapInfo info;
  info.SetPath(file.CPath());
  // These three start with values that a load must replace, so the later checks for 1, 0 and 0
  // cannot pass on leftovers.
  info.pixelAspect = 3.0f;
  info.firstFrame = 5;
  info.lastFrame = 6;
  const LoadOutcome out = LoadPath(reader, info, [] {});
  ASSERT_NE(nullptr, out.storage);
  EXPECT_EQ(0, out.status);
  EXPECT_EQ(0, out.error.calls);
  EXPECT_EQ(0, out.filesLeftOpen);
  // Zero even after a success: the storage is already gone when LoadPath returns. Tests may
  // compare out.storage with null but must not follow it; contents are read from the outcome's own
  // fields.
  EXPECT_EQ(0, out.liveStoragesAfter);
  EXPECT_EQ(3, info.width);
  EXPECT_EQ(2, info.height);
  EXPECT_EQ(kImageTypeRgb8, info.type);
  EXPECT_EQ(1.0f, info.pixelAspect);
  EXPECT_EQ(0, info.firstFrame);
  EXPECT_EQ(0, info.lastFrame);
  const BitmapInfo& own = out.storageInfo;
  EXPECT_STREQ(file.CPath(), own.path);
  EXPECT_EQ(3, own.width);
  EXPECT_EQ(2, own.height);
  EXPECT_EQ(kImageTypeRgb8, own.type);
  EXPECT_EQ(1.0f, own.pixelAspect);
  EXPECT_EQ(0, own.firstFrame);
  EXPECT_EQ(0, own.lastFrame);
  // Pixel (2, 1): samples 15, 105 and 205.
  ASSERT_EQ(18u, out.pixels.size());
  // The index is (row * width + column) * 3 + channel, so row 1, column 2 starts at byte 15 of the
  // 18. Red there is 10 + 1 * 3 + 2 = 15.
  EXPECT_EQ(15, out.pixels[(1 * 3 + 2) * 3 + 0]);
  EXPECT_EQ(105, out.pixels[(1 * 3 + 2) * 3 + 1]);
  EXPECT_EQ(205, out.pixels[(1 * 3 + 2) * 3 + 2]);
}

// Gray comes both before and after RGB, so state kept from either kind of document would disturb
// the next load. It also shows that a load does not leave the reader in the opened state that
// refuses further loads.
TEST(LoadDocument, ReaderLoadsOneDocumentAfterAnother) {
  psdw::TempFile gray(psdw::FlatGray(1, 2, PatternPlane(1, 2, 7)).Build());
  psdw::TempFile rgb(SmallRgb().Build());
  PsdReader reader;
  for (const psdw::TempFile* file : {&gray, &rgb, &gray}) {
    BitmapInfo info;
    info.SetPath(file->CPath());
    const LoadOutcome out = LoadPath(reader, info, [] {});
    EXPECT_NE(nullptr, out.storage);
    EXPECT_EQ(0, out.status);
  }
}

TEST(LoadDocument, OpenedReaderRefusesWithoutOpeningTheFile) {
  PsdReader reader;
  Bitmap bitmap(StandInManager(), nullptr);
  BitmapInfo output;
  // A successful open for output is what puts the reader into the state that refuses loads.
  ASSERT_EQ(0, reader.OpenForOutput(&output, &bitmap));
  BitmapInfo info;
  info.SetPath("/nonexistent/folder/document.psd");
  const LoadOutcome out = LoadPath(reader, info, [] {});
  ExpectCodeFailure(out, kIOErrorAlreadyOpen);  // not the missing file's report
  // A refused load is reported against the caller's description, unlike a refused OpenForOutput,
  // which uses the reader's own.
  EXPECT_EQ(&info, out.error.info);
}

TEST(LoadDocument, MissingFileIsReportedWithNullText) {
  PsdReader reader;
  BitmapInfo info;
  info.SetPath("/nonexistent/folder/document.psd");
  ExpectNullTextFailure(LoadPath(reader, info, [] {}));
}

TEST(LoadDocument, BadHeadersAreReportedWithCode13) {
  Document badVersion = SmallRgb();
  badVersion.header.version = 2;
  Document lowerCase = SmallRgb();
  lowerCase.header.signature = {'8', 'b', 'p', 's'};
  const Bytes full = SmallRgb().Build();
  // The header takes 26 bytes, so 25 is the longest prefix that still cuts it short. The empty
  // file does open, and is therefore a header failure and not a missing file.
  for (const Bytes& bytes : {Bytes(full.begin(), full.begin() + 25), Bytes(), badVersion.Build(),
                             lowerCase.Build()}) {
    ExpectCodeFailure(LoadBytes(bytes), kIOErrorHeader);
  }
}

TEST(LoadDocument, UnsupportedModeOrDepthIsRefusedByText) {
  Document deep = SmallRgb();
  deep.header.depth = 16;
  psdw::TempFile file(deep.Build());
  PsdReader reader;
  BitmapInfo info;
  info.SetPath(file.CPath());
  info.pixelAspect = 3.0f;
  info.firstFrame = 5;
  // A type no check expects, so that the 0 found afterwards must have been written by the refused
  // load.
  info.type = 77;
  const LoadOutcome out = LoadPath(reader, info, [] {});
  ExpectUnsupported(out);
  // The refusal comes after the size and type have been stored but before the aspect and frame
  // fields are set, so the caller gets a partly filled description.
  EXPECT_EQ(3, info.width);
  EXPECT_EQ(2, info.height);
  EXPECT_EQ(0, info.type);
  EXPECT_EQ(3.0f, info.pixelAspect) << "left as it was";
  EXPECT_EQ(5, info.firstFrame);

  // Here the depth stays at 8 bits and only the mode is changed, so each of the two conditions is
  // refused on its own.
  Document cmyk = SmallRgb();
  cmyk.header.mode = 4;
  ExpectUnsupported(LoadBytes(cmyk.Build()));
}

// The host's sizes are 16-bit; a larger or negative size is refused before a
// storage exists, while the image information still describes it.
TEST(LoadDocument, SizesOutsideTheHostsRangeAreRefused) {
  const struct {
    int32_t rows, columns;
  } sizes[] = {{70000, 1}, {1, 70000}, {-1, 1}, {1, -2}, {65536, 1}};
  for (const auto& size : sizes) {
    Document doc = psdw::FlatGray(1, 1, UniformPlane(1, 1, 0));
    // Only the header is altered; the image data stays that of a 1 by 1 document, since the load
    // must refuse before reaching it.
    doc.header.rows = size.rows;
    doc.header.columns = size.columns;
    // Refused before any storage is asked for: a storage refusal armed for
    // the next creation would otherwise be what is reported.
    psdw::TempFile file(doc.Build());
    PsdReader reader;
    BitmapInfo info;
    info.SetPath(file.CPath());
    ExpectUnsupported(LoadPath(reader, info, [] { StandInFailNextCreateStorage(); }));
  }
  Document wide = psdw::FlatGray(1, 1, UniformPlane(1, 1, 0));
  wide.header.columns = 70000;
  psdw::TempFile file(wide.Build());
  PsdReader reader;
  BitmapInfo info;
  info.SetPath(file.CPath());
  EXPECT_EQ(0, reader.ReadImageInfo(&info));
  // Reading the information alone succeeds, with the width cut to 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(4464, info.width);
}

// 65535 is the last size that fits 16 bits, the other side of the limit from the 65536 refused
// above. The last pixel is checked to show that the row was filled to its end.
TEST(LoadDocument, LargestHostSizeIsAccepted) {
  Document doc = psdw::FlatGray(1, 65535, UniformPlane(1, 65535, 9));
  const LoadOutcome out = LoadBytes(doc.Build());
  ASSERT_NE(nullptr, out.storage);
  EXPECT_EQ(9, out.pixels[65534]);
}

TEST(LoadDocument, StorageRefusalsAreReportedByCode) {
  const Bytes bytes = SmallRgb().Build();
  psdw::TempFile file(bytes);
  PsdReader reader;
  BitmapInfo info;
  info.SetPath(file.CPath());
  ExpectCodeFailure(LoadPath(reader, info, [] { StandInFailNextCreateStorage(); }),
                    kIOErrorNoStorage);
  // By this stage the storage exists, so the zero live count shows that the load destroys it on
  // refusal. Reusing the reader also shows that the first refusal did not leave it unusable.
  ExpectCodeFailure(LoadPath(reader, info, [] { StandInFailNextReserve(); }), kIOErrorReserve);
}

TEST(LoadDocument, SectionFailuresAreReportedWithNullText) {
  const Bytes full = SmallRgb().Build();
  // Ends inside the colour mode data length, then inside the image resources length.
  ExpectNullTextFailure(LoadBytes(Bytes(full.begin(), full.begin() + 28)));
  ExpectNullTextFailure(LoadBytes(Bytes(full.begin(), full.begin() + 32)));

  Document zeroLayers = psdw::LayeredRgb(2, 2, {psdw::SolidRgbLayer(0, 0, 2, 2, 1, 2, 3)});
  // The layer itself is still in the document; only the stored count says 0, which is refused and
  // not taken as a document without layers.
  zeroLayers.layers.layerCount = 0;
  ExpectNullTextFailure(LoadBytes(zeroLayers.Build()));

  Document badMerged = SmallRgb();
  badMerged.merged.compression = 2;
  ExpectNullTextFailure(LoadBytes(badMerged.Build()));

  Document badLayerChannel = psdw::LayeredRgb(2, 2, {psdw::SolidRgbLayer(0, 0, 2, 2, 1, 2, 3)});
  // Spoils the second channel only, so the failure comes after one channel of the same layer that
  // is in order.
  badLayerChannel.layers.layers[0].channels[1].compression = 4;
  ExpectNullTextFailure(LoadBytes(badLayerChannel.Build()));
}

TEST(LoadDocument, LayeredDocumentIsBuiltFromItsLayers) {
  Document doc = psdw::LayeredRgb(2, 2, {psdw::SolidRgbLayer(0, 0, 2, 2, 10, 20, 30),
                                         psdw::SolidRgbLayer(1, 1, 2, 2, 200, 100, 50)});
  // Two bytes are too few for a 2 by 2 RGB image, so a load that turned to the merged image could
  // not produce the expected pixels.
  doc.merged.raw = Bytes{0xBE, 0xEF};  // never read
  const LoadOutcome out = LoadBytes(doc.Build());
  ASSERT_NE(nullptr, out.storage);
  // The second layer covers just row 1, column 1, so three pixels keep the lower layer's colour
  // and the last takes the upper one's.
  EXPECT_EQ((Bytes{10, 20, 30, 10, 20, 30, 10, 20, 30, 200, 100, 50}), out.pixels);
}

TEST(LoadDocument, EmptyLayerSectionBuildsFromTheMergedImage) {
  const LoadOutcome out =
      LoadBytes(psdw::FlatGray(2, 2, PatternPlane(2, 2, 40), psdw::kRle).Build());
  ASSERT_NE(nullptr, out.storage);
  EXPECT_EQ((Bytes{40, 41, 42, 43}), out.pixels);
}

TEST(LoadDocument, PaletteChannelsAreBytesTimes256) {
  const LoadOutcome out =
      LoadBytes(psdw::FlatIndexed(2, 2, Palette(), PatternPlane(2, 2, 254)).Build());
  ASSERT_NE(nullptr, out.storage);
  // The pattern wraps past 255, giving 254, 255, 0, 1. The pixels stay palette indices and are not
  // replaced by colours.
  EXPECT_EQ((Bytes{254, 255, 0, 1}), out.pixels);
  ASSERT_EQ(256u, out.palette.size());
  EXPECT_EQ(256, out.view.paletteCount);
  EXPECT_EQ(0, out.palette[0].r);
  EXPECT_EQ(256, out.palette[1].r);
  EXPECT_EQ(65280, out.palette[255].r);
  EXPECT_EQ(65280, out.palette[0].g);
  // 0x5A ^ 7 is 0x5D, or 93, and 93 * 256 = 23808. The largest byte gives 255 * 256 = 65280, not
  // 65535.
  EXPECT_EQ((0x5A ^ 7) << 8, out.palette[7].b);
}

TEST(LoadDocument, ColourModeDataLengths) {
  // Indexed without palette bytes: no palette, loads on.
  Document none = psdw::FlatIndexed(1, 2, Bytes(), PatternPlane(1, 2, 3));
  LoadOutcome out = LoadBytes(none.Build());
  ASSERT_NE(nullptr, out.storage);
  EXPECT_EQ(0, out.view.paletteCount);
  EXPECT_EQ((Bytes{3, 4}), out.pixels);

  // RGB with 12 bytes: passed over, no palette.
  Document rgb = SmallRgb();
  rgb.colorModeData = Bytes(12, 0xEE);
  out = LoadBytes(rgb.Build());
  ASSERT_NE(nullptr, out.storage);
  EXPECT_EQ(0, out.view.paletteCount);
  // The first sample is right only if exactly the 12 bytes were skipped; otherwise the following
  // sections would be read from the wrong place.
  EXPECT_EQ(10, out.pixels[0]);

  // Indexed with 800 bytes: the palette is the first 768, the rest passed over.
  Bytes longer = Palette();
  longer.resize(800, 0x77);
  Document indexed = psdw::FlatIndexed(1, 2, longer, PatternPlane(1, 2, 8));
  out = LoadBytes(indexed.Build());
  ASSERT_NE(nullptr, out.storage);
  EXPECT_EQ(256, out.palette[1].r);
  // Depends on the 32 bytes beyond the palette being skipped, just as the palette check depends on
  // the first 768 being used.
  EXPECT_EQ((Bytes{8, 9}), out.pixels);

  // Indexed with fewer than 768 bytes cannot hold its palette.
  Document shortPalette = psdw::FlatIndexed(1, 2, Bytes(12, 1), PatternPlane(1, 2, 8));
  ExpectNullTextFailure(LoadBytes(shortPalette.Build()));
}

// An indexed document with layers is built from its merged image, which lies
// after the rest of the layer section.
TEST(LoadDocument, IndexedDocumentWithLayersReadsTheMergedImage) {
  // What follows the last layer's channel data (global mask information and
  // padding). Read as image data, the first would fail on its compression
  // word; the second would pass as a raw image shifted by four bytes.
  for (const Bytes& afterLayers : {Bytes(14, 0xAB), Bytes(4, 0)}) {
    Document doc = psdw::FlatIndexed(2, 3, Palette(), PatternPlane(2, 3, 60));
    doc.layers.present = true;
    // Layer values 9 and 1 do not occur in the merged image, so pixels composited from the layers
    // could not be mistaken for the expected 60 to 65.
    doc.layers.layers = {psdw::SolidGrayLayer(0, 0, 2, 3, 9),
                         psdw::SolidGrayLayer(0, 0, 1, 1, 1, 128)};
    doc.layers.afterLayers = afterLayers;
    const LoadOutcome out = LoadBytes(doc.Build());
    ASSERT_NE(nullptr, out.storage) << afterLayers.size();
    // Starting at the four zero bytes would give 0, 0, 0, 0, 60, 61 without any error, so the
    // pixels have to be compared, not just the success.
    EXPECT_EQ((Bytes{60, 61, 62, 63, 64, 65}), out.pixels) << afterLayers.size();
    EXPECT_EQ(65280, out.palette[255].r);
  }
}

// The layer is sound, yet the load must not fall back on it when the merged image of an indexed
// document is refused.
TEST(LoadDocument, IndexedDocumentWithLayersAndBadMergedImageFailsCleanly) {
  Document doc = psdw::FlatIndexed(2, 3, Palette(), PatternPlane(2, 3, 60));
  doc.layers.present = true;
  doc.layers.layers = {psdw::SolidGrayLayer(0, 0, 2, 3, 9)};
  doc.merged.compression = 3;
  ExpectNullTextFailure(LoadBytes(doc.Build()));
}

// A document without columns still has rows; none of them holds a sample.
TEST(LoadDocument, IndexedDocumentWithoutColumnsLoads) {
  const LoadOutcome out =
      LoadBytes(psdw::FlatIndexed(3, 0, Palette(), psdw::PatternPlane(3, 0)).Build());
  ASSERT_NE(nullptr, out.storage);
  // Zero is an accepted size, unlike the negative ones; the height is kept although there are no
  // pixels.
  EXPECT_EQ(0, out.view.width);
  EXPECT_EQ(3, out.view.height);
}

TEST(OutputOperations, WriteNothingAndOpenOnce) {
  PsdReader reader;
  // Both calls give the same results before and after opening, so neither depends on the reader's
  // state.
  EXPECT_EQ(0, reader.WriteOutput(7));
  EXPECT_EQ(1, reader.CloseOutput(0));
  compose_test::AttachModuleTexts();
  StandInResetBitmapState();
  BitmapInfo info;
  info.SetPath("picture.psd");
  info.width = 12;
  info.extraWord = 0xABCD;
  // A null bitmap is refused with the same code as a second open, but it does not count as
  // opening: the next call with a bitmap succeeds.
  EXPECT_EQ(kStandInCodeResult + kIOErrorAlreadyOpen, reader.OpenForOutput(&info, nullptr));
  EXPECT_NE(&info, StandInLastError()->info) << "reported against the reader's own description";
  Bitmap bitmap(StandInManager(), nullptr);
  EXPECT_EQ(0, reader.OpenForOutput(&info, &bitmap));
  EXPECT_EQ(kStandInCodeResult + kIOErrorAlreadyOpen, reader.OpenForOutput(&info, &bitmap));
  EXPECT_EQ(kIOErrorAlreadyOpen, StandInLastError()->code);
  EXPECT_NE(&info, StandInLastError()->info);
  EXPECT_EQ(0, reader.WriteOutput(7));
  EXPECT_EQ(1, reader.CloseOutput(0));
  BMMRES status = 0;
  // CloseOutput has been called by now, yet the load is still refused, so closing does not end the
  // opened state. A reader once opened for output cannot load afterwards.
  EXPECT_EQ(nullptr, reader.LoadDocument(&info, &bitmap, &status));
  EXPECT_EQ(kStandInCodeResult + kIOErrorAlreadyOpen, status);
}

}  // namespace
