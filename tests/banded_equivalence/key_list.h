// The keys the equivalence tests give their records: every key the reader
// knows, in its order, then keys it does not know.
#pragma once

#include <initializer_list>
#include <vector>

#include "psd/blend_keys.h"

namespace banded_test {

inline std::vector<const char*> KnownKeysAnd(std::initializer_list<const char*> unknown) {
  std::vector<const char*> keys;
  for (const BlendKeyEntry& entry : kBlendKeys) keys.push_back(entry.code);
  keys.insert(keys.end(), unknown.begin(), unknown.end());
  return keys;
}

}  // namespace banded_test
