// How `info` shows LayerFeatures: text lines and JSON fields, only for what
// the document uses, so that a document without any shows as before.
#pragma once

#include <string>

#include "layer_features.h"

// "layer groups: 2\n..." or empty.
std::string LayerFeatureLines(const LayerFeatures& features);
// ",\"groups\":2,..." to follow the object's last field, or empty.
std::string LayerFeatureJsonFields(const LayerFeatures& features);
