#include "module_session.h"

#include "module_paths.h"

ModuleSession::~ModuleSession() { Close(); }

void ModuleSession::Close() {
  if (module != nullptr) UnloadPluginModule(module);
  module = nullptr;
  // The descriptor came from the module, so it must not outlive the unloading.
  descriptor = nullptr;
}

bool ModuleSession::Open(const std::string& modulePath, std::string* error) {
  char message[512] = "";
  path = modulePath;

#ifndef _WIN32
  // The dynamic loader looks for a bare file name on the library path only;
  // a module named on the command line is a file in the current folder.
  if (path.find('/') == std::string::npos) path = "./" + path;
#endif
  module = LoadPluginModule(path.c_str(), message, sizeof message);
  if (module == nullptr) {
    *error = path + ": cannot load the module: " + message;
    return false;
  }
  return true;
}

bool ModuleSession::OpenDescribed(const std::string& modulePath, std::string* error) {
  if (!Open(modulePath, error)) return false;
  descriptor = module->libClassDesc != nullptr ? module->libClassDesc(0) : nullptr;
  if (descriptor == nullptr) {
    *error = path + ": LibClassDesc(0) answered no class descriptor";
    return false;
  }
  return true;
}

bool ModuleSession::OpenKind(const std::string& modulePath, DWORD superClassId,
                             std::string* error) {
  // ModulePath found no module of this kind where it looked.
  if (modulePath.empty()) {
    *error = superClassId == kSuperClassImageFilter ? ModuleNotFound(kFilterModuleName, "--module")
                                                    : ModuleNotFound(kReaderModuleName, "--reader");
    return false;
  }
  if (!OpenDescribed(modulePath, error)) return false;
  const DWORD found = descriptor->SuperClassId();
  if (found != superClassId) {
    *error = path + ": class of category " + std::to_string(found) + ", expected " +
             std::to_string(superClassId);
    return false;
  }
  return true;
}

void* ModuleSession::CreateObject(std::string* error) {
  void* object = descriptor != nullptr ? descriptor->CreateInstance(0) : nullptr;
  if (object == nullptr) *error = path + ": the module made no object (CreateInstance answered null)";
  return object;
}
