// Button state inside dialogs: check marks and radio groups.
#include "dialog_controls.h"

bool IsButton(const PlatformWindow* window) { return SameClass(window->className, "Button"); }

bool IsAutoRadio(const PlatformWindow* window) {
  return IsButton(window) && (window->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

void CheckAutoRadio(PlatformWindow* dialog, PlatformWindow* radio) {
  auto& controls = dialog->children;
  size_t at = 0;
  while (at < controls.size() && controls[at] != radio) ++at;
  // A radio not among the dialog's children changes no check mark.
  if (at == controls.size()) return;
  // A group runs from a control with WS_GROUP up to the next such control.
  size_t first = at;
  while (first > 0 && !(controls[first]->style & WS_GROUP)) --first;
  // Starting past the radio keeps its own WS_GROUP from ending the group at once: with that style
  // on controls 0 and 3, radio 0 gives first 0 and end 3.
  size_t end = at + 1;
  while (end < controls.size() && !(controls[end]->style & WS_GROUP)) ++end;
  for (size_t i = first; i < end; ++i)
    if (IsAutoRadio(controls[i])) controls[i]->check = BST_UNCHECKED;
  // This must follow the loop, which clears the chosen radio too.
  radio->check = BST_CHECKED;
}

BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int checked) {
  if (!IsLiveWindow(dialog)) return FALSE;
  for (PlatformWindow* control : dialog->children) {
    // The range goes by id, not by position or WS_GROUP; a `checked` outside it clears the whole
    // range.
    if (control->id >= first && control->id <= last)
      control->check = control->id == checked ? BST_CHECKED : BST_UNCHECKED;
  }
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  if (!IsLiveWindow(dialog)) return BST_UNCHECKED;
  PlatformWindow* control = FindControl(dialog, id);
  return control && IsButton(control) ? static_cast<UINT>(control->check) : BST_UNCHECKED;
}
