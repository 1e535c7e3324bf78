#include "documents/blend_key_names.h"

#include <cstring>

#include "psd/blend_keys.h"

namespace {

constexpr bool CodesAreDistinct() {
  for (const BlendKeyName& entry : kBlendKeyNames) {
    int same = 0;
    for (const BlendKeyName& other : kBlendKeyNames) same += blend_keys_check::SameCode(entry.code, other.code);
    if (entry.code[4] != '\0' || same != 1) return false;
  }
  return true;
}
static_assert(CodesAreDistinct(), "each key is named once, as four bytes");

constexpr bool Named(const char* code) {
  for (const BlendKeyName& entry : kBlendKeyNames)
    if (blend_keys_check::SameCode(entry.code, code)) return true;
  return false;
}

// A key the reader draws is one documents carry: one missing here is
// misspelt in the reader's table, or needs its name added.
constexpr bool EveryReaderKeyNamed() {
  for (const BlendKeyEntry& entry : kBlendKeys)
    if (!Named(entry.code)) return false;
  return true;
}
static_assert(EveryReaderKeyNamed(), "every key of psd/blend_keys.h has its name in kBlendKeyNames");

}  // namespace

const char* NameOfBlendKey(const char* code) {
  for (const BlendKeyName& entry : kBlendKeyNames)
    if (std::memcmp(entry.code, code, 4) == 0) return entry.name;
  return nullptr;
}
