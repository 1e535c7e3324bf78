/*
 * Turns the argument vector into an Options and holds the usage text. ParseArgs settles the
 * command first, because AllowedFor judges each option against it, then walks the remaining words
 * once, sending options through Apply and collecting the rest as operands. CheckOperands runs
 * last, since the operand count and the clash between settings options depend on everything given.
 * The first mistake ends the parse with a message, and the options may then be partly filled.
 */
#include "args.h"

#include <cmath>
#include <cstdlib>

namespace {

// A setting of the filter: a finite number from -1 to 1.
bool ParseUnitValue(const std::string& text, float* value) {
  // strtod converts nothing from an empty string and leaves end at its terminator, so without this
  // test "" would pass as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // end must have reached the terminator, so "0.5x" is refused at the x. NaN compares false with
  // both bounds and needs the isfinite test. The range is checked before narrowing to float, and
  // -1 and 1 themselves pass.
  if (*end != '\0' || !std::isfinite(parsed) || parsed < -1.0 || parsed > 1.0) return false;
  *value = static_cast<float>(parsed);
  return true;
}

bool TakesValue(const std::string& name) {
  return name == "--contrast" || name == "--brightness" || name == "--mode" ||
         name == "--settings" || name == "--save-settings" || name == "--module" ||
         name == "--reader";
}

// Expects a name ParseArgs already knows: whatever the first four tests don't match is taken for a
// settings option and left to filter alone.
bool AllowedFor(const std::string& command, const std::string& name) {
  if (name == "--module") return command != "describe";
  if (name == "--reader") return command == "info" || command == "load" || command == "filter";
  if (name == "--json") return command == "info";
  if (name == "--null") return command == "load";
  return command == "filter";  // the settings options
}

// Stores one option that has passed AllowedFor. The last branch takes any remaining name as
// --reader, so a new option needs its own branch before it.
bool Apply(const std::string& name, const std::string& value, Options* options,
           std::string* error) {
  if (name == "--json") {
    options->json = true;
  } else if (name == "--null") {
    options->discard = true;
  } else if (name == "--contrast" || name == "--brightness") {
    float parsed = 0.0f;
    if (!ParseUnitValue(value, &parsed)) {
      *error = name + " needs a number from -1 to 1, not '" + value + "'";
      return false;
    }
    (name == "--contrast" ? options->contrast : options->brightness) = parsed;
  } else if (name == "--mode") {
    if (value != "absolute" && value != "derived") {
      *error = "--mode is absolute or derived, not '" + value + "'";
      return false;
    }
    // Either mode gives the optional a value; "derived" stores false, which still counts as given
    // in CheckOperands.
    options->absolute = value == "absolute";
  } else if (name == "--settings") {
    options->settingsFile = value;
  } else if (name == "--save-settings") {
    options->saveSettingsFile = value;
  } else if (name == "--module") {
    options->modulePath = value;
  } else {
    options->readerPath = value;
  }
  return true;
}

bool CheckOperands(const Options& options, std::string* error) {
  const std::string& command = options.command;
  size_t wanted = 1;
  // With --null there is no output file, so load wants just the document; otherwise it wants the
  // document and the PNG.
  if (command == "load") wanted = options.discard ? 1 : 2;
  if (command == "filter") wanted = 2;
  if (options.positional.size() != wanted) {
    *error = command + " takes " + std::to_string(wanted) + " operand" +
             (wanted == 1 ? "" : "s") + ", got " + std::to_string(options.positional.size());
    return false;
  }
  // These test whether each optional holds a value, not what it holds, so --contrast 0 or --mode
  // derived also clashes with --settings.
  const bool settingsGiven = options.contrast || options.brightness || options.absolute;
  if (!options.settingsFile.empty() && settingsGiven) {
    *error = "--settings replaces --contrast, --brightness and --mode; give one or the other";
    return false;
  }
  return true;
}

}  // namespace

bool ParseArgs(int argc, char** argv, Options* options, std::string* error) {
  if (argc < 2) {
    *error = "no command given";
    return false;
  }
  options->command = argv[1];
  // Help returns before the operands are looked at, so words after it can't cause an error.
  if (options->command == "--help" || options->command == "-h" || options->command == "help") {
    options->command = "help";
    return true;
  }
  if (options->command != "describe" && options->command != "info" &&
      options->command != "load" && options->command != "filter") {
    *error = "unknown command '" + options->command + "'";
    return false;
  }
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // Help replaces the command when the walk reaches it; a mistake in an earlier word has already
    // been reported by then.
    if (arg == "--help" || arg == "-h") {
      options->command = "help";
      return true;
    }
    // Anything that doesn't start with two dashes is an operand, including a single "-" or "-x".
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      options->positional.push_back(arg);
      continue;
    }
    std::string value;
    // Splits at the first equals sign, so "--settings=a=b" gives the name --settings and the value
    // "a=b".
    const size_t equals = arg.find('=');
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    }
    const bool known = TakesValue(arg) || arg == "--json" || arg == "--null";
    if (!known || !AllowedFor(options->command, arg)) {
      *error = "unknown option '" + arg + "' for " + options->command;
      return false;
    }
    // An equals sign settles that the value is inline, even when nothing follows it; the next word
    // is then left alone.
    if (TakesValue(arg) && equals == std::string::npos) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      // The next word is taken whatever it looks like, which lets "--contrast -0.5" work, and
      // stepping i keeps it from being read again as an operand.
      value = argv[++i];
    }
    if (!Apply(arg, value, options, error)) return false;
  }
  return CheckOperands(*options, error);
}

// Answers a string literal, which lasts for the whole run and is not the caller's to free.
const char* UsageText() {
  return "usage:\n"
         "  plughost describe MODULE\n"
         "      load a plug-in module as the host does and print every answer of its\n"
         "      exports, its class descriptor and its object, in the host's order\n"
         "  plughost info FILE.psd [--json] [--reader PATH]\n"
         "      print the document's width, height and host image type\n"
         "      (--json: {\"width\":W,\"height\":H,\"type\":T} on one line)\n"
         "  plughost load FILE.psd OUT.png [--reader PATH]\n"
         "  plughost load FILE.psd --null [--reader PATH]\n"
         "      load the document through the reader and write it as an 8-bit PNG:\n"
         "      gray, RGB or palette as the document is (--null: load and discard)\n"
         "  plughost filter IN OUT.png [--contrast C] [--brightness B]\n"
         "                 [--mode absolute|derived] [--settings FILE]\n"
         "                 [--save-settings FILE] [--module PATH] [--reader PATH]\n"
         "      run the contrast filter over IN (a PNG, or a document loaded through\n"
         "      the reader) and write a 16-bit PNG: gray when IN was gray, else RGB,\n"
         "      with alpha when IN had it. C and B lie from -1 to 1 (default 0),\n"
         "      the mode defaults to derived. --settings reads a 16-byte settings\n"
         "      block instead; --save-settings writes the block the filter answers.\n"
         "      Ctrl-C stops the pass; then nothing is written (exit status 130).\n"
         "  plughost --help\n"
         "\n"
         "Modules: PSD.bmi (the reader) and Contrast.flt (the filter) are looked for\n"
         "in the folder named by PLUGHOST_MODULE_DIR when it is set, else beside\n"
         "plughost. --reader PATH names the reader module (info and load also take\n"
         "--module PATH for it); for filter, --module PATH names the filter module.\n"
         "PLUGHOST_INTERRUPT_AT_ROW=N makes plughost interrupt itself when the filter\n"
         "reports row N, as Ctrl-C would (for tests).\n"
         "On failure plughost prints what went wrong, including what the host's\n"
         "error reporter was told, on stderr, writes no file and exits non-zero.\n";
}
