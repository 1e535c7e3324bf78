// Command-line options of plughost.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct Options {
  std::string command;                  // describe, info, load, filter, help
  std::vector<std::string> positional;  // operands after the command
  bool json = false;                    // info --json
  bool discard = false;                 // load --null
  std::optional<float> contrast;        // filter --contrast
  std::optional<float> brightness;      // filter --brightness
  std::optional<bool> absolute;         // filter --mode absolute|derived
  std::string settingsFile;             // filter --settings
  std::string saveSettingsFile;         // filter --save-settings
  std::string modulePath;               // --module: the filter (filter) or the reader (info, load)
  std::string readerPath;               // --reader: the reader module
};

// Fills `options` from argv; false with a message in `error` on a usage error.
bool ParseArgs(int argc, char** argv, Options* options, std::string* error);

// The usage text printed by --help and after a usage error.
const char* UsageText();
