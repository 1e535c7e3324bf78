// Static construction and destruction without a C runtime start-up object.
// The compiler puts a pointer to each translation unit's initialiser into
// the sections .CRT$XCA to .CRT$XCZ, which the linker sorts by name; the two
// bounds below frame that list. atexit here keeps what static objects with a
// destructor register, so a DLL ends them on process detach, not when the
// program exits (the C runtime's own atexit belongs to the program).
#include "startup.h"

typedef void(__cdecl* Initializer)();

#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
__declspec(allocate(".CRT$XCA")) static const Initializer firstInitializer = nullptr;
__declspec(allocate(".CRT$XCZ")) static const Initializer lastInitializer = nullptr;

namespace {

constexpr int kMaxExitFunctions = 64;
Initializer exitFunctions[kMaxExitFunctions];
int exitFunctionCount = 0;
bool initialized = false;

}  // namespace

extern "C" int __cdecl atexit(Initializer function) {
  if (exitFunctionCount == kMaxExitFunctions) return -1;
  exitFunctions[exitFunctionCount++] = function;
  return 0;
}

namespace msvc_runtime {

void RunInitializers() {
  if (initialized) return;
  initialized = true;
  // Read through a volatile pointer: the compiler must not assume the list
  // between the two bounds is empty.
  for (const Initializer* volatile entry = &firstInitializer + 1; entry < &lastInitializer; ++entry) {
    if (*entry) (*entry)();
  }
}

void RunExitFunctions() {
  while (exitFunctionCount > 0) exitFunctions[--exitFunctionCount]();
}

}  // namespace msvc_runtime
