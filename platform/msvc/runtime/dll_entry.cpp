// The entry point of a DLL of the Microsoft-ABI build: static construction
// before the library's own DllMain sees process attach, static destruction
// after it has seen process detach (or refused the attach).
#include "platform/win.h"
#include "startup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) msvc_runtime::RunInitializers();
  const BOOL result = DllMain(instance, reason, reserved);
  if (reason == DLL_PROCESS_DETACH || (reason == DLL_PROCESS_ATTACH && !result)) {
    msvc_runtime::RunExitFunctions();
  }
  return result;
}
