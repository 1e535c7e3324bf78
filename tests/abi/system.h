// The few Win32 services the slot checks need beyond the project's own
// declarations. The first group has import-library entries; the rest are
// looked up by name at run time, so the import lists stay as they are.
#pragma once

#include <cstdint>

#include "platform/win.h"

extern "C" {
__declspec(dllimport) HMODULE __stdcall LoadLibraryA(const char* path);
__declspec(dllimport) BOOL __stdcall FreeLibrary(HMODULE module);
__declspec(dllimport) void* __stdcall GetProcAddress(HMODULE module, const char* name);
__declspec(dllimport) HMODULE __stdcall GetModuleHandleA(const char* name);
__declspec(dllimport) HWND __stdcall CreateWindowExA(DWORD exStyle, const char* className,
                                                    const char* title, DWORD style, int x, int y,
                                                    int width, int height, HWND parent, void* menu,
                                                    HINSTANCE instance, void* parameter);
}

namespace abi {

constexpr DWORD kPageReadWrite = 0x04;

struct SystemServices {
  DWORD(__stdcall* GetModuleFileNameA)(HMODULE module, char* path, DWORD size);
  BOOL(__stdcall* VirtualProtect)(void* address, size_t size, DWORD protection, DWORD* previous);
  void*(__stdcall* SetUnhandledExceptionFilter)(void* filter);
  BOOL(__stdcall* DeleteFileA)(const char* path);
};

// Looked up once from kernel32.dll; null members when a name is missing.
const SystemServices& System();

// A procedure address as the given function pointer type.
template <typename Function>
Function ProcAs(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(GetProcAddress(module, name));
}

}  // namespace abi
