// The merged image of the image data section, read as one pseudo-layer that
// covers the whole document.
#include <cstdlib>
#include <cstring>

#include "common/checked_size.h"
#include "psd/file_io.h"
#include "psd/psd_reader.h"
#include "psd/record_release.h"

int PsdReader::ReadMergedImage(LayerSet& set, FILE* file, LoadContext& context) {
  KnowDocumentSize(context.documentSize, file);
  LayerRecord* pseudo = static_cast<LayerRecord*>(std::calloc(1, sizeof(LayerRecord)));
  if (!pseudo) return 0;
  pseudo->bottom = header.rows;
  pseudo->right = header.columns;
  pseudo->channelCount = header.channels;
  pseudo->opacity = 255;
  std::memcpy(pseudo->blendKey.code, "norm", 4);
  if (pseudo->channelCount > 0) {
    pseudo->channelInfo =
        static_cast<ChannelInfo*>(AllocateZeroed(pseudo->channelCount, sizeof(ChannelInfo)));
    if (!pseudo->channelInfo) {
      std::free(pseudo);
      return 0;
    }
    // Each channel's id is its position. Positions past the largest 16-bit
    // id keep that id, which has no role: wrapped round they would read as
    // the negative ids of the mask channels.
    for (int k = 0; k < pseudo->channelCount; ++k)
      pseudo->channelInfo[k].id = static_cast<int16_t>(k < INT16_MAX ? k : INT16_MAX);
  }
  if (!ResolveChannelRoles(pseudo) ||
      !ReadLayerChannels(file, pseudo, ChannelLayout::kMergedImage, context)) {
    FreeRecordParts(pseudo);
    std::free(pseudo);
    return 0;
  }
  // The pseudo-layer replaces whatever records the set held (an indexed
  // document with layers is built from its merged image alone).
  ReleaseLayerSet(set);
  set.records = pseudo;
  set.count = 1;
  set.file = context.LocatesRows() ? file : nullptr;
  return 1;
}
