// The window plughost hands to a filter as its host window. It answers the
// two messages a filter sends during a pass: ProgressMessage draws a progress
// bar on stderr when stderr is a terminal, and AbortQueryMessage sets the
// filter's abort flag once the user has pressed Ctrl-C (SIGINT).
#pragma once

#include <string>

#include "platform/win.h"

// For tests and scripts: when this environment variable holds a row number,
// plughost raises SIGINT itself when the progress message for that row
// arrives, so an interrupted pass can be reproduced exactly.
constexpr const char* kInterruptAtRowVariable = "PLUGHOST_INTERRUPT_AT_ROW";

class FilterHostWindow {
 public:
  FilterHostWindow();
  ~FilterHostWindow();  // ends the progress bar's line, destroys the window
  FilterHostWindow(const FilterHostWindow&) = delete;
  FilterHostWindow& operator=(const FilterHostWindow&) = delete;

  // Creates the window and routes SIGINT to it; false when the system
  // would not make it, with its reason in `reason` (on Windows; elsewhere a
  // window fails only for want of memory, which throws std::bad_alloc).
  bool Create(std::string* reason);
  HWND Handle() const { return window; }

  // True once SIGINT arrived (during the pass or before it).
  static bool Interrupted();
  // The row of the pass whose abort query was answered with the flag set
  // (the row of the last progress message), or -1.
  long AbortedAtRow() const;

 private:
  HWND window = nullptr;
};
