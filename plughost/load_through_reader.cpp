/*
 * Loads one document through a reader session that the caller owns, opening the module on first
 * use so that later calls with the same session reuse it.
 */
#include "load_through_reader.h"

#include "commands.h"
#include "console.h"
#include "exit_status.h"
#include "reader_report.h"

Outcome LoadThroughReader(const Options& options, const InputFile& input, ReaderSession* reader,
                          BitmapInfo* info, StoragePtr* storage) {
  std::string error;
  if (!reader->IsOpen() && !reader->Open(ReaderModulePath(options), &error))
    return Outcome{kExitFailure, error};
  Detail("reader " + reader->ModulePath() + ": LoadDocument(" + input.Path() + ")");
  *storage = reader->Load(input.Path(), info, &error);
  // The storage is null on this path; the refusal is built from both the shown name and the real
  // path.
  if (*storage == nullptr) return ReaderRefusal(input.Shown(), input.Path(), error);
  return Outcome{};
}
