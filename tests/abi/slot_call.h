// Calls a function by its raw address the way the host does: `this` in ECX,
// 32-bit words on the stack, and the stack pointer measured around the call,
// so that a callee which pops the wrong number of bytes is seen, not survived
// by accident. A fault inside the call comes back as an outcome. The stack
// can be pinned to a chosen place past a 16-byte boundary, as a host that
// keeps only 4-byte alignment may leave it.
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
  // ESP mod 16 as the call instruction ran (arguments pushed, the return
  // address not yet): the callee starts with ESP 4 below that.
  uint32_t stackSkew;
};

// The stack as it comes from the caller, not pinned.
constexpr int kStackAsItComes = -1;

// `self` goes in ECX (thiscall); cdecl and stdcall functions ignore it.
// Words past `words` read as `spare`, a pointer to scratch memory, so that a
// callee expecting more arguments than it is given reads harmless ones.
// `skew`, 0, 4, 8 or 12, pins ESP mod 16 as the call instruction runs; 0 is
// where callers that keep 16-byte alignment (MinGW's, so every call under
// Wine) leave it.
CallOutcome CallRaw(const void* function, void* self, const uint32_t* words, int count,
                    bool floatAnswer, void* spare, int skew = kStackAsItComes);

// The function in slot `slot` of the object's table of virtual operations.
inline const void* SlotOf(void* object, int slot) {
  return (*static_cast<const void* const* const*>(object))[slot];
}

// Makes faults inside CallRaw return to it instead of ending the program.
void InstallFaultRecovery();

}  // namespace abi
