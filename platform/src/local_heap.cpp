// The local heap as fixed blocks of the C heap, counted so tests can check
// that a module gives back every block it takes.
#include <cstdlib>

#include "platform/headless.h"

namespace {
long liveBlocks = 0;
constexpr UINT kMoveable = 0x0002;  // LMEM_MOVEABLE: handles need LocalLock, not offered
}  // namespace

HLOCAL WINAPI LocalAlloc(UINT flags, size_t bytes) {
  if (flags & kMoveable) return nullptr;
  size_t size = bytes ? bytes : 1;
  void* block = (flags & LMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
  if (block) ++liveBlocks;
  return block;
}

HLOCAL WINAPI LocalFree(HLOCAL memory) {
  if (!memory) return nullptr;
  std::free(memory);
  --liveBlocks;
  return nullptr;
}

long HeadlessLiveLocalBlocks() { return liveBlocks; }
