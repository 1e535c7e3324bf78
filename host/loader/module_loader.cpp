#include "host/module_loader.h"
LoadedModule* LoadPluginModule(const char*, char* error, size_t errorSize) {
  if (error && errorSize) error[0] = 0;
  return nullptr;
}
void UnloadPluginModule(LoadedModule*) {}
BOOL CallLibraryEntry(LoadedModule*, DWORD) { return TRUE; }
