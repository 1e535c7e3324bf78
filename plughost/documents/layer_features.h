// What a document's layers use that the reader leaves out when it flattens
// them: groups (their visibility, opacity and blend), effects, adjustment and
// fill layers, fill opacity, and blend keys it does not know (they blend as
// "norm"). `info` lists them and `load` notes them, so that a user sees why a
// load may differ from the picture the authoring application shows. Layers are counted only where
// the reader draws them: a layer hidden itself is left out by both.
#pragma once

#include <map>
#include <string>

struct LayerFeatures {
  int groups = 0;                         // group openings, not their closing markers
  int hiddenGroupsWithVisibleLayers = 0;  // the reader draws what they hide
  int visibleLayersInHiddenGroups = 0;    // each layer once, however deep
  // Visible groups blended other than "pass" (pass through) or at an opacity
  // below 255: the reader draws their layers as if they were not grouped.
  int groupsWithOwnBlendOrOpacity = 0;
  int layersWithEffects = 0;
  int adjustmentLayers = 0;
  int fillLayers = 0;
  int layersWithFillOpacity = 0;          // below 255
  // Blend keys the reader does not know, as their four bytes, with counts.
  // A group's "pass" (pass through) is not among them: flattening a visible
  // group at full opacity amounts to it.
  std::map<std::string, int> unknownLayerBlendKeys;
  std::map<std::string, int> unknownGroupBlendKeys;
};
