// The headless platform layer's windows: dialogs, their controls and plain
// top-level windows, with what Windows keeps for each that the modules use.
#pragma once

#include <string>
#include <vector>

#include "platform/headless.h"

struct PlatformWindow {
  PlatformWindow* parent = nullptr;
  std::vector<PlatformWindow*> children;  // template (tab) order
  std::string className;
  std::string text;
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  int check = BST_UNCHECKED;
  WNDPROC windowProc = nullptr;

  // Dialogs only.
  bool isDialog = false;
  UINT templateId = 0;
  DLGPROC dialogProc = nullptr;
  bool ended = false;
  INT_PTR result = 0;
  PlatformWindow* outerDialog = nullptr;  // the modal dialog open when this one opened

  void* controlData = nullptr;
  void (*releaseControlData)(void*) = nullptr;
  void (*textListener)(HWND) = nullptr;

  // Registry links: every window is on the live list until freed.
  PlatformWindow* nextLive = nullptr;
  PlatformWindow* prevLive = nullptr;
};

// A new window on the live list (null when memory runs out).
PlatformWindow* NewWindow();
// Takes `window` and its children off the live list and frees them.
void FreeWindowTree(PlatformWindow* window);
// True when `window` is a live window (any handle may be passed).
bool IsLiveWindow(HWND window);
bool IsLiveDialog(HWND window);
// Case-insensitive comparison of window class names, as Windows compares them.
bool SameClass(const std::string& className, const char* other);
// A control of `dialog` with `id`, or null.
PlatformWindow* FindControl(PlatformWindow* dialog, int id);

// The innermost modal dialog that is running, or null.
PlatformWindow* InnermostDialog();
void SetInnermostDialog(PlatformWindow* dialog);
