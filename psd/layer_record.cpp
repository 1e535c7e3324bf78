// One layer record of the layer and mask section: rectangle, channel list,
// blend fields and the extra data (mask, blending ranges, name).
#include <cstdlib>
#include <cstring>

#include "common/checked_size.h"
#include "psd/byte_order.h"
#include "psd/file_io.h"
#include "psd/psd_reader.h"
#include "psd/record_release.h"

namespace {

bool ExtentsFit(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return Extent(top, bottom) <= kMaxExtent && Extent(left, right) <= kMaxExtent;
}

// The mask block; `consumed` grows by the bytes the block takes in the file.
// A block of 20 bytes or more has its first 20 read and the rest passed over:
// current tools write 36 and longer. A block of 1 to 19 bytes cannot hold a
// mask and is passed over whole.
bool ReadMaskBlock(FILE* file, LayerRecord* record, int64_t* consumed) {
  uint32_t length = 0;
  if (!ReadBigEndian(file, &length)) return false;
  *consumed += 4;
  if (length == 0) return true;
  *consumed += length;
  if (length < 20) return SeekRelative(file, length);
  LayerMaskData* mask = static_cast<LayerMaskData*>(std::calloc(1, sizeof(LayerMaskData)));
  if (!mask) return false;
  record->mask = mask;
  mask->length = length;
  if (!ReadBigEndian(file, &mask->top) || !ReadBigEndian(file, &mask->left) ||
      !ReadBigEndian(file, &mask->bottom) || !ReadBigEndian(file, &mask->right) ||
      !ReadBytes(file, &mask->defaultColor, 1) || !ReadBytes(file, &mask->flags, 1) ||
      !ReadBigEndian(file, &mask->padding))
    return false;
  if (!ExtentsFit(mask->top, mask->left, mask->bottom, mask->right)) return false;
  return SeekRelative(file, static_cast<int64_t>(length) - 20);
}

// The blending ranges block. The ranges that fit its length are read and the
// rest of it passed over; below 8 bytes it holds no ranges and the record
// gets none (the compositor then weighs the layer fully).
bool ReadRangesBlock(FILE* file, int64_t size, LayerRecord* record, int64_t* consumed) {
  uint32_t length = 0;
  if (!ReadBigEndian(file, &length)) return false;
  *consumed += 4 + static_cast<int64_t>(length);
  if (length < 8) return SeekRelative(file, length);
  BlendingRanges* ranges = static_cast<BlendingRanges*>(std::calloc(1, sizeof(BlendingRanges)));
  if (!ranges) return false;
  record->blendingRanges = ranges;
  ranges->length = length;
  if (!ReadBytes(file, ranges->graySource, 4) || !ReadBytes(file, ranges->grayDestination, 4))
    return false;
  const uint64_t pairBytes = (static_cast<uint64_t>(length) - 8) / 8 * 8;
  if (pairBytes > 0) {
    if (!BytesRemain(file, size, pairBytes)) return false;
    ranges->channelRanges = static_cast<uint8_t*>(AllocateBytes(pairBytes));
    if (!ranges->channelRanges) return false;
    if (!ReadBytes(file, ranges->channelRanges, static_cast<size_t>(pairBytes))) return false;
  }
  return SeekRelative(file, static_cast<int64_t>(length) - 8 - static_cast<int64_t>(pairBytes));
}

// The name: a length byte N, then N bytes and padding, so that the length byte
// and the name fill a multiple of four bytes.
bool ReadName(FILE* file, int64_t size, LayerRecord* record, int64_t* consumed) {
  uint8_t length = 0;
  if (!ReadBytes(file, &length, 1)) return false;
  const size_t stored = (static_cast<size_t>(length) + 4) & ~static_cast<size_t>(3);
  if (!BytesRemain(file, size, stored - 1)) return false;
  record->name = static_cast<char*>(std::malloc(stored));
  if (!record->name) return false;
  if (!ReadBytes(file, record->name, stored - 1)) return false;
  record->name[length] = '\0';
  *consumed += static_cast<int64_t>(stored);
  return true;
}

}  // namespace

int PsdReader::ReadLayerRecord(FILE* file, LayerRecord* record, LoadContext& context) noexcept {
  KnowDocumentSize(context.documentSize, file);
  std::memset(record, 0, sizeof *record);
  uint8_t fixed[18];
  if (!ReadBytes(file, fixed, sizeof fixed)) return 0;
  std::memcpy(&record->top, fixed + 0, 4);
  std::memcpy(&record->left, fixed + 4, 4);
  std::memcpy(&record->bottom, fixed + 8, 4);
  std::memcpy(&record->right, fixed + 12, 4);
  std::memcpy(&record->channelCount, fixed + 16, 2);
  SwapBytes32(record->top);
  SwapBytes32(record->left);
  SwapBytes32(record->bottom);
  SwapBytes32(record->right);
  SwapBytes16(record->channelCount);
  if (!ExtentsFit(record->top, record->left, record->bottom, record->right)) return 0;

  // What the record holds so far is freed on every refusal below.
  RecordParts parts;
  parts.Reset(record);
  if (record->channelCount > 0) {
    if (!BytesRemain(file, context.documentSize, 6ull * record->channelCount)) return 0;
    record->channelInfo =
        static_cast<ChannelInfo*>(AllocateZeroed(record->channelCount, sizeof(ChannelInfo)));
    if (!record->channelInfo) return 0;
    for (int k = 0; k < record->channelCount; ++k) {
      ChannelInfo& info = record->channelInfo[k];
      if (!ReadBigEndian(file, &info.id) || !ReadBigEndian(file, &info.dataLength)) return 0;
    }
  }

  uint8_t blend[16];
  if (!ReadBytes(file, blend, sizeof blend)) return 0;
  std::memcpy(record->blendSignature, blend + 0, 4);
  std::memcpy(record->blendKey.code, blend + 4, 4);
  record->opacity = blend[8];
  record->clipping = blend[9];
  record->flags = blend[10];
  record->filler = blend[11];
  std::memcpy(&record->extraDataLength, blend + 12, 4);
  SwapBytes32(record->extraDataLength);

  if (record->extraDataLength != 0) {
    int64_t consumed = 0;
    if (!ReadMaskBlock(file, record, &consumed) ||
        !ReadRangesBlock(file, context.documentSize, record, &consumed) ||
        !ReadName(file, context.documentSize, record, &consumed))
      return 0;
    // The next record starts at the declared end of this one's extra data,
    // whatever the blocks inside held: forwards past further layer
    // information, backwards when the blocks ran past the declared length.
    SeekRelative(file, static_cast<int64_t>(record->extraDataLength) - consumed);
  }

  if (!ResolveChannelRoles(record)) return 0;
  parts.Disown();
  return 1;
}
