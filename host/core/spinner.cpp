// The spinner interface handed out by GetISpinner: a small object bound to
// one "SpinnerControl" window, whose state lives with the window so that two
// interfaces of one control see the same value.
#include <cmath>
#include <new>

#include "custom_controls.h"

namespace {

// Gives access to spinner state kept with the control's window, through interface objects or the
// plain functions at the end. GetISpinner creates the state. The other calls only look it up
// afresh, so once the window is gone reads give 0 or FALSE and changes do nothing.
long liveSpinners = 0;

// With limits 0 and 10, 12 becomes 10; until limits are set, values pass unchanged. NaN would fail
// both comparisons and come through, so callers reject it first.
float Clamp(const StandInSpinnerState& s, float value) {
  if (!s.limitsSet) return value;
  if (value < s.lowest) return s.lowest;
  if (value > s.highest) return s.highest;
  return value;
}

class Spinner final : public ISpinnerControl {
 public:
  explicit Spinner(HWND control) : control_(control) { ++liveSpinners; }
  ~Spinner() { --liveSpinners; }

  float GetFloatValue() override {
    StandInSpinnerState* s = State();
    return s ? s->value : 0.0f;
  }
  void SetStepScale(float scale) override {
    if (StandInSpinnerState* s = State()) s->stepScale = scale;
  }
  void SetFloatValue(float value, int) override {
    StandInSpinnerState* s = State();
    if (s && !std::isnan(value)) s->value = Clamp(*s, value);
  }
  void SetFloatLimits(float lowest, float highest, int) override {
    StandInSpinnerState* s = State();
    if (!s || std::isnan(lowest) || std::isnan(highest)) return;
    s->lowest = lowest;
    s->highest = highest;
    s->limitsSet = 1;
    // Pulls the current value inside the new limits at once: 50 becomes 10 under 0 to 10.
    s->value = Clamp(*s, s->value);
  }
  void AttachEdit(HWND edit, int kind) override {
    if (StandInSpinnerState* s = State()) {
      // Text typed into the edit finds its spinner by this handle.
      s->edit = edit;
      s->editKind = kind;
#ifndef _WIN32
      ListenToEdit(edit);
#endif
    }
  }

 private:
  StandInSpinnerState* State() { return SpinnerStateOf(control_, false); }
  HWND control_;
};

}  // namespace

ISpinnerControl* GetISpinner(HWND control) {
  if (!IsSpinnerWindow(control) || !SpinnerStateOf(control, true)) return nullptr;
  return new (std::nothrow) Spinner(control);
}

// Frees the interface object alone; the state stays with the window. Null is accepted.
void ReleaseISpinner(ISpinnerControl* spinner) { delete static_cast<Spinner*>(spinner); }

long StandInLiveSpinners() { return liveSpinners; }

BOOL StandInSpinner(HWND spinnerControl, StandInSpinnerState* state) {
  StandInSpinnerState* s = SpinnerStateOf(spinnerControl, false);
  if (!s || !state) return FALSE;
  *state = *s;
  return TRUE;
}

// Typed edit text arrives here too, so it is clamped like any other value.
BOOL StandInSetSpinnerValue(HWND spinnerControl, float value) {
  StandInSpinnerState* s = SpinnerStateOf(spinnerControl, false);
  if (!s || std::isnan(value)) return FALSE;
  s->value = Clamp(*s, value);
  return TRUE;
}
