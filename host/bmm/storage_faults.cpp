// Counters, limits and requested failures of the stand-in storages.
#include "bmm_state.h"
#include "host/standin.h"

#include <cstring>

#include "bitmap_manager.h"

namespace {
// Holds the one set of counters and fault requests that all storages consult through Faults(), and
// the functions that tests use to arm and read them. Being static it starts as zeros, which means
// no fault and the default limit.
StorageFaults faults;  // zero-initialised
BitmapManager manager;
constexpr uint64_t kDefaultReserveLimit = uint64_t(1) << 30;  // 1 GiB of pixel data
}  // namespace

StorageFaults& Faults() { return faults; }
uint64_t ReserveLimitBytes() { return faults.reserveLimit ? faults.reserveLimit : kDefaultReserveLimit; }

BitmapManager* StandInManager() { return &manager; }
long StandInLiveStorages() { return faults.liveStorages; }
long StandInOutOfBoundsCount() { return faults.outOfBounds; }
void StandInSetReserveLimit(uint64_t bytes) { faults.reserveLimit = bytes ? bytes : kDefaultReserveLimit; }
uint64_t StandInReserveLimit() { return ReserveLimitBytes(); }
void StandInFailNextCreateStorage() { faults.failNextCreate = true; }
void StandInFailNextReserve() { faults.failNextReserve = true; }
// Row 4 is stored as 5 and row 0 as 1, leaving 0 for off; a negative row disarms.
void StandInFailReadAtRow(int row) { faults.failReadRow = row < 0 ? 0 : row + 1; }
void StandInFailWriteAtRow(int row) { faults.failWriteRow = row < 0 ? 0 : row + 1; }
void StandInCallAtWriteRow(int row, void (*call)(void)) {
  faults.callWriteRow = row < 0 || call == nullptr ? 0 : row + 1;
  faults.callAtWrite = call;
}

// Live storages still subtract themselves when destroyed, so their count must survive the
// clearing. The write callback stays armed too, while the limit returns to its default.
void StandInResetBitmapState() {
  const long live = faults.liveStorages;
  const int callRow = faults.callWriteRow;
  void (*const call)(void) = faults.callAtWrite;
  std::memset(&faults, 0, sizeof faults);
  faults.liveStorages = live;
  faults.callWriteRow = callRow;
  faults.callAtWrite = call;
  ResetErrorRecord();
}
