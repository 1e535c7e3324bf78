// A transfer curve drawn as a picture: input level across, output level up,
// with axes, ticks at quarters, their labels, a title and the identity line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "png/raster.h"

// An 8-bit RGB raster of `curve` (65,536 output levels, one per input level).
Raster PlotCurve(const std::vector<uint16_t>& curve, const std::string& title);
