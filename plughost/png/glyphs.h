// A 5 x 7 pixel font for the labels of plughost's plots: digits, capital
// letters and a little punctuation.
#pragma once

#include <cstdint>

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// The seven rows of `c`, top first, the leftmost pixel in bit 4; lower-case
// letters are drawn as capitals, anything unknown as a blank.
const uint8_t* Glyph(char c);
