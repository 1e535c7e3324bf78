#include "seed_documents.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "psd/blend_keys.h"

namespace seeds {

namespace {

using psdw::Bytes;
using psdw::Document;
using psdw::Layer;
using psdw::Plane;

// The keys the reader knows whose entries pass `wanted`, in the reader's order.
template <typename Wanted>
std::vector<const char*> KnownKeys(Wanted wanted) {
  std::vector<const char*> keys;
  for (const BlendKeyEntry& entry : kBlendKeys)
    if (wanted(entry)) keys.push_back(entry.code);
  return keys;
}

std::vector<const char*> KnownKeys() {
  return KnownKeys([](const BlendKeyEntry&) { return true; });
}

// Keys whose blend takes each channel from its own source and destination
// alone (tables, or multiply and screen in lanes).
bool ChannelByChannel(const BlendKeyEntry& entry) {
  return entry.form == kFormPerChannel || entry.form == kFormMultiply || entry.form == kFormScreen;
}

bool ThroughTables(const BlendKeyEntry& entry) { return entry.form == kFormPerChannel; }

std::string KeyName(const char* key) {
  std::string name;
  for (int i = 0; i < 4; ++i)
    if (key[i] != ' ') name += key[i];
  return name;
}

void SetKey(Layer& layer, const char* key) { std::copy_n(key, 4, layer.blendKey.begin()); }

psdw::Channel PatternChannel(int16_t id, int rows, int columns, uint8_t seed,
                             uint16_t compression) {
  psdw::Channel channel;
  channel.id = id;
  channel.compression = compression;
  channel.samples = psdw::PatternPlane(rows, columns, seed);
  return channel;
}

// An RGB layer whose channels vary across the rectangle, with transparency.
Layer PatternRgbLayer(int32_t top, int32_t left, int32_t bottom, int32_t right, uint8_t seed,
                      uint16_t compression) {
  Layer layer;
  layer.top = top;
  layer.left = left;
  layer.bottom = bottom;
  layer.right = right;
  const int rows = bottom - top;
  const int columns = right - left;
  layer.channels = {PatternChannel(-1, rows, columns, static_cast<uint8_t>(seed + 200), compression),
                    PatternChannel(0, rows, columns, seed, compression),
                    PatternChannel(1, rows, columns, static_cast<uint8_t>(seed + 60), compression),
                    PatternChannel(2, rows, columns, static_cast<uint8_t>(seed + 120), compression)};
  return layer;
}

psdw::MaskBlock Mask(int32_t top, int32_t left, int32_t bottom, int32_t right, uint8_t flags,
                     uint8_t defaultColor) {
  return psdw::MaskBlock{top, left, bottom, right, defaultColor, flags, 0, {}, {}};
}

void AddUserMask(Layer& layer, const psdw::MaskBlock& mask, uint16_t compression) {
  layer.mask = mask;
  layer.channels.push_back(PatternChannel(-2, mask.bottom - mask.top, mask.right - mask.left, 90,
                                          compression));
}

Document RgbCanvas(int rows, int columns, const std::vector<Layer>& layers) {
  Document doc = psdw::LayeredRgb(rows, columns, layers);
  doc.merged.channels = {psdw::PatternPlane(rows, columns, 1), psdw::PatternPlane(rows, columns, 2),
                         psdw::PatternPlane(rows, columns, 3)};
  return doc;
}

Bytes Palette() {
  Bytes palette(768);
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
  return palette;
}

void AddBlendKeyDocuments(std::vector<NamedBytes>& out) {
  // A patterned base, then one partly transparent layer on top with the key.
  for (const char* key : KnownKeys()) {
    Layer base = PatternRgbLayer(0, 0, 4, 5, 10, psdw::kRaw);
    base.channels.erase(base.channels.begin());  // opaque
    Layer top = PatternRgbLayer(1, 1, 4, 5, 77, psdw::kRle);
    SetKey(top, key);
    top.opacity = 180;
    out.push_back({"rgb-blend-" + KeyName(key), RgbCanvas(4, 5, {base, top}).Build()});

    Document gray = psdw::FlatGray(3, 4, psdw::PatternPlane(3, 4, 9));
    gray.layers.present = true;
    Layer grayBase = psdw::SolidGrayLayer(0, 0, 3, 4, 120);
    Layer grayTop = psdw::SolidGrayLayer(0, 1, 3, 4, 40, 160, psdw::kRle);
    grayTop.channels[1].samples = psdw::PatternPlane(3, 3, 30);
    SetKey(grayTop, key);
    gray.layers.layers = {grayBase, grayTop};
    out.push_back({"gray-blend-" + KeyName(key), gray.Build()});
  }
}

void AddMaskDocuments(std::vector<NamedBytes>& out) {
  struct MaskCase {
    const char* name;
    uint8_t flags;
    uint8_t defaultColor;
    uint16_t compression;
  };
  const MaskCase cases[] = {{"absolute", 0, 0, psdw::kRaw},   {"relative", 1, 255, psdw::kRle},
                            {"disabled", 2, 0, psdw::kRaw},   {"inverted", 4, 128, psdw::kRle},
                            {"relative-inverted", 5, 30, psdw::kRaw}};
  for (const MaskCase& c : cases) {
    Layer base = psdw::SolidRgbLayer(0, 0, 5, 5, 200, 10, 10);
    Layer top = PatternRgbLayer(0, 0, 5, 5, 40, c.compression);
    AddUserMask(top, Mask(1, 1, 4, 3, c.flags, c.defaultColor), c.compression);
    top.name = c.name;
    out.push_back({std::string("rgb-mask-") + c.name, RgbCanvas(5, 5, {base, top}).Build()});
  }
  // A user mask listed without a mask block, and a mask block with a longer tail.
  Layer noBlock = psdw::SolidRgbLayer(0, 0, 2, 2, 1, 2, 3, 99);
  noBlock.channels.push_back(PatternChannel(-2, 2, 2, 0, psdw::kRaw));
  Layer longBlock = psdw::SolidRgbLayer(0, 0, 2, 2, 50, 60, 70);
  AddUserMask(longBlock, Mask(0, 0, 2, 1, 0, 0), psdw::kRaw);
  longBlock.mask->tail = Bytes(16, 0);
  out.push_back({"rgb-mask-odd-blocks", RgbCanvas(2, 2, {noBlock, longBlock}).Build()});
}

void AddClippingAndRanges(std::vector<NamedBytes>& out) {
  Layer base = PatternRgbLayer(0, 0, 4, 4, 5, psdw::kRaw);
  Layer clipped = psdw::SolidRgbLayer(0, 0, 4, 4, 250, 0, 0, 200, psdw::kRle);
  clipped.clipping = 1;
  SetKey(clipped, "mul ");
  Layer clipped2 = psdw::SolidRgbLayer(1, 0, 3, 4, 0, 250, 0, 128);
  clipped2.clipping = 1;
  Layer hidden = psdw::SolidRgbLayer(0, 0, 4, 4, 9, 9, 9);
  hidden.flags = 2;
  Layer unclipped = psdw::SolidRgbLayer(2, 2, 4, 4, 0, 0, 250, 100);
  unclipped.opacity = 90;
  out.push_back({"rgb-clipping-chain",
                 RgbCanvas(4, 4, {base, clipped, clipped2, hidden, unclipped}).Build()});

  Layer ranged = PatternRgbLayer(0, 0, 4, 4, 100, psdw::kRle);
  ranged.ranges.graySource = {{20, 60, 180, 240}};
  ranged.ranges.pairs = {{{10, 50, 200, 250, 0, 0, 255, 255}},
                         {{0, 0, 128, 200, 0, 0, 255, 255}},
                         {{30, 30, 30, 30, 0, 0, 255, 255}},
                         {{0, 100, 150, 255, 0, 0, 255, 255}}};
  ranged.additional = Bytes(12, 0x38);
  ranged.name = "blending ranges";
  out.push_back({"rgb-blending-ranges", RgbCanvas(4, 4, {base, ranged}).Build()});

  Document gray = psdw::FlatGray(4, 4, psdw::PatternPlane(4, 4));
  gray.layers.present = true;
  Layer grayRanged = psdw::SolidGrayLayer(0, 0, 4, 4, 10);
  grayRanged.channels[0].samples = psdw::PatternPlane(4, 4, 60);
  grayRanged.ranges.graySource = {{0, 40, 200, 230}};
  grayRanged.ranges.pairs = {{{20, 40, 200, 250, 0, 0, 255, 255}}};
  Layer grayClip = psdw::SolidGrayLayer(0, 0, 2, 4, 250, 120, psdw::kRle);
  grayClip.clipping = 1;
  gray.layers.layers = {grayRanged, grayClip};
  gray.layers.layerCount = -2;
  gray.layers.afterLayers = Bytes(8, 0);
  out.push_back({"gray-ranges-clipping", gray.Build()});
}

void AddFlatDocuments(std::vector<NamedBytes>& out) {
  for (uint16_t compression : {psdw::kRaw, psdw::kRle}) {
    const std::string suffix = compression == psdw::kRaw ? "raw" : "rle";
    out.push_back({"gray-flat-" + suffix,
                   psdw::FlatGray(3, 7, psdw::PatternPlane(3, 7, 4), compression).Build()});
    out.push_back({"rgb-flat-" + suffix,
                   psdw::FlatRgb(3, 4,
                                 {psdw::PatternPlane(3, 4, 1), psdw::UniformPlane(3, 4, 80),
                                  psdw::PatternPlane(3, 4, 200)},
                                 compression)
                       .Build()});
    out.push_back({"indexed-flat-" + suffix,
                   psdw::FlatIndexed(3, 3, Palette(), psdw::PatternPlane(3, 3, 250), compression)
                       .Build()});
    // An RGB merged image with an extra alpha channel, and resources to skip.
    Document alpha = psdw::FlatRgb(2, 3,
                                   {psdw::PatternPlane(2, 3, 1), psdw::PatternPlane(2, 3, 2),
                                    psdw::PatternPlane(2, 3, 3), psdw::UniformPlane(2, 3, 7)},
                                   compression);
    alpha.imageResources = psdw::ByteWriter().Code("8BIM").U16(1005).U16(0).U32(4).U32(0).Get();
    alpha.colorModeData = Bytes(12, 0);
    out.push_back({"rgb-flat-alpha-" + suffix, alpha.Build()});
  }
  // A wide run-length row: runs split at 128 samples.
  Plane wide(2, Bytes(300, 5));
  for (size_t c = 0; c < 300; c += 3) wide[1][c] = static_cast<uint8_t>(c);
  out.push_back({"gray-flat-wide-rle", psdw::FlatGray(2, 300, wide, psdw::kRle).Build()});
}

void AddIndexedAndOdd(std::vector<NamedBytes>& out) {
  Document indexed = psdw::FlatIndexed(2, 3, Palette(), psdw::PatternPlane(2, 3, 9), psdw::kRle);
  indexed.layers.present = true;
  indexed.layers.layers = {psdw::SolidGrayLayer(0, 0, 2, 3, 3, 50)};
  indexed.layers.afterLayers = Bytes(4, 0);
  out.push_back({"indexed-with-layers", indexed.Build()});

  Document longPalette = psdw::FlatIndexed(1, 2, Palette(), psdw::PatternPlane(1, 2));
  longPalette.colorModeData.resize(800, 0);
  out.push_back({"indexed-long-palette", longPalette.Build()});

  // Layers off the canvas, empty layers, an extra channel without a role,
  // extra data longer and shorter than its blocks, no extra data at all.
  Layer outside = psdw::SolidRgbLayer(-2, -3, 2, 8, 60, 70, 80, 200);
  Layer empty = psdw::SolidRgbLayer(1, 1, 1, 1, 0, 0, 0);
  Layer extraChannel = psdw::SolidRgbLayer(0, 0, 3, 3, 11, 22, 33);
  extraChannel.channels.push_back(PatternChannel(3, 3, 3, 5, psdw::kRle));
  extraChannel.additional = Bytes(10, 0);
  Layer bare = psdw::SolidRgbLayer(1, 0, 3, 2, 99, 98, 97, 255, psdw::kRle);
  bare.noExtraData = true;
  Layer shortExtra = psdw::SolidRgbLayer(0, 1, 2, 3, 5, 6, 7);
  shortExtra.name = "abc";
  Document odd = RgbCanvas(3, 4, {outside, empty, extraChannel, bare, shortExtra});
  odd.layers.afterLayers = Bytes(2, 0);
  out.push_back({"rgb-odd-layers", odd.Build()});
}

// The channel-by-channel keys over a canvas large enough for the compositor
// to blend the per-channel ones through tables; run-length channels keep the
// documents small.
void AddBlendTableDocuments(std::vector<NamedBytes>& out) {
  const int size = 64;
  for (const char* key : KnownKeys(ChannelByChannel)) {
    Layer base = psdw::SolidRgbLayer(0, 0, size, size, 200, 90, 30, std::nullopt, psdw::kRle);
    Layer top = psdw::SolidRgbLayer(0, 0, size, size, 60, 140, 250, 170, psdw::kRle);
    // Transparency varying down the layer, so alpha takes many values.
    for (int r = 0; r < size; ++r)
      for (uint8_t& sample : top.channels[0].samples[static_cast<size_t>(r)])
        sample = static_cast<uint8_t>(r * 4);
    SetKey(top, key);
    top.opacity = 200;
    Document doc = psdw::LayeredRgb(size, size, {base, top});
    doc.merged.compression = psdw::kRle;
    out.push_back({"rgb-blend-table-" + KeyName(key), doc.Build()});
  }
}

// Run-length rows whose counts stop inside their last run, as the format
// allows; the next row then starts where that run ends.
Bytes ShortCountedRows(const Plane& plane) {
  psdw::ByteWriter counts, rows;
  for (const Bytes& row : plane) {
    const Bytes encoded = psdw::PackBits(row);
    size_t lastRun = 0;
    for (size_t at = 0; at < encoded.size();) {
      lastRun = at;
      at += encoded[at] < 128 ? encoded[at] + 2u : 2u;
    }
    counts.U16(static_cast<uint16_t>(lastRun + 1));
    rows.Append(encoded);
  }
  return counts.Append(rows.Get()).Get();
}

// A plane of blocks `blockWidth` columns wide and two rows high, each of its
// own value: many different samples in few run-length bytes.
Plane BlockPlane(int rows, int columns, uint8_t seed, int blockWidth = 4) {
  Plane plane(static_cast<size_t>(rows), Bytes(static_cast<size_t>(columns)));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      plane[static_cast<size_t>(r)][static_cast<size_t>(c)] =
          static_cast<uint8_t>((r / 2) * 29 + (c / blockWidth) * 53 + seed);
  return plane;
}

// An RGB layer of block planes, with transparency.
Layer BlockRgbLayer(int32_t top, int32_t left, int32_t bottom, int32_t right, uint8_t seed,
                    uint16_t compression, int blockWidth = 4) {
  Layer layer = PatternRgbLayer(top, left, bottom, right, seed, compression);
  for (size_t c = 0; c < layer.channels.size(); ++c)
    layer.channels[c].samples =
        BlockPlane(bottom - top, right - left, static_cast<uint8_t>(seed + 61 * c), blockWidth);
  return layer;
}

// An RGB canvas with a black run-length merged image, which takes few bytes.
Document BandCanvas(int rows, int columns, const std::vector<Layer>& layers) {
  Document doc = psdw::LayeredRgb(rows, columns, layers);
  doc.merged.compression = psdw::kRle;
  return doc;
}

// Documents for the banded compositor against the walk: canvases taller than
// a band (64 rows), layers across band boundaries and the canvas's edges,
// spans of odd widths for the lane tails, per-channel keys through their
// tables with many pairs of samples, dissolve records with clipping, masks
// and ranges, and rows placed by their counts that end early.
void AddCompositingDocuments(std::vector<NamedBytes>& out) {
  const int rows = 70, columns = 7;
  // Every key, and one the reader does not know, over a base, on a layer
  // that leaves the canvas on three sides.
  std::vector<const char*> keys = KnownKeys();
  keys.push_back("xyzw");
  for (const char* key : keys) {
    Layer base = BlockRgbLayer(0, 0, rows, columns, 3, psdw::kRle);
    base.channels.erase(base.channels.begin());
    Layer top = BlockRgbLayer(-3, 2, rows + 4, columns + 5, 70, psdw::kRle);
    AddUserMask(top, Mask(60, -1, 68, 4, 0, 255), psdw::kRaw);
    SetKey(top, key);
    top.opacity = 190;
    out.push_back({"bands-key-" + KeyName(key), BandCanvas(rows, columns, {base, top}).Build()});
  }

  // The per-channel keys through their tables (64 × 64 pixels and more):
  // sources that change down the layer over destinations that change across
  // it as well, for many pairs of samples.
  for (const char* key : KnownKeys(ThroughTables)) {
    Layer base = BlockRgbLayer(0, 0, 64, 66, 11, psdw::kRle, 9);
    base.channels.erase(base.channels.begin());
    Layer top = BlockRgbLayer(0, 1, 64, 66, 150, psdw::kRle, 65);
    SetKey(top, key);
    top.opacity = 230;
    out.push_back({"table-" + KeyName(key), BandCanvas(64, 66, {base, top}).Build()});
  }

  // Dissolve records: one alone, one clipped to a base that leaves the
  // canvas, one with ranges and a relative mask, one hidden.
  Layer base = BlockRgbLayer(-2, -1, rows - 10, columns - 1, 20, psdw::kRle);
  Layer alone = PatternRgbLayer(30, 0, rows + 2, columns, 140, psdw::kRle);
  SetKey(alone, "diss");
  Layer clipped = BlockRgbLayer(0, 1, rows, columns, 210, psdw::kRaw);
  SetKey(clipped, "diss");
  clipped.clipping = 1;
  Layer ranged = PatternRgbLayer(60, 0, 68, columns, 5, psdw::kRle);
  SetKey(ranged, "diss");
  ranged.ranges.graySource = {{0, 30, 200, 255}};
  ranged.ranges.pairs = {{{10, 40, 220, 250, 0, 0, 255, 255}}};
  AddUserMask(ranged, Mask(1, 1, 5, 6, 1, 0), psdw::kRle);
  ranged.opacity = 150;
  Layer hidden = BlockRgbLayer(0, 0, 8, 8, 1, psdw::kRle);
  SetKey(hidden, "diss");
  hidden.flags = 2;
  out.push_back({"bands-dissolve", BandCanvas(rows, columns, {base, alone, clipped, ranged, hidden}).Build()});

  // Gray: dissolve over a clipping chain with ranges, across the band edge.
  Document gray = psdw::FlatGray(rows, 5, psdw::UniformPlane(rows, 5, 0), psdw::kRle);
  gray.layers.present = true;
  Layer grayBase = psdw::SolidGrayLayer(50, -2, rows, 4, 90, 200, psdw::kRle);
  grayBase.channels[0].samples = psdw::PatternPlane(rows - 50, 6, 17);
  Layer grayClip = psdw::SolidGrayLayer(60, 0, 66, 5, 30, 255, psdw::kRle);
  grayClip.channels[1].samples = psdw::PatternPlane(6, 5, 100);
  grayClip.clipping = 1;
  grayClip.ranges.graySource = {{0, 60, 180, 255}};
  SetKey(grayClip, "diss");
  Layer grayOver = psdw::SolidGrayLayer(0, 1, rows, 3, 220, 100, psdw::kRaw);
  SetKey(grayOver, "over");
  gray.layers.layers = {grayBase, grayClip, grayOver};
  out.push_back({"bands-gray-dissolve", gray.Build()});

  // The lane forms over spans of 13 columns: constant alpha, alpha by
  // transparency sample, and alpha by column (a mask), on raw channels.
  for (const char* key : {"norm", "mul ", "scrn", "over"}) {
    Layer under = PatternRgbLayer(0, 0, 3, 13, 9, psdw::kRaw);
    Layer plain = psdw::SolidRgbLayer(0, 0, 1, 13, 250, 128, 3, std::nullopt, psdw::kRaw);
    plain.opacity = 128;
    Layer sampled = PatternRgbLayer(1, 0, 2, 13, 33, psdw::kRaw);
    Layer masked = PatternRgbLayer(2, 0, 3, 13, 66, psdw::kRaw);
    AddUserMask(masked, Mask(2, 1, 3, 12, 0, 0), psdw::kRaw);
    for (Layer* layer : {&plain, &sampled, &masked}) SetKey(*layer, key);
    out.push_back({"lanes-" + KeyName(key), BandCanvas(3, 13, {under, plain, sampled, masked}).Build()});
  }

  // Rows whose counts end inside their last run, in a layer and a mask.
  Layer early = PatternRgbLayer(-1, 0, rows, columns, 44, psdw::kRle);
  early.channels[1].encoded = ShortCountedRows(early.channels[1].samples);
  AddUserMask(early, Mask(10, 0, 40, columns, 4, 0), psdw::kRle);
  early.channels.back().encoded = ShortCountedRows(early.channels.back().samples);
  const Layer under = BlockRgbLayer(0, 0, rows, columns, 8, psdw::kRle);
  out.push_back({"bands-short-counts", BandCanvas(rows, columns, {under, early}).Build()});

  // An indexed merged image of several bands, run-length.
  out.push_back({"bands-indexed",
                 psdw::FlatIndexed(rows, 3, Palette(), BlockPlane(rows, 3, 5), psdw::kRle).Build()});
}

}  // namespace

std::vector<NamedBytes> CompositingSeeds() {
  std::vector<NamedBytes> out = SeedDocuments();
  AddCompositingDocuments(out);
  return out;
}

std::vector<NamedBytes> SeedDocuments() {
  std::vector<NamedBytes> out;
  AddFlatDocuments(out);
  AddBlendKeyDocuments(out);
  AddBlendTableDocuments(out);
  AddMaskDocuments(out);
  AddClippingAndRanges(out);
  AddIndexedAndOdd(out);
  return out;
}

std::vector<NamedBytes> RleSeeds() {
  // Layout: rows, columns, layout byte (0 one channel per layer, k > 0 the
  // merged layout of k channels), then the counts and the encoded rows.
  std::vector<NamedBytes> out;
  struct Shape {
    const char* name;
    uint8_t rows, columns, channels;
  };
  const Shape shapes[] = {{"one-row", 1, 10, 0}, {"square", 6, 6, 0}, {"wide", 2, 200, 0},
                          {"merged-3", 3, 5, 3}, {"empty-rows", 2, 0, 0}};
  for (const Shape& s : shapes) {
    psdw::ByteWriter w;
    w.U8(s.rows).U8(s.columns).U8(s.channels);
    std::vector<Bytes> rows;
    const int planes = s.channels == 0 ? 1 : s.channels;
    for (int p = 0; p < planes; ++p) {
      const Plane plane = psdw::PatternPlane(s.rows, s.columns, static_cast<uint8_t>(p * 3));
      for (int r = 0; r < s.rows; ++r) {
        Bytes row = plane[static_cast<size_t>(r)];
        std::fill(row.begin(), row.begin() + static_cast<long>(row.size() / 2), 7);
        rows.push_back(psdw::PackBits(row));
      }
    }
    for (const Bytes& row : rows) w.U16(static_cast<uint16_t>(row.size()));
    for (const Bytes& row : rows) w.Append(row);
    out.push_back({std::string("rle-") + s.name, w.Get()});
  }
  return out;
}

std::vector<NamedBytes> SettingsSeeds() {
  // Layout: the 16-byte block, then width, height, abort row, and pixels.
  std::vector<NamedBytes> out;
  struct Setting {
    const char* name;
    int32_t absolute;
    float contrast, brightness;
  };
  const Setting settings[] = {{"neutral", 0, 0.0f, 0.0f},  {"absolute", 1, 0.5f, -0.25f},
                              {"derived", 0, -0.75f, 0.5f}, {"limits", 1, 1.0f, -1.0f},
                              {"beyond", 0, 3.0f, 2.0f}};
  for (const Setting& s : settings) {
    Bytes block(16);
    const uint32_t version = 100;
    std::memcpy(&block[0], &version, 4);
    std::memcpy(&block[4], &s.absolute, 4);
    std::memcpy(&block[8], &s.contrast, 4);
    std::memcpy(&block[12], &s.brightness, 4);
    psdw::ByteWriter w;
    w.Append(block).U8(3).U8(2).U8(255);
    for (int i = 0; i < 3 * 2 * 8; ++i) w.U8(static_cast<uint8_t>(i * 37));
    out.push_back({std::string("settings-") + s.name, w.Get()});
  }
  return out;
}

}  // namespace seeds
