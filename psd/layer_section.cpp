// The layer and mask section: the layer count and every layer record, then
// every layer's channel data in record order.
#include "common/checked_size.h"
#include "psd/blend_keys.h"
#include "psd/byte_order.h"
#include "psd/file_io.h"
#include "psd/psd_reader.h"
#include "psd/record_release.h"

namespace {

// The smallest layer record: rectangle, channel count, blend fields and the
// extra data length. A count that the rest of the file cannot hold as records
// is refused before the record array is allocated.
constexpr uint64_t kSmallestRecord = 34;

bool AnyDissolveKey(const LayerSet& set) {
  for (int32_t i = 0; i < set.count; ++i)
    if (KeyDraws(set.records[i].blendKey)) return true;
  return false;
}

}  // namespace

int PsdReader::ReadLayerSection(LayerSet& set, FILE* file, LoadContext& context) noexcept {
  LayerSet read = {};
  if (!ReadLayerRecords(read, file, context)) return 0;
  LayerSetBlocks held;
  held.Reset(&read);
  // A section without layers holds no channel data.
  if (read.count > 0 && !ReadAllLayerChannels(read, file, context)) return 0;
  held.Disown();
  set = read;
  return 1;
}

int PsdReader::ReadLayerRecords(LayerSet& set, FILE* file, LoadContext& context) noexcept {
  KnowDocumentSize(context.documentSize, file);
  const int64_t sectionStart = FilePosition(file);
  uint32_t sectionLength = 0;
  if (sectionStart < 0 || !ReadBigEndian(file, &sectionLength)) return 0;
  const int64_t sectionEnd = sectionStart + 4 + static_cast<int64_t>(sectionLength);
  if (sectionLength == 0) {
    set = LayerSet{nullptr, 0, sectionEnd, nullptr};
    return 1;
  }

  uint32_t infoLength = 0;
  if (!ReadBigEndian(file, &infoLength)) return 0;
  if (infoLength == 0) {
    // A section without layer information holds no layers; what follows it
    // (global mask information) is passed over, so the image data comes next.
    if (!SeekAbsolute(file, sectionEnd)) return 0;
    set = LayerSet{nullptr, 0, sectionEnd, nullptr};
    return 1;
  }

  int16_t storedCount = 0;
  if (!ReadBigEndian(file, &storedCount)) return 0;
  // The sign only says where the merged transparency lives; -32768 has no
  // positive 16-bit form.
  if (storedCount == 0 || storedCount == INT16_MIN) return 0;
  const int32_t count = storedCount < 0 ? -storedCount : storedCount;
  if (!BytesRemain(file, context.documentSize, kSmallestRecord * static_cast<uint64_t>(count)))
    return 0;

  LayerRecord* records = static_cast<LayerRecord*>(AllocateZeroed(count, sizeof(LayerRecord)));
  if (!records) return 0;
  LayerSet built = {records, 0, sectionEnd, context.LocatesRows() ? file : nullptr};
  // On a refusal the records read completely are freed with the array; the
  // refused record has freed its own parts.
  LayerSetBlocks held;
  held.Reset(&built);
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadLayerRecord(file, &records[i], context)) return 0;
    built.count = i + 1;
  }
  held.Disown();
  set = built;
  return 1;
}

int PsdReader::ReadAllLayerChannels(const LayerSet& set, FILE* file, LoadContext& context) {
  // Rows placed by their counts are checked while they are composited, and a
  // row found out of place then has the load start again. Dissolve draws
  // can't be taken back, and an indexed document's layers are never
  // composited: their rows are scanned.
  if (context.channelIntake == ChannelIntake::kLocateCounted &&
      (header.mode == kModeIndexed || AnyDissolveKey(set)))
    context.channelIntake = ChannelIntake::kLocateScanned;
  for (int32_t i = 0; i < set.count; ++i) {
    if (!ReadLayerChannels(file, &set.records[i], ChannelLayout::kPerLayer, context)) return 0;
  }
  return 1;
}
