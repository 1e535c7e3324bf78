// plughost load FILE.psd OUT.png|--null, or FILE.psd... --out-dir DIR: loads
// each document through the reader module and writes the storage as an
// 8-bit PNG (gray, RGB or palette). A PNG appears only when it is complete.
// A document whose layers use what the reader leaves out gets a note that
// says what it was drawn without.
#include "commands/batch.h"
#include "commands/commands.h"
#include "commands/exit_status.h"
#include "documents/document_facts.h"
#include "documents/layer_features_text.h"
#include "host/standin.h"
#include "modules/load_through_reader.h"
#include "modules/reader_session.h"
#include "png/png_output.h"
#include "png/storage_rows.h"
#include "system/input_file.h"

namespace {

// What the reader left out of the document it loaded (layer_features_text.h),
// from plughost's own walk over its layer records; false with the line of a
// failure to read it.
bool LeftOutNote(const InputFile& input, std::string* note, std::string* error) {
  const DocumentFacts facts =
      InspectDocument(input.Path(), StandInReserveLimit(), Inspection::kLayerRecordsOnly);
  if (!facts.opened || !facts.readError.empty()) {
    *error = input.Shown() + ": " + PlainReason(facts);
    return false;
  }
  *note = LayerFeatureNote(input.Shown(), facts.layerFeatures);
  return true;
}

// `reader` is the batch's: opened for the first file that exists (and again
// after a failure to open), then kept, so that the module stays loaded and
// one reader loads every file, as the host keeps them over many loads.
Outcome LoadOne(const Options& options, ReaderSession& reader, const std::string& name,
                const std::string& outputName, Activity* activity) {
  activity->Now("loading the document");
  std::string error;
  InputFile input(name);
  if (!input.OpenExisting(&error)) return Outcome{kExitFailure, error};
  BitmapInfo info;
  StoragePtr storage;
  const Outcome loaded = LoadThroughReader(options, input, &reader, &info, &storage);
  if (loaded.status != kExitSuccess) return loaded;
  // --quiet prints no note, so the layers are not read again for one.
  std::string note;
  if (!options.quiet) {
    activity->Now("looking at the document's layers");
    if (!LeftOutNote(input, &note, &error)) return Outcome{kExitFailure, error};
  }
  if (outputName.empty()) return Outcome{kExitSuccess, "", note};
  if (info.width == 0 || info.height == 0)
    return Outcome{kExitFailure, input.Shown() + ": has no pixels (" + std::to_string(info.width) +
                                     " x " + std::to_string(info.height) + "); a PNG needs one at least"};
  activity->Now("writing the PNG");
  PngShape shape;
  PngRowSource rows;
  OutputFile output(outputName);
  if (!DocumentRows(storage.get(), &shape, &rows, &error) ||
      !WritePngOutput(&output, shape, rows, options, &error) || !output.Commit(&error))
    return Outcome{kExitFailure, error};
  return Outcome{kExitSuccess, "", note};
}

int RunLoad(const Options& options) {
  ReaderSession reader;
  return ConvertAll(options, [&](const std::string& input, const std::string& output,
                                 Activity* activity) {
    return LoadOne(options, reader, input, output, activity);
  });
}

}  // namespace

constexpr Command kLoadCommand{
    CommandId::kLoad, "load", RunLoad, Operands::kInputThenOutput, ModuleOption::kNamesTheReader,
    "  plughost load FILE.psd OUT.png [--png-level N] [--reader PATH]\n"
    "  plughost load FILE.psd... --out-dir DIR [--png-level N] [--reader PATH]\n"
    "  plughost load FILE.psd... --null [--reader PATH]\n"
    "      load each document through the reader and write it as an 8-bit PNG:\n"
    "      gray, RGB or palette as the document is (--out-dir: each into DIR\n"
    "      under its own name; --null: load and discard)\n"};
