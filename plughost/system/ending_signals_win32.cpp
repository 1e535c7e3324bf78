// How plughost ends from outside on Windows. Ctrl-C, Ctrl-Break and the
// closing of the console window reach the console control handler on a
// thread the system starts for it, while the main thread goes on: inside the
// reader module's load, the filter's pass or the writing of a PNG. The
// handler takes the placing lock, so that a file being put in place is put
// there whole first, and ends the process with the lock held. The output
// being written is marked for deletion until it is placed
// (temporary_file_win32.cpp), so ending the process takes it away; the
// files the handler removes by name are the copy of standard input and an
// output on a file system that cannot mark it.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "commands/exit_status.h"
#include "platform/win.h"
#include "system/ending_signals.h"
#include "system/system_io.h"
#include "system/utf16.h"

namespace {

// Held by a PlacementGuard, and taken for good by the handler.
SRWLOCK placing = SRWLOCK_INIT;
SignalHandler endingHandler = nullptr;
// The filter pass's receiver of Ctrl-C, or null while Ctrl-C ends plughost.
SignalHandler volatile interruptReceiver = nullptr;
// Set once the handler has begun to end the process.
volatile LONG ending = 0;

// Paths from this length on are removed in their "\\?\" form (as in system_io.cpp).
constexpr size_t kLongPath = 248;
// How long the handler waits for the reader module to close a file it holds.
constexpr int kWaitForCloseMs = 10000;
constexpr int kWaitStepMs = 10;

// Runs the handler for `signal` on the calling thread: the receiver for
// Ctrl-C while a pass has one, else the ending, from which nothing returns.
void Deliver(int signal) {
  if (signal == SIGINT) {
    const SignalHandler receiver = interruptReceiver;
    if (receiver != nullptr && receiver != SIG_DFL && receiver != SIG_IGN) {
      receiver(SIGINT);
      return;
    }
  }
  InterlockedExchange(&ending, 1);
  AcquireSRWLockExclusive(&placing);  // never released: the process ends
  if (endingHandler != nullptr) endingHandler(signal);
  EndBySignal(signal);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: Deliver(SIGINT); return TRUE;
    case CTRL_BREAK_EVENT: Deliver(SIGBREAK); return TRUE;
    case CTRL_CLOSE_EVENT: Deliver(SIGTERM); return TRUE;
    default: return FALSE;  // log-off and shut-down: the system's own way
  }
}

// The main thread, coming to its end while the handler waits for a file
// being placed or removes files, leaves the ending to the handler: plughost
// then ends with the handler's status.
void WaitForHandler() {
  if (ending != 0) Sleep(INFINITE);
}

}  // namespace

void CatchEndingSignals(SignalHandler handler) {
  endingHandler = handler;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  std::atexit(WaitForHandler);
}

void RemoveFileFromHandler(const char* path) {
  // Static, so that the handler needs little stack; it runs under the lock.
  static char16_t wide[kLongestHandledPath + 1];
  static wchar_t full[kLongestHandledPath + 8];
  size_t used;
  const size_t length = Utf8ToUtf16(path, std::strlen(path), wide, kLongestHandledPath, &used);
  wide[length] = u'\0';
  const wchar_t* name = reinterpret_cast<const wchar_t*>(wide);
  if (length >= kLongPath) {
    wcscpy(full, L"\\\\?\\");
    const DWORD got = GetFullPathNameW(name, kLongestHandledPath, full + 4, nullptr);
    // A folder shared as \\server\share has a form of its own; left in the plain form.
    if (got > 0 && got < kLongestHandledPath && full[4] != L'\\') name = full;
  }
  // The reader module opens a document without letting others delete it;
  // the main thread goes on, and the module closes it when its call ends.
  for (int waited = 0; !DeleteFileW(name) && GetLastError() == ERROR_SHARING_VIOLATION &&
                       waited < kWaitForCloseMs;
       waited += kWaitStepMs)
    Sleep(kWaitStepMs);
}

void EndBySignal(int) {
  TerminateProcess(GetCurrentProcess(), kExitInterrupted);
  ExitProcess(kExitInterrupted);  // not reached
}

SignalHandler RouteInterrupt(SignalHandler receiver) {
  const SignalHandler previous = interruptReceiver;
  interruptReceiver = receiver;
  return previous;
}

bool RaiseNamedSignal(const std::string& name) {
  if (name == "INT") Deliver(SIGINT);
  else if (name == "TERM") Deliver(SIGTERM);
  else return false;
  return true;
}

PlacementGuard::PlacementGuard() { AcquireSRWLockExclusive(&placing); }

PlacementGuard::~PlacementGuard() { ReleaseSRWLockExclusive(&placing); }
