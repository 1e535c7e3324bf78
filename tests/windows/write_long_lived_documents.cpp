// Writes the mixed set of documents that the long-lived batch
// (scripts/ci-steps/45-long-lived.sh) loads hundreds of times in one
// process: a large layered picture, layers with masks, clipping and several
// blend modes, dissolve among them, the sample, gray and indexed ones,
// damaged ones (cut short, mutated bytes) and ones the reader refuses:
//   write_long_lived_documents FOLDER
// writes them there and their names, one a line, to FOLDER/documents.txt.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document_folder.h"
#include "psd_writer.h"
#include "sample_document.h"

namespace {

// A layer over the rectangle whose colour channels (and, with `alpha`, its
// transparency) vary from sample to sample.
psdw::Layer PatternLayer(const char* key, uint8_t opacity, int32_t top, int32_t left, int32_t bottom,
                         int32_t right, int seed, bool alpha) {
  psdw::Layer layer = psdw::SolidRgbLayer(top, left, bottom, right, 0, 0, 0,
                                          alpha ? std::optional<uint8_t>(0) : std::nullopt, psdw::kRle);
  std::memcpy(layer.blendKey.data(), key, 4);
  layer.opacity = opacity;
  for (psdw::Channel& channel : layer.channels) {
    const uint8_t channelSeed = static_cast<uint8_t>(seed + 50 * channel.id);
    channel.samples = psdw::PatternPlane(bottom - top, right - left, channelSeed);
  }
  return layer;
}

// A user mask over the rectangle, a pattern inside it and 0 outside.
psdw::Layer WithMask(psdw::Layer layer, int32_t top, int32_t left, int32_t bottom, int32_t right) {
  layer.mask = psdw::MaskBlock{top, left, bottom, right, 0, 0, 0, {}, {}};
  psdw::Channel channel;
  channel.id = -2;
  channel.compression = psdw::kRle;
  channel.samples = psdw::PatternPlane(bottom - top, right - left, 33);
  layer.channels.push_back(channel);
  return layer;
}

// Layers that each take a different way through the compositor: a mask,
// clipping, a hidden layer and several blend modes, some partly off the
// canvas; the fifth layer's blend is `key`.
std::vector<psdw::Layer> MixedLayers(int rows, int columns, const char* key) {
  std::vector<psdw::Layer> layers;
  layers.push_back(psdw::SolidRgbLayer(0, 0, rows, columns, 40, 90, 160, std::nullopt, psdw::kRle));
  layers.push_back(PatternLayer("mul ", 220, rows / 8, -10, rows, columns / 2, 5, true));
  layers.push_back(WithMask(PatternLayer("scrn", 200, 0, columns / 4, rows / 2, columns + 7, 70, false), 4,
                            columns / 4 + 3, rows / 2 - 4, columns - 2));
  psdw::Layer clipped = PatternLayer("over", 255, 0, 0, rows / 3, columns, 120, true);
  clipped.clipping = 1;
  layers.push_back(clipped);
  layers.push_back(PatternLayer(key, 150, rows / 4, columns / 4, rows - 2, columns - 3, 160, true));
  psdw::Layer hidden = psdw::SolidRgbLayer(0, 0, rows, columns, 255, 0, 0, std::nullopt, psdw::kRle);
  hidden.flags = 2;
  layers.push_back(hidden);
  layers.push_back(PatternLayer("diff", 180, rows / 2, 0, rows, columns, 200, true));
  layers.push_back(psdw::SolidRgbLayer(rows / 3, columns / 3, rows, columns, 250, 240, 10, 120, psdw::kRle));
  return layers;
}

psdw::Bytes Palette() {
  psdw::Bytes palette(768);
  for (size_t i = 0; i < 256; ++i) {
    palette[i] = static_cast<uint8_t>(255 - i);
    palette[256 + i] = static_cast<uint8_t>(i * 5);
    palette[512 + i] = static_cast<uint8_t>(i);
  }
  return palette;
}

// The first `percent` percent of the bytes.
psdw::Bytes CutShort(psdw::Bytes bytes, size_t percent) {
  bytes.resize(bytes.size() * percent / 100);
  return bytes;
}

// Every 997th byte of the last half inverted: run-length rows that no
// longer decode to their width, or samples changed.
psdw::Bytes Mutated(psdw::Bytes bytes) {
  for (size_t i = bytes.size() / 2; i < bytes.size(); i += 997) bytes[i] = static_cast<uint8_t>(~bytes[i]);
  return bytes;
}

psdw::Bytes WithHeader(const psdw::Document& base, uint16_t depth, uint16_t mode, uint16_t channels) {
  psdw::Document document = base;
  document.header.depth = depth;
  document.header.mode = mode;
  document.header.channels = channels;
  return document.Build();
}

// The set, the large and the layered document also cut short and mutated,
// the gray one with headers the reader refuses.
std::vector<NamedBytes> LongLivedDocuments() {
  // About 3.1 megapixels: bands, windows and storage of a size that a leak
  // or a fragmenting allocation per load shows in.
  const psdw::Bytes large = psdw::LayeredRgb(1536, 2048, MixedLayers(1536, 2048, "lite")).Build();
  const psdw::Bytes layered = psdw::LayeredRgb(300, 420, MixedLayers(300, 420, "lite")).Build();
  const psdw::Document gray = psdw::FlatGray(480, 640, psdw::PatternPlane(480, 640, 9), psdw::kRle);
  return {
      {"large-layered.psd", large},
      {"layered.psd", layered},
      // Dissolve draws from the runtime's generator, which the reader never
      // seeds: each load in a process draws other numbers.
      {"dissolve.psd", psdw::LayeredRgb(200, 260, MixedLayers(200, 260, "diss")).Build()},
      {"sample.psd", SampleDocument().Build()},
      {"gray.psd", gray.Build()},
      {"indexed.psd", psdw::FlatIndexed(300, 400, Palette(), psdw::PatternPlane(300, 400, 3)).Build()},
      {"large-cut-short.psd", CutShort(large, 50)},
      {"layered-cut-short.psd", CutShort(layered, 60)},
      {"layered-mutated.psd", Mutated(layered)},
      {"gray-16-bits.psd", WithHeader(gray, 16, 1, 1)},
      {"cmyk.psd", WithHeader(gray, 8, 4, 4)},
      {"not-a-document.psd", psdw::Bytes{'n', 'o', 't', ' ', 'a', ' ', 'P', 'S', 'D', '\n'}},
  };
}

}  // namespace

int main(int argc, char** argv) { return DocumentFolderMain(argc, argv, LongLivedDocuments); }
