// The class descriptor as a program of another C++ ABI sees it: each
// operation of the host's order called through its slot (see slot_call.h).
#pragma once

#include "host/foreign/slot_call.h"

// Reaches a module's class descriptor by slot number, each method passing its arguments on to the
// private Call. The table has no destructor slot, so numbering starts with an ordinary operation
// at 0. That is why FOREIGN_VIEW is not used: its destructor would run slot 0, here Operation1.
class ClassDescriptor {
 public:
  ClassDescriptor() = delete;
  ClassDescriptor(const ClassDescriptor&) = delete;
  ClassDescriptor& operator=(const ClassDescriptor&) = delete;

  int Operation1() { return Call<int>(0); }
  // The result is untyped, so the caller must cast it to the view that fits the class's
  // SuperClassId.
  void* CreateInstance(int loading) { return Call<void*>(1, loading); }
  int Operation3(int value) { return Call<int>(2, value); }
  int Operation4(int value) { return Call<int>(3, value); }
  const char* ClassName() { return Call<const char*>(4); }
  DWORD SuperClassId() { return Call<DWORD>(5); }
  ClassId* ClassIdentity(ClassId* out) { return Call<ClassId*>(6, out); }
  const char* Category() { return Call<const char*>(7); }
  int Operation9(int value) { return Call<int>(8, value); }
  int Operation10() { return Call<int>(9); }
  void Operation11(int value) { Call<void>(10, value); }
  void Operation12(int value) { Call<void>(11, value); }
  int Operation13() { return Call<int>(12); }
  int Operation14(int value) { return Call<int>(13, value); }
  int Operation15(int value) { return Call<int>(14, value); }

 private:
  template <typename Result, typename... Arguments>
  Result Call(int slot, Arguments... arguments) {
    return foreign_abi::CallSlot<Result>(this, slot, arguments...);
  }
  const void* operationTable_;
};
