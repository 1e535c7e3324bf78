// Counts what the layer records show into LayerFeatures, following the
// groups: records come bottom first, so a group's closing marker comes before
// its layers and its opening record, which holds its visibility, after them.
#pragma once

#include <vector>

#include "documents/layer_features.h"
#include "documents/layer_record_walk.h"

class LayerFeatureTally {
 public:
  void Take(const RecordFacts& record);
  const LayerFeatures& Result() const { return features; }

 private:
  struct OpenGroup {
    bool holdsVisibleLayers = false;
    int unclaimedVisibleLayers = 0;  // not yet counted for a hidden group around them
  };
  void TakeLayer(const RecordFacts& record);
  void CloseGroup(const RecordFacts& record);

  std::vector<OpenGroup> open;  // innermost last
  LayerFeatures features;
};
