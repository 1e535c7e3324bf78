#include "allocation_meter.h"

#include <atomic>

// Under the address sanitizer the heap is the sanitizer's: it is metered
// through its hooks, never replaced. GCC names the sanitizer with a macro,
// clang only through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PSDTEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PSDTEST_ADDRESS_SANITIZER 1
#endif

#if defined(PSDTEST_ADDRESS_SANITIZER)
#include <sanitizer/allocator_interface.h>
#define PSDTEST_METER_HOOKS 1
#elif defined(__GLIBC__) || defined(__linux__)
#define PSDTEST_METER_INTERPOSE 1
#endif

namespace {

std::atomic<bool> running{false};
std::atomic<uint64_t> requestedBytes{0};
std::atomic<uint64_t> largestRequest{0};
std::atomic<int64_t> liveBlocks{0};
std::atomic<uint64_t> requests{0};
std::atomic<int64_t> failingRequest{-1};
std::atomic<bool> failed{false};

// A request is counted whether or not it succeeds; a block only once it exists.
// Answers false when the request is to fail.
bool Requested(uint64_t size) {
  if (!running.load(std::memory_order_relaxed)) return true;
  requestedBytes += size;
  uint64_t largest = largestRequest.load();
  while (size > largest && !largestRequest.compare_exchange_weak(largest, size)) {
  }
  const int64_t index = static_cast<int64_t>(requests++);
  if (index != failingRequest.load()) return true;
  failed = true;
  return false;
}

void* Taken(void* block) {
  if (block && running.load(std::memory_order_relaxed)) ++liveBlocks;
  return block;
}

void Given() {
  if (running.load(std::memory_order_relaxed)) --liveBlocks;
}

}  // namespace

#if defined(PSDTEST_METER_HOOKS)
namespace {
void MallocHook(const volatile void* block, size_t size) {
  static_cast<void>(Requested(size));
  Taken(const_cast<void*>(block));
}
void FreeHook(const volatile void* block) {
  if (block) Given();
}
const int installed = __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook);
}  // namespace
#elif defined(PSDTEST_METER_INTERPOSE)
// The executable's own definitions take the place of the C library's for the
// whole process; each forwards to the library's implementation.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
  if (!Requested(size)) return nullptr;
  return Taken(__libc_malloc(size));
}
void* calloc(size_t count, size_t size) {
  if (!Requested(static_cast<uint64_t>(count) * size)) return nullptr;
  return Taken(__libc_calloc(count, size));
}
void* realloc(void* block, size_t size) {
  if (!Requested(size)) return nullptr;
  void* moved = __libc_realloc(block, size);
  if (moved && block) Given();
  return Taken(moved);
}
void free(void* block) {
  if (block) Given();
  __libc_free(block);
}
}
#endif

namespace psdtest {

bool AllocationMeterAvailable() {
#if defined(PSDTEST_METER_HOOKS)
  return installed != 0;
#elif defined(PSDTEST_METER_INTERPOSE)
  return true;
#else
  return false;
#endif
}

bool AllocationFailureAvailable() {
#if defined(PSDTEST_METER_INTERPOSE)
  return true;
#else
  return false;
#endif
}

AllocationMeter::AllocationMeter() {
  requestedBytes = 0;
  largestRequest = 0;
  liveBlocks = 0;
  requests = 0;
  failingRequest = -1;
  failed = false;
  running = true;
}

AllocationMeter::~AllocationMeter() {
  running = false;
  failingRequest = -1;
}

void AllocationMeter::FailRequest(uint64_t index) { failingRequest = static_cast<int64_t>(index); }

bool AllocationMeter::FailureInjected() const { return failed.load(); }

AllocationCounts AllocationMeter::Counts() const {
  AllocationCounts counts;
  counts.requestedBytes = requestedBytes.load();
  counts.largestRequest = largestRequest.load();
  counts.liveBlocks = liveBlocks.load();
  return counts;
}

}  // namespace psdtest
