// The keys of a layer record's tagged blocks that tell what the layer is
// beyond its pixels.
#pragma once

enum class LayerKeyKind {
  kOther,
  kSectionDivider,  // "lsct", "lsdk": a group's opening or closing record
  kEffects,         // "lrFX", "lfx2", ...
  kAdjustment,      // levels, curves, hue/saturation, ...
  kFill,            // solid colour, gradient or pattern fill
  kFillOpacity,     // "iOpa"
};

// `key` is the block's four bytes as stored.
LayerKeyKind KindOfLayerKey(const char* key);
