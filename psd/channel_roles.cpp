// Resolution of channel ids into the five roles the compositor works with.
#include "psd/psd_reader.h"

int PsdReader::ResolveChannelRoles(LayerRecord* record) {
  record->blueChannel = -1;
  record->redChannel = -1;
  record->greenChannel = -1;
  record->transparencyChannel = -1;
  record->userMaskChannel = -1;
  // A later channel with the same id replaces the earlier one.
  for (int k = 0; k < record->channelCount; ++k) {
    switch (record->channelInfo[k].id) {
      case 0: record->redChannel = k; break;
      case 1: record->greenChannel = k; break;
      case 2: record->blueChannel = k; break;
      case -1: record->transparencyChannel = k; break;
      case -2: record->userMaskChannel = k; break;
      default: break;
    }
  }
  // The one gray or index channel serves as red, green and blue.
  if (header.mode == kModeGrayscale || header.mode == kModeIndexed) {
    record->greenChannel = record->redChannel;
    record->blueChannel = record->redChannel;
  }
  if (record->redChannel < 0 || record->greenChannel < 0 || record->blueChannel < 0) return 0;
  return 1;
}
