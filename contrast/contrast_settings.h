// The filter's settings record. The host stores it as an opaque 16-byte block
// and hands it back, so its layout is fixed: four little-endian 32-bit words,
// no padding.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kSettingsVersion = 100;

struct ContrastSettings {
  uint32_t version;  // 100 in every block written
  int32_t absolute;  // non-zero: index by the largest channel; 0: by the channels' mean
  float contrast;    // -1 to 1, 0 leaves the curve unchanged
  float brightness;  // -1 to 1, 0 leaves the level unchanged
};

static_assert(sizeof(ContrastSettings) == 16, "the settings block is 16 bytes");
static_assert(offsetof(ContrastSettings, version) == 0, "version word first");
static_assert(offsetof(ContrastSettings, absolute) == 4, "mode word second");
static_assert(offsetof(ContrastSettings, contrast) == 8, "contrast third");
static_assert(offsetof(ContrastSettings, brightness) == 12, "brightness last");
static_assert(sizeof(float) == 4, "contrast and brightness are IEEE singles");
