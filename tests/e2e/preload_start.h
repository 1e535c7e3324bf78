/* What the libraries preloaded into a program under test share (glibc
 * only): the program's start taken over, so that they count from its main()
 * on, and the report of the fault they injected. */
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

/* The including library's own start, called at the program's main(). */
static void BeginCounting(void);

/* Writes `number` as a line to the file that the variable `variable` names,
 * through the system's calls themselves, which no preloaded library takes
 * over. Without the report the test takes the run to have had no fault. */
static void ReportFault(const char* variable, long long number) {
  const char* report = getenv(variable);
  if (report == NULL) return;
  const long fd = syscall(SYS_openat, AT_FDCWD, report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char text[24];
  size_t at = sizeof text;
  text[--at] = '\n';
  do text[--at] = (char)('0' + number % 10); while ((number /= 10) > 0);
  if (syscall(SYS_write, fd, text + at, sizeof text - at) < 0) { /* then the test finds no report */ }
  syscall(SYS_close, fd);
}

typedef int (*MainFunction)(int, char**, char**);
typedef int (*StartFunction)(MainFunction, int, char**, void (*)(void), void (*)(void),
                             void (*)(void), void*);
static MainFunction programMain;

static int CountingMain(int argc, char** argv, char** environment) {
  BeginCounting();
  return programMain(argc, argv, environment);
}

int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(void),
                      void (*fini)(void), void (*rtldFini)(void), void* stackEnd) {
  const StartFunction start = (StartFunction)dlsym(RTLD_NEXT, "__libc_start_main");
  programMain = main;
  return start(CountingMain, argc, argv, init, fini, rtldFini, stackEnd);
}
