// Each option, given to a command it belongs to, lands in its own field of
// the options and touches no other: a row that took its value into the
// wrong field, or into none, fails here by name.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/args.h"

namespace {

// Every field of the options as text, so that two sets compare whole.
std::string Fields(const Options& o) {
  std::ostringstream text;
  const auto optional = [&](const char* name, const auto& value) {
    text << name << "=";
    if (value) text << *value;
    text << " ";
  };
  text << "command=" << o.command << " json=" << o.json << " discard=" << o.discard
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
    expected.command = "filter";
    expected.positional = {"in.png", "out.png"};
    c.expected(&expected);
    EXPECT_EQ(Fields(parsed), Fields(expected));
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

}  // namespace
