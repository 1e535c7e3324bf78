// The settings setup prints are options that give back the very block the
// filter answered: every value in few digits, and exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/args.h"
#include "modules/settings_block.h"

namespace {

// The block that plughost's options `words` make.
std::vector<unsigned char> BlockOf(const std::string& words) {
  std::vector<std::string> argv = {"plughost", "curve"};
  size_t start = 0;
  for (size_t end; (end = words.find(' ', start)) != std::string::npos; start = end + 1)
    argv.push_back(words.substr(start, end - start));
  argv.push_back(words.substr(start));
  argv.push_back("out.csv");
  std::vector<char*> pointers;
  for (std::string& word : argv) pointers.push_back(&word[0]);
  Options options;
  std::string error;
  EXPECT_TRUE(ParseArgs(static_cast<int>(pointers.size()), pointers.data(), &options, &error))
      << error;
  std::vector<unsigned char> block(kSettingsBlockSize);
  EXPECT_TRUE(SettingsBlock(options, block.data(), &error)) << error;
  return block;
}

std::vector<unsigned char> Block(unsigned absolute, float contrast, float brightness) {
  std::vector<unsigned char> block(kSettingsBlockSize);
  const unsigned version = kSettingsVersion;
  std::memcpy(&block[0], &version, 4);  // the block is little-endian, as is this machine
  std::memcpy(&block[4], &absolute, 4);
  std::memcpy(&block[8], &contrast, 4);
  std::memcpy(&block[12], &brightness, 4);
  return block;
}

TEST(SettingsOptions, GiveBackTheBlock) {
  const struct {
    std::vector<unsigned char> block;
    const char* printed;
  } cases[] = {
      {Block(0, 0.0f, 0.0f), "--contrast 0 --brightness 0 --mode derived"},
      {Block(1, 0.25f, -0.5f), "--contrast 0.25 --brightness -0.5 --mode absolute"},
      {Block(0, 0.1f, -1.0f), "--contrast 0.1 --brightness -1 --mode derived"},
      // Not a short decimal: as many digits as this float needs, no more.
      {Block(0, 1.0f / 3, 0.01f), "--contrast 0.33333334 --brightness 0.01 --mode derived"},
      // Any mode word but 0 is absolute, as the filter takes it.
      {Block(7, -0.123f, 1.0f), "--contrast -0.123 --brightness 1 --mode absolute"},
  };
  for (const auto& c : cases) {
    const std::string printed = SettingsOptions(c.block.data());
    EXPECT_EQ(printed, c.printed);
    std::vector<unsigned char> expected = c.block;
    expected[4] = expected[4] != 0 ? 1 : 0;
    EXPECT_EQ(BlockOf(printed), expected) << printed;
  }
}

}  // namespace
