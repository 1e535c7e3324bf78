// Counts the heap blocks the process takes and gives back while a meter is
// running, so tests can bound what one reader call allocates and check that a
// failed call leaves nothing behind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace psdtest {

struct AllocationCounts {
  uint64_t requestedBytes = 0;  // sum of all sizes asked for
  uint64_t largestRequest = 0;
  int64_t liveBlocks = 0;       // blocks taken minus blocks given back
};

// Whether this build can count (glibc without sanitizers, or under the
// address sanitizer through its allocation hooks).
bool AllocationMeterAvailable();

class AllocationMeter {
 public:
  AllocationMeter();   // starts counting from zero
  ~AllocationMeter();  // stops
  AllocationMeter(const AllocationMeter&) = delete;
  AllocationMeter& operator=(const AllocationMeter&) = delete;
  AllocationCounts Counts() const;
};

}  // namespace psdtest
