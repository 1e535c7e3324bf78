/*
 * Turns the fixture structs into the bytes of a Photoshop document, big-endian throughout.
 * Document::Build writes the sections in file order, and each encoder below it returns its own
 * byte vector, which the caller measures and then appends, so a length field can stand ahead of
 * the data it counts. An override replaces only the length that is written; the data still goes
 * out whole, which is how a fixture gets a length that disagrees with its contents. Raw bytes,
 * where given, are taken before any other field of their block is looked at. The helpers at the
 * end fill in the structs for common documents and put finished bytes into files.
 */
#include "psd_writer.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

namespace psdw {

ByteWriter& ByteWriter::U8(uint8_t value) {
  bytes.push_back(value);
  return *this;
}

ByteWriter& ByteWriter::U16(uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value >> 8));
  // The cast keeps the low eight bits, so 0x1234 goes out as 0x12, 0x34.
  bytes.push_back(static_cast<uint8_t>(value));
  return *this;
}

ByteWriter& ByteWriter::U32(uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
  return *this;
}

// Copies four bytes without looking for a terminator, so the pointer must have four readable
// bytes; zeros are copied like any other byte.
ByteWriter& ByteWriter::Code(const char* fourBytes) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(fourBytes[i]));
  return *this;
}

ByteWriter& ByteWriter::Append(const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return *this;
}

ByteWriter& ByteWriter::Fill(size_t count, uint8_t value) {
  bytes.insert(bytes.end(), count, value);
  return *this;
}

// Each pass emits either a repeat or a literal. For 5 5 5 7 8 the repeat of three gives 254 5,
// then the literal gives 1 7 8. An empty row encodes to nothing.
Bytes PackBits(const Bytes& row) {
  Bytes out;
  size_t i = 0;
  const size_t n = row.size();
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      // A repeat of 2 gives header 255 and one of 128 gives 129, so the cap of 128 on a run keeps
      // the header clear of 128, which is no repeat count.
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // Literal: up to the next pair of equal bytes, at most 128.
    size_t start = i;
    // The run found above was a single byte, so the first byte here never starts a pair and the
    // literal takes at least one. That keeps length - 1 below from wrapping and the outer loop
    // moving.
    size_t length = 0;
    while (i < n && length < 128 && !(i + 1 < n && row[i] == row[i + 1])) {
      ++i;
      ++length;
    }
    out.push_back(static_cast<uint8_t>(length - 1));
    out.insert(out.end(), row.begin() + static_cast<long>(start), row.begin() + static_cast<long>(i));
  }
  return out;
}

Plane UniformPlane(int rows, int columns, uint8_t value) {
  return Plane(static_cast<size_t>(rows), Bytes(static_cast<size_t>(columns), value));
}

// Samples count up along the rows and wrap at 256: with 3 columns and seed 250, row 2, column 1 is
// 6 + 1 + 250 = 257, stored as 1.
Plane PatternPlane(int rows, int columns, uint8_t seed) {
  Plane plane(static_cast<size_t>(rows), Bytes(static_cast<size_t>(columns)));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      plane[static_cast<size_t>(r)][static_cast<size_t>(c)] =
          static_cast<uint8_t>((r * columns + c + seed) & 255);
  return plane;
}

namespace {

void AppendRaw(ByteWriter& w, const Plane& plane) {
  for (const Bytes& row : plane) w.Append(row);
}

// Run-length data of several planes: every plane's counts, then every plane's rows.
void AppendRle(ByteWriter& w, const std::vector<const Plane*>& planes) {
  // The counts stand ahead of the data, so every row has to be packed before the first count can
  // be written. Each row is packed on its own, and no repeat crosses a row's end.
  std::vector<Bytes> encoded;
  for (const Plane* plane : planes)
    for (const Bytes& row : *plane) encoded.push_back(PackBits(row));
  for (const Bytes& row : encoded) w.U16(static_cast<uint16_t>(row.size()));
  for (const Bytes& row : encoded) w.Append(row);
}

void AppendPascalName(ByteWriter& w, const std::string& name) {
  // One byte holds the length, so a longer name is cut to 255 bytes.
  const size_t n = name.size() > 255 ? 255 : name.size();
  w.U8(static_cast<uint8_t>(n));
  for (size_t i = 0; i < n; ++i) w.U8(static_cast<uint8_t>(name[i]));
  // The length byte and the name fill a multiple of four bytes.
  const size_t total = (n + 4) & ~size_t(3);
  // total includes the length byte: a name of 3 fills 4 bytes and needs no padding, a name of 4
  // takes 8 with 3 zeros, and an empty name is 4 zero bytes.
  w.Fill(total - 1 - n, 0);
}

}  // namespace

Bytes EncodeHeader(const Header& header) {
  if (header.raw) return *header.raw;
  ByteWriter w;
  w.Code(header.signature.data()).U16(header.version);
  for (uint8_t b : header.reserved) w.U8(b);
  w.U16(header.channels).I32(header.rows).I32(header.columns).U16(header.depth).U16(header.mode);
  return w.Get();
}

Bytes EncodeChannelData(const Channel& channel) {
  ByteWriter w;
  w.U16(channel.compression);
  // Ready-made data wins over the samples whatever the compression word says, so any word can be
  // paired with any bytes. Without it, every word other than kRle gets plain rows.
  if (channel.encoded) {
    w.Append(*channel.encoded);
  } else if (channel.compression == kRle) {
    AppendRle(w, {&channel.samples});
  } else {
    AppendRaw(w, channel.samples);
  }
  return w.Get();
}

TaggedBlock Tagged(const char* key, const Bytes& data) {
  TaggedBlock block;
  for (size_t i = 0; i < 4; ++i) block.key[i] = key[i];
  block.data = data;
  return block;
}

// The data is 4 bytes with the type alone, or 12 when a signature and blend key follow it.
TaggedBlock SectionDivider(uint32_t type, const char* blendKey) {
  ByteWriter w;
  w.U32(type);
  if (blendKey) w.Code("8BIM").Code(blendKey);
  return Tagged("lsct", w.Get());
}

TaggedBlock FillOpacity(uint8_t value) { return Tagged("iOpa", {value}); }

Bytes EncodeTaggedBlock(const TaggedBlock& block) {
  ByteWriter w;
  w.Code(block.signature.data()).Code(block.key.data());
  w.U32(block.length ? *block.length : static_cast<uint32_t>(block.data.size()));
  w.Append(block.data);
  const size_t step = block.padTo == 0 ? 1 : block.padTo;
  // Padding follows the real data size, not an overridden length. With padTo 2, one byte of data
  // gets one zero; the outer remainder turns a full step into none when the size already fits. A
  // padTo of 0 counts as 1, which avoids dividing by zero.
  w.Fill((step - block.data.size() % step) % step, 0);
  return w.Get();
}

// Mask, ranges, name and tagged blocks follow each other in this fixed order, and each of the
// first three can be replaced by raw bytes separately.
Bytes EncodeExtraData(const Layer& layer) {
  if (layer.extraRaw) return *layer.extraRaw;
  ByteWriter w;
  if (layer.maskRaw) {
    w.Append(*layer.maskRaw);
  } else if (layer.mask) {
    const MaskBlock& m = *layer.mask;
    // The 20 bytes are four 32-bit edges, the color, the flags and the 16-bit padding.
    w.U32(m.length ? *m.length : static_cast<uint32_t>(20 + m.tail.size()));
    w.I32(m.top).I32(m.left).I32(m.bottom).I32(m.right).U8(m.defaultColor).U8(m.flags).U16(m.padding);
    w.Append(m.tail);
  } else {
    w.U32(0);
  }
  if (layer.rangesRaw) {
    w.Append(*layer.rangesRaw);
  } else {
    const RangesBlock& r = layer.ranges;
    // The 8 bytes are the gray source and destination; each further pair of ranges adds 8 more.
    w.U32(r.length ? *r.length : static_cast<uint32_t>(8 + 8 * r.pairs.size() + r.tail.size()));
    for (uint8_t b : r.graySource) w.U8(b);
    for (uint8_t b : r.grayDestination) w.U8(b);
    for (const auto& pair : r.pairs)
      for (uint8_t b : pair) w.U8(b);
    w.Append(r.tail);
  }
  if (layer.nameRaw) {
    w.Append(*layer.nameRaw);
  } else {
    AppendPascalName(w, layer.name);
  }
  for (const TaggedBlock& block : layer.tagged) w.Append(EncodeTaggedBlock(block));
  w.Append(layer.additional);
  return w.Get();
}

Bytes EncodeLayerRecord(const Layer& layer) {
  ByteWriter w;
  w.I32(layer.top).I32(layer.left).I32(layer.bottom).I32(layer.right);
  w.U16(static_cast<uint16_t>(layer.channels.size()));
  for (const Channel& channel : layer.channels) {
    w.I16(channel.id);
    // The listed length counts the compression word too, because it is measured on the full
    // encoding. EncodeLayerSection encodes the channel again for the data itself, so both must
    // come from the same function to agree.
    w.U32(channel.dataLength ? *channel.dataLength
                             : static_cast<uint32_t>(EncodeChannelData(channel).size()));
  }
  w.Code(layer.signature.data()).Code(layer.blendKey.data());
  w.U8(layer.opacity).U8(layer.clipping).U8(layer.flags).U8(layer.filler);
  const Bytes extra = layer.noExtraData ? Bytes() : EncodeExtraData(layer);
  // extraLength is written even when noExtraData leaves nothing behind it.
  w.U32(layer.extraLength ? *layer.extraLength : static_cast<uint32_t>(extra.size()));
  w.Append(extra);
  return w.Get();
}

Bytes EncodeLayerSection(const LayerSection& section) {
  if (section.raw) return *section.raw;
  ByteWriter w;
  if (!section.present) {
    w.U32(0);
    return w.Get();
  }
  ByteWriter info;
  info.I16(section.layerCount ? *section.layerCount : static_cast<int16_t>(section.layers.size()));
  // All records come first, then the channel data of all layers in the same order, since the data
  // carries no mark of which layer it belongs to.
  for (const Layer& layer : section.layers) info.Append(EncodeLayerRecord(layer));
  for (const Layer& layer : section.layers)
    for (const Channel& channel : layer.channels) info.Append(EncodeChannelData(channel));
  const uint32_t infoLength =
      section.layerInfoLength ? *section.layerInfoLength : static_cast<uint32_t>(info.Size());
  // The extra 4 is the layer info length field itself. The sum uses the real size of the layer
  // info, so overriding layerInfoLength alone leaves the section length right.
  const uint32_t sectionLength =
      section.sectionLength ? *section.sectionLength
                            : static_cast<uint32_t>(4 + info.Size() + section.afterLayers.size());
  w.U32(sectionLength).U32(infoLength).Append(info.Get()).Append(section.afterLayers);
  return w.Get();
}

Bytes EncodeMergedImage(const MergedImage& image) {
  if (image.raw) return *image.raw;
  ByteWriter w;
  w.U16(image.compression);
  // One compression word serves all channels. For kRle the planes are gathered into a single call,
  // so the row counts of all channels precede the first packed row.
  if (image.compression == kRle) {
    std::vector<const Plane*> planes;
    for (const Plane& plane : image.channels) planes.push_back(&plane);
    AppendRle(w, planes);
  } else {
    for (const Plane& plane : image.channels) AppendRaw(w, plane);
  }
  return w.Get();
}

Bytes Document::Build() const {
  ByteWriter w;
  w.Append(EncodeHeader(header));
  w.U32(colorModeLength ? *colorModeLength : static_cast<uint32_t>(colorModeData.size()));
  w.Append(colorModeData);
  w.U32(imageResourcesLength ? *imageResourcesLength : static_cast<uint32_t>(imageResources.size()));
  w.Append(imageResources);
  w.Append(EncodeLayerSection(layers));
  w.Append(EncodeMergedImage(merged));
  w.Append(trailing);
  return w.Get();
}

namespace {

Document Flat(int rows, int columns, uint16_t mode, const std::vector<Plane>& planes,
              uint16_t compression) {
  Document doc;
  doc.header.rows = rows;
  doc.header.columns = columns;
  doc.header.mode = mode;
  // The channel count follows from the planes, but rows and columns are taken as given and not
  // compared with the planes' sizes.
  doc.header.channels = static_cast<uint16_t>(planes.size());
  doc.merged.compression = compression;
  doc.merged.channels = planes;
  return doc;
}

}  // namespace

Document FlatGray(int rows, int columns, const Plane& gray, uint16_t compression) {
  return Flat(rows, columns, 1, {gray}, compression);
}

Document FlatRgb(int rows, int columns, const std::vector<Plane>& rgb, uint16_t compression) {
  return Flat(rows, columns, 3, rgb, compression);
}

Document FlatIndexed(int rows, int columns, const Bytes& palette, const Plane& indexes,
                     uint16_t compression) {
  Document doc = Flat(rows, columns, 2, {indexes}, compression);
  doc.colorModeData = palette;
  return doc;
}

namespace {

Channel SolidChannel(int16_t id, int rows, int columns, uint8_t value, uint16_t compression) {
  Channel channel;
  channel.id = id;
  channel.compression = compression;
  channel.samples = UniformPlane(rows, columns, value);
  return channel;
}

// The distance without its sign, so a layer with swapped edges still gets samples: top 5 and
// bottom 2 give 3 rows.
int Extent(int32_t from, int32_t to) { return to > from ? to - from : from - to; }

// A layer over the rectangle whose channels, in this order, are uniform.
Layer SolidLayer(int32_t top, int32_t left, int32_t bottom, int32_t right,
                 const std::vector<std::pair<int16_t, uint8_t>>& channels, uint16_t compression) {
  Layer layer;
  layer.top = top;
  layer.left = left;
  layer.bottom = bottom;
  layer.right = right;
  const int rows = Extent(top, bottom);
  const int columns = Extent(left, right);
  for (const auto& channel : channels)
    layer.channels.push_back(SolidChannel(channel.first, rows, columns, channel.second, compression));
  return layer;
}

}  // namespace

Layer SolidRgbLayer(int32_t top, int32_t left, int32_t bottom, int32_t right, uint8_t red,
                    uint8_t green, uint8_t blue, std::optional<uint8_t> alpha,
                    uint16_t compression) {
  std::vector<std::pair<int16_t, uint8_t>> channels;
  if (alpha) channels.push_back({-1, *alpha});
  channels.insert(channels.end(), {{0, red}, {1, green}, {2, blue}});
  return SolidLayer(top, left, bottom, right, channels, compression);
}

Layer SolidGrayLayer(int32_t top, int32_t left, int32_t bottom, int32_t right, uint8_t gray,
                     std::optional<uint8_t> alpha, uint16_t compression) {
  std::vector<std::pair<int16_t, uint8_t>> channels;
  if (alpha) channels.push_back({-1, *alpha});
  channels.push_back({0, gray});
  return SolidLayer(top, left, bottom, right, channels, compression);
}

Document LayeredRgb(int rows, int columns, const std::vector<Layer>& layers) {
  Document doc = FlatRgb(rows, columns,
                         {UniformPlane(rows, columns, 0), UniformPlane(rows, columns, 0),
                          UniformPlane(rows, columns, 0)});
  // Without this flag EncodeLayerSection writes a zero length and drops the layers.
  doc.layers.present = true;
  doc.layers.layers = layers;
  return doc;
}

bool WriteBytesToFile(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // An empty vector may have a null data pointer, so fwrite is not called for it.
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
  // fclose comes first in the condition so the file is closed even after a short write. It also
  // flushes what is still buffered, so a write can fail as late as here.
  return std::fclose(file) == 0 && written == bytes.size();
}

TempFile::TempFile(const Bytes& bytes) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  // The counter keeps names within one process apart, and the random number those of different
  // processes. A name already taken is skipped, and after 100 tries path is still empty, which the
  // check below turns into an exception.
  for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
    const std::string name = "psdw_" + std::to_string(random()) + "_" +
                             std::to_string(counter++) + ".psd";
    const std::filesystem::path candidate = folder / name;
    if (std::filesystem::exists(candidate)) continue;
    path = candidate.string();
  }
  if (path.empty()) throw std::runtime_error("no temporary file name");
  if (!WriteBytesToFile(path, bytes)) throw std::runtime_error("cannot write " + path);
}

TempFile::~TempFile() { std::remove(path.c_str()); }

}  // namespace psdw
