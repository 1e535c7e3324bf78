// The files a signal that ends plughost removes, registered in slots that
// the handler reads without allocating or locking.
#include "system/ending_signals.h"

#include <csignal>
#include <cstring>

#include "system/system_io.h"

namespace {

constexpr int kSlots = 8;  // outputs of one conversion, plus an input copy
constexpr size_t kLongestPath = kLongestHandledPath;

// Written before `used` is set, so the handler never sees half a path.
char paths[kSlots][kLongestPath];
volatile std::sig_atomic_t used[kSlots];

void OnEndingSignal(int signal) {
  for (int slot = 0; slot < kSlots; ++slot)
    if (used[slot]) RemoveFileFromHandler(paths[slot]);
  EndBySignal(signal);
}

}  // namespace

void RemoveFilesOnEndingSignals() { CatchEndingSignals(OnEndingSignal); }

int RegisterFile(const std::string& path) {
  if (path.size() >= kLongestPath) return -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (used[slot]) continue;
    std::memcpy(paths[slot], path.c_str(), path.size() + 1);
    used[slot] = 1;
    return slot;
  }
  return -1;
}

void ForgetFile(int slot) {
  if (slot >= 0 && slot < kSlots) used[slot] = 0;
}
