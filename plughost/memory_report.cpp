#include "memory_report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "input_file.h"
#include "system_io.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLUGHOST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLUGHOST_ADDRESS_SANITIZER 1
#endif
#ifdef PLUGHOST_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif
#endif

namespace {

struct MemoryFigures {
  unsigned long long privateBytes = 0;
  unsigned long long virtualBytes = 0;
  unsigned long long heapBytes = 0;
};

#ifdef _WIN32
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
#else
// From /proc/self/status: the resident anonymous memory (RssAnon) as the
// private bytes, the mapped address space (VmSize) as the virtual; the
// bytes malloc has handed out and not had back, where the C library (or the
// address sanitizer's allocator, which takes its place) says.
MemoryFigures MeasureMemory() {
  MemoryFigures figures;
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return figures;
  char line[256];
  unsigned long long kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "RssAnon: %llu kB", &kib) == 1) figures.privateBytes = kib * 1024;
    else if (std::sscanf(line, "VmSize: %llu kB", &kib) == 1) figures.virtualBytes = kib * 1024;
  }
  std::fclose(status);
#ifdef PLUGHOST_ADDRESS_SANITIZER
  figures.heapBytes = __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  const struct mallinfo2 heap = mallinfo2();
  figures.heapBytes = heap.uordblks + heap.hblkhd;
#endif
  return figures;
}
#endif

bool failureSaid = false;

void SayLogFails(const char* log, const char* reason) {
  if (failureSaid) return;
  failureSaid = true;
  PrintFormatted(stderr, "plughost: cannot write the memory log %s: %s\n", log, reason);
}

}  // namespace

void ReportMemoryAfterFile(size_t index, const std::string& input) {
  const char* log = std::getenv(kMemoryLogVariable);
  if (log == nullptr || *log == '\0') return;
  try {
    const MemoryFigures figures = MeasureMemory();
    const std::string line = std::to_string(index + 1) + "\t" + std::to_string(figures.privateBytes) + "\t" +
                             std::to_string(figures.virtualBytes) + "\t" + std::to_string(figures.heapBytes) +
                             "\t" + DisplayName(input) + "\n";
    FILE* file = OpenStream(log, "ab");
    if (file == nullptr) {
      SayLogFails(log, LastSystemError().c_str());
      return;
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return;
    if (!written) errno = writeError;
    SayLogFails(log, LastSystemError().c_str());
  } catch (...) {
    SayLogFails(log, "out of memory");
  }
}
