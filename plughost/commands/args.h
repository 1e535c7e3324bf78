// Command-line options of plughost.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The commands, in the order the help gives them (commands.h has their
// rows). kEnd stays last: it is no command, it counts them.
enum class CommandId : unsigned { kDescribe, kInfo, kLoad, kFilter, kCurve, kSetup, kAbout, kEnd };
constexpr unsigned kCommandCount = static_cast<unsigned>(CommandId::kEnd);

// The commands an option belongs to, named by their ids so that the
// compiler checks each one: CommandId::kLoad | CommandId::kFilter.
class CommandSet {
 public:
  constexpr CommandSet(CommandId id) : bits(1u << static_cast<unsigned>(id)) {}
  static constexpr CommandSet Every() { return CommandSet((1u << kCommandCount) - 1); }
  constexpr bool Has(CommandId id) const { return (bits >> static_cast<unsigned>(id)) & 1u; }
  constexpr bool IsEvery() const { return bits == Every().bits; }
  friend constexpr CommandSet operator|(CommandSet a, CommandSet b) {
    return CommandSet(a.bits | b.bits);
  }

 private:
  explicit constexpr CommandSet(unsigned set) : bits(set) {}
  unsigned bits;
};

constexpr CommandSet operator|(CommandId a, CommandId b) { return CommandSet(a) | CommandSet(b); }

struct Command;
struct Options;
// What runs a command: its function in its row (commands.h).
typedef int (*RunCommand)(const Options& options);

struct Options {
  const Command* command = nullptr;     // the command to run; null for help and version
  bool help = false;                    // --help, help [COMMAND]
  bool version = false;                 // --version
  const Command* helpTopic = nullptr;   // help COMMAND, COMMAND --help: that command's usage only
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

// How an option takes its value ("" for one without) into the options;
// false with a one-line message. `name` is the option's long name.
typedef bool (*TakeOption)(const char* name, const std::string& value, Options* options,
                           std::string* error);

// An option and what taking it does. The table of them is built at compile
// time, so a row without its handling does not compile.
struct KnownOption {
  constexpr KnownOption(const char* longName, char letter, bool value, CommandSet forCommands,
                        TakeOption handling)
      : name(longName),
        shortName(letter),
        takesValue(value),
        commands(forCommands),
        take(handling != nullptr ? handling : throw "an option row needs its handling") {}

  const char* name;
  char shortName;  // 0: none
  bool takesValue;
  CommandSet commands;  // every command: it may also stand before the command
  TakeOption take;
};

// Every option, in the order the table gives them (for the tests that walk them).
const KnownOption* OptionsBegin();
const KnownOption* OptionsEnd();

// Fills `options` from argv; false with a one-line message in `error` on a usage error.
bool ParseArgs(int argc, char** argv, Options* options, std::string* error);

// True when the command takes any number of inputs: info, and load or filter
// with --out-dir (load also with --null). Otherwise load and filter take one
// input, then its output.
bool TakesManyInputs(const Options& options);

// The text printed by --help: every command's usage, then what they share.
std::string UsageText();
// The text printed by `help COMMAND` and `COMMAND --help`: its usage, then
// what its [settings] and module options stand for.
std::string CommandUsageText(const Command& command);
// The text printed by --version.
const char* VersionText();
