// State of the stand-in bitmap manager shared between its files.
#pragma once

#include <cstdint>

void ResetErrorRecord();

struct StorageFaults {
  long liveStorages;
  long outOfBounds;
  uint64_t reserveLimit;  // 0 means the default
  bool failNextCreate;
  bool failNextReserve;
  int failReadRow;        // -1 off, stored as row + 1 so zero-initialised means off
  int failWriteRow;
  int callWriteRow;       // stored as row + 1, as the failures are
  void (*callAtWrite)(void);
};
StorageFaults& Faults();
uint64_t ReserveLimitBytes();
