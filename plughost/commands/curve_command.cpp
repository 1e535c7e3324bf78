// plughost curve [settings] OUT: runs the filter module over a ramp of all
// 65,536 input levels, gray so that both modes see the level itself, and
// writes the transfer curve as CSV, or as a plot when OUT ends in .png (any
// case).
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "commands/commands.h"
#include "commands/exit_status.h"
#include "commands/outcome.h"
#include "commands/output_format.h"
#include "modules/filter_pass.h"
#include "png/curve_plot.h"
#include "png/png_output.h"
#include "png/storage_rows.h"
#include "system/file_identity.h"

namespace {

constexpr int kSide = 256;  // 256 x 256 pixels, one for each level

std::string Title(const unsigned char* block) {
  float contrast = 0.0f, brightness = 0.0f;
  std::memcpy(&contrast, block + 8, sizeof contrast);  // the block is little-endian, as is the host
  std::memcpy(&brightness, block + 12, sizeof brightness);
  char title[96];
  std::snprintf(title, sizeof title, "CONTRAST %.2f BRIGHTNESS %.2f %s", static_cast<double>(contrast),
                static_cast<double>(brightness), block[4] != 0 ? "ABSOLUTE" : "DERIVED");
  return title;
}

// A 16-bit RGBA storage of gray levels 0 to 65535, row by row; null with
// the message when it can't be made.
StoragePtr LevelRamp(std::string* error) {
  const PngShape ramp{kSide, kSide, 1, 16, {}};  // gray, 16 bits
  StoragePtr storage;
  const PngRowSink sink = RgbaStorageSink(&storage, error);
  if (!sink.begin(ramp)) return nullptr;
  std::vector<uint16_t> row(kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) row[x] = static_cast<uint16_t>(y * kSide + x);
    if (!sink.row(y, row.data())) return nullptr;
  }
  return storage;
}

// The output level of each input level: the red of each pixel of the ramp
// after the pass. False with the message.
bool ReadCurve(BitmapStorage* storage, std::vector<uint16_t>* curve, std::string* error) {
  PngShape shape;
  PngRowSource rows;
  RgbaStorageRows(storage, 1, &shape, &rows, error);
  curve->assign(static_cast<size_t>(kSide) * kSide, 0);
  for (int y = 0; y < kSide; ++y)
    if (!rows(y, curve->data() + static_cast<size_t>(y) * kSide)) return false;
  return true;
}

std::string Csv(const std::vector<uint16_t>& curve) {
  std::string text = "input,output\n";
  for (size_t level = 0; level < curve.size(); ++level)
    text += std::to_string(level) + "," + std::to_string(curve[level]) + "\n";
  return text;
}

int RunCurve(const Options& options) {
  std::string error;
  unsigned char block[kSettingsBlockSize];
  if (!SettingsBlock(options, block, &error)) return FailLine(error);
  const std::string& outputName = options.positional[0];
  if (!options.settingsFile.empty() && SameFile(options.settingsFile, outputName))
    return FailLine(outputName + ": is the settings file it reads; nothing written");
  const char* doing = "running the filter";
  try {
    StoragePtr storage = LevelRamp(&error);
    if (storage == nullptr) return Fail(error);
    const Outcome pass = RunFilterPass(options, outputName, block, storage.get(), nullptr);
    if (pass.status != kExitSuccess) return FailLine(pass.message, pass.status);
    std::vector<uint16_t> curve;
    if (!ReadCurve(storage.get(), &curve, &error)) return Fail(error);

    doing = "writing the curve";
    OutputFile output(outputName);
    bool written = false;
    if (NamesPng(outputName)) {
      const Raster plot = PlotCurve(curve, Title(block));
      written = WritePngOutput(&output, plot, RasterRows(plot), options, &error);
    } else {
      const std::string csv = Csv(curve);
      written = output.Write(csv.data(), csv.size(), &error);
    }
    if (!written || !output.Commit(&error)) return FailLine(error);
  } catch (const std::bad_alloc&) {
    return FailLine(OutOfMemory(outputName, doing).message);
  }
  return kExitSuccess;
}

}  // namespace

constexpr Command kCurveCommand{
    CommandId::kCurve, "curve", RunCurve, Operands::kOutput, ModuleOption::kNamesTheFilter,
    "  plughost curve [settings] OUT.csv|OUT.png [--png-level N]\n"
    "      run the filter over all 65,536 input levels and write its transfer\n"
    "      curve: a CSV of input,output, or a plot for a .png\n"};
