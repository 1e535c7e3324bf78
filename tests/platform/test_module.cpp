// A small plug-in module for the platform tests: it keeps its instance handle
// as the real modules do, refuses a second attach, and counts its entry calls.
#include "host/api.h"
#include "host/classdesc.h"
#include "platform/win.h"

namespace {
HINSTANCE moduleInstance = nullptr;
char text[256];
}  // namespace

// Entry calls, read by the tests through the module file.
extern "C" __attribute__((visibility("default"))) int testAttachCalls;
extern "C" __attribute__((visibility("default"))) int testDetachCalls;
int testAttachCalls = 0;
int testDetachCalls = 0;

MODULE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    ++testAttachCalls;
    if (moduleInstance) return FALSE;
    moduleInstance = instance;
  } else if (reason == DLL_PROCESS_DETACH) {
    ++testDetachCalls;
    moduleInstance = nullptr;
  }
  return TRUE;
}

MODULE_EXPORT const char* LibDescription() {
  if (!moduleInstance || LoadStringA(moduleInstance, 1, text, sizeof text) == 0) return nullptr;
  return text;
}
MODULE_EXPORT int LibNumberClasses() { return 0; }
MODULE_EXPORT ClassDescriptor* LibClassDesc(int) { return nullptr; }
MODULE_EXPORT DWORD LibVersion() { return 200; }
