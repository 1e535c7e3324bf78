// The Windows functions the modules call, declared once for the two builds
// that declare them themselves: the headless platform layer and the
// Microsoft-ABI build. WIN_FUNCTION is the build's linkage for them.
#pragma once

WIN_FUNCTION int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
WIN_FUNCTION INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent,
                                            DLGPROC dialogProc, LPARAM initParam);
WIN_FUNCTION BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
WIN_FUNCTION HWND WINAPI GetParent(HWND window);
WIN_FUNCTION HWND WINAPI GetDlgItem(HWND dialog, int id);
WIN_FUNCTION BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int checked);
WIN_FUNCTION UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
WIN_FUNCTION HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
WIN_FUNCTION HCURSOR WINAPI SetCursor(HCURSOR cursor);
WIN_FUNCTION LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WIN_FUNCTION HLOCAL WINAPI LocalAlloc(UINT flags, size_t bytes);
WIN_FUNCTION HLOCAL WINAPI LocalFree(HLOCAL memory);
