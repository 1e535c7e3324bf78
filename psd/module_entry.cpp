// Module-wide values of the reader module, its library entry, its text loader
// and the four exports the host looks up.
#include "host/api.h"
#include "host/classdesc.h"
#include "psd/class_descriptor.h"
#include "psd/module_text.h"

namespace {

HINSTANCE moduleInstance = nullptr;
// Every text answer of the module is loaded here, valid until the next one.
char textBuffer[256];

}  // namespace

HINSTANCE ModuleInstance() { return moduleInstance; }

char* LoadModuleText(unsigned id) {
  if (!moduleInstance) return nullptr;
  if (LoadStringA(moduleInstance, id, textBuffer, static_cast<int>(sizeof textBuffer)) <= 0)
    return nullptr;
  return textBuffer;
}

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#else
MODULE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // One attach per load: a second one while the handle is held is refused.
      if (moduleInstance) return FALSE;
      moduleInstance = instance;
      return TRUE;
    case DLL_PROCESS_DETACH:
      moduleInstance = nullptr;
      return TRUE;
    default:
      return TRUE;
  }
}

MODULE_EXPORT const char* LibDescription() { return LoadModuleText(kTextLongName); }

MODULE_EXPORT int LibNumberClasses() { return 1; }

MODULE_EXPORT ClassDescriptor* LibClassDesc(int index) {
  return index == 0 ? PsdDescriptor() : nullptr;
}

MODULE_EXPORT DWORD LibVersion() { return 200; }
