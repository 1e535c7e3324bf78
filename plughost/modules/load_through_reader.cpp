/*
 * Opens the reader module on first use, loads one document through it and turns a missing storage
 * into the refusal's outcome.
 */
#include "modules/load_through_reader.h"

#include "commands/commands.h"
#include "commands/exit_status.h"
#include "host/standin.h"
#include "modules/reader_report.h"
#include "system/console.h"
#include "system/pause_hook.h"

Outcome LoadThroughReader(const Options& options, const InputFile& input, ReaderSession* reader,
                          BitmapInfo* info, StoragePtr* storage) {
  std::string error;
  if (!reader->IsOpen() && !reader->Open(ReaderModulePath(options), &error))
    return Outcome{kExitFailure, error};
  Detail("reader " + reader->ModulePath() + ": LoadDocument(" + input.Path() + ")");
  // Arranges the pause from inside the load, when the reader writes row 0.
  if (PauseWanted("load")) StandInCallAtWriteRow(0, [] { PauseHere(); });
  *storage = reader->Load(input.Path(), info, &error);
  // Taken back before the result is judged, so that a later load does not pause on this callback,
  // whether this one succeeded or not.
  StandInCallAtWriteRow(-1, nullptr);
  if (*storage == nullptr) return ReaderRefusal(input.Shown(), input.Path(), error);
  return Outcome{};
}
