// The single-precision constants of the blends and weights, shared by the
// per-pixel walk (blend_modes.cpp, compositor.cpp) and the banded compositor
// (banded_*.cpp, banded_mix.h, banded_mix_wide.cpp) so that all give the
// same bits.
//
// They are the float values the rules name, not their exact fractions: 1/255
// as a float lies slightly above 1/255, which is what makes 255 × c round to
// exactly 1.0. Arithmetic is carried out in double from them.
//
// Constants only: banded_mix_wide.cpp, built for other lanes, includes this
// file and must compile no function that other files share.
#pragma once

namespace blend {

constexpr float kInverse255 = 0.003921569f;   // nearest float to 1/255
constexpr float kInverse765 = 0.0013071896f;  // nearest float to 1/765
constexpr float kOneThird = 0.33333334f;      // nearest float to 1/3
constexpr float kFull = 255.0f;
constexpr float kOne = 1.0f;

}  // namespace blend
