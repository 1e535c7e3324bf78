// The blend of one record at one pixel, shared by the per-pixel walk and the
// banded compositor. It uses no reader state: PsdReader::BlendPixel, the
// reader's step of that name, forwards here.
#pragma once

#include <cstdint>

#include "host/bmm.h"
#include "psd/layer_set.h"

// Alpha from the four weights, the record's sample colour blended with the
// accumulator `pixel` under `blendKey`, and the result mixed into its 8-bit
// r, g and b. Answers 1.
int BlendPixel(BlendKey blendKey, BMM_Color_64* pixel, float rangeWeight, float transparencyWeight,
               float maskWeight, float opacityWeight, uint8_t red, uint8_t green, uint8_t blue);
