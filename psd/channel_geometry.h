// Rows and row length of one channel of a record, as the channel reader
// allocates them and the release frees them.
#pragma once

#include <cstdint>

#include "common/checked_size.h"
#include "psd/layer_set.h"

struct ChannelGeometry {
  int64_t rows;
  int64_t width;
};

// The user mask (-2) takes the mask rectangle (nothing when the record has no
// mask block); every other channel takes the layer rectangle.
inline ChannelGeometry GeometryOfChannel(const LayerRecord& record, int channel) {
  if (record.channelInfo && record.channelInfo[channel].id == -2) {
    if (!record.mask) return {0, 0};
    return {Extent(record.mask->top, record.mask->bottom),
            Extent(record.mask->left, record.mask->right)};
  }
  return {Extent(record.top, record.bottom), Extent(record.left, record.right)};
}

// A channel without rows or without columns holds an empty row table: one
// null entry, and no rows.
inline bool HoldsNoRows(ChannelGeometry geometry) {
  return geometry.rows == 0 || geometry.width == 0;
}

// The user mask's rectangle in document pixels: as stored, or moved by the
// layer's corner when the mask is relative (widened: the sum of two file
// values must not overflow).
struct MaskRectangle {
  int64_t top, left, bottom, right;
};

inline MaskRectangle MaskOnCanvas(const LayerRecord& record, const LayerMaskData& mask) {
  const bool relative = (mask.flags & 1) != 0;
  const int64_t down = relative ? record.top : 0, across = relative ? record.left : 0;
  return {mask.top + down, mask.left + across, mask.bottom + down, mask.right + across};
}

// The document pixel of a channel's first row and first sample: the layer's
// corner, or for the user mask its rectangle's corner on the canvas.
struct ChannelCorner {
  int64_t top;
  int64_t left;
};

inline ChannelCorner CornerOfChannel(const LayerRecord& record, int channel) {
  if (record.channelInfo && record.channelInfo[channel].id == -2 && record.mask) {
    const MaskRectangle mask = MaskOnCanvas(record, *record.mask);
    return {mask.top, mask.left};
  }
  return {record.top, record.left};
}
