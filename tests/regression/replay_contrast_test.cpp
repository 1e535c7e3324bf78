// Inputs the settings fuzzer once found, and its seeds, replayed through its body.
#include <gtest/gtest.h>

#include "fuzz_targets.h"
#include "replay.h"
#include "seed_documents.h"

namespace {

TEST(Replay, KeptSettingsInputs) {
  regression::ReplayFolder(std::filesystem::path(REGRESSION_INPUTS) / "contrast_settings",
                           fuzz::ContrastSettingsInput);
}

TEST(Replay, SettingsSeedsPassEveryCheck) {
  for (const seeds::NamedBytes& seed : seeds::SettingsSeeds())
    fuzz::ContrastSettingsInput(seed.bytes.data(), seed.bytes.size());
}

}  // namespace
