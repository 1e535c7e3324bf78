/*
 * Turns the counts and unknown blend keys in LayerFeatures into text lines or JSON fields. Both
 * forms walk the same table of counts, then add the two key maps, so they show the same facts in
 * the same order. Zero counts and empty maps leave no trace, and a document with none of these
 * features gives an empty string.
 */
#include "layer_features_text.h"

#include <cstdio>

namespace {

// A key in quotes, printable ASCII as it stands (with `"` and `\` escaped),
// other bytes through `byteFormat`: text shows them as \xNN, JSON as \u00NN
// so that the line stays UTF-8 whatever the file holds.
std::string QuotedKey(const std::string& key, const char* byteFormat) {
  std::string quoted = "\"";
  for (const char c : key) {
    // Without the cast, a byte such as 0xe9 would be negative where char is signed, and would miss
    // the upper range test and print with extra digits.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, byteFormat, byte);
      quoted += escaped;
    } else {
      // Escaping the backslash too keeps a key that really holds the characters \x41 distinct from
      // an escaped byte.
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
  }
  return quoted + "\"";
}

// The keys with their counts: `"lddg" 2, "vLit" 1` or `"lddg":2,"vLit":1`.
std::string KeyCounts(const std::map<std::string, int>& keys, const char* byteFormat,
                      const char* beforeCount, const char* between) {
  std::string list;
  // The map iterates in key order, so the same counts always give the same text.
  for (const auto& key : keys) {
    if (!list.empty()) list += between;
    list += QuotedKey(key.first, byteFormat) + beforeCount + std::to_string(key.second);
  }
  return list;
}

void AddKeysLine(std::string* lines, const char* name, const std::map<std::string, int>& keys) {
  if (!keys.empty()) *lines += std::string(name) + ": " + KeyCounts(keys, "\\x%02x", " ", ", ") + "\n";
}

void AddKeysField(std::string* fields, const char* name, const std::map<std::string, int>& keys) {
  // The leading comma means the result can only follow a field already written in the object.
  if (!keys.empty())
    *fields += ",\"" + std::string(name) + "\":{" + KeyCounts(keys, "\\u%04x", ":", ",") + "}";
}

// The counts in the order they are shown, as named in text and in JSON.
struct CountNames {
  const char* text;
  const char* json;
  // A pointer to member, so one loop can read each count from whichever LayerFeatures it is given.
  int LayerFeatures::*count;
};
// A new count needs only a row here to appear in both outputs; the row's place sets where it is
// shown.
constexpr CountNames kCounts[] = {
    {"layer groups", "groups", &LayerFeatures::groups},
    {"hidden groups with visible layers", "hiddenGroupsWithVisibleLayers",
     &LayerFeatures::hiddenGroupsWithVisibleLayers},
    {"visible layers in hidden groups", "visibleLayersInHiddenGroups",
     &LayerFeatures::visibleLayersInHiddenGroups},
    {"groups with a blend or opacity of their own", "groupsWithOwnBlendOrOpacity",
     &LayerFeatures::groupsWithOwnBlendOrOpacity},
    {"layers with effects", "layersWithEffects", &LayerFeatures::layersWithEffects},
    {"adjustment layers", "adjustmentLayers", &LayerFeatures::adjustmentLayers},
    {"fill layers", "fillLayers", &LayerFeatures::fillLayers},
    {"layers with fill opacity below 255", "layersWithFillOpacityBelow255",
     &LayerFeatures::layersWithFillOpacity},
};

}  // namespace

std::string LayerFeatureLines(const LayerFeatures& features) {
  std::string lines;
  for (const CountNames& names : kCounts)
    if (features.*names.count > 0)
      lines += std::string(names.text) + ": " + std::to_string(features.*names.count) + "\n";
  AddKeysLine(&lines, "unknown blend keys on layers", features.unknownLayerBlendKeys);
  AddKeysLine(&lines, "unknown blend keys on groups", features.unknownGroupBlendKeys);
  return lines;
}

std::string LayerFeatureJsonFields(const LayerFeatures& features) {
  std::string fields;
  for (const CountNames& names : kCounts)
    if (features.*names.count > 0)
      fields += ",\"" + std::string(names.json) + "\":" + std::to_string(features.*names.count);
  // The unknown keys come last, as in the text form, each as a nested object from key to count.
  AddKeysField(&fields, "unknownLayerBlendKeys", features.unknownLayerBlendKeys);
  AddKeysField(&fields, "unknownGroupBlendKeys", features.unknownGroupBlendKeys);
  return fields;
}
