// The Windows services the modules call. On Windows this is <windows.h>;
// elsewhere the platform layer (library `winplat`) supplies the same names
// with the same meaning, running dialogs headless.
#pragma once

#if defined(_WIN32) && defined(_MSC_VER)
// The Microsoft-ABI build: no system headers, the declarations it needs.
#include "platform/win32_declarations.h"
#define PLATFORM_API
#elif defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#define PLATFORM_API
#else
#include <cstddef>
#include <cstdint>

#if defined(BUILDING_WINPLAT)
#define PLATFORM_API __attribute__((visibility("default")))
#else
#define PLATFORM_API
#endif

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef void* LPVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;

struct PlatformWindow;
typedef PlatformWindow* HWND;
struct PlatformModule;
typedef PlatformModule* HINSTANCE;
typedef HINSTANCE HMODULE;
struct PlatformCursor;
typedef PlatformCursor* HCURSOR;
typedef void* HLOCAL;

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#include "platform/win_constants.h"

#define WIN_FUNCTION PLATFORM_API
#include "platform/win_functions.h"

PLATFORM_API BOOL WINAPI DestroyWindow(HWND window);
PLATFORM_API LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PLATFORM_API int WINAPI GetDlgCtrlID(HWND window);
#endif
