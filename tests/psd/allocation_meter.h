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

// Whether this build can make a request fail (glibc without sanitizers).
bool AllocationFailureAvailable();

class AllocationMeter {
 public:
  AllocationMeter();   // starts counting from zero
  ~AllocationMeter();  // stops
  AllocationMeter(const AllocationMeter&) = delete;
  AllocationMeter& operator=(const AllocationMeter&) = delete;
  AllocationCounts Counts() const;
  // The request of this index (0 for the first one the meter sees) answers
  // null, as a heap that is out of memory would.
  void FailRequest(uint64_t index);
  // Whether the request chosen by FailRequest was made.
  bool FailureInjected() const;
};

}  // namespace psdtest
