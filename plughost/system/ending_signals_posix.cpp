// The POSIX signals that end plughost, and the mask that holds them off
// while a file is put in place.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "system/ending_signals.h"

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

// There is one saved mask for the process: a second guard inside the first would overwrite it with
// the blocked mask, and the signals would stay blocked.
sigset_t maskBeforeGuard;  // what PlacementGuard restores

}  // namespace

void CatchEndingSignals(SignalHandler handler) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  // All three signals are held off while the handler runs, so a second one cannot interrupt the
  // removal of files.
  action.sa_mask = EndingSignalSet();
  for (int signal : kEndingSignals) sigaction(signal, &action, nullptr);
}

void RemoveFileFromHandler(const char* path) { unlink(path); }

void EndBySignal(int signal) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  // The default action must be back before the raise, or the handler would be entered again. The
  // signal is also blocked while its handler runs, so it is unblocked first; otherwise the raise
  // would just leave it pending.
  sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  // Reached if the raise did not end the process; SIGINT, number 2, then gives status 130.
  _exit(128 + signal);
}

SignalHandler RouteInterrupt(SignalHandler receiver) { return std::signal(SIGINT, receiver); }

bool RaiseNamedSignal(const std::string& name) {
  if (name == "INT") return raise(SIGINT) == 0;
  if (name == "TERM") return raise(SIGTERM) == 0;
  if (name == "HUP") return raise(SIGHUP) == 0;
  return false;
}

PlacementGuard::PlacementGuard() {
  const sigset_t block = EndingSignalSet();
  sigprocmask(SIG_BLOCK, &block, &maskBeforeGuard);
}

PlacementGuard::~PlacementGuard() { sigprocmask(SIG_SETMASK, &maskBeforeGuard, nullptr); }
