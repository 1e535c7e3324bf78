// Each option, given to a command it belongs to, lands in its own field of
// the options and touches no other: a row that took its value into the
// wrong field, or into none, fails here by name. The rows of the commands
// and their help agree with the options that belong to them.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/args.h"
#include "commands/commands.h"

namespace {

// Every field of the options as text, so that two sets compare whole.
std::string Fields(const Options& o) {
  std::ostringstream text;
  const auto optional = [&](const char* name, const auto& value) {
    text << name << "=";
    if (value) text << *value;
    text << " ";
  };
  text << "command=" << (o.command ? o.command->name : "") << " json=" << o.json << " discard=" << o.discard
       << " quiet=" << o.quiet << " verbose=" << o.verbose << " ";
  optional("contrast", o.contrast);
  optional("brightness", o.brightness);
  optional("absolute", o.absolute);
  optional("pngLevel", o.pngLevel);
  text << "settings=" << o.settingsFile << " save=" << o.saveSettingsFile << " outDir=" << o.outDir
       << " module=" << o.modulePath << " reader=" << o.readerPath << " operands=";
  for (const std::string& operand : o.positional) text << operand << ",";
  return text.str();
}

bool Parse(std::vector<std::string> words, Options* options, std::string* error) {
  words.insert(words.begin(), "plughost");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  return ParseArgs(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(OptionRows, EachOptionTakesItsOwnField) {
  const struct {
    std::vector<std::string> words;
    std::function<void(Options*)> expected;  // on top of the command and operands alone
  } cases[] = {
      {{"-q"}, [](Options* o) { o->quiet = true; }},
      {{"--verbose"}, [](Options* o) { o->verbose = true; }},
      {{"--out-dir", "d"}, [](Options* o) { o->outDir = "d"; }},
      {{"--png-level=7"}, [](Options* o) { o->pngLevel = 7; }},
      {{"--contrast", "0.5"}, [](Options* o) { o->contrast = 0.5f; }},
      {{"--brightness", "-0.25"}, [](Options* o) { o->brightness = -0.25f; }},
      {{"--mode", "absolute"}, [](Options* o) { o->absolute = true; }},
      {{"--mode", "derived"}, [](Options* o) { o->absolute = false; }},
      {{"--settings", "s.bin"}, [](Options* o) { o->settingsFile = "s.bin"; }},
      {{"--save-settings", "t.bin"}, [](Options* o) { o->saveSettingsFile = "t.bin"; }},
      {{"--module", "m.flt"}, [](Options* o) { o->modulePath = "m.flt"; }},
      {{"--reader", "r.bmi"}, [](Options* o) { o->readerPath = "r.bmi"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words[0]);
    std::vector<std::string> words = {"filter", "in.png", "out.png"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    Options parsed, expected;
    std::string error;
    ASSERT_TRUE(Parse(words, &parsed, &error)) << error;
    expected.command = &kFilterCommand;
    expected.positional = {"in.png", "out.png"};
    c.expected(&expected);
    EXPECT_EQ(Fields(parsed), Fields(expected));
  }
  // Every option has its case above, but for --help and --version, which
  // answer instead of a command, and the two below.
  for (const KnownOption* option = OptionsBegin(); option != OptionsEnd(); ++option) {
    const std::string name = option->name;
    bool covered = name == "--help" || name == "--version" || name == "--json" || name == "--null";
    for (const auto& c : cases) {
      const std::string& word = c.words[0];
      covered = covered || word == name || word.rfind(name + "=", 0) == 0 ||
                (option->shortName != 0 && word == std::string("-") + option->shortName);
    }
    EXPECT_TRUE(covered) << name << " has no case here: which field does it take?";
  }
  // The two that belong to one command each.
  Options info, load;
  std::string error;
  ASSERT_TRUE(Parse({"info", "a.psd", "--json"}, &info, &error)) << error;
  EXPECT_TRUE(info.json);
  EXPECT_FALSE(info.discard);
  ASSERT_TRUE(Parse({"load", "a.psd", "--null"}, &load, &error)) << error;
  EXPECT_TRUE(load.discard);
  EXPECT_FALSE(load.json);
}

// The commands' rows stand in the order of their ids, which is the help's,
// and `help COMMAND` names every option the command takes, beyond those of
// every command (one its help leaves out is one its users can't find), and
// its usage lines no option it does not take.
TEST(CommandRows, EachCommandsHelpNamesItsOptions) {
  for (unsigned id = 0; id < kCommandCount; ++id) {
    const Command& command = CommandOf(static_cast<CommandId>(id));
    SCOPED_TRACE(command.name);
    EXPECT_EQ(static_cast<unsigned>(command.id), id);
    EXPECT_EQ(FindCommand(command.name), &command);
    const std::string help = CommandUsageText(command);
    const auto names = [](const std::string& text, const char* option) {
      return text.find(std::string(option) + " ") != std::string::npos ||
             text.find(std::string(option) + "]") != std::string::npos;
    };
    for (const KnownOption* option = OptionsBegin(); option != OptionsEnd(); ++option) {
      if (option->commands.IsEvery()) continue;
      if (option->commands.Has(command.id))
        EXPECT_TRUE(names(help, option->name)) << option->name << " is taken but not in the help";
      else
        EXPECT_FALSE(names(command.usage, option->name)) << option->name << " is in the usage but not taken";
    }
    // --module names what the row says it names, for the commands that take it.
    const KnownOption* module = OptionsBegin();
    while (std::string(module->name) != "--module") ++module;
    EXPECT_EQ(module->commands.Has(command.id), command.moduleOption != ModuleOption::kNotTaken);
  }
}

}  // namespace

