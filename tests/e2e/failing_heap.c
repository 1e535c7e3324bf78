/* A heap that fails one request, preloaded into a program under test
 * (LD_PRELOAD, glibc only). Requests are counted from the program's main()
 * on: malloc, calloc, realloc and the aligned forms, in the program and in
 * every library it uses or loads. The request numbered FAILING_HEAP_REQUEST
 * (0 for the first) answers null, as a heap out of memory does, and the
 * number is then written to the file FAILING_HEAP_REPORT, so that the test
 * can tell a run that never got that far. */
#define _GNU_SOURCE
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>

#include "preload_start.h"

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

static int counting = 0;
static long long requests = 0;
static long long failing = -1;

/* Called from the program's main() only, so no lock: the programs tested
 * here run on one thread. */
static int Granted(void) {
  if (!counting || requests++ != failing) return 1;
  ReportFault("FAILING_HEAP_REPORT", failing);
  errno = ENOMEM;
  return 0;
}

void* malloc(size_t size) { return Granted() ? __libc_malloc(size) : NULL; }
void* calloc(size_t count, size_t size) { return Granted() ? __libc_calloc(count, size) : NULL; }
void* realloc(void* block, size_t size) { return Granted() ? __libc_realloc(block, size) : NULL; }
void* memalign(size_t alignment, size_t size) {
  return Granted() ? __libc_memalign(alignment, size) : NULL;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** block, size_t alignment, size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* taken = memalign(alignment, size);
  if (taken == NULL) return ENOMEM;
  *block = taken;
  return 0;
}

static void BeginCounting(void) {
  const char* chosen = getenv("FAILING_HEAP_REQUEST");
  if (chosen != NULL && chosen[0] != '\0') failing = strtoll(chosen, NULL, 10);
  counting = 1;
}
