// plughost filter IN OUT.png: runs the contrast filter module over a PNG or a
// document loaded through the reader, through the host's filter protocol,
// and writes the result as a 16-bit PNG.
//
// The output holds exactly the 16-bit values the storage holds after the
// pass. It is gray when the input was gray (a gray PNG, or a grayscale
// document) and red, green and blue are still equal everywhere, which the
// filter keeps them; otherwise RGB. Alpha is written, as read, when the input
// PNG had alpha; documents give none.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "host/flt.h"
#include "host/standin.h"
#include "host_window.h"
#include "module_paths.h"
#include "module_session.h"
#include "output_file.h"
#include "reader_session.h"
#include "storage_raster.h"

namespace {

constexpr size_t kBlockSize = 16;
constexpr uint32_t kSettingsVersion = 100;
constexpr int kInterruptedStatus = 130;  // as a shell reports a process ended by SIGINT

void PutWord(unsigned char* at, uint32_t word) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(word >> (8 * i));
}

uint32_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The settings block from the options: version 100, mode, contrast and
// brightness, little-endian.
void BlockFromOptions(const Options& options, unsigned char* block) {
  PutWord(block, kSettingsVersion);
  PutWord(block + 4, options.absolute.value_or(false) ? 1 : 0);
  PutWord(block + 8, FloatBits(options.contrast.value_or(0.0f)));
  PutWord(block + 12, FloatBits(options.brightness.value_or(0.0f)));
}

// The input in a 16-bit RGBA storage, and whether it was gray and had alpha.
struct Input {
  StoragePtr storage;
  bool gray = false;
  bool alpha = false;
};

bool LoadInput(const Options& options, Input* input, std::string* error) {
  const std::string& path = options.positional[0];
  uint8_t signature[8] = {0};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot open " + path;
    return false;
  }
  const size_t got = std::fread(signature, 1, sizeof signature, file);
  std::fclose(file);
  if (HasPngSignature(signature, got)) {
    Raster raster;
    if (!ReadPng(path, &raster, error)) return false;
    input->gray = raster.channels <= 2;
    input->alpha = raster.channels == 2 || raster.channels == 4;
    input->storage = RgbaStorageFromRaster(raster, error);
    return input->storage != nullptr;
  }
  // Anything else is handed to the reader module as a document.
  ReaderSession reader;
  if (!reader.Open(ReaderModulePath(options), error)) return false;
  BitmapInfo info;
  StoragePtr document = reader.Load(path, &info, error);
  if (document == nullptr) return false;
  input->gray = info.type == kImageTypeGray8;
  input->storage = RgbaStorageFromStorage(document.get(), error);
  return input->storage != nullptr;
}

}  // namespace

int RunFilter(const Options& options) {
  std::string error;
  unsigned char block[kBlockSize];
  if (!options.settingsFile.empty()) {
    if (!ReadFilePrefix(options.settingsFile, block, sizeof block, &error)) return Fail(error);
  } else {
    BlockFromOptions(options, block);
  }

  ModuleSession module;
  if (!module.OpenKind(ModulePath(options.modulePath, kFilterModuleName), kSuperClassImageFilter,
                       &error))
    return Fail(error);
  PluginObject<ImageFilter> filter;
  filter.Reset(static_cast<ImageFilter*>(module.CreateObject(&error)));
  if (filter.Get() == nullptr) return Fail(error);
  if (filter->LoadSettings(block) != 1) {
    uint32_t version = 0;
    for (int i = 3; i >= 0; --i) version = version << 8 | block[i];
    return Fail("the filter refused the settings block (version word " + std::to_string(version) +
                ", it takes " + std::to_string(kSettingsVersion) + ")");
  }

  Input input;
  if (!LoadInput(options, &input, &error)) return Fail(error);

  Bitmap bitmap(StandInManager(), input.storage.get());
  int result = 0;
  long abortedAtRow = -1;
  {
    FilterHostWindow window;
    if (!window.Create()) return Fail("cannot create the host window");
    filter->SetSource(&bitmap);
    result = filter->ApplyFilter(window.Handle());
    filter->SetSource(nullptr);
    abortedAtRow = window.AbortedAtRow();
  }
  if (FilterHostWindow::Interrupted()) {
    if (abortedAtRow >= 0 && result == 0)
      std::fprintf(stderr, "plughost: interrupted; the filter stopped at row %ld; nothing written\n",
                   abortedAtRow);
    else
      std::fprintf(stderr, "plughost: interrupted; nothing written\n");
    return kInterruptedStatus;
  }
  if (result != 1) return Fail("the filter answered " + std::to_string(result) + "; nothing written");

  const bool gray = input.gray && StorageIsGray(input.storage.get());
  const int channels = (gray ? 1 : 3) + (input.alpha ? 1 : 0);
  Raster raster;
  if (!RasterFromRgbaStorage(input.storage.get(), channels, &raster, &error)) return Fail(error);

  // Both files appear together, and only when both are complete.
  OutputFile png(options.positional[1]);
  if (!WritePng(png.TempPath(), raster, &error)) return Fail(error);
  if (!options.saveSettingsFile.empty()) {
    const int size = filter->SettingsSize();
    unsigned char saved[kBlockSize];
    if (size != static_cast<int>(kBlockSize) || filter->SaveSettings(saved) != 1)
      return Fail("the filter gave no settings block");
    OutputFile settings(options.saveSettingsFile);
    if (!settings.Write(saved, sizeof saved, &error) ||
        !png.Commit(&error) || !settings.Commit(&error))
      return Fail(error);
    return 0;
  }
  if (!png.Commit(&error)) return Fail(error);
  return 0;
}
