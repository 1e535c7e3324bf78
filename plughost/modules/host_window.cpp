/*
 * Answers a filter's messages during a pass through one window procedure and one file-wide state.
 * Create resets that state, reads the test row, makes the window and routes SIGINT; the destructor
 * undoes this. Progress messages record the row and draw the bar, and abort queries pass the
 * interrupt flag on to the filter.
 */
#include "modules/host_window.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "host/flt.h"
#include "platform/headless.h"
#include "system/console.h"
#include "system/ending_signals.h"
#include "system/pause_hook.h"
#include "system/system_io.h"

namespace {

// The handler only sets this flag, which is all a signal handler can do portably. It lies outside
// WindowState and is not cleared here, so an interrupt outlasts the window that met it.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// One host window at a time: its procedure has no other way to its state.
struct WindowState {
  std::unique_ptr<ProgressBar> bar;
  long interruptAtRow = -1;
  long lastRow = -1;  // of the last progress message
  long abortedAtRow = -1;
  void (*previousHandler)(int) = SIG_DFL;
};
WindowState state;

// The filter sends these from inside its pass: nothing here may throw into it.
LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == kProgressMessage) {
    state.lastRow = static_cast<long>(wParam);
    if (state.interruptAtRow >= 0 && static_cast<long>(wParam) == state.interruptAtRow)
      RaiseNamedSignal("INT");
    // Integer half: with lParam 99 the pause comes at row 49.
    if (static_cast<long>(wParam) == static_cast<long>(lParam) / 2 && PauseWanted("filter"))
      PauseHere(FilterHostWindow::Interrupted);
    // Rows count from 0, so wParam 0 with lParam 99 is drawn as 1 of 100.
    if (state.bar) state.bar->Update(static_cast<long long>(wParam) + 1, static_cast<long long>(lParam) + 1);
    return 0;
  }
  if (message == kAbortQueryMessage) {
    // lParam carries the address of the filter's flag; a null one is skipped.
    if (interrupted && lParam != 0) {
      *reinterpret_cast<int32_t*>(lParam) = 1;
      // Only the first answered query sets the row; later ones leave it. It stays -1 if no
      // progress message came before.
      if (state.abortedAtRow < 0) state.abortedAtRow = state.lastRow;
    }
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

#ifdef _WIN32
// The system's words for `code`, or a line that it gave none.
std::string SystemText(DWORD code) {
  const std::string words = SystemWords(code);
  return words.empty() ? "the system gave no reason (error " + std::to_string(code) + ")" : words;
}
#endif

long RowFromEnvironment() {
  const char* text = std::getenv(kInterruptAtRowVariable);
  if (text == nullptr || text[0] == '\0') return -1;
  char* end = nullptr;
  const long row = std::strtol(text, &end, 10);
  // The whole text must be a row from 0 up: "12x" and "-3" both give -1, which turns the test
  // interrupt off.
  return *end == '\0' && row >= 0 ? row : -1;
}

}  // namespace

FilterHostWindow::FilterHostWindow() = default;

FilterHostWindow::~FilterHostWindow() {
  if (window != nullptr) {
    DestroyWindow(window);
    RouteInterrupt(state.previousHandler);
  }
  // Reset last, since the handler to restore is kept in this state; it also ends the progress bar.
  state = WindowState();
}

bool FilterHostWindow::Create(std::string* reason) {
  state = WindowState();
  state.bar.reset(new ProgressBar("filtering"));
  state.interruptAtRow = RowFromEnvironment();
#ifdef _WIN32
  // Cleared so that an error left by an earlier call is not reported as this one's reason.
  SetLastError(0);
  window = CreateHostWindow(HostWindowProc);
  if (window == nullptr) {
    *reason = SystemText(GetLastError()) +
              " (the filter needs a desktop; a service, a scheduled task or a session without "
              "one has none)";
    return false;
  }
#else
  // The headless platform layer fails only for want of memory.
  window = CreateHostWindow(HostWindowProc);
  if (window == nullptr) throw std::bad_alloc();
  (void)reason;
#endif
  const SignalHandler previous = RouteInterrupt(OnInterrupt);
  // SIG_ERR is no handler to go back to, so the default action stands in for it.
  state.previousHandler = previous == SIG_ERR ? SIG_DFL : previous;
  return true;
}

bool FilterHostWindow::Interrupted() { return interrupted != 0; }

long FilterHostWindow::AbortedAtRow() const { return state.abortedAtRow; }
