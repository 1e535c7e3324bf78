// Whether the processor has 256-bit lanes and its system saves them: asked
// before any code built for those lanes runs, so built without them.
#include <cstdint>

#include "psd/banded_mix_wide.h"

namespace banded_mix_wide {

#if defined(__i386__) || defined(__x86_64__)

namespace {

// CPUID leaf `leaf`, subleaf `sub`: eax, ebx, ecx, edx.
void Cpuid(uint32_t leaf, uint32_t sub, uint32_t registers[4]) {
  __asm__ volatile("cpuid"
                   : "=a"(registers[0]), "=b"(registers[1]), "=c"(registers[2]), "=d"(registers[3])
                   : "a"(leaf), "c"(sub));
}

}  // namespace

bool Available() {
  uint32_t r[4];
  Cpuid(0, 0, r);
  if (r[0] < 7) return false;
  Cpuid(1, 0, r);
  const bool avx = (r[2] & (1u << 28)) != 0, savesRegisters = (r[2] & (1u << 27)) != 0;
  if (!avx || !savesRegisters) return false;
  // The system saves the upper halves of the registers (XCR0 bits 1 and 2).
  uint32_t low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6u) != 6u) return false;
  Cpuid(7, 0, r);
  return (r[1] & (1u << 5)) != 0;  // AVX2
}

#else

bool Available() { return false; }

#endif

}  // namespace banded_mix_wide
