// The filter module's library entry, its module-wide values and the four
// exports the host looks up.
#include "common/module_entry.h"

#include "contrast/class_descriptor.h"
#include "contrast/module_texts.h"
#include "host/api.h"
#include "host/classdesc.h"
#include "host/core.h"

namespace {

ModuleEntry entry;
// The host's custom controls are registered with the first attach only.
bool controlsInitialised = false;

}  // namespace

HINSTANCE ModuleInstance() { return entry.Instance(); }

char* LoadModuleText(unsigned id) { return entry.LoadText(id); }

// Windows finds the entry through the C runtime's startup, so it is not
// exported there; the headless platform looks it up by name.
#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#else
MODULE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (!entry.LibraryEntry(instance, reason)) return FALSE;
  if (reason == DLL_PROCESS_ATTACH && !controlsInitialised) {
    controlsInitialised = true;
    InitCustomControls(instance);
  }
  return TRUE;
}

MODULE_EXPORT const char* LibDescription() { return LoadModuleText(kTextDescription); }

MODULE_EXPORT int LibNumberClasses() { return 1; }

MODULE_EXPORT ClassDescriptor* LibClassDesc(int index) {
  return index == 0 ? &ContrastClassDesc : nullptr;
}

MODULE_EXPORT DWORD LibVersion() { return 200; }
