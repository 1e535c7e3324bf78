// What the commands share.
#include "commands/commands.h"

#include <cstdio>
#include <iterator>

#include "commands/exit_status.h"
#include "modules/module_paths.h"
#include "system/console.h"

namespace {

constexpr Command kCommands[] = {
    {"describe", RunDescribe,
     "  plughost describe MODULE\n"
     "      load a plug-in module as the host does and print every answer of its\n"
     "      exports, its class descriptor and its object, in the host's order\n"},
    {"info", RunInfo,
     "  plughost info FILE.psd... [--json] [--reader PATH]\n"
     "      what each document is: colour mode, bits per channel, channels, size,\n"
     "      layers, merged image, compression, whether the reader takes it, and\n"
     "      the width, height and host image type the reader's ReadImageInfo\n"
     "      answers (--json: one object a line; a failure as {\"file\":..,\"error\":..})\n"},
    {"load", RunLoad,
     "  plughost load FILE.psd OUT.png [--png-level N] [--reader PATH]\n"
     "  plughost load FILE.psd... --out-dir DIR [--png-level N] [--reader PATH]\n"
     "  plughost load FILE.psd... --null [--reader PATH]\n"
     "      load each document through the reader and write it as an 8-bit PNG:\n"
     "      gray, RGB or palette as the document is (--out-dir: each into DIR\n"
     "      under its own name; --null: load and discard)\n"},
    {"filter", RunFilter,
     "  plughost filter IN OUT.png [settings] [--save-settings FILE]\n"
     "  plughost filter IN... --out-dir DIR [settings]\n"
     "      run the contrast filter over IN (a PNG, or a document loaded through\n"
     "      the reader) and write a 16-bit PNG: gray when IN was gray, else RGB,\n"
     "      with alpha when IN had it. --save-settings writes the 16-byte block\n"
     "      the filter answers. Ctrl-C stops the pass; nothing is written.\n"},
    {"curve", RunCurve,
     "  plughost curve [settings] OUT.csv|OUT.png\n"
     "      run the filter over all 65,536 input levels and write its transfer\n"
     "      curve: a CSV of input,output, or a plot for a .png\n"},
    {"setup", RunSetup,
     "  plughost setup [settings] [--save-settings FILE]\n"
     "      show the filter's own setup dialog (--module PATH names the filter),\n"
     "      starting from the settings; on OK print the settings it answers, as\n"
     "      options, and with --save-settings write its 16-byte block to FILE;\n"
     "      on Cancel nothing is written and the status is 1\n"},
    {"about", RunAbout,
     "  plughost about MODULE\n"
     "      show the About box of the module's reader or filter\n"
     "      (setup and about need Windows)\n"},
};

}  // namespace

const Command* FindCommand(const std::string& name) {
  for (const Command& command : kCommands)
    if (name == command.name) return &command;
  return nullptr;
}

const Command* CommandsBegin() { return std::begin(kCommands); }
const Command* CommandsEnd() { return std::end(kCommands); }

int Fail(const std::string& message) {
  PrintFormatted(stderr, "plughost: %s\n", message.c_str());
  return kExitFailure;
}

int FailLine(const std::string& line, int status) {
  PrintFormatted(stderr, "%s\n", line.c_str());
  return status;
}

std::string ReaderModulePath(const Options& options) {
  // info and load take the reader from --reader or --module; filter's and
  // curve's --module names the filter.
  std::string chosen = options.readerPath;
  if (chosen.empty() && options.command != "filter" && options.command != "curve")
    chosen = options.modulePath;
  return ModulePath(chosen, kReaderModuleName);
}
