// make_pinned_fixtures FOLDER: writes into FOLDER (which must exist) every
// input the pinned transcript's cases name: small documents of each kind
// the reader takes and refuses, PNG inputs of each shape the filter takes,
// settings blocks, list files, and the folders the outputs go to.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "png_file.h"
#include "psd_writer.h"
#include "sample_document.h"

namespace {

using psdw::Bytes;
using psdw::Layer;

// Set once by main before any writer runs; Put, Folder and PutPng prefix it to their names, so
// those names are relative.
std::string folder;

// A failed write throws, and main turns that into exit code 1; files written earlier stay behind.
void Put(const std::string& name, const Bytes& bytes) {
  if (!psdw::WriteBytesToFile(folder + "/" + name, bytes)) throw std::runtime_error("cannot write " + name);
}

// A literal passed here ends at its first NUL, so contents holding zero bytes go through Put as
// byte lists instead.
void PutText(const std::string& name, const std::string& text) { Put(name, Bytes(text.begin(), text.end())); }

// mkdir also fails when the folder already exists, so a second run into the same FOLDER stops at
// "other".
void Folder(const std::string& name) {
  if (mkdir((folder + "/" + name).c_str(), 0755) != 0) throw std::runtime_error("cannot make " + name);
}

// Works on its own copy, so one built document can be cut several ways. A size above the current
// one would pad with zeros instead.
Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

psdw::Document Gray() { return psdw::FlatGray(2, 3, {{0, 1, 127}, {128, 254, 255}}); }

// Only the header changes after the document is made; the pixel data stays that of one gray pixel.
// A plain function pointer takes only lambdas that capture nothing.
psdw::Document GrayWithHeader(void (*change)(psdw::Header*)) {
  psdw::Document document = psdw::FlatGray(1, 1, {{7}});
  change(&document.header);
  return document;
}

// The three colours stand in planes of 256, not as triples. The third wraps modulo 256: entry 100
// is 100, 155 and 300 - 256 = 44.
Bytes Palette() {
  Bytes palette(768);
  for (size_t i = 0; i < 256; ++i) {
    palette[i] = static_cast<uint8_t>(i);
    palette[256 + i] = static_cast<uint8_t>(255 - i);
    palette[512 + i] = static_cast<uint8_t>(i * 3);
  }
  return palette;
}

Layer With(Layer layer, const std::vector<psdw::TaggedBlock>& blocks) {
  layer.tagged.insert(layer.tagged.end(), blocks.begin(), blocks.end());
  return layer;
}

// Copies exactly four bytes without the NUL, so shorter key names must be padded with spaces, as
// in "mul ".
Layer Keyed(Layer layer, const char* key) {
  std::memcpy(layer.blendKey.data(), key, 4);
  return layer;
}

// Layers that blend: transparency, opacity and two blend modes.
psdw::Document Layered() {
  Layer half = psdw::SolidRgbLayer(0, 1, 3, 4, 200, 40, 10, 128);
  Layer multiplied = Keyed(psdw::SolidRgbLayer(1, 0, 3, 3, 90, 180, 250), "mul ");
  // Opacity scales the whole layer, while the 128 given to `half` is transparency stored with its
  // pixels.
  multiplied.opacity = 192;
  return psdw::LayeredRgb(3, 4, {psdw::SolidRgbLayer(0, 0, 3, 4, 10, 100, 220), half, multiplied,
                                 Keyed(psdw::SolidRgbLayer(2, 2, 3, 4, 255, 255, 0), "scrn")});
}

// Layers using what the reader leaves out, one of each kind plughost counts.
// The unknown blend key is one no document carries (the format's keys are
// letters, and it has digits), so that the transcript stays as it is when
// the reader learns a key.
psdw::Document Features() {
  const Layer empty = psdw::SolidRgbLayer(0, 0, 0, 0, 0, 0, 0);
  // Divider type 1 is an open group and type 3 the hidden mark that ends one. Layers are stored
  // bottom first, so the type 3 layer leads the list and the group's own layer closes it.
  Layer hiddenGroup = With(empty, {psdw::SectionDivider(1, "mul ")});
  // Bit 1 of the layer flags means hidden; or-ing it in keeps the other flags.
  hiddenGroup.flags |= 2;
  return psdw::LayeredRgb(
      2, 2,
      {With(empty, {psdw::SectionDivider(3)}),
       With(psdw::SolidRgbLayer(0, 0, 2, 2, 1, 20, 30), {psdw::Tagged("lfx2"), psdw::FillOpacity(128)}),
       With(psdw::SolidRgbLayer(0, 0, 2, 2, 2, 20, 30), {psdw::Tagged("levl", {0, 2})}),
       With(psdw::SolidRgbLayer(0, 0, 2, 2, 3, 20, 30), {psdw::Tagged("SoCo")}),
       Keyed(psdw::SolidRgbLayer(0, 0, 2, 2, 4, 20, 30), "x0x1"), hiddenGroup});
}

// A flat gray document whose one run-length row's packed bytes run past it.
psdw::Document BadRunLengths() {
  psdw::Document document = psdw::FlatGray(1, 2, {{7, 8}}, psdw::kRle);
  // 0, 1 selects run-length coding and 0, 2 gives the row's packed size. The count byte 5 then
  // announces 5 + 1 = 6 literal bytes, but only one follows and the row is two pixels wide.
  document.merged.raw = Bytes{0, 1, 0, 2, 0x05, 7};
  return document;
}

void PutPng(const std::string& name, int width, int height, int colorType, int bitDepth, int channels,
            const std::vector<uint16_t>& samples) {
  WritePngFile(folder + "/" + name, PngFile{width, height, colorType, bitDepth, channels, samples, {}});
}

// A settings block as the filter answers it: version, mode flag, contrast
// and brightness, each four bytes in the machine's order.
Bytes Block(uint32_t version, int32_t absolute, float contrast, float brightness) {
  Bytes block(16);
  std::memcpy(block.data(), &version, 4);
  std::memcpy(block.data() + 4, &absolute, 4);
  std::memcpy(block.data() + 8, &contrast, 4);
  std::memcpy(block.data() + 12, &brightness, 4);
  return block;
}

// ASCII text as UTF-16 little-endian with its byte order mark.
Bytes Utf16(const std::string& text) {
  // The high byte is fixed at 0, which is right only for ASCII input.
  Bytes bytes{0xFF, 0xFE};
  for (char c : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(c), 0});
  return bytes;
}

void WriteDocuments() {
  Put("gray.psd", Gray().Build());
  Put("rgb.psd", psdw::FlatRgb(1, 2, {{{255, 0}}, {{0, 1}}, {{128, 2}}}).Build());
  Put("rle.psd", psdw::FlatGray(4, 5, psdw::PatternPlane(4, 5, 3), psdw::kRle).Build());
  Put("indexed.psd", psdw::FlatIndexed(2, 4, Palette(), psdw::PatternPlane(2, 4, 250)).Build());
  Put("layered.psd", Layered().Build());
  Put("features.psd", Features().Build());
  Put("sample.psd", SampleDocument().Build());
  Put("caf\xC3\xA9.psd", psdw::FlatGray(1, 1, {{99}}).Build());
  Put("@at.psd", psdw::FlatGray(1, 1, {{42}}).Build());
  // Must come before the Put below, which needs the folder. That file shares its base name with
  // gray.psd but holds other pixels.
  Folder("other");
  Put("other/gray.psd", psdw::FlatGray(1, 2, {{30, 31}}).Build());

  Put("cmyk.psd", GrayWithHeader([](psdw::Header* h) { h->mode = 4; }).Build());
  Put("version2.psd", GrayWithHeader([](psdw::Header* h) { h->version = 2; }).Build());
  Put("gray16.psd", GrayWithHeader([](psdw::Header* h) { h->depth = 16; }).Build());
  Put("bitmap.psd", GrayWithHeader([](psdw::Header* h) { h->mode = 0; h->depth = 1; }).Build());
  Put("lowercase.psd", GrayWithHeader([](psdw::Header* h) { h->signature = {'8', 'b', 'p', 's'}; }).Build());
  Put("twochannels.psd", GrayWithHeader([](psdw::Header* h) { h->mode = 3; h->channels = 2; }).Build());
  Put("norows.psd", GrayWithHeader([](psdw::Header* h) { h->rows = 0; }).Build());
  // 60000 * 60000 * 3 is 10.8 billion bytes, more than 32 bits can count.
  Put("huge.psd", GrayWithHeader([](psdw::Header* h) { h->rows = h->columns = 60000; h->mode = 3; h->channels = 3; }).Build());
  Put("empty.psd", {});
  PutText("notpsd.psd", "no");
  const Bytes gray = Gray().Build();
  // A PSD header is 26 bytes, so 20 ends inside it, and 28 below ends halfway through the
  // four-byte length of the colour data.
  Put("short.psd", Cut(gray, 20));
  Put("cutcolour.psd", Cut(gray, 28));
  Put("cutmerged.psd", Cut(gray, gray.size() - 2));
  Put("badrle.psd", BadRunLengths().Build());
  const Bytes features = Features().Build();
  Put("cutlayers.psd", Cut(features, features.size() / 2));
}

void WritePngs() {
  PutPng("gray8.png", 3, 2, 0, 8, 1, {0, 100, 200, 50, 150, 255});
  PutPng("graya8.png", 3, 1, 4, 8, 2, {0, 255, 128, 7, 255, 0});
  PutPng("rgb16.png", 2, 1, 2, 16, 3, {60000, 0, 0, 1000, 2000, 3000});
  // Eight pixels of four samples, colour first and alpha last: the second is fully opaque, the
  // sixth fully transparent.
  PutPng("rgba16.png", 2, 4, 6, 16, 4,
         {60000, 0, 0, 1234, 1000, 2000, 3000, 65535, 1, 2, 3, 4, 5, 6, 7, 8,
          30000, 30000, 30000, 30000, 65535, 0, 65535, 0, 9, 99, 999, 9999, 40000, 20000, 10000, 5000});
  // The PNG signature, then a chunk length of 13, ending in the middle of the IHDR name.
  Put("cut.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'});
  PutText("hello.txt", "hello");
}

void WriteSettings() {
  Put("good.bin", Block(100, 1, 0.25f, -0.125f));
  Put("v99.bin", Block(99, 0, 0.5f, 0.0f));
  // One byte short of the 16 a block has; long.bin below has two too many.
  Put("short.bin", Cut(Block(100, 0, 0.5f, 0.0f), 15));
  Bytes longer = Block(100, 0, 0.5f, 0.0f);
  longer.insert(longer.end(), {0, 0});
  Put("long.bin", longer);
  Put("mode7.bin", Block(100, 7, 0.5f, 0.0f));
  Put("contrast5.bin", Block(100, 0, 5.0f, 0.0f));
  // NaN compares false with everything, so a check that only asks whether a value is below or
  // above its limits lets it through.
  Put("nan.bin", Block(100, 0, 0.0f, std::nanf("")));
  Put("above1.bin", Block(100, 0, 0.0f, 1.0001f));
}

void WriteLists() {
  // Mixes a UTF-8 mark, both line endings, blank lines and a last line without an end. A hex
  // escape takes in every hex digit after it, so a first name starting with a to f would need a
  // split literal.
  PutText("list.txt", "\xEF\xBB\xBFgray.psd\r\n\r\n  \t\nrgb.psd\nmissing.psd\r\n*.psd\ncaf\xC3\xA9.psd");
  Put("utf16.txt", Utf16("gray.psd\r\nindexed.psd\r\n"));
  PutText("two.txt", "gray.psd\nrgb.psd\n");
  PutText("one.txt", "rgb.psd\n");
  PutText("dash.txt", "gray.psd\n-\n");
  PutText("blank.txt", "\r\n \n\n");
  Put("emptylist.txt", {});
  // After the mark and 'a', the newline has only one of its two bytes, leaving an odd length.
  Put("odd.txt", {0xFF, 0xFE, 'a', 0, '\n'});
  Put("nul.txt", {'a', 0, '\n', 0});
  // 0x3D, 0xD8 is the unit 0xD83D, a high surrogate, which must be followed by a low one; here 'b'
  // follows.
  Put("surrogate.txt", {0xFF, 0xFE, 'a', 0, '\n', 0, 0x3D, 0xD8, 'b', 0});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pinned_fixtures FOLDER\n");
    return 2;
  }
  folder = argv[1];
  try {
    WriteDocuments();
    WritePngs();
    WriteSettings();
    WriteLists();
    PutText("notes.txt", "Notes, not a module: a text long enough to hold the headers a module starts with.\n");
    // Only the two signature bytes, with none of the header that would follow them.
    PutText("mz.bmi", "MZ");
    PutText("old.png", "old");
    // chmod sets the mode exactly, whereas the mode a file is created with is narrowed by the
    // umask.
    if (chmod((folder + "/old.png").c_str(), 0640) != 0) throw std::runtime_error("cannot chmod old.png");
    Folder("out");
    Folder("tmp");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_pinned_fixtures: %s\n", e.what());
    return 1;
  }
  return 0;
}
