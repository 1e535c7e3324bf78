// Library entry point, module texts and the four exports the host asks.
#include "contrast/module_entry.h"

#include "contrast/class_descriptor.h"
#include "contrast/module_texts.h"
#include "host/api.h"
#include "host/classdesc.h"
#include "host/core.h"

HINSTANCE ModuleInstance = nullptr;
bool ControlsInitialised = false;
char TextBuffer[kTextBufferSize];

const char* LoadModuleText(unsigned id) {
  if (ModuleInstance == nullptr) return nullptr;
  if (LoadStringA(ModuleInstance, id, TextBuffer, kTextBufferSize) <= 0) return nullptr;
  return TextBuffer;
}

// Windows finds the entry through the C runtime's startup, so it is not
// exported there; the headless platform looks it up by name.
#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#else
MODULE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      if (ModuleInstance != nullptr) return FALSE;  // one handle per load
      ModuleInstance = instance;
      if (!ControlsInitialised) {
        ControlsInitialised = true;
        InitCustomControls(ModuleInstance);
      }
      return TRUE;
    case DLL_PROCESS_DETACH:
      ModuleInstance = nullptr;
      return TRUE;
    default:
      return TRUE;
  }
}

MODULE_EXPORT const char* LibDescription() { return LoadModuleText(kTextDescription); }

MODULE_EXPORT int LibNumberClasses() { return 1; }

MODULE_EXPORT ClassDescriptor* LibClassDesc(int index) {
  return index == 0 ? &ContrastClassDesc : nullptr;
}

MODULE_EXPORT DWORD LibVersion() { return 200; }
