// Objects of a loaded module, made through its class descriptor as the host
// makes them, and ended through their virtual destructors.
#pragma once

#include <memory>

#include "host/classdesc.h"
#include "module_image.h"

namespace wintest {

inline ClassDescriptor* DescriptorOf(const LoadedModule& module) {
  auto classDesc = As<LibClassDescFn>(module.Export("LibClassDesc"));
  return classDesc ? classDesc(0) : nullptr;
}

template <typename Base>
std::unique_ptr<Base> CreateFrom(const LoadedModule& module) {
  ClassDescriptor* descriptor = DescriptorOf(module);
  return std::unique_ptr<Base>(descriptor ? static_cast<Base*>(descriptor->CreateInstance(0))
                                          : nullptr);
}

}  // namespace wintest
