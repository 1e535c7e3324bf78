// Command-line options of plughost.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct Options;
// What runs a command: its function in the table of commands (commands.h).
typedef int (*RunCommand)(const Options& options);

struct Options {
  std::string command;                  // describe, info, load, filter, curve, setup, about, help, version
  std::string helpTopic;                // help COMMAND, COMMAND --help: that command's usage only
  RunCommand run = nullptr;             // the command's, from its row; null for help and version
  std::vector<std::string> positional;  // operands after the command
  bool json = false;                    // info --json
  bool discard = false;                 // load --null
  bool quiet = false;                   // --quiet: errors only
  bool verbose = false;                 // --verbose: the calls made and the reporter's answers
  std::optional<float> contrast;        // filter, curve, setup --contrast
  std::optional<float> brightness;      // filter, curve, setup --brightness
  std::optional<bool> absolute;         // filter, curve, setup --mode absolute|derived
  std::string settingsFile;             // filter, curve, setup --settings
  std::string saveSettingsFile;         // filter, setup --save-settings
  std::string outDir;                   // load, filter --out-dir: many inputs, one folder
  std::optional<int> pngLevel;          // load, filter, curve --png-level 0-9
  std::string modulePath;               // --module: the filter (filter, curve, setup) or the reader (info, load)
  std::string readerPath;               // --reader: the reader module
};

// Fills `options` from argv; false with a one-line message in `error` on a usage error.
bool ParseArgs(int argc, char** argv, Options* options, std::string* error);

// True when the command takes any number of inputs: info, and load or filter
// with --out-dir (load also with --null). Otherwise load and filter take one
// input, then its output.
bool TakesManyInputs(const Options& options);

// The text printed by --help: every command's usage, then what they share.
std::string UsageText();
// The text printed by `help COMMAND` and `COMMAND --help`: its usage only.
std::string CommandUsageText(const std::string& command);
// The text printed by --version.
const char* VersionText();
