// The blend keys documents carry, each with the plain name users know it
// by: the keys the reader draws (psd/blend_keys.h) and those it does not
// know, which it blends as "norm". plughost names an unknown key by this
// table; a key that is not in it (damage, or a writer's own) is shown by
// its bytes alone. Which keys are unknown is the reader's table's to say,
// so a key the reader learns needs no change here.
#pragma once

struct BlendKeyName {
  char code[5];  // four bytes and a terminator
  const char* name;
};

inline constexpr BlendKeyName kBlendKeyNames[] = {
    {"pass", "pass through"},  // groups only
    {"norm", "normal"},        {"diss", "dissolve"},
    {"dark", "darken"},        {"mul ", "multiply"},
    {"idiv", "colour burn"},   {"lbrn", "linear burn"},
    {"dkCl", "darker colour"}, {"lite", "lighten"},
    {"scrn", "screen"},        {"div ", "colour dodge"},
    {"lddg", "linear dodge"},  {"lgCl", "lighter colour"},
    {"over", "overlay"},       {"sLit", "soft light"},
    {"hLit", "hard light"},    {"vLit", "vivid light"},
    {"lLit", "linear light"},  {"pLit", "pin light"},
    {"hMix", "hard mix"},      {"diff", "difference"},
    {"smud", "exclusion"},     {"fsub", "subtract"},
    {"fdiv", "divide"},        {"hue ", "hue"},
    {"sat ", "saturation"},    {"colr", "colour"},
    {"lum ", "luminosity"},
};

// The name of the key whose four bytes `code` holds, or null.
const char* NameOfBlendKey(const char* code);
