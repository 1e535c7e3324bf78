#include "documents/layer_record_walk.h"

#include <cstring>

#include "documents/big_endian.h"

namespace {

bool IsBlockSignature(const uint8_t* bytes) {
  return std::memcmp(bytes, "8BIM", 4) == 0 || std::memcmp(bytes, "8B64", 4) == 0;
}

// Reads within [at, end) of a file and nowhere else.
class BoundedReader {
 public:
  BoundedReader(CheckedFile* file, uint64_t at, uint64_t end) : file(file), at(at), end(end) {}

  uint64_t At() const { return at; }
  uint64_t Left() const { return end - at; }
  bool Read(uint8_t* bytes, size_t count) {
    if (count > Left() || !file->ReadAt(at, bytes, count)) return false;
    at += count;
    return true;
  }
  bool Skip(uint64_t count) {
    if (count > Left()) return false;
    at += count;
    return true;
  }
  // The next `length` bytes, as a reader of their own; this one moves past them.
  bool Take(uint64_t length, BoundedReader* part) {
    if (length > Left()) return false;
    *part = BoundedReader(file, at, at + length);
    at += length;
    return true;
  }
  // Whether a tagged block's signature stands at `where`, leaving the reader as it was.
  bool BlockStartsAt(uint64_t where) {
    BoundedReader probe(file, where, end);
    uint8_t signature[4];
    return where <= end && probe.Read(signature, 4) && IsBlockSignature(signature);
  }

 private:
  CheckedFile* file;
  uint64_t at;
  uint64_t end;
};

constexpr uint64_t kBlockHeaderSize = 12;  // signature, key, length

uint64_t RoundUp(uint64_t value, uint64_t step) { return (value + step - 1) / step * step; }

// Where the block after one of `length` data bytes from `dataStart` begins.
// The data is padded to an even length, and by some writers to a multiple of
// four, counted in the length or not: the first of these ends that is
// followed by a signature, or by too little for a block, is taken; the end of
// the blocks when none is.
uint64_t NextBlock(BoundedReader& blocks, uint64_t dataStart, uint64_t length, uint64_t end) {
  for (const uint64_t step : {1, 2, 4}) {
    const uint64_t next = dataStart + RoundUp(length, step);
    if (next > end) break;
    if (end - next < kBlockHeaderSize || blocks.BlockStartsAt(next)) return next;
  }
  return end;
}

// The keys of a layer record's tagged blocks that tell what the layer is
// beyond its pixels.
enum class LayerKeyKind {
  kOther,
  kSectionDivider,  // "lsct", "lsdk": a group's opening or closing record
  kEffects,         // "lrFX", "lfx2", ...
  kAdjustment,      // levels, curves, hue/saturation, ...
  kFill,            // solid colour, gradient or pattern fill
  kFillOpacity,     // "iOpa"
};

struct KeyKind {
  char key[5];
  LayerKeyKind kind;
};

constexpr KeyKind kKeyKinds[] = {
    {"lsct", LayerKeyKind::kSectionDivider}, {"lsdk", LayerKeyKind::kSectionDivider},
    {"lrFX", LayerKeyKind::kEffects},        {"lfx2", LayerKeyKind::kEffects},
    {"lmfx", LayerKeyKind::kEffects},        {"lfxs", LayerKeyKind::kEffects},
    {"levl", LayerKeyKind::kAdjustment},     {"curv", LayerKeyKind::kAdjustment},
    {"brit", LayerKeyKind::kAdjustment},     {"blnc", LayerKeyKind::kAdjustment},
    {"hue ", LayerKeyKind::kAdjustment},     {"hue2", LayerKeyKind::kAdjustment},
    {"selc", LayerKeyKind::kAdjustment},     {"mixr", LayerKeyKind::kAdjustment},
    {"grdm", LayerKeyKind::kAdjustment},     {"phfl", LayerKeyKind::kAdjustment},
    {"expA", LayerKeyKind::kAdjustment},     {"vibA", LayerKeyKind::kAdjustment},
    {"nvrt", LayerKeyKind::kAdjustment},     {"post", LayerKeyKind::kAdjustment},
    {"thrs", LayerKeyKind::kAdjustment},     {"blwh", LayerKeyKind::kAdjustment},
    {"clrL", LayerKeyKind::kAdjustment},     {"SoCo", LayerKeyKind::kFill},
    {"GdFl", LayerKeyKind::kFill},           {"PtFl", LayerKeyKind::kFill},
    {"iOpa", LayerKeyKind::kFillOpacity},
};

// `key` is the block's four bytes as stored.
LayerKeyKind KindOfLayerKey(const char* key) {
  for (const KeyKind& entry : kKeyKinds)
    if (std::memcmp(key, entry.key, 4) == 0) return entry.kind;
  return LayerKeyKind::kOther;
}

void NoteBlock(const uint8_t* key, BoundedReader data, RecordFacts* record) {
  switch (KindOfLayerKey(reinterpret_cast<const char*>(key))) {
    case LayerKeyKind::kSectionDivider: {
      uint8_t divider[12];
      const size_t got = data.Left() < sizeof divider ? static_cast<size_t>(data.Left()) : sizeof divider;
      if (got < 4 || !data.Read(divider, got)) return;
      // Types above 3 are not defined: such a record is taken as a layer.
      const uint32_t type = BigEndian(divider, 4);
      record->dividerType = type <= 3 ? static_cast<int>(type) : 0;
      record->dividerHasBlendKey = got >= 12 && std::memcmp(divider + 4, "8BIM", 4) == 0;
      if (record->dividerHasBlendKey) std::memcpy(record->dividerBlendKey, divider + 8, 4);
      return;
    }
    case LayerKeyKind::kEffects: record->effects = true; return;
    case LayerKeyKind::kAdjustment: record->adjustment = true; return;
    case LayerKeyKind::kFill: record->fill = true; return;
    case LayerKeyKind::kFillOpacity: {
      uint8_t opacity;
      if (data.Read(&opacity, 1)) record->fillOpacity = opacity;
      return;
    }
    case LayerKeyKind::kOther: return;
  }
}

// The extra data after the record's fixed fields: mask and blending ranges
// by their lengths, the name padded to four bytes, then tagged blocks to the
// end. What is damaged ends the reading of it, not of the record.
void ReadExtraData(BoundedReader extra, RecordFacts* record) {
  uint8_t length[4];
  if (!extra.Read(length, 4) || !extra.Skip(BigEndian(length, 4))) return;  // mask
  if (!extra.Read(length, 4) || !extra.Skip(BigEndian(length, 4))) return;  // blending ranges
  uint8_t nameLength;
  if (!extra.Read(&nameLength, 1) || !extra.Skip(RoundUp(nameLength + 1u, 4) - 1)) return;
  const uint64_t end = extra.At() + extra.Left();
  while (extra.Left() >= kBlockHeaderSize) {
    uint8_t header[kBlockHeaderSize];
    if (!extra.Read(header, sizeof header) || !IsBlockSignature(header)) return;
    const uint64_t dataStart = extra.At();
    BoundedReader data(nullptr, 0, 0);
    if (!extra.Take(BigEndian(header + 8, 4), &data)) return;
    NoteBlock(header + 4, data, record);
    const uint64_t next = NextBlock(extra, dataStart, BigEndian(header + 8, 4), end);
    if (!extra.Skip(next - extra.At())) return;
  }
}

bool WalkOne(BoundedReader& records, RecordFacts* record) {
  uint8_t rectangle[18];  // four edges and the channel count
  if (!records.Read(rectangle, sizeof rectangle) || !records.Skip(6 * BigEndian(rectangle + 16, 2)))
    return false;
  uint8_t blend[16];  // signature, key, opacity, clipping, flags, filler, extra length
  if (!records.Read(blend, sizeof blend)) return false;
  std::memcpy(record->blendKey, blend + 4, 4);
  record->opacity = blend[8];
  record->hidden = (blend[10] & 2) != 0;
  BoundedReader extra(nullptr, 0, 0);
  if (!records.Take(BigEndian(blend + 12, 4), &extra)) return false;
  if (extra.Left() > 0) ReadExtraData(extra, record);
  return true;
}

}  // namespace

void WalkLayerRecords(CheckedFile* file, uint64_t start, uint64_t end, int count,
                      const std::function<void(const RecordFacts&)>& take) {
  BoundedReader records(file, start, end < start ? start : end);
  for (int i = 0; i < count; ++i) {
    RecordFacts record;
    if (!WalkOne(records, &record)) return;
    take(record);
  }
}
