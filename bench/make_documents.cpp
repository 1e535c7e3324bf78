// Writes the benchmark documents with the project's document writer. The
// content is deterministic: smooth fields with noise, gradients and flat
// tiles in the colour channels, opaque, clear and soft tiles in the
// transparency channels, opacities below 255.
//
//   bench_documents FOLDER
//
// writes rgb_4096_8.psd, rgb_2048_32.psd, gray_4096_4.psd, indexed_4096.psd
// and rgb_4096_64.psd (64 full-size layers of flat tiles, for the peak memory
// of a load; flat so that the file stays near 150 MB) into FOLDER.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "psd_writer.h"

namespace {

using psdw::Bytes;

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// A triangle wave of period 2 × span, 0 to 255.
int Wave(int t, int span) {
  const int m = ((t % (2 * span)) + 2 * span) % (2 * span);
  return (m < span ? m : 2 * span - m) * 255 / span;
}

// One colour sample: tiles of 256 × 256 are flat, gradients or smooth
// fields with noise, chosen per tile, layer and channel.
uint8_t ColourSample(int x, int y, uint32_t seed) {
  const uint32_t tile = Hash(static_cast<uint32_t>(x >> 8), static_cast<uint32_t>(y >> 8), seed);
  switch (tile % 4) {
    case 0: return static_cast<uint8_t>(tile >> 8);  // flat
    case 1: return static_cast<uint8_t>(Clamp(Wave(x + static_cast<int>(tile >> 20), 700)));
    default: {
      const int smooth = (Wave(x + static_cast<int>(seed % 97), 900) +
                          Wave(y * 2 + static_cast<int>(seed % 31), 1300)) / 2;
      return static_cast<uint8_t>(Clamp(smooth + static_cast<int>(Hash(x, y, seed) % 9) - 4));
    }
  }
}

// One transparency sample: opaque, clear, soft ramps and noisy edges.
uint8_t AlphaSample(int x, int y, uint32_t seed) {
  const uint32_t tile = Hash(static_cast<uint32_t>(x >> 9), static_cast<uint32_t>(y >> 9), seed);
  switch (tile % 5) {
    case 0:
    case 1: return 255;
    case 2: return 0;
    case 3: return static_cast<uint8_t>(Wave(x + y, 512));
    default: return static_cast<uint8_t>(Clamp(160 + static_cast<int>(Hash(x, y, seed) % 64) - 32));
  }
}

// One sample of a flat 256 × 256 tile: run-length rows of a few bytes.
uint8_t TileSample(int x, int y, uint32_t seed) {
  return static_cast<uint8_t>(Hash(static_cast<uint32_t>(x >> 8), static_cast<uint32_t>(y >> 8), seed) >> 8);
}

template <typename Sample>
void RunLengthRows(int rows, int columns, Sample sample, std::vector<Bytes>* encodedRows) {
  Bytes row(static_cast<size_t>(columns));
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) row[static_cast<size_t>(x)] = sample(x, y);
    encodedRows->push_back(psdw::PackBits(row));
  }
}

// Row counts, then rows, of one or more channels (the layouts differ only in
// where the compression word goes).
Bytes CountsThenRows(const std::vector<Bytes>& rows) {
  psdw::ByteWriter w;
  for (const Bytes& row : rows) w.U16(static_cast<uint16_t>(row.size()));
  for (const Bytes& row : rows) w.Append(row);
  return w.Get();
}

psdw::Channel RleChannel(int16_t id, int rows, int columns, uint32_t seed, bool alpha, bool tiles) {
  std::vector<Bytes> encoded;
  RunLengthRows(rows, columns,
                [&](int x, int y) {
                  if (tiles) return TileSample(x, y, seed);
                  return alpha ? AlphaSample(x, y, seed) : ColourSample(x, y, seed);
                },
                &encoded);
  psdw::Channel channel;
  channel.id = id;
  channel.compression = psdw::kRle;
  channel.encoded = CountsThenRows(encoded);
  channel.dataLength = static_cast<uint32_t>(2 + channel.encoded->size());
  return channel;
}

struct LayerShape {
  int32_t top, left, bottom, right;
  const char* key;
  uint8_t opacity;
  uint8_t clipping;
  bool masked;
  bool tiles;  // flat tiles in every channel instead of fields and noise
};

psdw::Layer MakeLayer(const LayerShape& shape, int colourChannels, uint32_t seed) {
  psdw::Layer layer;
  layer.top = shape.top;
  layer.left = shape.left;
  layer.bottom = shape.bottom;
  layer.right = shape.right;
  const int rows = shape.bottom - shape.top, columns = shape.right - shape.left;
  layer.channels.push_back(RleChannel(-1, rows, columns, seed, true, shape.tiles));
  for (int16_t c = 0; c < colourChannels; ++c)
    layer.channels.push_back(
        RleChannel(c, rows, columns, seed * 7 + static_cast<uint32_t>(c) + 1, false, shape.tiles));
  if (shape.masked) {
    // A relative mask over the layer's middle half, soft samples, outside clear.
    const int32_t top = rows / 4, left = columns / 4, bottom = rows * 3 / 4, right = columns * 3 / 4;
    layer.mask = psdw::MaskBlock{top, left, bottom, right, 0, 1, 0, {}, {}};
    layer.channels.push_back(RleChannel(-2, bottom - top, right - left, seed + 99, true, shape.tiles));
  }
  for (int i = 0; i < 4; ++i) layer.blendKey[static_cast<size_t>(i)] = shape.key[i];
  layer.opacity = shape.opacity;
  layer.clipping = shape.clipping;
  layer.name = "layer " + std::to_string(seed);
  return layer;
}

// The image data section: run-length, every channel black (or, for an
// indexed document, its index samples in channel 0).
Bytes MergedImage(int rows, int columns, int channels, bool indexed) {
  std::vector<Bytes> encoded;
  for (int c = 0; c < channels; ++c) {
    if (indexed) {
      RunLengthRows(rows, columns, [](int x, int y) { return ColourSample(x, y, 4242); }, &encoded);
    } else {
      const Bytes black = psdw::PackBits(Bytes(static_cast<size_t>(columns), 0));
      for (int y = 0; y < rows; ++y) encoded.push_back(black);
    }
  }
  psdw::ByteWriter w;
  w.U16(psdw::kRle).Append(CountsThenRows(encoded));
  return w.Get();
}

psdw::Document Layered(int size, uint16_t mode, const std::vector<LayerShape>& shapes) {
  const int colourChannels = mode == 3 ? 3 : 1;
  psdw::Document doc;
  doc.header.mode = mode;
  doc.header.channels = static_cast<uint16_t>(colourChannels);
  doc.header.rows = size;
  doc.header.columns = size;
  doc.layers.present = true;
  for (size_t i = 0; i < shapes.size(); ++i)
    doc.layers.layers.push_back(MakeLayer(shapes[i], colourChannels, static_cast<uint32_t>(i + 1)));
  doc.merged.raw = MergedImage(size, size, colourChannels, false);
  return doc;
}

bool Write(const std::string& path, const psdw::Document& doc) {
  const Bytes bytes = doc.Build();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  return ok && closed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;

  // 4096 × 4096 RGB, 8 full-size layers with transparency and opacity.
  {
    std::vector<LayerShape> shapes;
    for (int i = 0; i < 8; ++i)
      shapes.push_back({0, 0, 4096, 4096, "norm", static_cast<uint8_t>(250 - 9 * i), 0, false, false});
    ok = Write(folder + "/rgb_4096_8.psd", Layered(4096, 3, shapes)) && ok;
  }
  // 2048 × 2048 RGB, 32 layers: full-size, partial and across the canvas
  // edge, some masked, some clipped, some under other keys.
  {
    const char* keys[] = {"norm", "norm", "norm", "mul ", "norm", "scrn", "norm", "over"};
    std::vector<LayerShape> shapes;
    for (int i = 0; i < 32; ++i) {
      const int32_t offset = (i % 4) * 300 - 300;
      LayerShape shape = {0, 0, 2048, 2048, keys[i % 8], static_cast<uint8_t>(250 - 3 * i), 0,
                          i % 6 == 5, false};
      if (i % 3 == 1) shape = {offset, offset + 200, offset + 1800, offset + 2300, keys[i % 8],
                               shape.opacity, 0, shape.masked, false};
      if (i % 7 == 6) shape.clipping = 1;
      shapes.push_back(shape);
    }
    ok = Write(folder + "/rgb_2048_32.psd", Layered(2048, 3, shapes)) && ok;
  }
  // 4096 × 4096 grayscale, 4 full-size layers.
  {
    std::vector<LayerShape> shapes;
    for (int i = 0; i < 4; ++i)
      shapes.push_back({0, 0, 4096, 4096, "norm", static_cast<uint8_t>(240 - 20 * i), 0, false, false});
    ok = Write(folder + "/gray_4096_4.psd", Layered(4096, 1, shapes)) && ok;
  }
  // 4096 × 4096 indexed without layers: a palette and run-length index rows.
  {
    psdw::Document doc;
    doc.header.mode = 2;
    doc.header.channels = 1;
    doc.header.rows = 4096;
    doc.header.columns = 4096;
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 256; ++i) doc.colorModeData.push_back(static_cast<uint8_t>((i * (c + 1)) & 255));
    doc.merged.raw = MergedImage(4096, 4096, 1, true);
    ok = Write(folder + "/indexed_4096.psd", doc) && ok;
  }
  // 4096 × 4096 RGB, 64 full-size layers of flat tiles.
  {
    std::vector<LayerShape> shapes;
    for (int i = 0; i < 64; ++i)
      shapes.push_back({0, 0, 4096, 4096, "norm", static_cast<uint8_t>(255 - 3 * i), 0, false, true});
    ok = Write(folder + "/rgb_4096_64.psd", Layered(4096, 3, shapes)) && ok;
  }
  return ok ? 0 : 1;
}
