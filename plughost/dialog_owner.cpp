/*
 * Ties a host window's life to an object: the constructor creates the window and, on Windows,
 * centres it on the screen; the destructor destroys it.
 */
#include "dialog_owner.h"

#include <new>

#include "commands.h"
#include "platform/headless.h"

DialogOwner::DialogOwner() : window(CreateHostWindow(nullptr)) {
  // A constructor that throws gets no destructor call, so DestroyWindow is not reached with null.
  if (window == nullptr) throw std::bad_alloc();
#ifdef _WIN32
  RECT frame;
  if (GetWindowRect(window, &frame)) {
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
#endif
}

DialogOwner::~DialogOwner() { DestroyWindow(window); }

int FailWithoutDialogs(const std::string& command, const std::string& what) {
  return Fail(command + " shows " + what + ", which needs Windows");
}
