// Window helpers of the host's core library. They record each call for
// tests and the command-line host.
#include <cstring>

#include "core_record.h"
#include "custom_controls.h"

namespace {
StandInCoreRecord record;  // zero-initialised
}  // namespace

StandInCoreRecord& CoreRecord() { return record; }
const StandInCoreRecord* StandInCoreCalls() { return &record; }
void StandInResetCoreCalls() { std::memset(&record, 0, sizeof record); }

BOOL CenterWindow(HWND window, HWND over) {
  ++record.centerWindowCalls;
  record.lastCentered = window;
  record.lastCenteredOver = over;
  return CenterOver(window, over);
}

void InitCustomControls(HINSTANCE module) {
  ++record.initCustomControlsCalls;
  record.lastCustomControlsModule = module;
  RegisterCustomControls(module);
}
