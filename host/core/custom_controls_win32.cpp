// Custom controls on Windows itself: "CustEdit" and "SpinnerControl" are
// registered as global window classes; a spinner's state hangs on its window
// as a property and is freed when the window goes. "CustEdit" is the system's
// edit control whose text, once set or typed, becomes the value of the
// spinner attached to it.
#include <cstdlib>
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

WNDPROC systemEditProc = DefWindowProcA;

struct EditLink {
  HWND edit;
  HWND spinner;
};

BOOL CALLBACK FindSpinnerOf(HWND window, LPARAM parameter) {
  EditLink* link = reinterpret_cast<EditLink*>(parameter);
  const StandInSpinnerState* state = IsSpinnerWindow(window) ? SpinnerStateOf(window, false) : nullptr;
  if (state && state->edit == link->edit) {
    link->spinner = window;
    return FALSE;
  }
  return TRUE;
}

// Hands the edit's text to its spinner, clamped into the spinner's limits;
// text that does not start with a number leaves the value as it was.
void TakeEditText(HWND edit) {
  EditLink link = {edit, nullptr};
  EnumChildWindows(GetParent(edit), FindSpinnerOf, reinterpret_cast<LPARAM>(&link));
  if (!link.spinner) return;
  char text[64];
  const int length = GetWindowTextA(edit, text, sizeof text);
  if (length <= 0) return;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end != text) StandInSetSpinnerValue(link.spinner, static_cast<float>(value));
}

LRESULT CALLBACK CustEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcA(systemEditProc, window, message, wParam, lParam);
  if (message == WM_SETTEXT || message == WM_CHAR || message == WM_CLEAR || message == WM_PASTE ||
      message == WM_CUT) {
    TakeEditText(window);
  }
  return result;
}

void RegisterOnce(HINSTANCE module, const char* name, WNDPROC proc, const char* base) {
  WNDCLASSA windowClass = {};
  if (base && GetClassInfoA(nullptr, base, &windowClass)) {
    systemEditProc = windowClass.lpfnWndProc;  // superclass: same extra bytes, our procedure
  } else {
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  }
  WNDCLASSA existing = {};
  if (GetClassInfoA(module, name, &existing)) return;
  windowClass.style |= CS_GLOBALCLASS;
  windowClass.lpfnWndProc = proc;
  windowClass.hInstance = module;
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
  RegisterOnce(module, "CustEdit", CustEditProc, "EDIT");
  RegisterOnce(module, "SpinnerControl", SpinnerProc, nullptr);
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
