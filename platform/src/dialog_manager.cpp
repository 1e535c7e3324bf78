// Modal dialogs without a screen: DialogBoxParamA builds the template's
// windows, delivers WM_INITDIALOG, lets the test-installed driver act as the
// user, and never waits: a dialog still open after the driver is sent Escape,
// and one that ignores even that ends with -1.
#include "module_resources.h"
#include "window.h"

namespace {

HeadlessModalDriver modalDriver = nullptr;
void* modalDriverContext = nullptr;
INT_PTR lastModalResult = 0;

const char kDialogClass[] = "#32770";  // the system's dialog class

const ResourceDialog* FindTemplate(HINSTANCE instance, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;  // templates are numbered
  const ModuleResourceTable* table = FindModuleResources(instance);
  if (!table) return nullptr;
  UINT id = LOWORD(name);
  for (int i = 0; i < table->dialogCount; ++i)
    if (table->dialogs[i].id == id) return &table->dialogs[i];
  return nullptr;
}

// Style and rectangle (in dialog units) as a template entry gives them.
template <typename Entry>
void TakeLayout(PlatformWindow* window, const Entry& entry) {
  window->style = entry.style;
  window->exStyle = entry.exStyle;
  window->x = entry.x;
  window->y = entry.y;
  window->cx = entry.cx;
  window->cy = entry.cy;
}

PlatformWindow* BuildDialog(const ResourceDialog& source, HWND parent, DLGPROC proc) {
  PlatformWindow* dialog = NewWindow();
  if (!dialog) return nullptr;
  try {
    dialog->className = kDialogClass;
    dialog->text = source.caption ? source.caption : "";
    dialog->children.reserve(static_cast<size_t>(source.controlCount > 0 ? source.controlCount : 0));
    for (int i = 0; i < source.controlCount; ++i) {
      const ResourceControl& c = source.controls[i];
      PlatformWindow* control = NewWindow();
      if (!control) throw std::bad_alloc();
      dialog->children.push_back(control);  // reserved: cannot throw
      control->parent = dialog;
      control->className = c.className ? c.className : "";
      control->text = c.text ? c.text : "";
      control->id = c.id;
      TakeLayout(control, c);
    }
  } catch (...) {
    FreeWindowTree(dialog);
    return nullptr;
  }
  dialog->parent = parent;
  dialog->isDialog = true;
  dialog->templateId = source.id;
  dialog->dialogProc = proc;
  TakeLayout(dialog, source);
  return dialog;
}

// The control that gets the focus first: the first tab stop in template order.
HWND FirstTabStop(PlatformWindow* dialog) {
  for (PlatformWindow* control : dialog->children)
    if ((control->style & WS_TABSTOP) && !(control->style & WS_DISABLED)) return control;
  return nullptr;
}

void RunModalLoop(PlatformWindow* dialog) {
  if (!dialog->ended && modalDriver) {
    HeadlessModalDriver driver = modalDriver;
    driver(dialog, modalDriverContext);
  }
  if (!dialog->ended) HeadlessPressEscape(dialog);
  if (!dialog->ended) {
    dialog->ended = true;
    dialog->result = -1;
  }
}

}  // namespace

void SetModalDriver(HeadlessModalDriver driver, void* context) {
  modalDriver = driver;
  modalDriverContext = context;
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent,
                               DLGPROC dialogProc, LPARAM initParam) {
  // As Windows answers: 0 for a parent that is not a window, -1 for any other failure.
  if (parent && !IsLiveWindow(parent)) return lastModalResult = 0;
  if (!dialogProc) return lastModalResult = -1;
  const ResourceDialog* source = FindTemplate(instance, templateName);
  if (!source) return lastModalResult = -1;
  PlatformWindow* dialog = BuildDialog(*source, parent, dialogProc);
  if (!dialog) return lastModalResult = -1;

  dialog->outerDialog = InnermostDialog();
  SetInnermostDialog(dialog);
  dialogProc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(FirstTabStop(dialog)), initParam);
  RunModalLoop(dialog);
  dialogProc(dialog, WM_DESTROY, 0, 0);
  SetInnermostDialog(dialog->outerDialog);

  INT_PTR result = dialog->result;
  FreeWindowTree(dialog);
  return lastModalResult = result;
}

INT_PTR HeadlessLastModalResult() { return lastModalResult; }

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  if (!IsLiveDialog(dialog)) return FALSE;
  dialog->ended = true;
  dialog->result = result;
  return TRUE;
}
