// Custom controls on Windows itself: "CustEdit" and "SpinnerControl" are
// registered as global window classes; a spinner's state hangs on its window
// as a property and is freed when the window goes.
#include <new>

#include "custom_controls.h"

namespace {

const char kSpinnerProperty[] = "HostSpinnerState";

LRESULT CALLBACK SpinnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) {
    delete static_cast<StandInSpinnerState*>(RemovePropA(window, kSpinnerProperty));
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterOnce(HINSTANCE module, const char* name, WNDPROC proc) {
  WNDCLASSA windowClass = {};
  if (GetClassInfoA(module, name, &windowClass)) return;
  windowClass.style = CS_GLOBALCLASS;
  windowClass.lpfnWndProc = proc;
  windowClass.hInstance = module;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name;
  RegisterClassA(&windowClass);
}

}  // namespace

BOOL CenterOver(HWND window, HWND over) {
  RECT inner, outer;
  if (!GetWindowRect(window, &inner)) return FALSE;
  if (!over || !GetWindowRect(over, &outer)) {
    outer.left = outer.top = 0;
    outer.right = GetSystemMetrics(SM_CXSCREEN);
    outer.bottom = GetSystemMetrics(SM_CYSCREEN);
  }
  int width = inner.right - inner.left, height = inner.bottom - inner.top;
  int x = outer.left + ((outer.right - outer.left) - width) / 2;
  int y = outer.top + ((outer.bottom - outer.top) - height) / 2;
  return SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RegisterCustomControls(HINSTANCE module) {
  RegisterOnce(module, "CustEdit", DefWindowProcA);
  RegisterOnce(module, "SpinnerControl", SpinnerProc);
}

bool IsSpinnerWindow(HWND window) {
  char name[32];
  return window && GetClassNameA(window, name, sizeof name) &&
         lstrcmpiA(name, "SpinnerControl") == 0;
}

StandInSpinnerState* SpinnerStateOf(HWND window, bool create) {
  if (!IsWindow(window)) return nullptr;
  auto* state = static_cast<StandInSpinnerState*>(GetPropA(window, kSpinnerProperty));
  if (state || !create) return state;
  state = new (std::nothrow) StandInSpinnerState{0.0f, 0.0f, 0.0f, 1.0f, nullptr, 0, 0};
  if (state && !SetPropA(window, kSpinnerProperty, state)) {
    delete state;
    return nullptr;
  }
  return state;
}
