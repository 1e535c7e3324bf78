// Writes the documents that the Microsoft-ABI test driver (tests/abi) loads
// with the stack at every place past a 16-byte boundary: documents wide
// enough, and with such layers and opacities, that the banded compositor
// mixes their spans in two and in four lanes. That driver has no C++ library
// for the document writer, so the native build writes them:
//   write_lane_documents FOLDER
// writes the documents there and their names, one a line, to
// FOLDER/documents.txt.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document_folder.h"
#include "psd_writer.h"

namespace {

// Samples that change from column to column and from row to row.
psdw::Plane Ramp(int rows, int columns, int step, int seed) {
  psdw::Plane plane(rows, psdw::Bytes(columns));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) plane[r][c] = static_cast<uint8_t>((r * 29 + c * step + seed) & 255);
  return plane;
}

// A layer over the rectangle with varying colour and, unless `opaque`, a
// varying transparency channel.
psdw::Layer RampLayer(const char* key, uint8_t opacity, int32_t top, int32_t left, int32_t bottom,
                      int32_t right, int seed, uint16_t compression, bool opaque = false) {
  psdw::Layer layer;
  layer.top = top;
  layer.left = left;
  layer.bottom = bottom;
  layer.right = right;
  std::memcpy(layer.blendKey.data(), key, 4);
  layer.opacity = opacity;
  for (int16_t id = opaque ? 0 : -1; id < 3; ++id) {
    psdw::Channel channel;
    channel.id = id;
    channel.compression = compression;
    channel.samples = Ramp(bottom - top, right - left, 7 + 4 * (id + 1), seed + 60 * id);
    layer.channels.push_back(channel);
  }
  return layer;
}

// A user mask over the rectangle; outside it the mask is `outside`.
psdw::Layer WithMask(psdw::Layer layer, int32_t top, int32_t left, int32_t bottom, int32_t right,
                     uint8_t outside, psdw::Plane samples) {
  layer.mask = psdw::MaskBlock{top, left, bottom, right, outside, 0, 0, {}, {}};
  psdw::Channel channel;
  channel.id = -2;
  channel.samples = std::move(samples);
  layer.channels.push_back(channel);
  return layer;
}

psdw::Layer WithRampMask(psdw::Layer layer, int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return WithMask(layer, top, left, bottom, right, 0, Ramp(bottom - top, right - left, 13, 90));
}

// A layer whose alpha (transparency, mask and opacity weights of 1/255 and
// more) falls below what the difference form allows in some columns of every
// span, in the mask's rows and below them.
psdw::Layer FaintLayer(const char* key, int rows, int columns, int seed, uint16_t compression) {
  return WithMask(RampLayer(key, 1, 0, 0, rows, columns, seed, compression), 0, 0, rows / 2, columns, 1,
                  psdw::UniformPlane(rows / 2, columns, 1));
}

// A span's mix takes the difference form, four lanes at a time where the
// processor has them, when every alpha of the span is 0 or at least 2^-21;
// the product of three weights of 1/255 is less, and such a span takes the
// two-product form, two lanes at a time. Each blend the span mix knows comes
// in both, with alpha from the transparency sample's table, per column (mask,
// clipping, ranges) and constant (no transparency channel); the per-channel
// keys mix channel by channel, two lanes at a time, in both forms. Some
// layers lie partly off the canvas.
psdw::Document LaneDocument(int rows, int columns, uint16_t compression) {
  std::vector<psdw::Layer> layers;
  layers.push_back(RampLayer("norm", 255, 0, 0, rows, columns, 0, compression));
  layers.push_back(RampLayer("mul ", 200, 3, -7, rows - 2, columns - 11, 20, compression));
  layers.push_back(WithRampMask(RampLayer("scrn", 180, 1, 2, rows, columns + 5, 40, compression), 2, 9,
                                rows - 1, columns - 3));
  psdw::Layer ranged = RampLayer("over", 230, 0, 4, rows - 3, columns - 1, 60, compression);
  ranged.ranges.graySource = {{10, 40, 220, 250}};
  ranged.ranges.pairs.push_back({{0, 30, 230, 255, 5, 20, 240, 255}});
  layers.push_back(ranged);
  layers.push_back(RampLayer("over", 255, 2, 0, rows, columns, 80, compression));
  layers.push_back(RampLayer("norm", 140, 4, 1, rows - 4, columns - 2, 100, compression, true));
  psdw::Layer clipped = RampLayer("mul ", 255, 0, -3, rows, columns - 6, 120, compression);
  clipped.clipping = 1;
  layers.push_back(clipped);
  layers.push_back(RampLayer("dark", 210, 1, 3, rows - 1, columns, 140, compression));
  layers.push_back(RampLayer("lite", 255, 0, 0, rows - 5, columns - 9, 160, compression));
  layers.push_back(
      WithRampMask(RampLayer("scrn", 255, 0, 0, rows, columns, 180, compression), 0, 0, rows, columns));
  const char* const faintKeys[] = {"norm", "mul ", "scrn", "over", "dark"};
  for (int i = 0; i < 5; ++i)
    layers.push_back(FaintLayer(faintKeys[i], rows, columns, 200 + 10 * i, compression));
  return psdw::LayeredRgb(rows, columns, layers);
}

std::vector<NamedBytes> LaneDocuments() {
  return {{"lanes-rle.psd", LaneDocument(37, 301, psdw::kRle).Build()},
          {"lanes-raw.psd", LaneDocument(29, 260, psdw::kRaw).Build()},
          {"merged-rle.psd",
           psdw::FlatRgb(40, 300, {Ramp(40, 300, 3, 0), Ramp(40, 300, 5, 80), Ramp(40, 300, 9, 160)},
                         psdw::kRle)
               .Build()}};
}

}  // namespace

int main(int argc, char** argv) { return DocumentFolderMain(argc, argv, LaneDocuments); }
