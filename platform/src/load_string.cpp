#include "platform/headless.h"

int WINAPI LoadStringA(HINSTANCE, UINT, LPSTR, int) { return 0; }
INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) { return -1; }
BOOL WINAPI EndDialog(HWND, INT_PTR) { return FALSE; }
HWND WINAPI GetParent(HWND) { return nullptr; }
HWND WINAPI GetDlgItem(HWND, int) { return nullptr; }
BOOL WINAPI CheckRadioButton(HWND, int, int, int) { return FALSE; }
UINT WINAPI IsDlgButtonChecked(HWND, int) { return 0; }
HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR) { return nullptr; }
HCURSOR WINAPI SetCursor(HCURSOR) { return nullptr; }
LRESULT WINAPI SendMessageA(HWND, UINT, WPARAM, LPARAM) { return 0; }
HLOCAL WINAPI LocalAlloc(UINT, size_t) { return nullptr; }
HLOCAL WINAPI LocalFree(HLOCAL m) { return m; }
BOOL WINAPI DestroyWindow(HWND) { return FALSE; }
LRESULT WINAPI DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }
int WINAPI GetDlgCtrlID(HWND) { return 0; }
HWND CreateHostWindow(WNDPROC) { return nullptr; }
void SetModalDriver(HeadlessModalDriver, void*) {}
BOOL HeadlessPressButton(HWND, int) { return FALSE; }
BOOL HeadlessPressEscape(HWND) { return FALSE; }
BOOL HeadlessCloseBox(HWND) { return FALSE; }
BOOL HeadlessClickRadio(HWND, int) { return FALSE; }
HWND HeadlessActiveDialog() { return nullptr; }
BOOL HeadlessIsWindow(HWND) { return FALSE; }
BOOL HeadlessDialogEnded(HWND) { return FALSE; }
UINT HeadlessDialogTemplateId(HWND) { return 0; }
int HeadlessControlCount(HWND) { return 0; }
HWND HeadlessControlAt(HWND, int) { return nullptr; }
const char* HeadlessWindowClass(HWND) { return nullptr; }
const char* HeadlessWindowText(HWND) { return nullptr; }
BOOL HeadlessSetWindowText(HWND, const char*) { return FALSE; }
DWORD HeadlessWindowStyle(HWND) { return 0; }
BOOL HeadlessWindowRect(HWND, HeadlessRect*) { return FALSE; }
int HeadlessLiveWindows() { return 0; }
BOOL HeadlessSetControlData(HWND, void*, void (*)(void*)) { return FALSE; }
void* HeadlessControlData(HWND) { return nullptr; }
HCURSOR HeadlessCurrentCursor() { return nullptr; }
long HeadlessLiveLocalBlocks() { return 0; }
HINSTANCE HeadlessRegisterModule(const ModuleResourceTable*) { return nullptr; }
void HeadlessUnregisterModule(HINSTANCE) {}
void* PlatformModuleSymbol(HINSTANCE, const char*) { return nullptr; }
