/*
 * Makes the host window that owns a module's dialogs, destroys it with its object, and words the
 * failures for commands that can't show a dialog.
 */
#include "modules/dialog_owner.h"

#include "commands/commands.h"
#include "platform/headless.h"

bool DialogOwner::Create() {
  window = CreateHostWindow(nullptr);
  if (window == nullptr) return false;
#ifdef _WIN32
  RECT frame;
  // Centring is optional: without the rectangle the window stays where it was made and Create
  // still succeeds.
  if (GetWindowRect(window, &frame)) {
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // A window 300 wide on a screen 1920 wide goes to x = 810. SWP_NOSIZE makes the two zeros for
    // the size ignored.
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
#endif
  return true;
}

DialogOwner::~DialogOwner() {
  if (window != nullptr) DestroyWindow(window);
}

int FailWithoutDialogs(const std::string& command, const std::string& what) {
  return Fail(command + " shows " + what + ", which needs Windows");
}

int FailWithoutOwner(const std::string& command, const std::string& what) {
  return Fail(command + " cannot show " + what +
              ": no window can be made here (a dialog needs a desktop)");
}
