// The reader module's library entry, its module-wide values and the four
// exports the host looks up.
#include "common/module_entry.h"

#include "host/api.h"
#include "host/classdesc.h"
#include "psd/class_descriptor.h"
#include "psd/module_text.h"

namespace {

ModuleEntry entry;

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
  return entry.LibraryEntry(instance, reason);
}

MODULE_EXPORT const char* LibDescription() { return LoadModuleText(kTextLongName); }

MODULE_EXPORT int LibNumberClasses() { return 1; }

MODULE_EXPORT ClassDescriptor* LibClassDesc(int index) {
  return index == 0 ? PsdDescriptor() : nullptr;
}

MODULE_EXPORT DWORD LibVersion() { return 200; }
