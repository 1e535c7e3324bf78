// The host's plug-in protocol: class identity and class descriptor.
#pragma once

#include "host/api.h"
#include "platform/win.h"

struct ClassId {
  DWORD partA;
  DWORD partB;
};

#if defined(HOST_FOREIGN_ABI)
#include "host/foreign/classdesc_view.h"
#else

// Through this object the host learns about, and creates, the objects of a
// plug-in class. Operations in the host's order; the ones with a body give the
// answer every module gives unless it says otherwise. The operations without
// a name of the host's have our names (OperationN for the host's operation N,
// in slot N-1), which no module imports: the class is the host's interface
// only, with no library behind it. choice: no destructor slot (the host never
// deletes a descriptor).
class ClassDescriptor {
 public:
  virtual int Operation1() { return 1; }                       // 0
  virtual void* CreateInstance(int loading) = 0;               // 1
  virtual int Operation3(int) { return 0; }                    // 2
  virtual int Operation4(int) { return 0; }                    // 3
  virtual const char* ClassName() = 0;                         // 4
  virtual DWORD SuperClassId() = 0;                            // 5
  virtual ClassId* ClassIdentity(ClassId* out) = 0;            // 6
  virtual const char* Category() = 0;                          // 7
  virtual int Operation9(int) { return 1; }                    // 8
  virtual int Operation10() { return 0; }                      // 9
  virtual void Operation11(int) {}                             // 10
  virtual void Operation12(int) {}                             // 11
  virtual int Operation13() { return 0; }                      // 12
  virtual int Operation14(int) { return 0; }                   // 13
  virtual int Operation15(int) { return 0; }                   // 14

 protected:
  ~ClassDescriptor() = default;  // module-wide objects; never deleted through this type
};

#endif  // HOST_FOREIGN_ABI

// The four exports every module has.
typedef const char* (*LibDescriptionFn)();
typedef int (*LibNumberClassesFn)();
typedef ClassDescriptor* (*LibClassDescFn)(int index);
typedef DWORD (*LibVersionFn)();

// Host plug-in categories.
constexpr DWORD kSuperClassBitmapIO = 2864;    // 0xB30, image readers
constexpr DWORD kSuperClassImageFilter = 3584; // 0xE00, image filters
