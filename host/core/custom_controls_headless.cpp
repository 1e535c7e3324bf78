// Custom controls over the headless platform layer: every window class is
// creatable there, and a spinner's state lives in its window's control data,
// freed with the window. Text typed into a "CustEdit" becomes the value of
// the spinner attached to it.
#include <cstdlib>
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

// Hands the edit's text to its spinner, clamped into the spinner's limits;
// text that does not start with a number leaves the value as it was.
void TakeEditText(HWND edit) {
  HWND dialog = GetParent(edit);
  for (int i = 0; i < HeadlessControlCount(dialog); ++i) {
    HWND control = HeadlessControlAt(dialog, i);
    const StandInSpinnerState* state = IsSpinnerWindow(control) ? SpinnerStateOf(control, false) : nullptr;
    if (!state || state->edit != edit) continue;
    const char* text = HeadlessWindowText(edit);
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end != text) StandInSetSpinnerValue(control, static_cast<float>(value));
    return;
  }
}

}  // namespace

void ListenToEdit(HWND edit) { HeadlessSetTextListener(edit, TakeEditText); }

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
