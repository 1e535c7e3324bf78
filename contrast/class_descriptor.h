// The module's one class descriptor: how the host learns about and creates filters.
#pragma once

#include "host/classdesc.h"

constexpr DWORD kContrastClassIdA = 0x46554472;
constexpr DWORD kContrastClassIdB = 0;

class ContrastClassDescriptor final : public ClassDescriptor {
 public:
  void* CreateInstance(int loading) override;
  const char* ClassName() override;
  DWORD SuperClassId() override;
  ClassId* ClassIdentity(ClassId* out) override;
  const char* Category() override;
};

extern ContrastClassDescriptor ContrastClassDesc;
