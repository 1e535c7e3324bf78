// The blend keys the reader knows, in one table: each key's four bytes, the
// blend the per-pixel walk gives it (BlendPixel, blend_modes.cpp), the form
// the banded compositor computes it in (banded_plan.cpp) and whether it
// draws from the generator. Every other list of keys is taken from here or
// checked against it (tests/compose/blend_keys_test.cpp checks
// fuzz/psd.dict), so a key added here reaches both compositors at once.
//
// A key not in the table blends as "norm" in both and draws nothing.
#pragma once

#include <cstring>

#include "psd/layer_set.h"

// The blends of the per-pixel walk.
enum class BlendMode {
  kNormal, kDarken, kLighten, kHue, kSaturation, kLuminosity, kColor,
  kMultiply, kScreen, kDissolve, kOverlay, kHardLight, kSoftLight, kDifference,
  kCount,  // last: the number of modes, one a key of kBlendKeys
};

// How the banded compositor forms a record's blended colour.
enum BlendForm {
  kFormNormal,      // the samples as they are
  kFormMultiply,    // "mul ", computed in the mix loops' vector lanes
  kFormScreen,      // "scrn", computed in the mix loops' vector lanes
  kFormPerChannel,  // a function of source and destination of the same channel: a table
  kFormOverlay,     // "over": per channel, weighted by the destination's sum
  kFormPerPixel,    // through BlendPixel, one call per pixel
  kFormCount,       // last: the number of forms, which every table by form is sized by
};

struct BlendKeyEntry {
  char code[5];  // four bytes and a terminator
  BlendMode mode;
  BlendForm form;
  bool draws;    // takes a number from the generator at each pixel it may leave out
};

// In the order the keys are tried; the first match wins. "diss" blends as
// "norm" once its draw has decided the pixel.
inline constexpr BlendKeyEntry kBlendKeys[] = {
    {"norm", BlendMode::kNormal, kFormNormal, false},
    {"dark", BlendMode::kDarken, kFormPerChannel, false},
    {"lite", BlendMode::kLighten, kFormPerChannel, false},
    {"hue ", BlendMode::kHue, kFormPerPixel, false},
    {"sat ", BlendMode::kSaturation, kFormPerPixel, false},
    {"lum ", BlendMode::kLuminosity, kFormPerPixel, false},
    {"colr", BlendMode::kColor, kFormPerPixel, false},
    {"mul ", BlendMode::kMultiply, kFormMultiply, false},
    {"scrn", BlendMode::kScreen, kFormScreen, false},
    {"diss", BlendMode::kDissolve, kFormNormal, true},
    {"over", BlendMode::kOverlay, kFormOverlay, false},
    {"hLit", BlendMode::kHardLight, kFormPerChannel, false},
    {"sLit", BlendMode::kSoftLight, kFormPerChannel, false},
    {"diff", BlendMode::kDifference, kFormPerChannel, false},
};
inline constexpr int kBlendKeyCount = static_cast<int>(sizeof(kBlendKeys) / sizeof(kBlendKeys[0]));
inline constexpr int kUnknownBlendKey = -1;

namespace blend_keys_check {

constexpr bool SameCode(const char* a, const char* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// Every code of four bytes and none twice: a second entry of a code would
// never be reached.
constexpr bool CodesAreDistinct() {
  for (int i = 0; i < kBlendKeyCount; ++i) {
    if (kBlendKeys[i].code[4] != '\0') return false;
    for (int j = 0; j < i; ++j)
      if (SameCode(kBlendKeys[i].code, kBlendKeys[j].code)) return false;
  }
  return true;
}
static_assert(CodesAreDistinct(), "each blend key appears once, as four bytes");

// Entry i has the walk's mode i, so that a key's mode is its index (see
// ModeOfKey).
constexpr bool ModesArePositional() {
  for (int i = 0; i < kBlendKeyCount; ++i)
    if (static_cast<int>(kBlendKeys[i].mode) != i) return false;
  return true;
}
static_assert(ModesArePositional(), "the walk's modes stand in the table's order");
static_assert(kBlendKeyCount == static_cast<int>(BlendMode::kCount), "one key for every mode");

constexpr bool FormsAreKnown() {
  for (int i = 0; i < kBlendKeyCount; ++i)
    if (kBlendKeys[i].form < 0 || kBlendKeys[i].form >= kFormCount) return false;
  return true;
}
static_assert(FormsAreKnown(), "every key's form is one of the forms before kFormCount");

}  // namespace blend_keys_check

// The key's entry in kBlendKeys, or kUnknownBlendKey.
inline int BlendKeyIndex(const BlendKey& key) {
  for (int i = 0; i < kBlendKeyCount; ++i)
    if (std::memcmp(key.code, kBlendKeys[i].code, 4) == 0) return i;
  return kUnknownBlendKey;
}

// The mode as the index itself rather than read from the table: the walk,
// which asks at every pixel, then goes from a key's comparison straight to
// its blend.
inline BlendMode ModeOfKey(const BlendKey& key) {
  const int i = BlendKeyIndex(key);
  return i == kUnknownBlendKey ? BlendMode::kNormal : static_cast<BlendMode>(i);
}

inline BlendForm FormOfKey(int index) {
  return index == kUnknownBlendKey ? kFormNormal : kBlendKeys[index].form;
}

inline bool KeyDraws(int index) { return index != kUnknownBlendKey && kBlendKeys[index].draws; }
inline bool KeyDraws(const BlendKey& key) { return KeyDraws(BlendKeyIndex(key)); }
