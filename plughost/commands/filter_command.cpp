// plughost filter IN OUT.png: runs the contrast filter module over a PNG or a
// document loaded through the reader, through the host's filter protocol,
// and writes the result as a 16-bit PNG.
//
// The output holds exactly the 16-bit values the storage holds after the
// pass. It is gray when the input was gray (a gray PNG, or a grayscale
// document) and red, green and blue are still equal everywhere after the
// pass; otherwise RGB. Alpha is written, as read, when the input PNG had
// alpha; documents give none.
#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "commands/batch.h"
#include "commands/commands.h"
#include "commands/exit_status.h"
#include "documents/document_facts.h"
#include "host/standin.h"
#include "modules/filter_pass.h"
#include "modules/load_through_reader.h"
#include "modules/reader_session.h"
#include "png/png_output.h"
#include "png/storage_rows.h"
#include "system/input_file.h"
#include "system/system_io.h"

namespace {

// The input in a 16-bit RGBA storage, and whether it was gray and had alpha.
struct Input {
  StoragePtr storage;
  bool gray = false;
  bool alpha = false;
};

// Why the file at `path` could not be opened or read, the failed call's
// reason being `why`: plughost's own look at the path says it when it
// explains it (a folder, a file gone), else that reason.
std::string Unreadable(const std::string& path, const std::string& why) {
  const DocumentFacts facts = InspectDocument(path, StandInReserveLimit());
  return facts.opened ? "cannot be read (" + why + ")" : PlainReason(facts);
}

Outcome LoadInput(const Options& options, const InputFile& source, Input* input,
                  Activity* activity) {
  std::string error;
  const std::string& path = source.Path();
  uint8_t signature[8] = {0};
  FILE* file = OpenStream(path, "rb");
  if (file == nullptr)
    return Outcome{kExitFailure, source.Shown() + ": " + Unreadable(path, LastSystemError())};
  const size_t got = std::fread(signature, 1, sizeof signature, file);
  // A folder goes to the reader as anything else that is not a PNG does,
  // and its refusal says why.
  const std::string readError = ReadFailure(file, path);
  std::fclose(file);
  if (!readError.empty())
    return Outcome{kExitFailure, source.Shown() + ": " + Unreadable(path, readError)};
  if (HasPngSignature(signature, got)) {
    activity->Now("reading the PNG");
    std::string refusal;  // the storage's
    PngRowSink sink = RgbaStorageSink(&input->storage, &refusal);
    const auto makeStorage = sink.begin;
    sink.begin = [&](const PngShape& shape) {
      input->gray = shape.channels <= 2;
      input->alpha = shape.channels == 2 || shape.channels == 4;
      return makeStorage(shape);
    };
    if (ReadPngRows(path, sink, &error)) return Outcome{};
    input->storage.reset();
    if (error.empty()) return Outcome{kExitFailure, refusal};
    // The codec's message begins with the path it read; the name as shown
    // takes the path's place.
    return Outcome{kExitFailure, source.Shown() + error.substr(std::min(error.size(), path.size()))};
  }
  // Anything else is handed to the reader module as a document.
  activity->Now("loading the document");
  ReaderSession reader;
  BitmapInfo info;
  StoragePtr document;
  const Outcome loaded = LoadThroughReader(options, source, &reader, &info, &document);
  if (loaded.status != kExitSuccess) return loaded;
  input->gray = info.type == kImageTypeGray8;
  // The pass runs over this 16-bit copy; the document's own storage ends here.
  input->storage = RgbaStorageFromStorage(document.get(), &error);
  document.reset();
  return Outcome{input->storage != nullptr ? kExitSuccess : kExitFailure, error};
}

// The filtered storage as a 16-bit PNG, and the filter's settings block when
// asked for; both files appear together, and only when both are complete.
Outcome WriteOutputs(const Options& options, const Input& input, const std::string& outputName,
                     const unsigned char* saved, Activity* activity) {
  activity->Now("writing the PNG");
  std::string error;
  const bool gray = input.gray && StorageIsGray(input.storage.get());
  const int channels = (gray ? 1 : 3) + (input.alpha ? 1 : 0);
  PngShape shape;
  PngRowSource rows;
  RgbaStorageRows(input.storage.get(), channels, &shape, &rows, &error);
  OutputFile png(outputName);
  if (!WritePngOutput(&png, shape, rows, options, &error)) return Outcome{kExitFailure, error};
  if (!options.saveSettingsFile.empty()) {
    activity->Now("writing the settings file");
    OutputFile settings(options.saveSettingsFile);
    // Both are written out before either takes its place.
    if (!settings.Write(saved, kSettingsBlockSize, &error) || !png.Finish(&error) ||
        !settings.Finish(&error))
      return Outcome{kExitFailure, error};
    // The small settings file takes its place first, so that what it
    // replaced can be put back should the PNG then fail to take its own.
    const PathInfo before = InspectPath(options.saveSettingsFile);
    std::vector<uint8_t> replaced;
    const bool kept = before.kind == PathKind::kRegular && ReadWholeFile(before.resolved, &replaced);
    if (!settings.Place(&error)) return Outcome{kExitFailure, error};
    if (!png.Place(&error)) {
      if (kept) {
        std::string ignored;
        OutputFile restored(options.saveSettingsFile);
        if (restored.Write(replaced.data(), replaced.size(), &ignored)) restored.Commit(&ignored);
      } else if (before.kind == PathKind::kMissing) {
        RemoveFile(before.resolved);
      }
      return Outcome{kExitFailure, error};
    }
    return Outcome{};
  }
  if (!png.Commit(&error)) return Outcome{kExitFailure, error};
  return Outcome{};
}

Outcome FilterOne(const Options& options, const unsigned char* block, const std::string& name,
                  const std::string& outputName, Activity* activity) {
  activity->Now("reading the input");
  std::string error;
  InputFile source(name);
  if (!source.OpenExisting(&error)) return Outcome{kExitFailure, error};
  Input input;
  Outcome outcome = LoadInput(options, source, &input, activity);
  if (outcome.status != kExitSuccess) return outcome;
  unsigned char saved[kSettingsBlockSize];
  activity->Now("running the filter");
  outcome = RunFilterPass(options, source.Shown(), block, input.storage.get(),
                          options.saveSettingsFile.empty() ? nullptr : saved);
  if (outcome.status != kExitSuccess) return outcome;
  return WriteOutputs(options, input, outputName, saved, activity);
}

int RunFilter(const Options& options) {
  std::string error;
  unsigned char block[kSettingsBlockSize];
  if (!SettingsBlock(options, block, &error)) return FailLine(error);
  return ConvertAll(options, [&](const std::string& input, const std::string& output,
                                 Activity* activity) {
    return FilterOne(options, block, input, output, activity);
  });
}

}  // namespace

constexpr Command kFilterCommand{
    CommandId::kFilter, "filter", RunFilter, Operands::kInputThenOutput,
    ModuleOption::kNamesTheFilter,
    "  plughost filter IN OUT.png [settings] [--save-settings FILE] [--png-level N]\n"
    "  plughost filter IN... --out-dir DIR [settings] [--png-level N]\n"
    "      run the contrast filter over IN (a PNG, or a document loaded through\n"
    "      the reader) and write a 16-bit PNG: gray when IN was gray, else RGB,\n"
    "      with alpha when IN had it. --save-settings writes the 16-byte block\n"
    "      the filter answers. Ctrl-C stops the pass; nothing is written.\n"};
