// How plughost shows LayerFeatures: `info`'s text lines and JSON fields,
// only for what the document uses, so that a document without any shows as
// before, and the one line `load` notes of a document it loaded.
#pragma once

#include <string>

#include "documents/layer_features.h"

// "layer groups: 2\n...ignored by the reader: ...\n" or empty.
std::string LayerFeatureLines(const LayerFeatures& features);
// ",\"groups\":2,..." to follow the object's last field, or empty.
std::string LayerFeatureJsonFields(const LayerFeatures& features);
// "SHOWN: drawn without the effects of 2 layers; ..." for what changes the
// picture (a group passing through at full opacity, shown, changes
// nothing), or empty when nothing does.
std::string LayerFeatureNote(const std::string& shown, const LayerFeatures& features);
