// Window helpers of the host's core library. They record each call for
// tests and the command-line host.
#include <cstring>

#include "custom_controls.h"
#include "host/standin.h"

namespace {
StandInCoreRecord record;  // zero-initialised
}  // namespace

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
