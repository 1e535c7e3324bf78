// The merged image of the image data section, read as one pseudo-layer that
// covers the whole document.
#include <cstring>

#include "common/checked_size.h"
#include "psd/file_io.h"
#include "psd/psd_reader.h"
#include "psd/record_release.h"

int PsdReader::ReadMergedImage(LayerSet& set, FILE* file, LoadContext& context) noexcept {
  KnowDocumentSize(context.documentSize, file);
  // The record, then its parts: on a refusal the parts are freed first.
  MallocArray<LayerRecord> record;
  if (!record.AllocateZeroed(1)) return 0;
  RecordParts parts;
  parts.Reset(record.Get());
  LayerRecord* pseudo = record.Get();
  pseudo->bottom = header.rows;
  pseudo->right = header.columns;
  pseudo->channelCount = header.channels;
  pseudo->opacity = 255;
  std::memcpy(pseudo->blendKey.code, "norm", 4);
  if (pseudo->channelCount > 0) {
    pseudo->channelInfo =
        static_cast<ChannelInfo*>(AllocateZeroed(pseudo->channelCount, sizeof(ChannelInfo)));
    if (!pseudo->channelInfo) return 0;
    // Each channel's id is its position. Positions past the largest 16-bit
    // id keep that id, which has no role: wrapped round they would read as
    // the negative ids of the mask channels.
    for (int k = 0; k < pseudo->channelCount; ++k)
      pseudo->channelInfo[k].id = static_cast<int16_t>(k < INT16_MAX ? k : INT16_MAX);
  }
  if (!ResolveChannelRoles(pseudo) ||
      !ReadLayerChannels(file, pseudo, ChannelLayout::kMergedImage, context))
    return 0;
  // The pseudo-layer replaces whatever records the set held (an indexed
  // document with layers is built from its merged image alone).
  FreeLayerSet(&set);
  parts.Disown();
  set.records = record.Disown();
  set.count = 1;
  set.file = context.LocatesRows() ? file : nullptr;
  return 1;
}
