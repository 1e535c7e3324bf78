// The memory log's figures on Windows.
#include <windows.h>
#include <psapi.h>

#include "system/memory_report.h"

namespace {

// The bytes of the blocks in use in every heap of the process (the C
// runtime's among them): a heap reuses the pages it freed, so a small leak
// may fill them before the private bytes grow.
unsigned long long HeapBytesInUse() {
  HANDLE heaps[64];
  const DWORD found = GetProcessHeaps(64, heaps);
  unsigned long long total = 0;
  for (DWORD i = 0; i < found && i < 64; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heaps[i], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    HeapUnlock(heaps[i]);
  }
  return total;
}

}  // namespace

// Private bytes as the system counts them (PrivateUsage, the process's
// commit charge), or, where the system leaves it 0 (Wine 8 does), the
// committed private regions. The address space in use is every region that
// is not free, reserved ones included, walked with VirtualQuery: under Wine
// GlobalMemoryStatusEx answers a fixed figure for it.
MemoryFigures MeasureMemory() {
  MemoryFigures figures;
  unsigned long long committedPrivate = 0;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const char* address = static_cast<const char*>(system.lpMinimumApplicationAddress);
  const char* const end = static_cast<const char*>(system.lpMaximumApplicationAddress);
  MEMORY_BASIC_INFORMATION region;
  while (address < end && VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (region.State != MEM_FREE) figures.virtualBytes += region.RegionSize;
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) committedPrivate += region.RegionSize;
    address = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
  }
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  if (K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters))
    figures.privateBytes = counters.PrivateUsage;
  if (figures.privateBytes == 0) figures.privateBytes = committedPrivate;
  figures.heapBytes = HeapBytesInUse();
  return figures;
}
