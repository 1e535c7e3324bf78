// The memory log's figures on Linux.
#include <cstdio>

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

#include "system/memory_report.h"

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
