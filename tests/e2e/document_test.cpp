// plughost info and load on documents made by the writer: the answers, the
// PNG each document type gives, and the reports of documents that fail.
#include <gtest/gtest.h>
#include <png.h>

#include "plughost_runner.h"
#include "png_file.h"
#include "psd_writer.h"
#include "sample_document.h"

namespace {

psdw::Bytes GrayDocument() {
  return psdw::FlatGray(2, 3, {{0, 1, 127}, {128, 254, 255}}).Build();
}

// Two opaque layers: the top one covers the right half only.
psdw::Bytes TwoLayerRgbDocument() {
  return psdw::LayeredRgb(2, 4,
                          {psdw::SolidRgbLayer(0, 0, 2, 4, 200, 100, 50),
                           psdw::SolidRgbLayer(0, 2, 2, 4, 10, 20, 30, std::nullopt, psdw::kRle)})
      .Build();
}

// Palette entry i is (i, 255 - i, i / 2).
psdw::Bytes IndexedDocument() {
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
  document.header.depth = 16;
  return document.Build();
}

PngFile LoadToPng(const psdw::Bytes& document) {
  ScratchDir dir;
  const std::string in = dir.Put("in.psd", document);
  const RunResult run = RunPlughost({"load", in, dir.File("out.png")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  PngFile png;
  std::string error;
  EXPECT_TRUE(ReadPngFile(dir.File("out.png"), &png, &error)) << error;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.psd", "out.png"}));
  return png;
}

TEST(Info, JsonForEachType) {
  struct Case {
    const char* name;
    psdw::Bytes document;
    const char* json;
  };
  const Case cases[] = {
      {"gray", GrayDocument(), "{\"width\":3,\"height\":2,\"type\":3}\n"},
      {"indexed", IndexedDocument(), "{\"width\":3,\"height\":1,\"type\":2}\n"},
      {"rgb", TwoLayerRgbDocument(), "{\"width\":4,\"height\":2,\"type\":6}\n"},
      // Described, though not loadable: only the load refuses it.
      {"rgb 16-bit", Rgb16Document(), "{\"width\":2,\"height\":1,\"type\":0}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const RunResult run = RunPlughost({"info", dir.Put("doc.psd", c.document), "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.json);
  }
}

TEST(Info, PlainText) {
  ScratchDir dir;
  const RunResult run = RunPlughost({"info", dir.Put("doc.psd", GrayDocument())});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "width: 3\nheight: 2\ntype: 3 (8-bit grayscale)\n");
}

TEST(Load, GrayDocumentGivesGrayPng) {
  const PngFile png = LoadToPng(GrayDocument());
  EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_GRAY);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.width, 3);
  EXPECT_EQ(png.height, 2);
  EXPECT_EQ(png.samples, (std::vector<uint16_t>{0, 1, 127, 128, 254, 255}));
}

TEST(Load, LayeredRgbDocumentGivesItsComposite) {
  const PngFile png = LoadToPng(TwoLayerRgbDocument());
  EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(png.bitDepth, 8);
  ASSERT_EQ(png.width, 4);
  ASSERT_EQ(png.height, 2);
  const std::vector<uint16_t> left{200, 100, 50}, right{10, 20, 30};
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
  EXPECT_EQ(png.samples, (std::vector<uint16_t>{0, 1, 255}));
  ASSERT_EQ(png.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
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
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.psd"});
}

// Every failure prints what the error reporter was told, exits non-zero and
// leaves no file behind, not even a partial one.
TEST(Failures, ReportedAndNothingWritten) {
  psdw::Document lowerCase = psdw::FlatGray(1, 1, {{7}});
  lowerCase.header.signature = {'8', 'b', 'p', 's'};
  const psdw::Bytes gray = GrayDocument();
  const psdw::Bytes cutInColourData(gray.begin(), gray.begin() + 28);
  struct Case {
    const char* name;
    std::optional<psdw::Bytes> document;  // none: the file does not exist
    bool infoFails;
    const char* report;
  };
  const Case cases[] = {
      {"missing file", std::nullopt, true, "error reporter was told a null text"},
      {"lower-case signature", lowerCase.Build(), true, "error reporter was told code 13"},
      {"empty file", psdw::Bytes{}, true, "error reporter was told code 13"},
      {"16-bit RGB", Rgb16Document(), false,
       "error reporter was told \"Unsupported PSD Image File\""},
      {"ends in the colour data length", cutInColourData, false,
       "error reporter was told a null text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string in = c.document ? dir.Put("in.psd", *c.document) : dir.File("in.psd");
    const std::vector<std::string> before = dir.Names();

    const RunResult load = RunPlughost({"load", in, dir.File("out.png")});
    EXPECT_NE(load.status, 0);
    EXPECT_EQ(load.out, "");
    EXPECT_NE(load.err.find(c.report), std::string::npos) << load.err;
    EXPECT_EQ(dir.Names(), before);

    const RunResult info = RunPlughost({"info", in, "--json"});
    if (c.infoFails) {
      EXPECT_NE(info.status, 0);
      EXPECT_EQ(info.out, "");
      EXPECT_NE(info.err.find(c.report), std::string::npos) << info.err;
    } else {
      EXPECT_EQ(info.status, 0) << info.err;
    }
  }
}

// Modules are looked for beside plughost, in PLUGHOST_MODULE_DIR when it is
// set, and at the path an option gives, in that rising order of precedence.
TEST(ModulePaths, EnvironmentAndOptionsChooseTheReader) {
  ScratchDir dir;
  const std::string in = dir.Put("in.psd", GrayDocument());
  const std::string nowhere = dir.File("no-modules");
  const Environment elsewhere{{"PLUGHOST_MODULE_DIR", nowhere}};

  const RunResult fromEnvironment = RunPlughost({"info", in}, elsewhere);
  EXPECT_NE(fromEnvironment.status, 0);
  EXPECT_NE(fromEnvironment.err.find("cannot load module " + nowhere + "/PSD.bmi"),
            std::string::npos)
      << fromEnvironment.err;

  for (const char* option : {"--reader", "--module"}) {
    const RunResult chosen = RunPlughost({"info", in, option, PSD_MODULE_PATH}, elsewhere);
    EXPECT_EQ(chosen.status, 0) << option << ": " << chosen.err;
  }
  EXPECT_EQ(RunPlughost({"info", in}, {{"PLUGHOST_MODULE_DIR", ""}}).status, 0);
}

}  // namespace
