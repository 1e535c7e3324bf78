// Builds Photoshop documents as bytes inside a test, so that every fixture
// shows exactly the case it is about. Every field has a sensible default;
// every length the writer computes can be overridden to write a wrong one on
// purpose, and every block can be replaced by raw bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace psdw {

typedef std::vector<uint8_t> Bytes;
typedef std::vector<Bytes> Plane;  // rows of samples, top row first

// Appends big-endian numbers and raw bytes.
class ByteWriter {
 public:
  ByteWriter& U8(uint8_t value);
  ByteWriter& U16(uint16_t value);
  ByteWriter& U32(uint32_t value);
  ByteWriter& I16(int16_t value) { return U16(static_cast<uint16_t>(value)); }
  ByteWriter& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
  ByteWriter& Code(const char* fourBytes);  // four bytes, no terminator
  ByteWriter& Append(const Bytes& bytes);
  ByteWriter& Fill(size_t count, uint8_t value);
  const Bytes& Get() const { return bytes; }
  size_t Size() const { return bytes.size(); }

 private:
  Bytes bytes;
};

// PackBits: literal runs with header 0..127, repeats with header 129..255.
Bytes PackBits(const Bytes& row);

// A plane of `rows` x `columns` samples, all `value`.
Plane UniformPlane(int rows, int columns, uint8_t value);
// A plane whose sample at (r, c) is (r * columns + c + seed) & 255.
Plane PatternPlane(int rows, int columns, uint8_t seed = 0);

enum : uint16_t { kRaw = 0, kRle = 1 };

struct Header {
  std::array<char, 4> signature{{'8', 'B', 'P', 'S'}};
  uint16_t version = 1;
  std::array<uint8_t, 6> reserved{};
  uint16_t channels = 3;
  int32_t rows = 1;
  int32_t columns = 1;
  uint16_t depth = 8;
  uint16_t mode = 3;
  std::optional<Bytes> raw;  // written instead of the 26 bytes above
};

// One channel of a layer record: its id in the record's channel list and its
// data in the per-layer layout (compression word, then rows).
struct Channel {
  int16_t id = 0;
  uint16_t compression = kRaw;      // written as is; 0 and 1 are encoded from `samples`
  Plane samples;
  std::optional<Bytes> encoded;     // replaces everything after the compression word
  std::optional<uint32_t> dataLength;  // listed length; default: 2 + encoded size
};

struct MaskBlock {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  uint8_t defaultColor = 0;
  uint8_t flags = 0;
  uint16_t padding = 0;
  Bytes tail;                        // bytes after the first 20 (16 for a 36-byte block)
  std::optional<uint32_t> length;    // default: 20 + tail size
};

struct RangesBlock {
  std::array<uint8_t, 4> graySource{{0, 0, 255, 255}};
  std::array<uint8_t, 4> grayDestination{{0, 0, 255, 255}};
  std::vector<std::array<uint8_t, 8>> pairs;
  Bytes tail;                        // bytes after the pairs
  std::optional<uint32_t> length;    // default: 8 + 8 * pairs + tail size
};

// A block of further layer information after the name: signature, key,
// length, then the data, padded with zeros to a multiple of `padTo` bytes
// (the length counts the data only, unless overridden).
struct TaggedBlock {
  std::array<char, 4> signature{{'8', 'B', 'I', 'M'}};
  std::array<char, 4> key{{0, 0, 0, 0}};
  Bytes data;
  size_t padTo = 2;
  std::optional<uint32_t> length;    // default: data size
};

// A block of the four-character key with this data.
TaggedBlock Tagged(const char* key, const Bytes& data = {});
// A section divider ("lsct"): type 1 or 2 opens a group (read bottom first, so
// the opening record stands above the group's layers), 3 is the marker below
// them that closes it; with a blend key it carries the group's blend.
TaggedBlock SectionDivider(uint32_t type, const char* blendKey = nullptr);
// Fill opacity ("iOpa"): one byte.
TaggedBlock FillOpacity(uint8_t value);

struct Layer {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<Channel> channels;
  std::array<char, 4> signature{{'8', 'B', 'I', 'M'}};
  std::array<char, 4> blendKey{{'n', 'o', 'r', 'm'}};
  uint8_t opacity = 255;
  uint8_t clipping = 0;
  uint8_t flags = 0;
  uint8_t filler = 0;

  // Extra data. With `noExtraData` its length is 0 and nothing follows.
  bool noExtraData = false;
  std::optional<MaskBlock> mask;      // absent: a mask length of 0
  std::optional<Bytes> maskRaw;       // replaces the whole mask block, length included
  RangesBlock ranges;
  std::optional<Bytes> rangesRaw;     // replaces the whole ranges block, length included
  std::string name;
  std::optional<Bytes> nameRaw;       // replaces length byte, name and padding
  std::vector<TaggedBlock> tagged;    // further layer information after the name
  Bytes additional;                   // written after the tagged blocks
  std::optional<Bytes> extraRaw;      // replaces the whole extra data
  std::optional<uint32_t> extraLength;  // default: size of what is written
};

struct LayerSection {
  bool present = false;               // false: a section length of 0 and nothing else
  std::vector<Layer> layers;
  std::optional<int16_t> layerCount;  // default: number of layers
  Bytes afterLayers;                  // e.g. global mask information, padding
  std::optional<uint32_t> sectionLength;    // default: 4 + layer info + afterLayers
  std::optional<uint32_t> layerInfoLength;  // default: count, records and channel data
  std::optional<Bytes> raw;           // replaces the section, length included
};

// The image data section: one compression word for all channels.
struct MergedImage {
  uint16_t compression = kRaw;
  std::vector<Plane> channels;
  std::optional<Bytes> raw;           // replaces the section, compression word included
};

struct Document {
  Header header;
  Bytes colorModeData;
  std::optional<uint32_t> colorModeLength;
  Bytes imageResources;
  std::optional<uint32_t> imageResourcesLength;
  LayerSection layers;
  MergedImage merged;
  Bytes trailing;                     // appended after everything

  Bytes Build() const;
};

// Pieces, for tests that assemble bytes themselves.
Bytes EncodeHeader(const Header& header);
Bytes EncodeChannelData(const Channel& channel);  // compression word included
Bytes EncodeLayerRecord(const Layer& layer);
Bytes EncodeExtraData(const Layer& layer);
Bytes EncodeTaggedBlock(const TaggedBlock& block);
Bytes EncodeLayerSection(const LayerSection& section);
Bytes EncodeMergedImage(const MergedImage& image);

// Common documents.
Document FlatGray(int rows, int columns, const Plane& gray, uint16_t compression = kRaw);
Document FlatRgb(int rows, int columns, const std::vector<Plane>& rgb, uint16_t compression = kRaw);
// `palette` holds 768 bytes: 256 reds, 256 greens, 256 blues.
Document FlatIndexed(int rows, int columns, const Bytes& palette, const Plane& indexes,
                     uint16_t compression = kRaw);
// A layer over the rectangle, every channel uniform: red, green, blue and,
// when `alpha` is set, a transparency channel (-1) first.
Layer SolidRgbLayer(int32_t top, int32_t left, int32_t bottom, int32_t right, uint8_t red,
                    uint8_t green, uint8_t blue, std::optional<uint8_t> alpha = std::nullopt,
                    uint16_t compression = kRaw);
Layer SolidGrayLayer(int32_t top, int32_t left, int32_t bottom, int32_t right, uint8_t gray,
                     std::optional<uint8_t> alpha = std::nullopt, uint16_t compression = kRaw);
// An RGB document of the given size with these layers (bottom first) and a
// black merged image.
Document LayeredRgb(int rows, int columns, const std::vector<Layer>& layers);

// Writes `bytes` as the whole of the file at `path`; false when it can't be
// created or written.
bool WriteBytesToFile(const std::string& path, const Bytes& bytes);

// The bytes in a file of its own, removed when the object ends.
class TempFile {
 public:
  explicit TempFile(const Bytes& bytes);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& Path() const { return path; }
  const char* CPath() const { return path.c_str(); }

 private:
  std::string path;
};

}  // namespace psdw
