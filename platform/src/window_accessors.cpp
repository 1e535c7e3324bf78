// Window queries and the plain host window, for modules, programs and tests.
#include "window.h"

HWND WINAPI GetParent(HWND window) { return IsLiveWindow(window) ? window->parent : nullptr; }

// The search covers direct children only, and any live window will do as the parent, not just a
// dialog.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
  return IsLiveWindow(dialog) ? FindControl(dialog, id) : nullptr;
}

// A window without a parent answers 0 even when its id field holds something else.
int WINAPI GetDlgCtrlID(HWND window) {
  return IsLiveWindow(window) && window->parent ? window->id : 0;
}

// The new window belongs to the live list and stays there until DestroyWindow frees it. The
// procedure is only stored: no creation message is sent to it here.
HWND CreateHostWindow(WNDPROC proc) {
  PlatformWindow* window = NewWindow();
  if (!window) return nullptr;
  try {
    window->className = "PluginHostWindow";
    window->text = "Plug-in host";
  } catch (...) {
    // NewWindow has already linked the window, so a failed string copy has to unlink it as well as
    // free it.
    FreeWindowTree(window);
    return nullptr;
  }
  window->style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  window->windowProc = proc;
  return window;
}

BOOL WINAPI DestroyWindow(HWND window) {
  // A modal dialog ends through EndDialog; its dialog manager frees it.
  if (!IsLiveWindow(window) || window->isDialog) return FALSE;
  // WM_DESTROY goes out while the window is still live, so its procedure can go on using the
  // handle.
  if (window->windowProc) window->windowProc(window, WM_DESTROY, 0, 0);
  if (!IsLiveWindow(window)) return TRUE;  // its procedure destroyed it already
  // The parent must forget the child before it is freed, or its children list would keep a
  // dangling pointer that a later FreeWindowTree of the parent would free again.
  if (PlatformWindow* parent = window->parent) {
    auto& siblings = parent->children;
    for (size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i] == window) {
        siblings.erase(siblings.begin() + static_cast<long>(i));
        break;
      }
    }
  }
  FreeWindowTree(window);
  return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}

BOOL HeadlessDialogEnded(HWND dialog) {
  return IsLiveDialog(dialog) && dialog->ended ? TRUE : FALSE;
}

UINT HeadlessDialogTemplateId(HWND dialog) { return IsLiveDialog(dialog) ? dialog->templateId : 0; }

int HeadlessControlCount(HWND dialog) {
  return IsLiveWindow(dialog) ? static_cast<int>(dialog->children.size()) : 0;
}

HWND HeadlessControlAt(HWND dialog, int index) {
  // With 3 children the indexes 0 to 2 are answered, and 3 or -1 gives null.
  if (!IsLiveWindow(dialog) || index < 0 || index >= static_cast<int>(dialog->children.size()))
    return nullptr;
  return dialog->children[static_cast<size_t>(index)];
}

const char* HeadlessWindowClass(HWND window) {
  return IsLiveWindow(window) ? window->className.c_str() : nullptr;
}

// The pointer leads into the window's own string, so it holds only until the text is changed or
// the window is freed.
const char* HeadlessWindowText(HWND window) {
  return IsLiveWindow(window) ? window->text.c_str() : nullptr;
}

BOOL HeadlessSetWindowText(HWND window, const char* text) {
  if (!IsLiveWindow(window)) return FALSE;
  try {
    window->text = text ? text : "";
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

DWORD HeadlessWindowStyle(HWND window) { return IsLiveWindow(window) ? window->style : 0; }

BOOL HeadlessWindowRect(HWND window, HeadlessRect* rect) {
  if (!IsLiveWindow(window) || !rect) return FALSE;
  *rect = HeadlessRect{window->x, window->y, window->cx, window->cy};
  return TRUE;
}

BOOL HeadlessSetControlData(HWND window, void* data, void (*release)(void*)) {
  if (!IsLiveWindow(window)) return FALSE;
  // The old data is released before the new is stored, so a caller must not pass the block already
  // held together with its release function. With a null release function the data stays the
  // caller's to free.
  if (window->releaseControlData) window->releaseControlData(window->controlData);
  window->controlData = data;
  window->releaseControlData = release;
  return TRUE;
}

BOOL HeadlessSetTextListener(HWND window, void (*listener)(HWND)) {
  if (!IsLiveWindow(window)) return FALSE;
  window->textListener = listener;
  return TRUE;
}

void* HeadlessControlData(HWND window) {
  return IsLiveWindow(window) ? window->controlData : nullptr;
}
