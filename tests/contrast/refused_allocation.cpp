#include "refused_allocation.h"

#include <atomic>
#include <cerrno>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CONTRAST_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CONTRAST_TEST_ASAN 1
#endif

#if defined(__GLIBC__) && !defined(CONTRAST_TEST_ASAN)
#define CONTRAST_TEST_REFUSE 1
#endif

namespace {
std::atomic<size_t> refusedSize{0};
}  // namespace

#if defined(CONTRAST_TEST_REFUSE)
namespace {
bool Refuse(size_t bytes) {
  size_t armed = refusedSize.load(std::memory_order_relaxed);
  if (armed == 0 || armed != bytes) return false;
  if (!refusedSize.compare_exchange_strong(armed, 0)) return false;
  errno = ENOMEM;
  return true;
}
}  // namespace

// The executable's definitions take the place of the C library's for the
// whole process, the host libraries included; each forwards to glibc.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);

void* malloc(size_t size) { return Refuse(size) ? nullptr : __libc_malloc(size); }
void* calloc(size_t count, size_t size) {
  return Refuse(count * size) ? nullptr : __libc_calloc(count, size);
}
}

bool RefusedAllocationAvailable() { return true; }
#else
bool RefusedAllocationAvailable() { return false; }
#endif

void RefuseNextAllocationOf(size_t bytes) { refusedSize.store(bytes); }
