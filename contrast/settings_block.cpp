// The 16-byte settings block the host stores and hands back.
#include <cstring>

#include "contrast/contrast_filter.h"

int ContrastFilter::SettingsSize() { return static_cast<int>(sizeof(ContrastSettings)); }

int ContrastFilter::SaveSettings(void* block) {
  if (block == nullptr) return 0;
  settings.version = kSettingsVersion;
  std::memcpy(block, &settings, sizeof settings);
  return 1;
}

// The block is taken as it stands once its version word is right: values out
// of range are only limited where they are used (UsableSetting), so saving a
// loaded block gives back the same bytes.
int ContrastFilter::LoadSettings(void* block) {
  if (block == nullptr) return 0;
  uint32_t version;
  std::memcpy(&version, block, sizeof version);
  if (version != kSettingsVersion) return 0;
  std::memcpy(&settings, block, sizeof settings);
  return 1;
}
