// What differs between the headless platform layer and Windows itself:
// window placement, the custom window classes and where a spinner keeps its
// state.
#pragma once

#include "host/standin.h"

// Centres `window` over `over` (or the screen); TRUE when it could.
BOOL CenterOver(HWND window, HWND over);
// Makes "CustEdit" and "SpinnerControl" windows creatable in dialogs.
void RegisterCustomControls(HINSTANCE module);
// True when `window` is a window of class "SpinnerControl".
bool IsSpinnerWindow(HWND window);
// The spinner state kept with the window, made on first use; null when the
// window is gone or memory runs out.
StandInSpinnerState* SpinnerStateOf(HWND window, bool create);

#ifndef _WIN32
// Has text typed into `edit` become the value of the spinner attached to it.
// (On Windows the "CustEdit" class procedure does this.)
void ListenToEdit(HWND edit);
#endif
