// What a user does to an open dialog, delivered as Windows' dialog manager
// delivers it to the dialog procedure.
#include "dialog_controls.h"

namespace {

void SendCommand(PlatformWindow* dialog, int id, PlatformWindow* control) {
  // BN_CLICKED fills the high word and `id` the low one, so only its lower 16 bits arrive.
  dialog->dialogProc(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(control));
}

// Liveness comes first, since `ended` can be read only from a window that still exists.
bool IsOpenDialog(HWND dialog) { return IsLiveDialog(dialog) && !dialog->ended; }

}  // namespace

BOOL HeadlessPressButton(HWND dialog, int id) {
  if (!IsOpenDialog(dialog)) return FALSE;
  PlatformWindow* control = FindControl(dialog, id);
  if (!control) return FALSE;
  SendCommand(dialog, id, control);
  return TRUE;
}

BOOL HeadlessPressEscape(HWND dialog) {
  if (!IsOpenDialog(dialog)) return FALSE;
  // The command is sent even without an IDCANCEL control; its handle is then null.
  SendCommand(dialog, IDCANCEL, FindControl(dialog, IDCANCEL));
  return TRUE;
}

BOOL HeadlessCloseBox(HWND dialog) {
  if (!IsOpenDialog(dialog)) return FALSE;
  INT_PTR handled = dialog->dialogProc(dialog, WM_CLOSE, 0, 0);
  // The procedure may end the dialog yet answer 0; the second test then withholds IDCANCEL.
  if (!handled && IsOpenDialog(dialog)) SendCommand(dialog, IDCANCEL, FindControl(dialog, IDCANCEL));
  return TRUE;
}

BOOL HeadlessTypeText(HWND control, const char* text) {
  if (!HeadlessSetWindowText(control, text)) return FALSE;
  if (control->textListener) control->textListener(control);
  return TRUE;
}

BOOL HeadlessClickRadio(HWND dialog, int id) {
  if (!IsOpenDialog(dialog)) return FALSE;
  PlatformWindow* control = FindControl(dialog, id);
  if (!control || !IsButton(control)) return FALSE;
  // The mark moves before the command, so the procedure already reads the new choice.
  if (IsAutoRadio(control)) CheckAutoRadio(dialog, control);
  SendCommand(dialog, id, control);
  return TRUE;
}
