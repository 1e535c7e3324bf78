// plughost load FILE.psd OUT.png|--null: loads the document through the
// reader module and writes the storage as an 8-bit PNG (gray, RGB or
// palette). The PNG appears only when it is complete.
#include "commands.h"
#include "output_file.h"
#include "png_io.h"
#include "reader_session.h"
#include "storage_raster.h"

bool WritePngFile(const std::string& path, const Raster& raster, std::string* error) {
  OutputFile output(path);
  return WritePng(output.TempPath(), raster, error) && output.Commit(error);
}

int RunLoad(const Options& options) {
  ReaderSession reader;
  std::string error;
  if (!reader.Open(ReaderModulePath(options), &error)) return Fail(error);
  BitmapInfo info;
  StoragePtr storage = reader.Load(options.positional[0], &info, &error);
  if (storage == nullptr) return Fail(error);
  if (options.discard) return 0;
  Raster raster;
  if (!DocumentRaster(storage.get(), &raster, &error) ||
      !WritePngFile(options.positional[1], raster, &error))
    return Fail(error);
  return 0;
}
