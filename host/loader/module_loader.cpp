// Loads plug-in modules as the host does. Off Windows the dynamic loader's
// handle is the module handle, and the loader runs the module's library entry
// itself, as Windows would; on Windows the system does that.
#include "host/module_loader.h"

#include <cstdio>
#include <new>

#ifdef _WIN32
#define PLATFORM_MODULE_SYMBOL(module, name) \
  reinterpret_cast<void*>(GetProcAddress(module, name))
#else
#include <dlfcn.h>

#include "platform/headless.h"
#define PLATFORM_MODULE_SYMBOL(module, name) PlatformModuleSymbol(module, name)
#endif

namespace {

void SetError(char* error, size_t errorSize, const char* format, const char* a, const char* b = "") {
  if (error && errorSize) std::snprintf(error, errorSize, format, a, b);
}

HINSTANCE OpenModuleFile(const char* path, char* error, size_t errorSize) {
#ifdef _WIN32
  HINSTANCE handle = LoadLibraryA(path);
  if (!handle) {
    char number[16];
    std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(GetLastError()));
    SetError(error, errorSize, "cannot load %s (system error %s)", path, number);
  }
  return handle;
#else
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) SetError(error, errorSize, "cannot load %s: %s", path, dlerror());
  return reinterpret_cast<HINSTANCE>(handle);
#endif
}

void CloseModuleFile(HINSTANCE handle) {
#ifdef _WIN32
  FreeLibrary(handle);
#else
  dlclose(reinterpret_cast<void*>(handle));
#endif
}

#ifndef _WIN32
// Windows runs a module's process attach once however often it is loaded, and
// its detach when the last load is freed; the dynamic loader hands out the
// same handle for each load of one file, so attachments are counted per handle.
struct Attachment {
  HINSTANCE handle;
  int loads;
  Attachment* next;
};
Attachment* attachments = nullptr;

Attachment* FindAttachment(HINSTANCE handle) {
  for (Attachment* a = attachments; a; a = a->next)
    if (a->handle == handle) return a;
  return nullptr;
}

// True when this load is the first of its file.
bool AddLoad(HINSTANCE handle, bool* first) {
  if (Attachment* a = FindAttachment(handle)) {
    ++a->loads;
    *first = false;
    return true;
  }
  Attachment* a = new (std::nothrow) Attachment{handle, 1, attachments};
  if (!a) return false;
  attachments = a;
  *first = true;
  return true;
}

// True when this was the last load of its file.
bool DropLoad(HINSTANCE handle) {
  for (Attachment** link = &attachments; *link; link = &(*link)->next) {
    Attachment* a = *link;
    if (a->handle != handle) continue;
    if (--a->loads > 0) return false;
    *link = a->next;
    delete a;
    return true;
  }
  return false;
}
#endif

template <typename Fn>
bool FindExport(HINSTANCE handle, const char* name, Fn* out) {
  void* symbol = PLATFORM_MODULE_SYMBOL(handle, name);
  *out = reinterpret_cast<Fn>(symbol);
  return symbol != nullptr;
}

}  // namespace

LoadedModule* LoadPluginModule(const char* path, char* error, size_t errorSize) {
  SetError(error, errorSize, "%s%s", "", "");
  if (!path) {
    SetError(error, errorSize, "%s%s", "no module path", "");
    return nullptr;
  }
  LoadedModule* module = new (std::nothrow) LoadedModule{};
  if (!module) {
    SetError(error, errorSize, "out of memory loading %s%s", path);
    return nullptr;
  }
  module->handle = OpenModuleFile(path, error, errorSize);
  if (!module->handle) {
    delete module;
    return nullptr;
  }
  FindExport(module->handle, "DllMain", &module->libraryEntry);
#ifndef _WIN32
  bool first = false;
  if (!AddLoad(module->handle, &first)) {
    SetError(error, errorSize, "out of memory loading %s%s", path);
    CloseModuleFile(module->handle);
    delete module;
    return nullptr;
  }
  if (first && !CallLibraryEntry(module, DLL_PROCESS_ATTACH)) {
    SetError(error, errorSize, "%s refused to attach%s", path);
    DropLoad(module->handle);
    CloseModuleFile(module->handle);
    delete module;
    return nullptr;
  }
#endif
  const char* missing = nullptr;
  if (!FindExport(module->handle, "LibDescription", &module->libDescription)) missing = "LibDescription";
  else if (!FindExport(module->handle, "LibNumberClasses", &module->libNumberClasses)) missing = "LibNumberClasses";
  else if (!FindExport(module->handle, "LibClassDesc", &module->libClassDesc)) missing = "LibClassDesc";
  else if (!FindExport(module->handle, "LibVersion", &module->libVersion)) missing = "LibVersion";
  if (missing) {
    SetError(error, errorSize, "%s does not export %s", path, missing);
    UnloadPluginModule(module);
    return nullptr;
  }
  return module;
}

void UnloadPluginModule(LoadedModule* module) {
  if (!module) return;
#ifndef _WIN32
  if (DropLoad(module->handle)) CallLibraryEntry(module, DLL_PROCESS_DETACH);
#endif
  CloseModuleFile(module->handle);
  delete module;
}

BOOL CallLibraryEntry(LoadedModule* module, DWORD reason) {
  if (!module || !module->libraryEntry) return TRUE;
  return module->libraryEntry(module->handle, reason, nullptr) ? TRUE : FALSE;
}
