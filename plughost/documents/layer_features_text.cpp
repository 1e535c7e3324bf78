/*
 * Renders LayerFeatures in three forms: text lines, JSON fields and a one-line note. The lines and
 * the JSON are driven by the same two tables, one of counts and one of ignored kinds, so an entry
 * added to a table shows up in both. The note is put together by hand, because its wording changes
 * with the numbers. Counts of zero and empty maps add nothing, so features without any use give
 * empty strings.
 */
#include "documents/layer_features_text.h"

#include <cstdio>
#include <vector>

#include "documents/blend_key_names.h"

namespace {

// A key in quotes, printable ASCII as it stands (with `"` and `\` escaped),
// other bytes through `byteFormat`: text shows them as \xNN, JSON as \u00NN
// so that the line stays UTF-8 whatever the file holds.
std::string QuotedKey(const std::string& key, const char* byteFormat) {
  std::string quoted = "\"";
  for (const char c : key) {
    // Where char is signed, a byte such as 0xE9 would be negative, fail the range test for the
    // wrong reason and print with its sign extended.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, byteFormat, byte);
      quoted += escaped;
    } else {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
  }
  return quoted + "\"";
}

constexpr char kTextByte[] = "\\x%02x";
constexpr char kJsonByte[] = "\\u%04x";

// The key in quotes, then its name when it has one: `"lddg" linear dodge`.
std::string NamedKey(const std::string& key) {
  const char* name = NameOfBlendKey(key.c_str());
  return QuotedKey(key, kTextByte) + (name == nullptr ? "" : " " + std::string(name));
}

// `"lddg" (linear dodge) 2, "x0x1" 1`.
std::string KeyCountsText(const std::map<std::string, int>& keys) {
  std::string list;
  // The map iterates in key order, so the same features always give the same text.
  for (const auto& key : keys) {
    const char* name = NameOfBlendKey(key.first.c_str());
    if (!list.empty()) list += ", ";
    list += QuotedKey(key.first, kTextByte) + (name == nullptr ? "" : " (" + std::string(name) + ")") +
            " " + std::to_string(key.second);
  }
  return list;
}

// `"lddg":2,"x0x1":1`.
std::string KeyCountsJson(const std::map<std::string, int>& keys) {
  std::string list;
  for (const auto& key : keys) {
    if (!list.empty()) list += ",";
    list += QuotedKey(key.first, kJsonByte) + ":" + std::to_string(key.second);
  }
  return list;
}

void AddKeysLine(std::string* lines, const char* name, const std::map<std::string, int>& keys) {
  if (!keys.empty()) *lines += std::string(name) + ": " + KeyCountsText(keys) + "\n";
}

void AddKeysField(std::string* fields, const char* name, const std::map<std::string, int>& keys) {
  // The comma leads, as in every field of LayerFeatureJsonFields, so the result can only be
  // appended to an object that already has a field.
  if (!keys.empty()) *fields += ",\"" + std::string(name) + "\":{" + KeyCountsJson(keys) + "}";
}

bool UnknownKeys(const LayerFeatures& features) {
  return !features.unknownLayerBlendKeys.empty() || !features.unknownGroupBlendKeys.empty();
}

// The counts in the order they are shown, as named in text and in JSON.
struct CountNames {
  const char* text;
  const char* json;
  // A pointer to member lets one loop read each count from whichever LayerFeatures it is given.
  int LayerFeatures::*count;
};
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

// What the reader ignores, each kind named once for the `ignored by the
// reader` line and its JSON list; a kind is named when the document uses it.
// The unknown keys' kind, the last, has no count: it is used when either
// map holds a key.
struct IgnoredKind {
  const char* text;
  const char* json;
  int LayerFeatures::*count;  // null for the unknown keys
};
constexpr IgnoredKind kIgnored[] = {
    {"layer groups (their visibility, opacity and blend mode)", "groups", &LayerFeatures::groups},
    {"layer effects", "effects", &LayerFeatures::layersWithEffects},
    {"adjustment layers", "adjustmentLayers", &LayerFeatures::adjustmentLayers},
    {"fill layers", "fillLayers", &LayerFeatures::fillLayers},
    {"fill opacity", "fillOpacity", &LayerFeatures::layersWithFillOpacity},
    {"blend modes it does not know (drawn as normal)", "unknownBlendModes", nullptr},
};

bool Uses(const LayerFeatures& features, const IgnoredKind& kind) {
  // The null test has to come first: reading through a null member pointer is undefined.
  return kind.count == nullptr ? UnknownKeys(features) : features.*kind.count > 0;
}

// The names of the unknown keys that have one, layers' and groups' alike:
// `"lddg":"linear dodge",...`.
std::string KeyNamesJson(const LayerFeatures& features) {
  // A map keyed by the blend key merges the two sources, so a key used by both a layer and a group
  // is named once and the JSON object gets no duplicate member.
  std::map<std::string, const char*> named;
  for (const auto* keys : {&features.unknownLayerBlendKeys, &features.unknownGroupBlendKeys})
    for (const auto& key : *keys)
      if (const char* name = NameOfBlendKey(key.first.c_str())) named[key.first] = name;
  std::string list;
  for (const auto& key : named) {
    if (!list.empty()) list += ",";
    // The name goes in as it stands, so names in the blend key table must need no JSON escaping.
    list += QuotedKey(key.first, kJsonByte) + ":\"" + key.second + "\"";
  }
  return list;
}

// "1 layer", "2 layers".
std::string Counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The items with `between` between them, `last` before the last:
// "a, b and c" with ", " and " and ".
std::string Joined(const std::vector<std::string>& items, const char* between, const char* last) {
  std::string list;
  // The test for the first item precedes the test for the last, so a single item gets no
  // separator. Two items get only `last`, as in "a and b".
  for (size_t i = 0; i < items.size(); ++i)
    list += (i == 0 ? "" : i + 1 == items.size() ? last : between) + items[i];
  return list;
}

}  // namespace

std::string LayerFeatureLines(const LayerFeatures& features) {
  std::string lines;
  for (const CountNames& names : kCounts)
    if (features.*names.count > 0)
      lines += std::string(names.text) + ": " + std::to_string(features.*names.count) + "\n";
  AddKeysLine(&lines, "unknown blend keys on layers", features.unknownLayerBlendKeys);
  AddKeysLine(&lines, "unknown blend keys on groups", features.unknownGroupBlendKeys);
  std::vector<std::string> ignored;
  for (const IgnoredKind& kind : kIgnored)
    if (Uses(features, kind)) ignored.push_back(kind.text);
  // Passing the same separator twice gives a plain list without an "and" before its last item.
  if (!ignored.empty()) lines += "ignored by the reader: " + Joined(ignored, ", ", ", ") + "\n";
  return lines;
}

std::string LayerFeatureJsonFields(const LayerFeatures& features) {
  std::string fields;
  for (const CountNames& names : kCounts)
    if (features.*names.count > 0)
      fields += ",\"" + std::string(names.json) + "\":" + std::to_string(features.*names.count);
  AddKeysField(&fields, "unknownLayerBlendKeys", features.unknownLayerBlendKeys);
  AddKeysField(&fields, "unknownGroupBlendKeys", features.unknownGroupBlendKeys);
  const std::string names = KeyNamesJson(features);
  if (!names.empty()) fields += ",\"unknownBlendKeyNames\":{" + names + "}";
  std::vector<std::string> ignored;
  // The quotes are added here because Joined puts its items together unchanged.
  for (const IgnoredKind& kind : kIgnored)
    if (Uses(features, kind)) ignored.push_back("\"" + std::string(kind.json) + "\"");
  if (!ignored.empty()) fields += ",\"ignoredByReader\":[" + Joined(ignored, ",", ",") + "]";
  return fields;
}

std::string LayerFeatureNote(const std::string& shown, const LayerFeatures& features) {
  // Two levels of list: `without` gathers what was left out, and becomes a single clause beside
  // those on what was drawn differently. Effects on 2 layers and 1 adjustment layer give "drawn
  // without the effects of 2 layers and 1 adjustment layer".
  std::vector<std::string> without;
  if (features.layersWithEffects > 0)
    without.push_back("the effects of " + Counted(features.layersWithEffects, "layer", "layers"));
  if (features.adjustmentLayers > 0)
    without.push_back(Counted(features.adjustmentLayers, "adjustment layer", "adjustment layers"));
  if (features.layersWithFillOpacity > 0)
    without.push_back("the fill opacity of " + Counted(features.layersWithFillOpacity, "layer", "layers"));
  if (features.groupsWithOwnBlendOrOpacity > 0)
    without.push_back("the blend or opacity of " +
                      Counted(features.groupsWithOwnBlendOrOpacity, "group", "groups"));
  std::vector<std::string> clauses;
  if (!without.empty()) clauses.push_back("drawn without " + Joined(without, ", ", " and "));
  // This counts layers, not groups, since the extra layers are what changes the picture. A plain
  // count of groups does not appear in the note at all.
  if (features.visibleLayersInHiddenGroups > 0)
    clauses.push_back(Counted(features.visibleLayersInHiddenGroups, "layer", "layers") +
                      " in hidden groups drawn");
  if (features.fillLayers > 0)
    clauses.push_back(Counted(features.fillLayers, "fill layer", "fill layers") + " drawn from " +
                      (features.fillLayers == 1 ? "its" : "their") + " stored pixels");
  // The clause gives the total of layers but lists each key once: counts of 2 and 1 for two keys
  // read as 3 layers and two keys. Unknown keys on groups are not listed, as a visible group with
  // such a key is already among those with a blend of their own.
  int unknownLayers = 0;
  std::vector<std::string> keys;
  for (const auto& key : features.unknownLayerBlendKeys) {
    unknownLayers += key.second;
    keys.push_back(NamedKey(key.first));
  }
  if (unknownLayers > 0)
    clauses.push_back(Counted(unknownLayers, "layer with a blend mode", "layers with blend modes") +
                      " the reader does not know (" + Joined(keys, ", ", ", ") + ") drawn as normal");
  // Clauses are parted by semicolons because commas already occur inside them.
  return clauses.empty() ? "" : shown + ": " + Joined(clauses, "; ", "; ");
}
