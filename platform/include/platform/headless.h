// Extras of the headless platform layer that Windows itself has no name for:
// a host window for programs and tests, and, off Windows, the hooks through
// which tests drive modal dialogs and look at windows, cursors and the local
// heap. Plug-in modules never include this header.
#pragma once

#include "platform/win.h"

// A plain top-level window whose messages go to `proc` (DefWindowProcA when
// null); the window a host program hands to plug-ins as their parent and to
// filters as the target of their progress messages. End it with DestroyWindow.
#ifdef _WIN32
HWND CreateHostWindow(WNDPROC proc);
#else
PLATFORM_API HWND CreateHostWindow(WNDPROC proc);

#include "platform/resources.h"

// Modal dialogs. DialogBoxParamA delivers WM_INITDIALOG, then calls the
// driver once with the open dialog (the innermost one when dialogs nest). If
// the dialog has not ended when the driver returns, Escape is pressed; if it
// still runs, it is ended with -1. Without a driver only that fallback runs.
typedef void (*HeadlessModalDriver)(HWND dialog, void* context);
PLATFORM_API void SetModalDriver(HeadlessModalDriver driver, void* context);
// What the last DialogBoxParamA to return answered (0 before any), for callers
// whose dialog is shown by code that drops the answer.
PLATFORM_API INT_PTR HeadlessLastModalResult();

// What a user does to an open dialog. Each answers FALSE, sending nothing,
// when the dialog (or for buttons and radios, its control `id`) is not there.
// A button press sends WM_COMMAND (id, BN_CLICKED) with the control's handle.
PLATFORM_API BOOL HeadlessPressButton(HWND dialog, int id);
// Escape sends WM_COMMAND IDCANCEL, as the dialog manager does.
PLATFORM_API BOOL HeadlessPressEscape(HWND dialog);
// The close box sends WM_CLOSE; a dialog procedure that leaves it unhandled
// (answers 0) then gets WM_COMMAND IDCANCEL, as from the dialog manager.
PLATFORM_API BOOL HeadlessCloseBox(HWND dialog);
// A click on a radio button: an auto radio button is checked and the other
// auto radio buttons of its group unchecked; then WM_COMMAND as a press.
PLATFORM_API BOOL HeadlessClickRadio(HWND dialog, int id);
// Typing into a control: its text becomes `text`, then the control's text
// listener, if it has one, is told. FALSE when the window is not there.
PLATFORM_API BOOL HeadlessTypeText(HWND control, const char* text);

// Looking at windows. Accessors answer null/0/FALSE for a handle that is not
// a live window.
PLATFORM_API HWND HeadlessActiveDialog();  // innermost open modal dialog, or null
PLATFORM_API BOOL HeadlessIsWindow(HWND window);
PLATFORM_API BOOL HeadlessDialogEnded(HWND dialog);
PLATFORM_API UINT HeadlessDialogTemplateId(HWND dialog);
PLATFORM_API int HeadlessControlCount(HWND dialog);
PLATFORM_API HWND HeadlessControlAt(HWND dialog, int index);  // template (tab) order
PLATFORM_API const char* HeadlessWindowClass(HWND window);   // as written in the template
PLATFORM_API const char* HeadlessWindowText(HWND window);
PLATFORM_API BOOL HeadlessSetWindowText(HWND window, const char* text);
PLATFORM_API DWORD HeadlessWindowStyle(HWND window);
struct HeadlessRect {
  short x, y, cx, cy;  // dialog units
};
PLATFORM_API BOOL HeadlessWindowRect(HWND window, HeadlessRect* rect);
PLATFORM_API int HeadlessLiveWindows();  // windows created and not yet freed

// Per-control data of a window class implemented outside this layer (the
// host's custom controls); `release` runs when the window is freed.
PLATFORM_API BOOL HeadlessSetControlData(HWND window, void* data, void (*release)(void* data));
PLATFORM_API void* HeadlessControlData(HWND window);
// Told after the user typed into `window` (one listener per window; null
// removes it), as a window class learns of typed text from its messages.
PLATFORM_API BOOL HeadlessSetTextListener(HWND window, void (*listener)(HWND window));

// The cursor last set with SetCursor (null before any).
PLATFORM_API HCURSOR HeadlessCurrentCursor();
// Blocks from LocalAlloc not yet given back with LocalFree.
PLATFORM_API long HeadlessLiveLocalBlocks();

// Modules. A module handle is the handle the dynamic loader gave for the
// module file; its resources are the table it exports. A table linked into
// the program itself (tests of a module's objects) can be given a handle of
// its own here, valid until unregistered.
PLATFORM_API HINSTANCE HeadlessRegisterModule(const ModuleResourceTable* table);
PLATFORM_API void HeadlessUnregisterModule(HINSTANCE module);
// The address of `name` defined by the module file itself (not by a library
// it depends on), or null.
PLATFORM_API void* PlatformModuleSymbol(HINSTANCE module, const char* name);
#endif
