/*
 * Opens the output, then lets WritePngRows pull rows from the source into its stream. A callback
 * after each row moves the progress bar and, at the halfway row, runs the test hooks: first the
 * signal, then the pause. The time reported includes producing the rows, since they are asked for
 * while writing.
 */
#include "png/png_output.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "system/console.h"
#include "system/ending_signals.h"
#include "system/pause_hook.h"
#include "system/system_io.h"

bool WritePngOutput(OutputFile* output, const PngShape& shape, const PngRowSource& rows,
                    const Options& options, std::string* error) {
  if (!output->Open(error)) return false;
  const char* signal = std::getenv(kSignalWhileWritingVariable);
  const std::string signalName = signal != nullptr ? signal : "";
  ProgressBar bar("writing");
  PngWriteOptions png;
  png.level = options.pngLevel.value_or(kFastPngLevel);
  png.onRow = [&](int done, int rows) {
    bar.Update(done, rows);
    // Rounding up makes this hold for exactly one row, 3 of 5 or 1 of 1.
    if (done != (rows + 1) / 2) return;
    if (!signalName.empty()) RaiseNamedSignal(signalName);
    if (PauseWanted("write")) PauseHere();
  };
  const auto start = std::chrono::steady_clock::now();
  if (!WritePngRows(output->Stream(), output->Name(), shape, rows, png, error)) return false;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!Verbose()) return true;
  char line[160];
  std::snprintf(line, sizeof line, "%dx%d, %d bits, %d channel(s), level %d, %lld bytes in %.3f s",
                shape.width, shape.height, shape.bitDepth, shape.channels, png.level,
                StreamPosition(output->Stream()), seconds);
  Detail("wrote " + output->Name() + ": " + line);
  return true;
}
