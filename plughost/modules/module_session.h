// One plug-in module loaded the way the host loads it, unloaded (process
// detach, then the file closed) when the session ends.
#pragma once

#include <string>

#include "host/classdesc.h"
#include "host/module_loader.h"

class ModuleSession {
 public:
  ModuleSession() = default;
  ~ModuleSession();
  ModuleSession(const ModuleSession&) = delete;
  ModuleSession& operator=(const ModuleSession&) = delete;

  // Loads the module file; false with a message in `error`.
  bool Open(const std::string& path, std::string* error);
  // Opens the module and asks LibClassDesc(0) for a descriptor, of any
  // category; false with a message in `error`.
  bool OpenDescribed(const std::string& path, std::string* error);
  // Opens the module and asks LibClassDesc(0) for a descriptor of the
  // expected plug-in category; false with a message in `error`. An empty
  // path is a module ModulePath found nowhere (module_paths.h).
  bool OpenKind(const std::string& path, DWORD superClassId, std::string* error);

  // Runs process detach and closes the module file now (the destructor does
  // it otherwise). Objects of the module must have ended before.
  void Close();

  LoadedModule* Module() const { return module; }
  ClassDescriptor* Descriptor() const { return descriptor; }
  // A new object of the module's class (CreateInstance), or null.
  void* CreateObject(std::string* error);

 private:
  LoadedModule* module = nullptr;
  ClassDescriptor* descriptor = nullptr;
  std::string path;
};

// A plug-in object the host owns and ends through its virtual destructor.
// Declare it after its ModuleSession so that it ends before the module unloads.
template <typename T>
class PluginObject {
 public:
  PluginObject() = default;
  ~PluginObject() { delete object; }
  PluginObject(const PluginObject&) = delete;
  PluginObject& operator=(const PluginObject&) = delete;

  void Reset(T* newObject) {
    delete object;
    object = newObject;
  }
  T* operator->() const { return object; }
  T* Get() const { return object; }

 private:
  T* object = nullptr;
};
