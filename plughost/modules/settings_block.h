// The filter's 16-byte settings block (little-endian: version 100, mode,
// contrast, brightness), made from the options or read from --settings FILE
// and checked as the setup dialog checks its values.
#pragma once

#include <cstddef>
#include <string>

#include "commands/args.h"

constexpr size_t kSettingsBlockSize = 16;
constexpr unsigned kSettingsVersion = 100;

// The block from --contrast, --brightness and --mode, or from the settings
// file; false with the reason when the file is not a block the filter and
// its dialog would take: not exactly 16 bytes, another version, a mode other
// than 0 (derived) or 1 (absolute), or a contrast or brightness that is not
// a number from -1 to 1.
bool SettingsBlock(const Options& options, unsigned char* block, std::string* error);

// The block's version word.
unsigned SettingsVersion(const unsigned char* block);

// The block in the options that make it, as filter and curve take them:
// "--contrast 0.25 --brightness -0.5 --mode absolute", each value in the
// fewest digits that give back the same single-precision number.
std::string SettingsOptions(const unsigned char* block);
