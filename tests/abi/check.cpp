#include "check.h"

#include <stdarg.h>
#include <cstdio>

namespace abi {
namespace {
int passed = 0;
int failed = 0;
}  // namespace

bool Expect(bool ok, const char* format, ...) {
  if (ok) {
    ++passed;
    return true;
  }
  ++failed;
  char message[1024];
  va_list arguments;
  va_start(arguments, format);
  // msvcrt's _vsnprintf leaves a text that fills the buffer unterminated.
  _vsnprintf(message, sizeof message - 1, format, arguments);
  va_end(arguments);
  message[sizeof message - 1] = '\0';
  printf("FAIL %s\n", message);
  fflush(nullptr);  // the lines before a crash stay visible
  return false;
}

int Summary() {
  printf("%d passed, %d failed\n", passed, failed);
  fflush(nullptr);
  return failed == 0 ? 0 : 1;
}

}  // namespace abi
