/*
 * Locates the sections of a document from its big-endian length words and builds altered copies
 * from it: shortened, mutated or with new header sizes. FindSections supplies the offsets that
 * Cuts turns into lengths, while WithSize and HeaderNeed work on fixed header offsets. The read
 * helpers answer 0 past the end, so short documents need no special path, but WriteU32 has no
 * bounds check and relies on its caller to size the buffer. Only ReplaceDissolveKeys edits its
 * argument in place.
 */
#include "document_variants.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "common/checked_size.h"

namespace parity {

namespace {

constexpr uint64_t kHeaderSize = 26;

uint32_t ReadU32(const Bytes& bytes, uint64_t at) {
  if (at + 4 > bytes.size()) return 0;
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
         uint32_t(bytes[at + 3]);
}

// Widened to 32 bits so that HeaderNeed can add 3 to a count of 65535 without wrapping.
uint32_t ReadU16(const Bytes& bytes, uint64_t at) {
  return at + 2 > bytes.size() ? 0 : uint32_t(bytes[at]) << 8 | uint32_t(bytes[at + 1]);
}

void WriteU32(Bytes* bytes, uint64_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

// Each start is clamped to the document's size before the next length word is read there, and sums
// are 64-bit, so a huge length cannot wrap an offset. The two lengths are kept as read, even when
// they run past the end. With a colour mode length of 6 and no resources, the colour data starts
// at 30, the resources at 36 and the layer section at 40.
Sections FindSections(const Bytes& document) {
  const uint64_t size = document.size();
  Sections sections;
  sections.colorModeLength = ReadU32(document, kHeaderSize);
  sections.colorModeData = std::min(size, kHeaderSize + 4);
  const uint64_t resources = std::min(size, sections.colorModeData + sections.colorModeLength);
  sections.layerSection = std::min(size, resources + 4 + ReadU32(document, resources));
  sections.layerLength = ReadU32(document, sections.layerSection);
  sections.imageData = std::min(size, sections.layerSection + 4 + sections.layerLength);
  return sections;
}

std::vector<Cut> Cuts(const Bytes& document) {
  const Sections s = FindSections(document);
  const uint64_t size = document.size();
  const std::vector<Cut> wanted = {
      {"header", kHeaderSize / 2},
      {"color-mode-length", kHeaderSize + 2},
      {"color-mode-data", s.colorModeData + s.colorModeLength / 2},
      {"layer-length", s.layerSection + 2},
      {"layer-records", s.layerSection + 4 + s.layerLength / 8},
      {"layer-channels", s.layerSection + 4 + s.layerLength / 2},
      {"image-compression", s.imageData + 1},
      {"image-data", s.imageData + (size - s.imageData) / 2},
      {"last-byte", size - 1},
  };
  std::vector<Cut> cuts;
  for (const Cut& cut : wanted) {
    // Sizes built from raw lengths may lie past the end, and for an empty document size - 1 wraps
    // to the largest value; both are dropped here. A one-byte document yields no cuts.
    if (size == 0 || cut.size == 0 || cut.size >= size) continue;
    // The first name in the list keeps a shared size. With 3 bytes of image data,
    // "image-compression" and "image-data" both keep 1 of them, so the second is dropped.
    const bool seen = std::any_of(cuts.begin(), cuts.end(), [&](const Cut& c) { return c.size == cut.size; });
    if (!seen) cuts.push_back(cut);
  }
  return cuts;
}

Bytes Mutated(const Bytes& document, uint32_t seed) {
  Bytes out = document;
  if (out.empty()) return out;
  // The standard fixes this generator's sequence, and plain remainders keep it so, where a library
  // distribution could vary. Adding, removing or reordering a draw changes the result for existing
  // seeds.
  std::mt19937 random(seed);
  const int changes = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < changes; ++i) {
    // Half the changes fall in the first 64 bytes: the header and the
    // section lengths, where one byte changes the most.
    const uint64_t span = random() % 2 ? std::min<uint64_t>(64, out.size()) : out.size();
    // The same byte can be picked twice, or be given the value it had, so fewer bytes may differ
    // than were drawn.
    uint8_t& byte = out[random() % span];
    switch (random() % 4) {
      case 0: byte = 0x00; break;
      case 1: byte = 0xFF; break;
      case 2: byte = static_cast<uint8_t>(byte + 1); break;
      default: byte = static_cast<uint8_t>(random()); break;
    }
  }
  return out;
}

const std::vector<Size>& LimitSizes() {
  static const std::vector<Size> sizes = {
      {65535, 1, "height-65535"},
      {1, 65535, "width-65535"},
      {65535, 65535, "both-65535"},
      // 1 byte a pixel: 30000 columns, rows either side of 2^31 and 2^32 bytes.
      {71582, 30000, "gray-under-2GiB"},
      {71583, 30000, "gray-over-2GiB"},
      {143165, 30000, "gray-under-4GiB"},
      {143166, 30000, "gray-over-4GiB"},
      // 3 bytes a pixel.
      {23860, 30000, "rgb-under-2GiB"},
      {23861, 30000, "rgb-over-2GiB"},
      {47721, 30000, "rgb-under-4GiB"},
      {47722, 30000, "rgb-over-4GiB"},
      // Products that wrap 32 bits to little: 2^32 pixels, 3 * 65536 * 21846
      // = 2^32 + 131072 bytes, 8 * 2^29 bytes of 16-bit RGBA rows, a row of
      // 2^30 pixels whose 4 bytes each wrap.
      {65536, 65536, "pixels-wrap"},
      {21846, 65536, "rgb-bytes-wrap"},
      {16384, 32768, "rgba16-bytes-wrap"},
      {1, 1u << 30, "row-bytes-wrap"},
      // Extents that are negative as int32.
      {0x80000000u, 1, "height-negative"},
      {1, 0xFFFFFFFFu, "width-minus-one"},
  };
  return sizes;
}

// Against 2^32, 65536 x 65537 leaves 65536, 3 x 0x55555556 leaves 2, and 0x7FFFFFFF x 2 falls 2
// short. 46341 squared is 4633 above 2^31.
const std::vector<Size>& LayerLimitSizes() {
  static const std::vector<Size> sizes = {
      {65536, 65537, "layer-bytes-wrap-to-65536"},
      {65537, 65536, "layer-rows-wrap-to-65536"},
      {65536, 65536, "layer-bytes-wrap-to-0"},
      {3, 0x55555556u, "layer-bytes-wrap-to-2"},
      {0x7FFFFFFFu, 2, "layer-just-under-4GiB"},
      {46341, 46341, "layer-just-over-2GiB"},
  };
  return sizes;
}

Bytes WithSize(const Bytes& document, uint32_t rows, uint32_t columns) {
  Bytes out = document;
  // A shorter document is padded with zeros, since the writes below reach byte 21.
  if (out.size() < kHeaderSize) out.resize(kHeaderSize);
  WriteU32(&out, 14, rows);
  WriteU32(&out, 18, columns);
  return out;
}

uint64_t HeaderNeed(const Bytes& document) {
  if (document.size() < 22) return 0;  // channels at 12, rows at 14, columns at 18
  const uint64_t pixels = uint64_t(ReadU32(document, 14)) * ReadU32(document, 18);  // fits: 32 x 32 bits
  uint64_t need = 0;
  // A 4 x 4 header with 3 channels needs 16 x 6 = 96. An overflow answers the maximum, so it meets
  // whatever threshold a caller compares it with.
  return CheckedMul(pixels, ReadU16(document, 12) + 3u, &need) ? need : UINT64_MAX;
}

int ReplaceDissolveKeys(Bytes* document) {
  int replaced = 0;
  for (size_t at = 0; at + 4 <= document->size(); ++at) {
    if (std::memcmp(document->data() + at, "diss", 4) != 0) continue;
    std::memcpy(document->data() + at, "norm", 4);
    ++replaced;
    // With the loop's own increment this steps over the whole key. Both keys are 4 bytes long, so
    // no offset or length word in the document has to change.
    at += 3;
  }
  return replaced;
}

}  // namespace parity
