/*
 * Turns a bottom-first run of layer records into counts by keeping a stack of open groups. A
 * closing marker pushes an entry, visible layers are noted on the innermost entry, and the opening
 * record pops it and hands what it held to the group around it. Groups are counted at their
 * opening record, so a marker that never meets one adds nothing.
 */
#include "documents/layer_feature_tally.h"

#include <cstring>

#include "psd/blend_keys.h"

namespace {

bool KnownBlendKey(const char* code) {
  BlendKey key;
  std::memcpy(key.code, code, 4);
  return BlendKeyIndex(key) != kUnknownBlendKey;
}

// Divider types: 1 and 2 open a group (shown open or closed), 3 closes one.
constexpr int kClosingMarker = 3;

bool OpensGroup(const RecordFacts& record) {
  return record.dividerType == 1 || record.dividerType == 2;
}

}  // namespace

void LayerFeatureTally::Take(const RecordFacts& record) {
  if (record.dividerType == kClosingMarker) open.emplace_back();
  else if (OpensGroup(record)) CloseGroup(record);
  else TakeLayer(record);
}

void LayerFeatureTally::TakeLayer(const RecordFacts& record) {
  if (record.hidden) return;
  if (!open.empty()) {
    open.back().holdsVisibleLayers = true;
    ++open.back().unclaimedVisibleLayers;
  }
  if (record.effects) ++features.layersWithEffects;
  if (record.adjustment) ++features.adjustmentLayers;
  if (record.fill) ++features.fillLayers;
  if (record.fillOpacity < 255) ++features.layersWithFillOpacity;
  if (!KnownBlendKey(record.blendKey))
    ++features.unknownLayerBlendKeys[std::string(record.blendKey, 4)];
}

// An opening record without a marker below it (a damaged document) opens and
// closes an empty group.
void LayerFeatureTally::CloseGroup(const RecordFacts& record) {
  ++features.groups;
  OpenGroup group;
  if (!open.empty()) {
    group = open.back();
    open.pop_back();
  }
  // Layers claimed here are zeroed so that no outer hidden group counts them again: a hidden group
  // of 2 layers inside a hidden group with 1 more adds 2, then 1.
  if (record.hidden && group.holdsVisibleLayers) {
    ++features.hiddenGroupsWithVisibleLayers;
    features.visibleLayersInHiddenGroups += group.unclaimedVisibleLayers;
    group.unclaimedVisibleLayers = 0;
  }
  if (!open.empty()) {
    // This flag passes outwards even when the layers were claimed, so a hidden group around them
    // still counts as hiding visible layers.
    open.back().holdsVisibleLayers |= group.holdsVisibleLayers;
    open.back().unclaimedVisibleLayers += group.unclaimedVisibleLayers;
  }
  const char* key = record.dividerHasBlendKey ? record.dividerBlendKey : record.blendKey;
  const bool passesThrough = std::memcmp(key, "pass", 4) == 0;
  if (!record.hidden && (!passesThrough || record.opacity < 255))
    ++features.groupsWithOwnBlendOrOpacity;
  if (!passesThrough && !KnownBlendKey(key))
    ++features.unknownGroupBlendKeys[std::string(key, 4)];
}
