/*
 * Parses the command line against one table, kOptions, whose rows say which commands an option
 * belongs to, whether it takes a value and which function stores it. ParseArgs first looks for
 * help and version, then takes the options standing before the command, finds the command, and
 * hands each later option to its row's function. CheckOperands judges the whole once all options
 * are in, because they change how many operands are wanted. The help texts are built from the same
 * option table and the command rows, so they follow changes there.
 */
#include "commands/args.h"

#include <cmath>
#include <cstdlib>

#include "commands/commands.h"
#include "commands/output_format.h"
#include "modules/module_paths.h"
#include "png/png_io.h"
#include "project_version.h"

namespace {

// A setting of the filter: a finite number from -1 to 1, as the setup dialog allows.
bool ParseUnitValue(const std::string& text, float* value) {
  // An empty string would otherwise pass as 0, since strtod leaves end at the terminator without
  // converting anything.
  if (text.empty()) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // Trailing characters fail the first test, as in "0.5x", and "nan" fails only isfinite because
  // its comparisons with the bounds are false. Both bounds are allowed.
  if (*end != '\0' || !std::isfinite(parsed) || parsed < -1.0 || parsed > 1.0) return false;
  *value = static_cast<float>(parsed);
  return true;
}

// --help and --version: what plughost does instead of any command.
bool TakeHelp(const char*, const std::string&, Options* options, std::string*) {
  options->help = true;
  return true;
}

bool TakeVersion(const char*, const std::string&, Options* options, std::string*) {
  options->version = true;
  return true;
}

// Recognises the two options by their handling function rather than by name, so -h, -? and /?
// count as --help once FindOption has resolved them.
bool AnswersInsteadOfCommand(TakeOption take) { return take == TakeHelp || take == TakeVersion; }

// The field is a template argument, so each flag gets a plain function of type TakeOption that a
// table row can point to.
template <bool Options::*flag>
bool TakeFlag(const char*, const std::string&, Options* options, std::string*) {
  options->*flag = true;
  return true;
}

// Makes one function for each text field. TakesModuleOption compares the addresses of two of them
// to recognise the module options. A repeated option overwrites the earlier value.
template <std::string Options::*text>
bool TakeText(const char*, const std::string& value, Options* options, std::string*) {
  options->*text = value;
  return true;
}

// --out-dir. On Windows no name holds a ", so one in the value is what the
// C runtime made of a folder typed with its last backslash inside the
// quotes: "DIR\" ends in \", a quote kept and the quoting left open. At the
// value's end the quote stands for that backslash; anywhere else the rest
// of the command line has run into the value, and nothing can tell where
// it was meant to end.
bool TakeOutDir(const char* name, const std::string& value, Options* options, std::string* error) {
#ifdef _WIN32
  const size_t quote = value.find('"');
  // A quote before the last character means later words were swallowed: in the value out" a.psd
  // the quote is at 3 and the size is 10, so it is refused.
  if (quote != std::string::npos && quote + 1 != value.size()) {
    *error = std::string(name) + " got '" + value + "': in \"DIR\\\" the \\\" keeps the quote open and " +
             "takes in what follows; type the folder without its last backslash, as \"DIR\"";
    return false;
  }
  if (quote != std::string::npos) {
    options->outDir = value.substr(0, quote) + "\\";
    return true;
  }
#else
  (void)name;
  (void)error;
#endif
  // Reached with a value that holds no quote, or on other systems with any value, which is kept as
  // typed.
  options->outDir = value;
  return true;
}

// The field is set only after the number parses, so an empty optional means the option was not
// given, as distinct from a given 0.
template <std::optional<float> Options::*setting>
bool TakeUnitValue(const char* name, const std::string& value, Options* options,
                   std::string* error) {
  float parsed = 0.0f;
  if (!ParseUnitValue(value, &parsed)) {
    *error = std::string(name) + " needs a number from -1 to 1, not '" + value + "'";
    return false;
  }
  options->*setting = parsed;
  return true;
}

bool TakePngLevel(const char*, const std::string& value, Options* options, std::string* error) {
  // Exactly one digit is accepted, so an empty value, "10" and "+5" are all refused, and the
  // subtraction below can only give 0 to 9.
  if (value.size() != 1 || value[0] < '0' || value[0] > '9') {
    *error = "--png-level is a whole number from 0 to 9, not '" + value + "'";
    return false;
  }
  options->pngLevel = value[0] - '0';
  return true;
}

bool TakeMode(const char*, const std::string& value, Options* options, std::string* error) {
  if (value != "absolute" && value != "derived") {
    *error = "--mode is absolute or derived, not '" + value + "'";
    return false;
  }
  // Stores false for "derived" rather than leaving the field empty, so CheckOperands can tell that
  // a mode was given.
  options->absolute = value == "absolute";
  return true;
}

constexpr CommandSet kEvery = CommandSet::Every();
// Short names for the ids, so the rows below can join them with the | operators of CommandSet.
constexpr CommandId kInfo = CommandId::kInfo, kLoad = CommandId::kLoad,
                    kFilter = CommandId::kFilter, kCurve = CommandId::kCurve,
                    kSetup = CommandId::kSetup;

// FindOption answers the first row that matches, so names and letters must not repeat. A row
// marked kEvery may stand before the command, where ParseArgs passes it an empty value and doesn't
// read the next word; such a row must therefore take no value.
constexpr KnownOption kOptions[] = {
    {"--help", 'h', false, kEvery, TakeHelp},
    {"--version", 'V', false, kEvery, TakeVersion},
    {"--quiet", 'q', false, kEvery, TakeFlag<&Options::quiet>},
    {"--verbose", 'v', false, kEvery, TakeFlag<&Options::verbose>},
    {"--json", 0, false, kInfo, TakeFlag<&Options::json>},
    {"--null", 0, false, kLoad, TakeFlag<&Options::discard>},
    {"--out-dir", 0, true, kLoad | kFilter, TakeOutDir},
    {"--png-level", 0, true, kLoad | kFilter | kCurve, TakePngLevel},
    {"--contrast", 0, true, kFilter | kCurve | kSetup, TakeUnitValue<&Options::contrast>},
    {"--brightness", 0, true, kFilter | kCurve | kSetup, TakeUnitValue<&Options::brightness>},
    {"--mode", 0, true, kFilter | kCurve | kSetup, TakeMode},
    {"--settings", 0, true, kFilter | kCurve | kSetup, TakeText<&Options::settingsFile>},
    {"--save-settings", 0, true, kFilter | kSetup, TakeText<&Options::saveSettingsFile>},
    {"--module", 0, true, kInfo | kLoad | kFilter | kCurve | kSetup, TakeText<&Options::modulePath>},
    {"--reader", 0, true, kInfo | kLoad | kFilter, TakeText<&Options::readerPath>},
};

// Answers the row for a name or its letter, or null. The call for -? and /? recurses once, as
// "--help" is neither of them.
const KnownOption* FindOption(const std::string& arg) {
  // -? and /? ask for help as Windows programs are asked.
  if (arg == "-?" || arg == "/?") return FindOption("--help");
  for (const KnownOption& option : kOptions) {
    if (arg == option.name) return &option;
    // The size must be exactly 2, so letters can't be bundled: "-qv" matches no row.
    if (option.shortName != 0 && arg.size() == 2 && arg[0] == '-' && arg[1] == option.shortName)
      return &option;
  }
  return nullptr;
}

std::string OperandCount(size_t count) {
  return std::to_string(count) + " operand" + (count == 1 ? "" : "s");
}

// Needs options.command set and all options taken, since --out-dir and --null change the count
// through TakesManyInputs.
bool CheckOperands(const Options& options, std::string* error) {
  const Command& command = *options.command;
  const size_t given = options.positional.size();
  const bool many = TakesManyInputs(options);
  // Used only when the count is fixed; a command of kInputs always takes many, so the 1 it gets
  // here is not consulted.
  const size_t wanted = command.operands == Operands::kNone              ? 0
                        : command.operands == Operands::kInputThenOutput ? 2
                                                                         : 1;
  if (many ? given < 1 : given != wanted) {
    *error = std::string(command.name) + " takes " +
             (many ? "at least 1 operand" : OperandCount(wanted)) + ", got " + std::to_string(given);
    // A surplus suggests several inputs: "load a.psd b.psd c.png" gives 3 where 2 are wanted, and
    // the message then also points to --out-dir.
    if (!many && given > wanted && command.operands == Operands::kInputThenOutput)
      *error += "; --out-dir DIR converts many files into a folder";
    return false;
  }
  // One output, named by the user: refused before any input is read when
  // its name asks for an image plughost does not write.
  const bool namesOutput = command.operands == Operands::kOutput ||
                           (command.operands == Operands::kInputThenOutput && !many);
  if (namesOutput) {
    // The count check above has passed, so there is at least one operand and the last one is the
    // output. An empty answer means no objection to the name.
    const std::string refusal = OtherImageFormat(options.positional.back());
    if (!refusal.empty()) {
      *error = refusal;
      return false;
    }
  }
  // Asks whether each optional holds a value, so an explicit 0 or "derived" also clashes with
  // --settings.
  const bool settingsGiven = options.contrast || options.brightness || options.absolute;
  if (!options.settingsFile.empty() && settingsGiven) {
    *error = "--settings replaces --contrast, --brightness and --mode; give one or the other";
    return false;
  }
  // When both --null and --save-settings are given, the message names --null, which is tested
  // first.
  if (!options.outDir.empty() && (options.discard || !options.saveSettingsFile.empty())) {
    *error = std::string("--out-dir does not go with ") +
             (options.discard ? "--null" : "--save-settings");
    return false;
  }
  return true;
}

// What [settings] stands for in the usage of filter, curve and setup.
constexpr const char* kSettingsText =
    "settings: [--contrast C] [--brightness B] [--mode absolute|derived] or\n"
    "  [--settings FILE]; C and B lie from -1 to 1 (default 0), the mode\n"
    "  defaults to derived; FILE is a 16-byte settings block (version 100,\n"
    "  mode 0 or 1, contrast and brightness from -1 to 1).\n";

// The words of `text` in lines of at most `width` characters.
std::string Wrapped(const std::string& text, size_t width) {
  // The lambda moves a finished word to the line, and a full line to the result. Runs of spaces
  // collapse, because an empty word is ignored.
  std::string wrapped, line, word;
  const auto end_word = [&] {
    if (word.empty()) return;
    // The 1 is the joining space: at width 10, a line of 4 takes a word of 5 but not one of 6. A
    // word longer than the width gets a line to itself, uncut.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      wrapped += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (const char c : text) {
    if (c == ' ')
      end_word();
    else
      word += c;
  }
  // The last word has no space after it to end it, so it is ended here; the line still being
  // filled is added below.
  end_word();
  return wrapped + line + "\n";
}

// "a", "a and b", "a, b and c": the names of the commands whose row `wanted` takes.
template <typename Wanted>
std::string CommandNames(Wanted wanted) {
  std::vector<const char*> names;
  // Stops before kEnd, which counts the commands and has no row.
  for (unsigned id = 0; id < kCommandCount; ++id) {
    const Command& command = CommandOf(static_cast<CommandId>(id));
    if (wanted(command)) names.push_back(command.name);
  }
  std::string text;
  // The separator goes before each name: with three names, the second gets a comma and the last
  // gets "and"; with two, the second is already the last.
  for (size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
  return text;
}

// Where the modules are looked for, and which option names which module.
std::string ModulesText() {
  // Lists the commands by their moduleOption, so the help follows a change in a command's row. The
  // result has no fixed length, which is why the paragraph goes through Wrapped instead of having
  // its line breaks written in.
  const auto namesThe = [](ModuleOption named) {
    return CommandNames([named](const Command& command) { return command.moduleOption == named; });
  };
  return Wrapped(std::string("Modules: ") + kReaderModuleName + " (the reader) and " +
                     kFilterModuleName +
                     " (the filter) are looked for in the folder named by "
                     "PLUGHOST_MODULE_DIR when it is set, else beside plughost, then in the "
                     "folder above it. --reader PATH names the reader module (" +
                     namesThe(ModuleOption::kNamesTheReader) +
                     " also take --module PATH for it); for " +
                     namesThe(ModuleOption::kNamesTheFilter) + ", --module PATH names the filter.",
                 76);
}

// Recognises --module and --reader by their handling functions. If either row were given another
// function, the command's help would lose its paragraph on modules.
bool TakesModuleOption(const Command& command) {
  for (const KnownOption& option : kOptions)
    if ((option.take == TakeText<&Options::modulePath> ||
         option.take == TakeText<&Options::readerPath>) &&
        option.commands.Has(command.id))
      return true;
  return false;
}

// help [COMMAND]: the words after "help" from `next` name at most one command.
bool TakeHelpTopic(const std::vector<std::string>& words, size_t next, Options* options,
                   std::string* error) {
  std::vector<std::string> topics;
  // Options and other words with a leading dash are passed over, so "help load --help" still has
  // the single topic load. The FindOption test is what catches /?, which has no dash.
  for (; next < words.size(); ++next)
    if (FindOption(words[next]) == nullptr && words[next].compare(0, 1, "-") != 0)
      topics.push_back(words[next]);
  if (topics.size() > 1) {
    *error = "help takes at most 1 operand, got " + std::to_string(topics.size());
    return false;
  }
  // Without a topic helpTopic stays null, which asks for the general help.
  if (topics.empty()) return true;
  options->helpTopic = FindCommand(topics[0]);
  if (options->helpTopic == nullptr) {
    *error = "unknown command '" + topics[0] + "'";
    return false;
  }
  return true;
}

// True for options of every command; ParseArgs uses it to find where the command stands.
bool StandsBeforeCommand(const std::string& word) {
  const KnownOption* option = FindOption(word);
  return option != nullptr && option->commands.IsEvery();
}

}  // namespace

const KnownOption* OptionsBegin() { return std::begin(kOptions); }
const KnownOption* OptionsEnd() { return std::end(kOptions); }

// Reads options.command, so it must not be called for help or version, where that is null. The
// answer can change while options are still being taken.
bool TakesManyInputs(const Options& options) {
  const Operands operands = options.command->operands;
  return operands == Operands::kInputs ||
         (operands == Operands::kInputThenOutput && (!options.outDir.empty() || options.discard));
}

bool ParseArgs(int argc, char** argv, Options* options, std::string* error) {
  // Needs argc to be at least 1, as argv[0] is skipped.
  std::vector<std::string> words(argv + 1, argv + argc);
  size_t next = 0;
  while (next < words.size() && StandsBeforeCommand(words[next])) ++next;
  // The first word that isn't an option of every command, whether or not it names a command; empty
  // when there is none.
  const std::string typed = next < words.size() ? words[next] : "";
  // --help and --version win wherever they stand, the first one given;
  // --help after a command asks for that command's usage.
  for (const std::string& word : words) {
    const KnownOption* option = FindOption(word);
    if (option == nullptr || !AnswersInsteadOfCommand(option->take)) continue;
    option->take(option->name, "", options, error);
    // Version needs no command, and help without one means the general usage, so "load --version"
    // and a lone "--help" both end here.
    if (options->version || typed.empty()) return true;
    // After "help" the following words name the topic, so the scan stops and TakeHelpTopic reads
    // them further down.
    if (typed == "help") break;
    options->helpTopic = FindCommand(typed);
    if (options->helpTopic == nullptr) {
      *error = "unknown command '" + typed + "'";
      return false;
    }
    return true;
  }
  // Options that belong to every command may stand before it.
  for (size_t at = 0; at < next; ++at) {
    // Can't be null: next moved past these words only because StandsBeforeCommand found a row for
    // each.
    const KnownOption* option = FindOption(words[at]);
    option->take(option->name, "", options, error);
  }
  // Reached when there were no words at all, or just options such as --quiet.
  if (next == words.size()) {
    *error = "no command given";
    return false;
  }
  const std::string name = words[next++];
  if (name == "help") {
    options->help = true;
    return TakeHelpTopic(words, next, options, error);
  }
  // Set before the loop below, which checks each option against this command's id.
  options->command = FindCommand(name);
  if (options->command == nullptr) {
    *error = "unknown command '" + name + "'";
    return false;
  }
  for (; next < words.size(); ++next) {
    std::string arg = words[next];
    if (arg.size() < 2 || arg[0] != '-') {  // "-" is standard input or output
      options->positional.push_back(arg);
      continue;
    }
    std::string value;
    const size_t equals = arg.find('=');
    // Only words with two dashes are split at the equals sign, and at the first one, so
    // "--out-dir=a=b" has the value "a=b" while "-q=1" stays whole and matches no row.
    const bool inlineValue = arg.compare(0, 2, "--") == 0 && equals != std::string::npos;
    if (inlineValue) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    }
    const KnownOption* option = FindOption(arg);
    // An option that exists but belongs to other commands gets the same message as one that
    // doesn't exist.
    if (option == nullptr || !option->commands.Has(options->command->id)) {
      *error = "unknown option '" + arg + "' for " + name;
      return false;
    }
    // "--settings=" counts as having its value, an empty one, and leaves the next word alone.
    if (option->takesValue && !inlineValue) {
      if (next + 1 >= words.size()) {
        *error = arg + " needs a value";
        return false;
      }
      // Takes the next word even when it starts with a dash, as "--contrast -0.5" needs, and steps
      // past it so that it isn't parsed again.
      value = words[++next];
    }
    // Passes the row's long name, so the handling function's messages show it.
    if (!option->take(option->name, value, options, error)) return false;
  }
  return CheckOperands(*options, error);
}

// PLUGINS_VERSION must be a string literal, since the three pieces are joined at compile time.
const char* VersionText() { return "plughost " PLUGINS_VERSION "\n"; }

std::string CommandUsageText(const Command& command) {
  std::string text = std::string("usage:\n") + command.usage;
  // The shared settings text is added only if the command's usage spells "[settings]" exactly so;
  // changing that word in a row drops the explanation.
  const bool settings = text.find("[settings]") != std::string::npos;
  const bool modules = TakesModuleOption(command);
  // The blank line separates the usage from what follows, so it is left out when nothing does.
  if (settings || modules) text += "\n";
  if (settings) text += kSettingsText;
  if (modules) text += ModulesText();
  return text;
}

std::string UsageText() {
  std::string text = "usage:\n";
  // The commands appear in the order of CommandId, each with the usage from its own row.
  for (unsigned id = 0; id < kCommandCount; ++id) text += CommandOf(static_cast<CommandId>(id)).usage;
  return text +
         "  plughost --help | -h | /?,  plughost COMMAND --help | help COMMAND,\n"
         "  plughost --version | -V\n"
         "\n" +
         kSettingsText +
         "FILE, IN or OUT may be - for standard input or output. An output is written\n"
         "under a temporary name and renamed when complete; a link is followed, a\n"
         "device or FIFO is written in place, a directory is refused.\n"
         "FILE or IN may be @LIST: the paths in the file LIST, one a line (nothing in\n"
         "them expanded; spaces around a name dropped, a name in double quotes taken\n"
         "as quoted, lines that begin with # and blank lines passed over; LF or CR LF;\n"
         "UTF-8, or UTF-16 with its byte order mark); @- reads the list from standard\n"
         "input. On Windows, * and ? in the last part of FILE or IN are expanded by\n"
         "plughost to the files that match, by name with letters compared without\n"
         "case. A list or pattern that names no file is an error, before any file is\n"
         "read.\n"
         "--png-level N: 0 (stored) to 9 (smallest); default " +
         std::to_string(kFastPngLevel) +
         ", about six times\n"
         "  faster than 6. --quiet, -q: errors only, no notes. --verbose, -v: the\n"
         "  calls made and the error reporter's answers.\n"
         "\n" +
         ModulesText() +
         "PLUGHOST_INTERRUPT_AT_ROW=N makes plughost interrupt itself when the filter\n"
         "reports row N, as Ctrl-C would; PLUGHOST_SIGNAL_WHILE_WRITING=INT|TERM|HUP\n"
         "raises that signal halfway through writing a PNG (both for tests).\n"
         "\n"
         "Exit status: 0 success, 1 failure, 2 usage error, 3 document not supported\n"
         "(info, load, filter), 130 interrupted.\n";
}
