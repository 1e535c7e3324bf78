// Runs a module's modal dialog for real: the dialog call runs on the test's
// thread while a helper thread waits for the dialog to show and drives it
// with messages, as a user's clicks and keys would.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace wintest {

struct DialogOutcome {
  INT_PTR answer = 0;  // what the dialog call answered
  bool shown = false;  // the dialog appeared and was handed to the driver
  bool endedByDrive = false;  // it closed after `drive` without the fallback cancel
};

// `open` shows the dialog modally on this thread; `drive` gets the dialog
// window on the helper thread and should end it. A dialog that is still open
// a few seconds after `drive` returns is cancelled, so a failing test ends.
DialogOutcome RunModal(const std::function<INT_PTR()>& open,
                       const std::function<void(HWND)>& drive);

// A visible top-level window to own the dialogs, at a known place.
class HostWindow {
 public:
  HostWindow(int x, int y, int width, int height);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  HWND Handle() const { return window; }

 private:
  HWND window;
};

// Control helpers usable from the driver thread.
std::string WindowClass(HWND window);
std::string WindowText(HWND window);
// The window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window);
// Dialog units to pixels of this dialog, through MapDialogRect.
RECT DialogUnitsToPixels(HWND dialog, int x, int y, int cx, int cy);

}  // namespace wintest
