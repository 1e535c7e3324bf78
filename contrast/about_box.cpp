// The About box, dialog 101 of the module's resources.
#include "common/module_entry.h"
#include "contrast/contrast_filter.h"
#include "contrast/module_texts.h"
#include "host/core.h"

namespace {

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindow(dialog, GetParent(dialog));
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return 1;  // the system sets the default focus
    case WM_COMMAND:
      // The value given to EndDialog becomes ShowAboutBox's result: 1 for OK, 0 for Cancel, which
      // Esc also sends.
      if (LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      // Commands from other controls count as handled too, but leave the box open.
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// Modal: returns only after AboutDialogProc ends the dialog, or -1 if it cannot be created.
int ContrastFilter::ShowAboutBox(HWND parent) {
  return static_cast<int>(
      DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(kAboutDialogId), parent, AboutDialogProc, 0));
}
