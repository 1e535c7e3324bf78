// Custom controls over the headless platform layer: every window class is
// creatable there, and a spinner's state lives in its window's control data,
// freed with the window.
#include <new>

#include "custom_controls.h"
#include "platform/headless.h"

namespace {

void ReleaseState(void* state) { delete static_cast<StandInSpinnerState*>(state); }

bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace

BOOL CenterOver(HWND window, HWND) { return HeadlessIsWindow(window); }

void RegisterCustomControls(HINSTANCE) {}

bool IsSpinnerWindow(HWND window) {
  const char* className = HeadlessWindowClass(window);
  return className && SameName(className, "SpinnerControl");
}

StandInSpinnerState* SpinnerStateOf(HWND window, bool create) {
  if (!HeadlessIsWindow(window)) return nullptr;
  auto* state = static_cast<StandInSpinnerState*>(HeadlessControlData(window));
  if (state || !create) return state;
  state = new (std::nothrow) StandInSpinnerState{0.0f, 0.0f, 0.0f, 1.0f, nullptr, 0, 0};
  if (state && !HeadlessSetControlData(window, state, ReleaseState)) {
    delete state;
    return nullptr;
  }
  return state;
}

void ShowSpinnerValue(const StandInSpinnerState&) {}
