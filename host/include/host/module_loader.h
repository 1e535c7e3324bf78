// Loads a plug-in module the way the host does and finds its four exports.
#pragma once

#include <cstddef>

#include "host/classdesc.h"
#include "platform/win.h"

typedef BOOL(WINAPI* LibraryEntryFn)(HINSTANCE instance, DWORD reason, LPVOID reserved);

struct LoadedModule {
  HINSTANCE handle;  // the module handle the module itself is given
  LibDescriptionFn libDescription;
  LibNumberClassesFn libNumberClasses;
  LibClassDescFn libClassDesc;
  LibVersionFn libVersion;
  LibraryEntryFn libraryEntry;  // the exported DllMain, null when the module exports none
};

// Opens the module file (`path` in UTF-8), runs its library entry for
// process attach (off Windows; Windows does it itself) and finds the four
// exports. Null on any failure, with the reason in plain words in `error`
// (when given), without the path: "no such file", "a library it needs is
// missing: flt.dll", "a 64-bit Windows module, not a 32-bit one", "does not
// export LibVersion, which a plug-in module exports"...
LoadedModule* LoadPluginModule(const char* path, char* error, size_t errorSize);
// Runs process detach (off Windows, with the last load of the file), closes
// the module file and frees `module`.
void UnloadPluginModule(LoadedModule* module);
// Calls the module's library entry with `reason` as the system would; TRUE
// for a module without one. For tests (e.g. that a second attach is refused).
BOOL CallLibraryEntry(LoadedModule* module, DWORD reason);
