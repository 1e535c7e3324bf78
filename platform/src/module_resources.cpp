// Module handles are the dynamic loader's handles for module files; the
// resources of such a module are the table it exports under a fixed name.
// Tables linked into the program itself get handles of their own here.
#include "module_resources.h"

#include <dlfcn.h>
#include <link.h>

#include <new>

#include "platform/headless.h"

namespace {

struct RegisteredModule {
  const ModuleResourceTable* table;
  RegisteredModule* next;
};
RegisteredModule* registeredModules = nullptr;

RegisteredModule* FindRegistered(HINSTANCE module) {
  for (RegisteredModule* m = registeredModules; m; m = m->next)
    if (reinterpret_cast<HINSTANCE>(m) == module) return m;
  return nullptr;
}

// True when `module` is the handle of a file the dynamic loader has open. Its
// handles are the entries of its list of loaded objects, so a stale or
// foreign handle is told apart without handing it to dlsym.
bool IsLoadedFile(HINSTANCE module) {
  void* self = dlopen(nullptr, RTLD_NOW);
  struct link_map* map = nullptr;
  const bool listed = self && dlinfo(self, RTLD_DI_LINKMAP, &map) == 0;
  if (self) dlclose(self);
  if (!listed) return false;
  while (map && map->l_prev) map = map->l_prev;
  for (; map; map = map->l_next)
    if (reinterpret_cast<HINSTANCE>(map) == module) return true;
  return false;
}

}  // namespace

HINSTANCE HeadlessRegisterModule(const ModuleResourceTable* table) {
  if (!table) return nullptr;
  RegisteredModule* module = new (std::nothrow) RegisteredModule{table, registeredModules};
  if (!module) return nullptr;
  registeredModules = module;
  return reinterpret_cast<HINSTANCE>(module);
}

void HeadlessUnregisterModule(HINSTANCE handle) {
  for (RegisteredModule** link = &registeredModules; *link; link = &(*link)->next) {
    if (reinterpret_cast<HINSTANCE>(*link) == handle) {
      RegisteredModule* module = *link;
      *link = module->next;
      delete module;
      return;
    }
  }
}

void* PlatformModuleSymbol(HINSTANCE module, const char* name) {
  if (!module || !name || FindRegistered(module) || !IsLoadedFile(module)) return nullptr;
  void* handle = reinterpret_cast<void*>(module);
  void* symbol = dlsym(handle, name);
  if (!symbol) return nullptr;
  // dlsym also searches the libraries the module depends on; only the
  // module's own definition counts, as with a Windows module's exports.
  struct link_map* moduleMap = nullptr;
  struct link_map* symbolMap = nullptr;
  Dl_info info;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &moduleMap) != 0 ||
      !dladdr1(symbol, &info, reinterpret_cast<void**>(&symbolMap), RTLD_DL_LINKMAP) ||
      symbolMap != moduleMap)
    return nullptr;
  return symbol;
}

const ModuleResourceTable* FindModuleResources(HINSTANCE module) {
  if (RegisteredModule* registered = FindRegistered(module)) return registered->table;
  return static_cast<const ModuleResourceTable*>(
      PlatformModuleSymbol(module, PLATFORM_RESOURCE_SYMBOL));
}
