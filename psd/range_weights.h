// The blending-range weights of a record at a pixel, shared by the per-pixel
// walk and the banded compositor's tables. They use no reader state: the
// reader's steps of these names forward here.
#pragma once

#include <cstdint>

#include "psd/layer_set.h"

// The weight of one value against one range of four bytes: two black
// values, then two white values.
float RampWeight(uint8_t value, const uint8_t range[4]);

// The weight of a record's red, green and blue samples at a pixel against its
// ranges: the gray value's ramp, and the least of the channels' ramps when
// the record has pairs of its own.
float RangeWeight(const BlendingRanges& ranges, uint8_t red, uint8_t green, uint8_t blue);
