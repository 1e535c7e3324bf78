#include "modules/module_session.h"

#include "modules/module_paths.h"

ModuleSession::~ModuleSession() { Close(); }

void ModuleSession::Close() {
  if (module != nullptr) UnloadPluginModule(module);
  module = nullptr;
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
  if (found == superClassId) return true;
  // The module of the other kind: named as the user gave it, with the
  // option that takes the kind wanted.
  if (found == kSuperClassImageFilter && superClassId == kSuperClassBitmapIO)
    *error = modulePath + " is a filter; --reader takes a reader such as " + kReaderModuleName;
  else if (found == kSuperClassBitmapIO && superClassId == kSuperClassImageFilter)
    *error = modulePath + " is a reader; --module takes a filter such as " + kFilterModuleName;
  else
    *error = path + ": class of category " + std::to_string(found) + ", expected " +
             std::to_string(superClassId);
  return false;
}

void* ModuleSession::CreateObject(std::string* error) {
  void* object = descriptor != nullptr ? descriptor->CreateInstance(0) : nullptr;
  if (object == nullptr) *error = path + ": the module made no object (CreateInstance answered null)";
  return object;
}
