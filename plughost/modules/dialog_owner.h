// The window plughost hands a module as the owner of the module's own
// dialogs (the filter's setup dialog, an About box). It is a plain host
// window with no filter pass to answer for, so Ctrl-C keeps its usual effect
// while a dialog is open: plughost ends, having written nothing.
#pragma once

#include <string>

#include "platform/win.h"

// Off Windows the modules' dialogs have no screen to show on.
#ifdef _WIN32
constexpr bool kModuleDialogsShown = true;
#else
constexpr bool kModuleDialogsShown = false;
#endif

class DialogOwner {
 public:
  DialogOwner() = default;
  ~DialogOwner();
  DialogOwner(const DialogOwner&) = delete;
  DialogOwner& operator=(const DialogOwner&) = delete;

  // Creates the window, centred on the screen so that a dialog centred over
  // it is too; false when none can be made, as in a session without a
  // desktop.
  bool Create();
  HWND Handle() const { return window; }

 private:
  HWND window = nullptr;
};

// "plughost: COMMAND shows WHAT, which needs Windows" on stderr; answers 1.
int FailWithoutDialogs(const std::string& command, const std::string& what);
// "plughost: COMMAND cannot show WHAT: ..." for an owner that could not be
// made; answers 1.
int FailWithoutOwner(const std::string& command, const std::string& what);
