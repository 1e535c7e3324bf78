// plughost filter IN OUT.png: runs the contrast filter module over a PNG or a
// document loaded through the reader, through the host's filter protocol,
// and writes the result as a 16-bit PNG.
//
// The output holds exactly the 16-bit values the storage holds after the
// pass. It is gray when the input was gray (a gray PNG, or a grayscale
// document) and red, green and blue are still equal everywhere, which the
// filter keeps them; otherwise RGB. Alpha is written, as read, when the input
// PNG had alpha; documents give none.
#include <algorithm>
#include <cstdio>
#include <new>

#include "batch.h"
#include "commands.h"
#include "console.h"
#include "document_facts.h"
#include "exit_status.h"
#include "filter_pass.h"
#include "filter_session.h"
#include "host/flt.h"
#include "host/standin.h"
#include "host_window.h"
#include "input_file.h"
#include "module_paths.h"
#include "module_session.h"
#include "png_output.h"
#include "reader_session.h"
#include "storage_raster.h"
#include "system_io.h"

namespace {

// The input in a 16-bit RGBA storage, and whether it was gray and had alpha.
struct Input {
  StoragePtr storage;
  bool gray = false;
  bool alpha = false;
};

Outcome LoadInput(const Options& options, const InputFile& source, Input* input,
                  Activity* activity) {
  std::string error;
  const std::string& path = source.Path();
  uint8_t signature[8] = {0};
  FILE* file = OpenStream(path, "rb");
  if (file == nullptr)
    return Outcome{kExitFailure, source.Shown() + ": " + PlainReason(InspectDocument(path))};
  const size_t got = std::fread(signature, 1, sizeof signature, file);
  std::fclose(file);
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
    // The PNG's own error names the path it read.
    return Outcome{kExitFailure, source.Shown() + error.substr(std::min(error.size(), path.size()))};
  }
  // Anything else is handed to the reader module as a document.
  activity->Now("loading the document");
  ReaderSession reader;
  if (!reader.Open(ReaderModulePath(options), &error)) return Outcome{kExitFailure, error};
  BitmapInfo info;
  Detail("reader " + reader.ModulePath() + ": LoadDocument(" + path + ")");
  StoragePtr document = reader.Load(path, &info, &error);
  if (document == nullptr) return ReaderRefusal(source.Shown(), path, error);
  input->gray = info.type == kImageTypeGray8;
  input->storage = RgbaStorageFromStorage(document.get(), &error);
  document.reset();  // the copy is all the filter needs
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
        !settings.Finish(&error) || !png.Place(&error) || !settings.Place(&error))
      return Outcome{kExitFailure, error};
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

}  // namespace

Outcome RunFilterPass(const Options& options, const std::string& subject, const unsigned char* block,
                      BitmapStorage* storage, unsigned char* saved) {
  std::string error;
  FilterSession filter;
  if (!filter.Open(options, block, &error))
    // A module that can't be loaded is the line about it; past that, the
    // failure is this file's.
    return Outcome{kExitFailure, filter.ModuleLoaded() ? subject + ": " + error : error};

  Detail("filter " + filter.ModulePath() +
         ": LoadSettings, SetSource, ApplyFilter" + (saved != nullptr ? ", SaveSettings" : ""));
  Bitmap bitmap(StandInManager(), storage);
  int result = 0;
  long abortedAtRow = -1;
  {
    FilterHostWindow window;
    if (!window.Create(&error))
      return Outcome{kExitFailure, subject + ": cannot make the window the filter reports to: " + error};
    filter->SetSource(&bitmap);
    result = filter->ApplyFilter(window.Handle());
    filter->SetSource(nullptr);
    abortedAtRow = window.AbortedAtRow();
  }
  if (FilterHostWindow::Interrupted()) {
    if (abortedAtRow >= 0 && result == 0)
      return Outcome{kExitInterrupted, "plughost: interrupted; the filter stopped at row " +
                                           std::to_string(abortedAtRow) + "; nothing written"};
    return Outcome{kExitInterrupted, "plughost: interrupted; nothing written"};
  }
  if (result != 1)
    return Outcome{kExitFailure,
                   subject + ": the filter answered " + std::to_string(result) + "; nothing written"};
  if (saved != nullptr && !filter.Save(saved))
    return Outcome{kExitFailure, subject + ": the filter gave no settings block"};
  return Outcome{};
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
