/*
 * Runs a filter over a bitmap in the caller's storage and turns what happened into an Outcome. The
 * session loads the module and the settings first; the host window then exists only around
 * ApplyFilter, and the settings are read back only after a pass that answered 1.
 */
#include "modules/filter_pass.h"

#include "commands/exit_status.h"
#include "host/flt.h"
#include "host/standin.h"
#include "modules/filter_session.h"
#include "modules/host_window.h"
#include "system/console.h"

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
    // This scope ends the window, and with it the progress line and the SIGINT routing, before an
    // outcome is returned. The aborted row must be read inside it, because the window's destructor
    // resets the state it comes from.
    FilterHostWindow window;
    if (!window.Create(&error))
      return Outcome{kExitFailure, subject + ": cannot make the window the filter reports to: " + error};
    filter->SetSource(&bitmap);
    result = filter->ApplyFilter(window.Handle());
    // The bitmap is destroyed before the filter, which was declared earlier, so the filter must
    // not keep a pointer to it.
    filter->SetSource(nullptr);
    abortedAtRow = window.AbortedAtRow();
  }
  // Tested before the result: an interrupt counts even when the filter ran to its end and answered
  // 1. The row is named only if the filter saw the abort flag and answered 0.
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
