/*
 * Sorts a tagged block's four-byte key into the kind of layer feature it signals, by a linear
 * search through a fixed table. A key not in the table is kOther, so callers can pass whatever key
 * they meet.
 */
#include "layer_key_kinds.h"

#include <cstring>

namespace {

struct KeyKind {
  // Four characters and the literal's terminator, which the comparison leaves out.
  char key[5];
  LayerKeyKind kind;
};

// Case and spaces count: "hue " needs its trailing space to fill four bytes. No key appears twice,
// so the order of rows does not matter.
constexpr KeyKind kKeyKinds[] = {
    {"lsct", LayerKeyKind::kSectionDivider}, {"lsdk", LayerKeyKind::kSectionDivider},
    {"lrFX", LayerKeyKind::kEffects},        {"lfx2", LayerKeyKind::kEffects},
    {"lmfx", LayerKeyKind::kEffects},        {"lfxs", LayerKeyKind::kEffects},
    {"levl", LayerKeyKind::kAdjustment},     {"curv", LayerKeyKind::kAdjustment},
    {"brit", LayerKeyKind::kAdjustment},     {"blnc", LayerKeyKind::kAdjustment},
    {"hue ", LayerKeyKind::kAdjustment},     {"hue2", LayerKeyKind::kAdjustment},
    {"selc", LayerKeyKind::kAdjustment},     {"mixr", LayerKeyKind::kAdjustment},
    {"grdm", LayerKeyKind::kAdjustment},     {"phfl", LayerKeyKind::kAdjustment},
    {"expA", LayerKeyKind::kAdjustment},     {"vibA", LayerKeyKind::kAdjustment},
    {"nvrt", LayerKeyKind::kAdjustment},     {"post", LayerKeyKind::kAdjustment},
    {"thrs", LayerKeyKind::kAdjustment},     {"blwh", LayerKeyKind::kAdjustment},
    {"clrL", LayerKeyKind::kAdjustment},     {"SoCo", LayerKeyKind::kFill},
    {"GdFl", LayerKeyKind::kFill},           {"PtFl", LayerKeyKind::kFill},
    {"iOpa", LayerKeyKind::kFillOpacity},
};

}  // namespace

// Reads exactly four bytes, so the key needs no terminator but must have all four readable.
LayerKeyKind KindOfLayerKey(const char* key) {
  for (const KeyKind& entry : kKeyKinds)
    if (std::memcmp(key, entry.key, 4) == 0) return entry.kind;
  return LayerKeyKind::kOther;
}
