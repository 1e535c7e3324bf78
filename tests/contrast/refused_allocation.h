// Makes the C heap refuse one request of an exact size, so tests can take
// the paths that handle memory running out. Only where the test program can
// stand in for the C library's allocator (glibc, no address sanitizer).
#pragma once

#include <cstddef>

bool RefusedAllocationAvailable();
// The next malloc or calloc of exactly `bytes` answers null; 0 disarms.
void RefuseNextAllocationOf(size_t bytes);
