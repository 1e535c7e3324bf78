/* File calls that fail one at a time, preloaded into a program under test
 * (LD_PRELOAD, glibc only). The calls of the kind FAILING_FILES_KIND
 * ("open", "read", "seek", "tell", "write", "flush", "close" or "rename")
 * are counted from the program's main() on, in the program and in every
 * library it uses or loads; the one numbered FAILING_FILES_CALL (0 for the
 * first) fails as the system would fail it, with a realistic errno, and its
 * number is then written to the file FAILING_FILES_REPORT, so that the test
 * can tell a run that never got that far.
 *
 * Only the files a program opens count: calls on standard input, output and
 * error pass. A failed close still closes, as the system's does; a failed
 * read, write or flush leaves the stream's error indicator set. */
#define _GNU_SOURCE
/* Both the 32-bit-offset and the 64-bit-offset forms are defined here, so
 * neither may be renamed to the other. */
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include "preload_start.h"

enum Kind { kOpen, kRead, kSeek, kTell, kWrite, kFlush, kClose, kRename, kKinds };
static const char* const kKindNames[kKinds] = {"open", "read", "seek", "tell",
                                                "write", "flush", "close", "rename"};
/* What each kind fails with: a file that may not be opened or renamed, a
 * device that fails its reads and seeks, a disk that is full. */
static const int kErrors[kKinds] = {EACCES, EIO, EIO, EIO, ENOSPC, ENOSPC, ENOSPC, EACCES};

static int counting = 0;
static int failingKind = -1;
static long long failingCall = -1;
static long long calls = 0;

/* The next definition of `name` after this library's: the C library's. */
static void* Next(const char* name) { return dlsym(RTLD_NEXT, name); }
#define REAL(type, name) ((type)Next(#name))

/* Called from the program's main() only, so no lock: the programs tested
 * here run on one thread. True when this call of `kind` is to fail; errno
 * is then set. */
static int Fails(enum Kind kind) {
  if (!counting || (int)kind != failingKind || calls++ != failingCall) return 0;
  counting = 0;  /* one failure a run */
  ReportFault("FAILING_FILES_REPORT", failingCall);
  errno = kErrors[kind];
  return 1;
}

static int Standard(FILE* stream) { return stream == stdin || stream == stdout || stream == stderr; }
static int Counted(FILE* stream) { return stream != NULL && !Standard(stream); }
static void SetError(FILE* stream) { stream->_flags |= _IO_ERR_SEEN; }

/* ---- open ---- */

FILE* fopen(const char* path, const char* mode) {
  if (Fails(kOpen)) return NULL;
  return REAL(FILE* (*)(const char*, const char*), fopen)(path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
  if (Fails(kOpen)) return NULL;
  return REAL(FILE* (*)(const char*, const char*), fopen64)(path, mode);
}

static mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}
int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Fails(kOpen)) return -1;
  return REAL(int (*)(const char*, int, ...), open)(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Fails(kOpen)) return -1;
  return REAL(int (*)(const char*, int, ...), open64)(path, flags, mode);
}

/* ---- read ---- */

size_t fread(void* data, size_t size, size_t count, FILE* stream) {
  if (Counted(stream) && Fails(kRead)) {
    SetError(stream);
    return 0;
  }
  return REAL(size_t (*)(void*, size_t, size_t, FILE*), fread)(data, size, count, stream);
}
char* fgets(char* text, int size, FILE* stream) {
  if (Counted(stream) && Fails(kRead)) {
    SetError(stream);
    return NULL;
  }
  return REAL(char* (*)(char*, int, FILE*), fgets)(text, size, stream);
}
ssize_t read(int fd, void* data, size_t size) {
  if (fd > 2 && Fails(kRead)) return -1;
  return REAL(ssize_t (*)(int, void*, size_t), read)(fd, data, size);
}

/* ---- seek and tell ---- */

int fseek(FILE* stream, long offset, int whence) {
  if (Counted(stream) && Fails(kSeek)) return -1;
  return REAL(int (*)(FILE*, long, int), fseek)(stream, offset, whence);
}
int fseeko(FILE* stream, off_t offset, int whence) {
  if (Counted(stream) && Fails(kSeek)) return -1;
  return REAL(int (*)(FILE*, off_t, int), fseeko)(stream, offset, whence);
}
int fseeko64(FILE* stream, off64_t offset, int whence) {
  if (Counted(stream) && Fails(kSeek)) return -1;
  return REAL(int (*)(FILE*, off64_t, int), fseeko64)(stream, offset, whence);
}
off_t lseek(int fd, off_t offset, int whence) {
  if (fd > 2 && Fails(kSeek)) return -1;
  return REAL(off_t (*)(int, off_t, int), lseek)(fd, offset, whence);
}
off64_t lseek64(int fd, off64_t offset, int whence) {
  if (fd > 2 && Fails(kSeek)) return -1;
  return REAL(off64_t (*)(int, off64_t, int), lseek64)(fd, offset, whence);
}
long ftell(FILE* stream) {
  if (Counted(stream) && Fails(kTell)) return -1;
  return REAL(long (*)(FILE*), ftell)(stream);
}
off_t ftello(FILE* stream) {
  if (Counted(stream) && Fails(kTell)) return -1;
  return REAL(off_t (*)(FILE*), ftello)(stream);
}
off64_t ftello64(FILE* stream) {
  if (Counted(stream) && Fails(kTell)) return -1;
  return REAL(off64_t (*)(FILE*), ftello64)(stream);
}

/* ---- write and flush ---- */

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  if (Counted(stream) && Fails(kWrite)) {
    SetError(stream);
    return 0;
  }
  return REAL(size_t (*)(const void*, size_t, size_t, FILE*), fwrite)(data, size, count, stream);
}
int fputc(int c, FILE* stream) {
  if (Counted(stream) && Fails(kWrite)) {
    SetError(stream);
    return EOF;
  }
  return REAL(int (*)(int, FILE*), fputc)(c, stream);
}
int fputs(const char* text, FILE* stream) {
  if (Counted(stream) && Fails(kWrite)) {
    SetError(stream);
    return EOF;
  }
  return REAL(int (*)(const char*, FILE*), fputs)(text, stream);
}
ssize_t write(int fd, const void* data, size_t size) {
  if (fd > 2 && Fails(kWrite)) return -1;
  return REAL(ssize_t (*)(int, const void*, size_t), write)(fd, data, size);
}
int fflush(FILE* stream) {
  if (Counted(stream) && Fails(kFlush)) {
    SetError(stream);
    return EOF;
  }
  return REAL(int (*)(FILE*), fflush)(stream);
}

/* ---- close and rename ---- */

int fclose(FILE* stream) {
  if (!Counted(stream) || !Fails(kClose)) return REAL(int (*)(FILE*), fclose)(stream);
  REAL(int (*)(FILE*), fclose)(stream);
  errno = kErrors[kClose];
  return EOF;
}
int close(int fd) {
  if (fd <= 2 || !Fails(kClose)) return REAL(int (*)(int), close)(fd);
  REAL(int (*)(int), close)(fd);
  errno = kErrors[kClose];
  return -1;
}
int rename(const char* from, const char* to) {
  if (Fails(kRename)) return -1;
  return REAL(int (*)(const char*, const char*), rename)(from, to);
}

static void BeginCounting(void) {
  const char* kind = getenv("FAILING_FILES_KIND");
  const char* call = getenv("FAILING_FILES_CALL");
  for (int i = 0; kind != NULL && i < kKinds; ++i)
    if (strcmp(kind, kKindNames[i]) == 0) failingKind = i;
  if (call != NULL && call[0] != '\0') failingCall = strtoll(call, NULL, 10);
  counting = failingKind >= 0;
}
