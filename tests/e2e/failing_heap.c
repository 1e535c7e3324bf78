/* A heap that fails one request, preloaded into a program under test
 * (LD_PRELOAD, glibc only). Requests are counted from the program's main()
 * on: malloc, calloc, realloc and the aligned forms, in the program and in
 * every library it uses or loads. The request numbered FAILING_HEAP_REQUEST
 * (0 for the first) answers null, as a heap out of memory does, and the
 * number is then written to the file FAILING_HEAP_REPORT, so that the test
 * can tell a run that never got that far. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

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
  const char* report = getenv("FAILING_HEAP_REPORT");
  if (report != NULL) {
    const int fd = open(report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      char text[24];
      size_t at = sizeof text;
      text[--at] = '\n';
      long long n = failing;
      do text[--at] = (char)('0' + n % 10); while ((n /= 10) > 0);
      if (write(fd, text + at, sizeof text - at) < 0) { /* then the test finds no report */ }
      close(fd);
    }
  }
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

/* The program's start is taken over to begin counting at its main(). */
typedef int (*MainFunction)(int, char**, char**);
typedef int (*StartFunction)(MainFunction, int, char**, void (*)(void), void (*)(void),
                             void (*)(void), void*);
static MainFunction programMain;

static int CountingMain(int argc, char** argv, char** environment) {
  const char* chosen = getenv("FAILING_HEAP_REQUEST");
  if (chosen != NULL && chosen[0] != '\0') failing = strtoll(chosen, NULL, 10);
  counting = 1;
  return programMain(argc, argv, environment);
}

int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(void),
                      void (*fini)(void), void (*rtldFini)(void), void* stackEnd) {
  const StartFunction start = (StartFunction)dlsym(RTLD_NEXT, "__libc_start_main");
  programMain = main;
  return start(CountingMain, argc, argv, init, fini, rtldFini, stackEnd);
}
