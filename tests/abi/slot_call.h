// Calls a function by its raw address the way the host does: `this` in ECX,
// 32-bit words on the stack, and the stack pointer measured around the call,
// so that a callee which pops the wrong number of bytes is seen, not survived
// by accident. A fault inside the call comes back as an outcome.
#pragma once

#include <cstdint>

namespace abi {

constexpr int kMaxCallWords = 8;

struct CallOutcome {
  uint32_t eax;       // integer and pointer answers
  uint32_t edx;
  float st0;          // the float answer, taken from the x87 stack when asked for
  int popped;         // bytes the callee removed from the stack besides its return address
  bool faulted;       // the callee raised a processor exception
  uint32_t faultCode;
};

// `self` goes in ECX (thiscall); cdecl and stdcall functions ignore it.
// Words past `words` read as `spare`, a pointer to scratch memory, so that a
// callee expecting more arguments than it is given reads harmless ones.
CallOutcome CallRaw(const void* function, void* self, const uint32_t* words, int count,
                    bool floatAnswer, void* spare);

// The function in slot `slot` of the object's table of virtual operations.
inline const void* SlotOf(void* object, int slot) {
  return (*static_cast<const void* const* const*>(object))[slot];
}

// Makes faults inside CallRaw return to it instead of ending the program.
void InstallFaultRecovery();

}  // namespace abi
