// SendMessageA: dialogs get the message through their dialog procedure,
// plain windows through their window procedure, buttons answer their check
// state; anything else answers 0.
#include "dialog_controls.h"

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(window)) return 0;
  if (window->isDialog) return window->dialogProc(window, message, wParam, lParam);
  if (window->windowProc) return window->windowProc(window, message, wParam, lParam);
  if (IsButton(window)) {
    if (message == BM_GETCHECK) return window->check;
    if (message == BM_SETCHECK) {
      window->check = static_cast<int>(wParam);
      return 0;
    }
    return 0;
  }
  if (!window->parent) return DefWindowProcA(window, message, wParam, lParam);
  return 0;
}
