// Inputs plughost must refuse: each gives one line naming the file and what
// is wrong in plain words, the right exit status, and leaves the folder as it
// was; `info` gives the same verdict, the reason and the status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "plughost_runner.h"
#include "psd_writer.h"

namespace {

// Two rows of three samples each build to 46 bytes: a 26-byte header, three empty sections of 4
// bytes each, 2 bytes of compression and 6 samples. The truncation rows rely on that size.
psdw::Bytes Gray() { return psdw::FlatGray(2, 3, {{0, 1, 127}, {128, 254, 255}}).Build(); }

// Keeps the first `size` bytes. `size` must not exceed the length of `bytes`, since the end
// iterator is formed without a check.
psdw::Bytes Cut(const psdw::Bytes& bytes, size_t size) {
  return psdw::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// A flat gray document whose one RLE row's byte count runs past the row: the
// merged image is there in full, only its packed bytes are wrong.
psdw::Bytes BadRunLengths() {
  psdw::Document document = psdw::FlatGray(1, 2, {{7, 8}}, psdw::kRle);
  document.merged.raw = psdw::Bytes{0, 1, 0, 2, 0x05, 7};  // a literal run of 6 in 2 bytes
  return document.Build();
}

// An RGB document of one 1 x 1 layer named "Sketch", raw, whose record and
// channel data `change` alters first.
psdw::Bytes Sketch(const std::function<void(psdw::Layer*)>& change) {
  psdw::Layer layer = psdw::SolidRgbLayer(0, 0, 1, 1, 10, 20, 30);
  layer.name = "Sketch";
  change(&layer);
  return psdw::LayeredRgb(1, 1, {layer}).Build();
}

// The run-length bytes of a channel of one row: its count, then the row.
psdw::Bytes OneRow(uint16_t count, const psdw::Bytes& row) {
  psdw::ByteWriter bytes;
  bytes.U16(count).Append(row);
  return bytes.Get();
}

// Starts from a document of one gray pixel and lets `change` alter the header before Build lays
// out the bytes, so a row states only the field that makes its input wrong.
psdw::Bytes WithHeader(const std::function<void(psdw::Header*)>& change) {
  psdw::Document document = psdw::FlatGray(1, 1, {{7}});
  change(&document.header);
  return document.Build();
}

struct Case {
  const char* name;
  // Makes the input in the folder and answers its path.
  std::function<std::string(const ScratchDir&)> make;
  int status;
  std::string reason;  // the line after "PATH: "
  bool readerRefuses = true;  // false: the reader loads it, only the PNG cannot be written
};

// The returned function holds its own copy of the bytes, so the temporary passed in may go.
// Nothing is written until the test calls it with the folder of that row.
std::function<std::string(const ScratchDir&)> Document(psdw::Bytes bytes) {
  return [bytes](const ScratchDir& dir) { return dir.Put("in.psd", bytes); };
}

TEST(Refusals, OneLineEachAndNothingWritten) {
  const psdw::Bytes gray = Gray();
  const psdw::Bytes sketch = Sketch([](psdw::Layer*) {});
  const Case cases[] = {
      {"missing", [](const ScratchDir& dir) { return dir.File("in.psd"); }, 1, "no such file"},
      {"directory",
       [](const ScratchDir& dir) {
         mkdir(dir.File("in.psd").c_str(), 0755);
         return dir.File("in.psd");
       },
       1, "is a directory, not a document"},
      {"empty", Document({}), 1, "empty file, not a PSD document"},
      {"a PNG", Document({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0}), 1,
       "not a PSD document (no 8BPS signature)"},
      {"lower-case signature",
       Document(WithHeader([](psdw::Header* h) { h->signature = {'8', 'b', 'p', 's'}; })), 1,
       "not a PSD document (signature \"8bps\" instead of 8BPS)"},
      {"short header", Document(Cut(gray, 20)), 1,
       "truncated: 20 bytes, shorter than the 26-byte header"},
      {"version 2", Document(WithHeader([](psdw::Header* h) { h->version = 2; })), 3,
       "a large-document file (version 2); the reader takes version 1 only"},
      {"CMYK", Document(WithHeader([](psdw::Header* h) { h->mode = 4; })), 3,
       "CMYK at 8 bits per channel is not supported; the reader takes grayscale, indexed and "
       "RGB at 8 bits"},
      {"bitmap", Document(WithHeader([](psdw::Header* h) { h->mode = 0; h->depth = 1; })), 3,
       "bitmap at 1 bit per channel is not supported; the reader takes grayscale, indexed and "
       "RGB at 8 bits"},
      {"16-bit gray", Document(WithHeader([](psdw::Header* h) { h->depth = 16; })), 3,
       "grayscale at 16 bits per channel is not supported; the reader takes grayscale, indexed "
       "and RGB at 8 bits"},
      {"cut in the colour mode data", Document(Cut(gray, 28)), 1,
       "truncated in the colour mode data: the file has 28 bytes, 30 needed"},
      {"cut in the merged image", Document(Cut(gray, gray.size() - 2)), 1,
       "truncated in the merged image data: the file has 44 bytes, 46 needed"},
      {"RGB in two channels",
       Document(WithHeader([](psdw::Header* h) { h->mode = 3; h->channels = 2; })), 1,
       "RGB with 2 channels, fewer than its colours need"},
      {"bad run lengths", Document(BadRunLengths()), 1,
       "the merged image, channel 0, row 0: its runs make more samples than the row holds (2)"},
      {"ZIP in a layer channel",
       Document(Sketch([](psdw::Layer* l) {
         l->channels[1].compression = 2;
         l->channels[1].encoded = psdw::Bytes{0x78, 0x9C};
       })),
       3, "layer 0 \"Sketch\", channel 1: ZIP-compressed; the reader takes raw and run-length channels"},
      {"ZIP with prediction in the merged image",
       Document([] {
         psdw::Document d = psdw::FlatGray(1, 1, {{7}});
         d.merged.raw = psdw::Bytes{0, 3, 0x78, 0x9C};
         return d.Build();
       }()),
       3, "the merged image: ZIP-compressed with prediction; the reader takes raw and run-length images"},
      {"channel data longer than the rows",
       Document(Sketch([](psdw::Layer* l) { l->channels[0].encoded = psdw::Bytes{10, 9}; })), 1,
       "layer 0 \"Sketch\", channel 1: its data begins with compression 2304: the lengths of the "
       "channels before it do not match their data"},
      {"compression the format does not define",
       Document(Sketch([](psdw::Layer* l) { l->channels[0].compression = 7; })), 1,
       "layer 0 \"Sketch\", channel 0: compression 7, which the format does not define"},
      {"run past a layer row",
       Document(Sketch([](psdw::Layer* l) {
         l->channels[2].compression = psdw::kRle;
         l->channels[2].encoded = OneRow(2, {0x01, 30});  // a literal of 2 samples in a row of 1
       })),
       1, "layer 0 \"Sketch\", channel 2, row 0: its runs make more samples than the row holds (1)"},
      {"layer row short of samples",
       Document([] {
         psdw::Layer layer = psdw::SolidRgbLayer(0, 0, 1, 2, 10, 20, 30, std::nullopt, psdw::kRle);
         layer.channels[0].encoded = OneRow(2, {0x00, 10});  // one sample of two
         return psdw::LayeredRgb(1, 2, {layer}).Build();
       }()),
       1, "layer 0, channel 0, row 0: its runs make 1 of the row's 2 samples"},
      // The layer section ends with the last channel's raw byte; a 1 x 1 RGB merged image follows.
      {"cut in a layer channel", Document(Cut(sketch, sketch.size() - 6)), 1,
       "layer 0 \"Sketch\", channel 2: truncated: the file has " + std::to_string(sketch.size() - 6) +
           " bytes, " + std::to_string(sketch.size() - 5) + " needed"},
      {"a colour without its channel",
       Document(Sketch([](psdw::Layer* l) { l->channels.erase(l->channels.begin() + 1); })), 1,
       "layer 0 \"Sketch\": no green channel; the reader needs every colour of a layer"},
      {"layer count of 0",
       Document([] {
         psdw::Document d = psdw::LayeredRgb(1, 1, {psdw::SolidRgbLayer(0, 0, 1, 1, 1, 2, 3)});
         d.layers.layerCount = 0;
         return d.Build();
       }()),
       1, "the layer information holds no layers (a layer count of 0)"},
      {"layer rectangle beyond the reader's",
       Document(Sketch([](psdw::Layer* l) {
         l->top = INT32_MIN;
         l->bottom = INT32_MAX;
       })),
       1, "layer 0: its rectangle (-2147483648, 0, 2147483647, 1) is larger than the reader takes"},
      {"short palette",
       Document([] {
         psdw::Document d = psdw::FlatIndexed(1, 1, psdw::Bytes(768, 0), {{0}});
         d.colorModeData.resize(100);
         return d.Build();
       }()),
       1, "indexed with a palette of 100 bytes; the reader needs 768"},
      {"no rows", Document(WithHeader([](psdw::Header* h) { h->rows = 0; })), 1,
       "has no pixels (1 x 0); a PNG needs one at least", false},
      {"too large for the storage",
       Document(WithHeader([](psdw::Header* h) { h->rows = h->columns = 60000; h->channels = 3; h->mode = 3; })),
       1, "the bitmap manager would not reserve memory for 60000 x 60000 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string in = c.make(dir);
    const std::vector<std::string> before = dir.Names();
    const RunResult load = RunPlughost({"load", in, dir.File("out.png")});
    EXPECT_EQ(load.status, c.status);
    EXPECT_EQ(load.out, "");
    EXPECT_EQ(load.err, in + ": " + c.reason + "\n");
    EXPECT_EQ(dir.Names(), before);
    // What the reader refuses, `info` refuses with the same status: as the
    // supported line of a document it describes, or as its one line.
    const RunResult info = RunPlughost({"info", in});
    if (!c.readerRefuses) {
      EXPECT_EQ(info.status, 0) << info.err;
      EXPECT_NE(info.out.find("\nsupported: yes\n"), std::string::npos) << info.out;
      continue;
    }
    EXPECT_EQ(info.status, c.status);
    if (info.out.empty()) EXPECT_EQ(info.err, in + ": " + c.reason + "\n");
    else EXPECT_NE(info.out.find(std::string("\nsupported: no, ") + c.reason + "\n"), std::string::npos) << info.out;
  }
}

// --verbose adds the calls made and what the session saw, the reporter's
// answer included, which the refusal line leaves out.
TEST(Refusals, VerboseGivesTheReportersAnswer) {
  ScratchDir dir;
  const std::string in = dir.Put("in.psd", psdw::Bytes{});
  const RunResult run =
      RunPlughost({"load", in, dir.File("out.png"), "--verbose", "--reader", PSD_MODULE_PATH});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "plughost: reader " PSD_MODULE_PATH ": LoadDocument(" + in + ")\n" +
                         "plughost: reader: " + in +
                         ": error reporter was told code 13 (reporter answered 0x100D)\n" + in +
                         ": empty file, not a PSD document\n");

  // A file that is not there is no call of the reader's.
  const std::string missing = dir.File("missing.psd");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", missing}, {"load", missing, "--null"},
        {"filter", missing, dir.File("out.png")}}) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--verbose", "--reader", PSD_MODULE_PATH});
    const RunResult refused = RunPlughost(all);
    EXPECT_EQ(refused.status, 1) << args[0];
    EXPECT_EQ(refused.err, missing + ": no such file\n") << args[0];
  }
}

// A file the user cannot read; root reads every file, so the row is left out for root.
TEST(Refusals, UnreadableInput) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files of any mode";
  ScratchDir dir;
  const std::string in = dir.Put("in.psd", Gray());
  chmod(in.c_str(), 0);
  const RunResult run = RunPlughost({"load", in, dir.File("out.png")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, in + ": cannot be read (permission denied)\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.psd"});
}

}  // namespace
