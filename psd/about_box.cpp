// The About box: dialog resource 101, modal over the host's window.
#include "common/module_entry.h"
#include "host/core.h"
#include "psd/module_text.h"
#include "psd/psd_reader.h"

namespace {

constexpr int kAboutDialog = 101;

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindow(dialog, GetParent(dialog));
      return TRUE;  // the system sets the default focus
    case WM_COMMAND:
      // Escape and the close box arrive as IDCANCEL.
      if (LOWORD(wParam) == IDOK) EndDialog(dialog, 1);
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void PsdReader::ShowAboutBox(HWND parent) {
  DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(kAboutDialog), parent, AboutProc, 0);
}
