// The Win32 types, constants and functions that the modules and the host
// libraries use, declared by hand for the Microsoft-ABI build, which has no
// system headers. Types are spelled as the system's own headers spell them
// (HWND is `HWND__*`, DWORD is `unsigned long`, ...) because they are part of
// every decorated C++ name the host libraries export and the modules import.
#pragma once

#include <stddef.h>

#define WINAPI __stdcall
#define CALLBACK __stdcall
#define APIENTRY __stdcall
#define WINUSERAPI extern "C" __declspec(dllimport)
#define WINBASEAPI extern "C" __declspec(dllimport)

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned long DWORD;
typedef long LONG;
typedef unsigned int UINT;
typedef int INT_PTR;
typedef unsigned int UINT_PTR;
typedef long LONG_PTR;
typedef unsigned long ULONG_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef void* LPVOID;
typedef void* HANDLE;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD COLORREF;

struct HWND__ { int unused; };
typedef HWND__* HWND;
struct HINSTANCE__ { int unused; };
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HICON__ { int unused; };
typedef HICON__* HICON;
typedef HICON HCURSOR;
struct HBRUSH__ { int unused; };
typedef HBRUSH__* HBRUSH;
typedef HANDLE HLOCAL;

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

struct RECT {
  LONG left, top, right, bottom;
};

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

#include "platform/win_constants.h"

// The functions the modules call, then the host libraries' own.
#define WIN_FUNCTION extern "C" __declspec(dllimport)
#include "platform/win_functions.h"

// user32
WINUSERAPI LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WINUSERAPI LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam);
WINUSERAPI BOOL WINAPI DestroyWindow(HWND window);
WINUSERAPI int WINAPI GetDlgCtrlID(HWND window);
WINUSERAPI BOOL WINAPI IsWindow(HWND window);
WINUSERAPI BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM parameter);
WINUSERAPI int WINAPI GetWindowTextA(HWND window, LPSTR text, int textMax);
WINUSERAPI BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
WINUSERAPI int WINAPI GetClassNameA(HWND window, LPSTR name, int nameMax);
WINUSERAPI BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR name, WNDCLASSA* windowClass);
WINUSERAPI WORD WINAPI RegisterClassA(const WNDCLASSA* windowClass);
WINUSERAPI HANDLE WINAPI GetPropA(HWND window, LPCSTR name);
WINUSERAPI BOOL WINAPI SetPropA(HWND window, LPCSTR name, HANDLE data);
WINUSERAPI HANDLE WINAPI RemovePropA(HWND window, LPCSTR name);
WINUSERAPI BOOL WINAPI GetWindowRect(HWND window, RECT* rect);
WINUSERAPI int WINAPI GetSystemMetrics(int index);
WINUSERAPI BOOL WINAPI SetWindowPos(HWND window, HWND after, int x, int y, int width, int height,
                                    UINT flags);

// kernel32
WINBASEAPI int WINAPI lstrcmpiA(LPCSTR first, LPCSTR second);
