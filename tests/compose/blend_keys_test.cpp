// The lists of blend keys that can't be taken from the reader's table agree
// with it: the fuzzers' dictionary holds every key the reader knows.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "psd/blend_keys.h"

namespace {

// The quoted values of a libFuzzer dictionary, one entry a line
// (name="value"); values with escapes are kept as written.
std::set<std::string> DictionaryValues(const std::string& path) {
  std::set<std::string> values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t open = line.find('"'), close = line.rfind('"');
    if (open != std::string::npos && close > open) values.insert(line.substr(open + 1, close - open - 1));
  }
  return values;
}

TEST(BlendKeys, TheFuzzDictionaryHoldsEveryKey) {
  const std::string path = std::string(PLUGINS_SOURCE_DIR) + "/fuzz/psd.dict";
  const std::set<std::string> values = DictionaryValues(path);
  ASSERT_FALSE(values.empty()) << "cannot read " << path;
  for (const BlendKeyEntry& entry : kBlendKeys)
    EXPECT_EQ(1u, values.count(entry.code)) << '"' << entry.code << "\" is missing from " << path;
}

}  // namespace
