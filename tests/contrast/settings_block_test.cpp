// The 16-byte settings block the host stores and hands back.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "contrast/contrast_filter.h"

namespace {

// Plain bytes, so that comparisons cover the exact contents of the block and not just equal field
// values.
struct Block {
  unsigned char bytes[16];
};

// Lays out the block by hand at offsets 0, 4, 8 and 12, independently of the filter's own record,
// so a moved field in the filter shows up as a mismatch.
Block MakeBlock(uint32_t version, int32_t absolute, float contrast, float brightness) {
  Block block;
  std::memcpy(block.bytes + 0, &version, 4);
  std::memcpy(block.bytes + 4, &absolute, 4);
  std::memcpy(block.bytes + 8, &contrast, 4);
  std::memcpy(block.bytes + 12, &brightness, 4);
  return block;
}

TEST(SettingsBlock, SizeIsSixteen) {
  ContrastFilter filter;
  EXPECT_EQ(filter.SettingsSize(), 16);
}

TEST(SettingsBlock, SavedBlockIsLittleEndianRecord) {
  ContrastFilter filter;
  filter.settings.absolute = 1;
  filter.settings.contrast = 0.25f;
  filter.settings.brightness = -0.75f;
  Block saved;
  // The filler makes any byte that SaveSettings leaves unwritten stand out in the comparison.
  std::memset(saved.bytes, 0xAA, sizeof saved.bytes);
  ASSERT_EQ(filter.SaveSettings(saved.bytes), 1);
  const Block expected = MakeBlock(100, 1, 0.25f, -0.75f);
  EXPECT_EQ(std::memcmp(saved.bytes, expected.bytes, 16), 0);
  EXPECT_EQ(saved.bytes[0], 100);  // the version word's low byte comes first
  EXPECT_EQ(filter.settings.version, 100u);
}

TEST(SettingsBlock, RoundTripGivesAnotherFilterTheSameSettings) {
  ContrastFilter first;
  first.settings.absolute = 1;
  first.settings.contrast = -0.33f;
  first.settings.brightness = 0.61f;
  Block block;
  ASSERT_EQ(first.SaveSettings(block.bytes), 1);

  ContrastFilter second;
  ASSERT_EQ(second.LoadSettings(block.bytes), 1);
  EXPECT_EQ(std::memcmp(&second.settings, &first.settings, 16), 0);
}

TEST(SettingsBlock, WrongVersionOrNullBlockIsRefusedAndChangesNothing) {
  // 99 and 101 are the neighbours of the accepted 100, and 0x64000000 is 100 with its bytes in
  // reverse order.
  for (uint32_t version : {0u, 99u, 101u, 0x64000000u}) {
    ContrastFilter filter;
    filter.settings.contrast = 0.5f;
    // The block differs from the filter in mode, contrast and brightness, so even a partial load
    // before the refusal would be noticed.
    Block block = MakeBlock(version, 1, -0.5f, 0.5f);
    EXPECT_EQ(filter.LoadSettings(block.bytes), 0) << "version " << version;
    EXPECT_EQ(filter.settings.absolute, 0);
    EXPECT_EQ(filter.settings.contrast, 0.5f);
    EXPECT_EQ(filter.settings.brightness, 0.0f);
  }
  ContrastFilter filter;
  filter.settings.contrast = 0.5f;
  EXPECT_EQ(filter.LoadSettings(nullptr), 0);
  EXPECT_EQ(filter.SaveSettings(nullptr), 0);
  EXPECT_EQ(filter.settings.contrast, 0.5f);
}

// Values the dialog would never produce are kept as they stand, so the host
// gets back exactly the block it stored.
TEST(SettingsBlock, LoadedBlockIsKeptAsItStands) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Mode 7 is neither 0 nor 1, and 3.5 and -12 lie outside -1 to 1. The NaN is why the result is
  // compared as bytes: as a float it would not even equal itself.
  for (const Block& stored : {MakeBlock(100, 7, 3.5f, -12.0f), MakeBlock(100, -1, nan, 1e30f)}) {
    ContrastFilter filter;
    // LoadSettings takes a pointer to non-const, while the blocks in this list are const. The cast
    // relies on loading only reading the block.
    ASSERT_EQ(filter.LoadSettings(const_cast<unsigned char*>(stored.bytes)), 1);
    Block again;
    ASSERT_EQ(filter.SaveSettings(again.bytes), 1);
    EXPECT_EQ(std::memcmp(again.bytes, stored.bytes, 16), 0);
  }
}

}  // namespace
