// plughost info and load on documents made by the writer: the answers, the
// PNG each document type gives, and the reports of documents that fail.
#include <gtest/gtest.h>
#include <png.h>

#include "plughost_runner.h"
#include "png_file.h"
#include "psd_writer.h"
#include "sample_document.h"

namespace {

// Rows come before columns here, so this is 3 wide and 2 high. The samples sit at both ends of the
// range and on either side of the middle, where a sign or scaling mistake would show.
psdw::Bytes GrayDocument() {
  return psdw::FlatGray(2, 3, {{0, 1, 127}, {128, 254, 255}}).Build();
}

// Two opaque layers: the top one covers the right half only.
psdw::Bytes TwoLayerRgbDocument() {
  // A layer's rectangle is top, left, bottom, right, with the last two exclusive: 0, 2, 2, 4
  // covers columns 2 and 3 of both rows. Only the top layer is packed with kRle, yet info is
  // expected to answer "raw", so that answer does not describe the layers.
  return psdw::LayeredRgb(2, 4,
                          {psdw::SolidRgbLayer(0, 0, 2, 4, 200, 100, 50),
                           psdw::SolidRgbLayer(0, 2, 2, 4, 10, 20, 30, std::nullopt, psdw::kRle)})
      .Build();
}

// Palette entry i is (i, 255 - i, i / 2).
psdw::Bytes IndexedDocument() {
  // The palette is three runs of 256 bytes, all reds, then all greens, then all blues. Entry 10 is
  // spread over bytes 10, 266 and 522, which hold 10, 245 and 5.
  psdw::Bytes palette(768);
  for (int i = 0; i < 256; ++i) {
    palette[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    palette[static_cast<size_t>(256 + i)] = static_cast<uint8_t>(255 - i);
    palette[static_cast<size_t>(512 + i)] = static_cast<uint8_t>(i / 2);
  }
  return psdw::FlatIndexed(1, 3, palette, {{0, 1, 255}}).Build();
}

psdw::Bytes Rgb16Document() {
  psdw::Document document = psdw::FlatRgb(
      1, 2, {psdw::UniformPlane(1, 2, 0), psdw::UniformPlane(1, 2, 0), psdw::UniformPlane(1, 2, 0)});
  // Has to be set before Build, which turns the document into the file's bytes.
  document.header.depth = 16;
  return document.Build();
}

// Runs a load in a fresh folder and hands back the decoded PNG. The checks are EXPECT because
// ASSERT cannot be used in a function that returns a value; after a failure the PNG may be empty,
// so callers assert its size before they index into it.
PngFile LoadToPng(const psdw::Bytes& document) {
  ScratchDir dir;
  const std::string in = dir.Put("in.psd", document);
  const RunResult run = RunPlughost({"load", in, dir.File("out.png")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  PngFile png;
  std::string error;
  EXPECT_TRUE(ReadPngFile(dir.File("out.png"), &png, &error)) << error;
  // The input and the PNG must be all there is in the folder, so a temporary file left behind
  // fails every test that loads through here.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.psd", "out.png"}));
  return png;
}

// What plughost sees in the document beside the reader's own answers
// (width, height, type); a kind the reader does not take exits with 3.
TEST(Info, JsonForEachType) {
  struct Case {
    const char* name;
    psdw::Bytes document;
    const char* facts;   // the fields before the reader's answers
    const char* answers;
    int status;
  };
  // The size appears twice on purpose: columns and rows are what plughost reads itself, width and
  // height are the reader's answers, and the two must agree. For the 16-bit document the reader
  // still gives a size, but type 0.
  const Case cases[] = {
      {"gray", GrayDocument(),
       "\"mode\":\"grayscale\",\"bits\":8,\"channels\":1,\"columns\":3,\"rows\":2,"
       "\"layers\":0,\"merged\":true,\"compression\":\"raw\",\"supported\":true,",
       "\"width\":3,\"height\":2,\"type\":3}\n", 0},
      {"indexed", IndexedDocument(),
       "\"mode\":\"indexed\",\"bits\":8,\"channels\":1,\"columns\":3,\"rows\":1,"
       "\"layers\":0,\"merged\":true,\"compression\":\"raw\",\"supported\":true,",
       "\"width\":3,\"height\":1,\"type\":2}\n", 0},
      {"rgb", TwoLayerRgbDocument(),
       "\"mode\":\"RGB\",\"bits\":8,\"channels\":3,\"columns\":4,\"rows\":2,"
       "\"layers\":2,\"merged\":true,\"compression\":\"raw\",\"supported\":true,",
       "\"width\":4,\"height\":2,\"type\":6}\n", 0},
      // Described, though not loadable: only the load refuses it.
      {"rgb 16-bit", Rgb16Document(),
       "\"mode\":\"RGB\",\"bits\":16,\"channels\":3,\"columns\":2,\"rows\":1,"
       "\"layers\":0,\"merged\":true,\"compression\":\"raw\",\"supported\":false,"
       "\"reason\":\"RGB at 16 bits per channel is not supported; the reader takes grayscale, "
       "indexed and RGB at 8 bits\",",
       "\"width\":2,\"height\":1,\"type\":0}\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.Put("doc.psd", c.document);
    const RunResult run = RunPlughost({"info", path, "--json"});
    EXPECT_EQ(run.status, c.status) << run.err;
    // The path goes between the quotes unescaped, so the comparison holds only for a folder path
    // without quotes or backslashes.
    EXPECT_EQ(run.out, "{\"file\":\"" + path + "\"," + c.facts + c.answers);
  }
}

TEST(Info, PlainTextAndManyFiles) {
  ScratchDir dir;
  const std::string gray = dir.Put("gray.psd", GrayDocument());
  const RunResult run = RunPlughost({"info", gray});
  EXPECT_EQ(run.status, 0) << run.err;
  // The size line is columns by rows, so the document built as 2 rows of 3 reads "3 x 2".
  EXPECT_EQ(run.out, "file: " + gray +
                         "\ncolour mode: grayscale\nbits per channel: 8\nchannels: 1\nsize: 3 x 2\n"
                         "layers: 0\nmerged image: stored\ncompression: raw\nsupported: yes\n"
                         "width: 3\nheight: 2\ntype: 3 (8-bit grayscale)\n");

  // One line a file; a failure as its own object, and status 1 for it.
  const RunResult many = RunPlughost({"info", gray, dir.File("missing.psd"), gray, "--json"});
  // The good file stands on both sides of the missing one, which shows that a failure neither
  // stops the run nor is forgotten by the files after it.
  EXPECT_EQ(many.status, 1);
  // The newline is kept in the line, so the expected text can be put together from whole lines.
  const std::string line = many.out.substr(0, many.out.find('\n') + 1);
  EXPECT_EQ(many.out, line + "{\"file\":\"" + dir.File("missing.psd") +
                          "\",\"error\":\"no such file\"}\n" + line);
}

TEST(Load, GrayDocumentGivesGrayPng) {
  const PngFile png = LoadToPng(GrayDocument());
  EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_GRAY);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.width, 3);
  EXPECT_EQ(png.height, 2);
  // Samples come row by row and unscaled, though they are held in 16 bits.
  EXPECT_EQ(png.samples, (std::vector<uint16_t>{0, 1, 127, 128, 254, 255}));
}

TEST(Load, LayeredRgbDocumentGivesItsComposite) {
  const PngFile png = LoadToPng(TwoLayerRgbDocument());
  EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(png.bitDepth, 8);
  // The size is asserted because the loops below index pixels by it.
  ASSERT_EQ(png.width, 4);
  ASSERT_EQ(png.height, 2);
  const std::vector<uint16_t> left{200, 100, 50}, right{10, 20, 30};
  // Columns 0 and 1 show the bottom layer's colour, columns 2 and 3 the top layer's.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(png.At(x, y, c), (x < 2 ? left : right)[static_cast<size_t>(c)])
            << "x " << x << " y " << y << " channel " << c;
}

TEST(Load, IndexedDocumentGivesPalettePng) {
  const PngFile png = LoadToPng(IndexedDocument());
  EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.bitDepth, 8);
  // These are palette indices and not colours, so the image was not expanded to RGB on the way.
  EXPECT_EQ(png.samples, (std::vector<uint16_t>{0, 1, 255}));
  // All 256 entries must survive although the pixels use only three of them.
  ASSERT_EQ(png.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    // The document's three separate runs come back as one triple for each entry: entry 10 is 10,
    // 245, 5.
    const std::array<uint8_t, 3> want{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                      static_cast<uint8_t>(i / 2)};
    EXPECT_EQ(png.palette[static_cast<size_t>(i)], want) << "entry " << i;
  }
}

TEST(Load, SampleDocument) {
  const PngFile png = LoadToPng(SampleDocument().Build());
  ASSERT_EQ(png.width, kSampleColumns);
  ASSERT_EQ(png.height, kSampleRows);
  EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
  // Corners that only the background covers: its two gradients.
  const int right = kSampleColumns - 1, bottom = kSampleRows - 1;
  // Red and green both go from 0 in the first corner to 255 in the opposite one, while blue stays
  // at 160. Two corners alone do not tell which of the two gradients runs across and which runs
  // down.
  EXPECT_EQ(png.At(0, 0, 0), 0);
  EXPECT_EQ(png.At(0, 0, 1), 0);
  EXPECT_EQ(png.At(0, 0, 2), 160);
  EXPECT_EQ(png.At(right, bottom, 0), 255);
  EXPECT_EQ(png.At(right, bottom, 1), 255);
  EXPECT_EQ(png.At(right, bottom, 2), 160);
}

TEST(Load, NullLoadsAndWritesNothing) {
  ScratchDir dir;
  const std::string in = dir.Put("in.psd", TwoLayerRgbDocument());
  const RunResult run = RunPlughost({"load", in, "--null"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Joining the two streams checks in one step that both are empty.
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.psd"});
}

}  // namespace
