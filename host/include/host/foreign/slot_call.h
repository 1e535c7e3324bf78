// How a program built with a compiler of another C++ ABI (MinGW on Windows)
// calls the host's and the modules' objects, which follow the Microsoft C++
// ABI: through the object's table of operations by slot index, with the
// thiscall convention (`this` in ECX, the callee pops the arguments). The
// views in this folder name each slot once; no class is shared between the
// two ABIs.
#pragma once

namespace foreign_abi {

template <typename Result, typename... Arguments>
Result CallSlot(const void* object, int slot, Arguments... arguments) {
  typedef Result(__attribute__((thiscall)) * Operation)(const void*, Arguments...);
  Operation operation = (*static_cast<Operation const* const*>(object))[slot];
  return operation(object, arguments...);
}

// Slot 0 of every class the host deletes: the deleting destructor, which
// ends the object and, with flag 1, frees it with the allocator that made it.
inline void DeleteThroughSlot(const void* object) {
  if (object) CallSlot<void*>(object, 0, 1u);
}

}  // namespace foreign_abi

// A view is never made or copied by the program, only pointed at; Call(k)
// is operation k of its table. `delete` on a view runs the object's own
// deleting destructor; the memory is then already freed, so the view's
// operator delete has nothing left to do.
#define FOREIGN_VIEW(Class)                                              \
 public:                                                                 \
  Class() = delete;                                                      \
  Class(const Class&) = delete;                                          \
  Class& operator=(const Class&) = delete;                               \
  ~Class() { foreign_abi::DeleteThroughSlot(this); }                     \
  static void operator delete(void*) {}                                  \
                                                                         \
 private:                                                                \
  template <typename Result, typename... Arguments>                      \
  Result Call(int slot, Arguments... arguments) {                        \
    return foreign_abi::CallSlot<Result>(this, slot, arguments...);      \
  }                                                                      \
  const void* operationTable_;                                           \
                                                                         \
 public:
