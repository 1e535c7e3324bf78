/*
 * Writes and flushes the message first, because abort may discard buffered output.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.h"

namespace fuzz {

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
