// The module-wide values behind each module's library entry: the instance
// handle the system hands it and the one buffer every text answer of the
// module is loaded into. Each module keeps one of these; they are shared by
// all objects of that module and guarded by nothing, as the host calls one
// at a time.
#pragma once

#include "platform/win.h"

// Each module defines these two in its module_entry.cpp, over its own
// ModuleEntry.
//
// The module instance handle: null before process attach and after detach.
HINSTANCE ModuleInstance();
// Loads string `id` into the module's one 256-byte text buffer and answers it,
// or null when the instance handle is not set or the string is missing or
// empty. The text stays valid only until the next text is loaded.
char* LoadModuleText(unsigned id);

class ModuleEntry {
 public:
  // Null before process attach and after detach.
  HINSTANCE Instance() const { return instance; }

  // What the library entry answers for `reason`. Process attach records the
  // handle, and a second attach while it is held is refused; process detach
  // clears it.
  BOOL LibraryEntry(HINSTANCE module, DWORD reason) {
    switch (reason) {
      case DLL_PROCESS_ATTACH:
        if (instance) return FALSE;
        instance = module;
        return TRUE;
      case DLL_PROCESS_DETACH:
        instance = nullptr;
        return TRUE;
      default:
        return TRUE;
    }
  }

  // String `id` of the module's string table in the text buffer, valid until
  // the next text is loaded; null when the handle is not set or the string
  // is missing or empty.
  char* LoadText(unsigned id) {
    if (!instance) return nullptr;
    if (LoadStringA(instance, id, text, static_cast<int>(sizeof text)) <= 0) return nullptr;
    return text;
  }

 private:
  HINSTANCE instance = nullptr;
  char text[256] = {};
};
