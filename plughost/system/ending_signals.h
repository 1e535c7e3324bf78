// What ends plughost from outside: SIGINT, SIGTERM and SIGHUP on POSIX; on
// Windows Ctrl-C, Ctrl-Break and the closing of its console window, which
// the system announces on a thread of its own. Either way the handler
// removes the files that must not outlive plughost and that the system does
// not remove by itself (the copy of standard input, and a temporary output
// while it has a name), then ends the process, with status 130 on Windows.
// The registry of those files is ending_signals.cpp; each system's calls are
// ending_signals_posix.cpp and ending_signals_win32.cpp.
#pragma once

#include <string>

// Installs the handler; main() calls it once, before any file is made.
void RemoveFilesOnEndingSignals();

// Registers `path`, to be removed if a signal ends plughost; answers a slot
// for ForgetFile, or -1 when every slot is taken.
int RegisterFile(const std::string& path);
// The file is gone or kept for good: a signal no longer removes it.
void ForgetFile(int slot);

// Each system's part. Its handler is called with the signal's number.
typedef void (*SignalHandler)(int);

// Routes every way of ending plughost from outside to `handler`, given the
// signal's number (on Windows SIGINT for Ctrl-C, SIGBREAK for Ctrl-Break,
// SIGTERM for a closed console).
void CatchEndingSignals(SignalHandler handler);
// From the handler: removes a file with no allocation. On Windows, where a
// file another program (the reader module) holds open cannot be removed, it
// waits up to 10 s for that file to be closed.
void RemoveFileFromHandler(const char* path);
// From the handler: ends the process as the signal's default would (on
// Windows with status 130).
[[noreturn]] void EndBySignal(int signal);

// Ctrl-C (SIGINT) calls `receiver` instead of ending plughost until it is
// routed back; answers what it called before. A filter pass takes it this
// way, to stop after the current row.
SignalHandler RouteInterrupt(SignalHandler receiver);
// Raises the signal by the name "INT", "TERM" or "HUP" (on Windows "INT" and
// "TERM" only), as if it came from outside; false for any other name.
bool RaiseNamedSignal(const std::string& name);

// While one lives, nothing from outside ends plughost: a finished file is
// put in place whole or not at all. A signal or console event that comes
// meanwhile takes effect when it ends. One at a time (they do not nest).
class PlacementGuard {
 public:
  PlacementGuard();
  ~PlacementGuard();
  PlacementGuard(const PlacementGuard&) = delete;
  PlacementGuard& operator=(const PlacementGuard&) = delete;
};
