// The setup dialog, dialog 102: two spinners with their edit controls and the
// "Absolute" / "Derived" radio buttons. The values go straight into the
// filter's settings on OK; the table is built at the next pass.
#include "common/module_entry.h"
#include "contrast/contrast_filter.h"
#include "contrast/module_texts.h"
#include "host/core.h"

// The filter whose setup dialog is open; the dialog procedure is a plain
// function, so the filter is routed to it through this module-wide value.
ContrastFilter* SetupFilter = nullptr;

namespace {

INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetupFilter = reinterpret_cast<ContrastFilter*>(lParam);
  if (SetupFilter == nullptr) return 0;
  return SetupFilter->HandleSetupMessage(dialog, message, wParam, lParam);
}

ISpinnerControl* SetUpSpinner(HWND dialog, int spinnerId, int editId, float value) {
  ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, spinnerId));
  spinner->AttachEdit(GetDlgItem(dialog, editId), 1);
  spinner->SetFloatLimits(-1.0f, 1.0f, 0);
  spinner->SetFloatValue(value, 0);
  spinner->SetStepScale(0.01f);
  return spinner;
}

}  // namespace

int ContrastFilter::ShowSetupDialog(HWND parent) {
  const INT_PTR result =
      DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(kSetupDialogId), parent, SetupDialogProc,
                      reinterpret_cast<LPARAM>(this));
  SetupFilter = nullptr;
  return static_cast<int>(result);
}

INT_PTR ContrastFilter::HandleSetupMessage(HWND dialog, UINT message, WPARAM wParam,
                                           LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindow(dialog, GetParent(dialog));
      CheckRadioButton(dialog, kAbsoluteRadioId, kDerivedRadioId,
                       settings.absolute != 0 ? kAbsoluteRadioId : kDerivedRadioId);
      contrastSpinner =
          SetUpSpinner(dialog, kContrastSpinnerId, kContrastEditId, settings.contrast);
      brightnessSpinner =
          SetUpSpinner(dialog, kBrightnessSpinnerId, kBrightnessEditId, settings.brightness);
      return 1;  // the system sets the default focus
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        settings.absolute = IsDlgButtonChecked(dialog, kAbsoluteRadioId) == BST_CHECKED ? 1 : 0;
        settings.contrast = contrastSpinner->GetFloatValue();
        settings.brightness = brightnessSpinner->GetFloatValue();
        EndDialog(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return 1;
    case WM_DESTROY:
      ReleaseISpinner(contrastSpinner);
      ReleaseISpinner(brightnessSpinner);
      contrastSpinner = nullptr;
      brightnessSpinner = nullptr;
      return 0;
    default:
      return 0;
  }
}
