/*
 * Gives the filter a window to report to while it runs, draws its progress on stderr and turns
 * Ctrl+C into a request to stop. Create sets up the file-wide state, the window and the signal
 * handler; progress messages then note the current row, and abort queries hand the interrupt flag
 * back to the filter. The destructor undoes this and clears the state, so AbortedAtRow must be
 * read while the window object lives. The interrupt flag is outside that state and outlasts the
 * window.
 */
#include "host_window.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/flt.h"
#include "platform/headless.h"

#ifdef _WIN32
#include <io.h>
#define STDERR_IS_TERMINAL() (_isatty(_fileno(stderr)) != 0)
#else
#include <unistd.h>
#define STDERR_IS_TERMINAL() (isatty(fileno(stderr)) != 0)
#endif

namespace {

// Set from a signal handler, hence this type; nothing here clears it, so an interrupt also holds
// for windows created later.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// One host window at a time: its procedure has no other way to its state.
struct WindowState {
  bool drawBar = false;
  bool barDrawn = false;
  int lastPercent = -1;
  long interruptAtRow = -1;
  long lastRow = -1;  // of the last progress message
  long abortedAtRow = -1;
  void (*previousHandler)(int) = SIG_DFL;
};
WindowState state;

void DrawProgress(WPARAM row, LPARAM lastRow) {
  const long long total = static_cast<long long>(lastRow) + 1;
  // A last row of -1 makes the total 0, which the division below could not take.
  if (total <= 0) return;
  const long long done = static_cast<long long>(row) + 1;
  // Row 49 with last row 199 gives 50 * 100 / 200 = 25 percent, so 10 of the 40 places are filled.
  const int percent = static_cast<int>(done * 100 / total);
  if (percent == state.lastPercent) return;
  state.lastPercent = percent;
  constexpr int kWidth = 40;
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<size_t>(filled), '#').c_str(),
               std::string(static_cast<size_t>(kWidth - filled), ' ').c_str(), percent);
  std::fflush(stderr);
  state.barDrawn = true;
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProgressMessage) {
    state.lastRow = static_cast<long>(wParam);
    // The raised signal runs OnInterrupt before the call returns, so the next abort query already
    // sees the flag.
    if (state.interruptAtRow >= 0 && static_cast<long>(wParam) == state.interruptAtRow)
      std::raise(SIGINT);
    if (state.drawBar) DrawProgress(wParam, lParam);
    return 0;
  }
  if (message == kAbortQueryMessage) {
    if (interrupted && lParam != 0) {
      *reinterpret_cast<int32_t*>(lParam) = 1;
      // Only the first query answered with an abort sets the row; later ones leave it alone.
      if (state.abortedAtRow < 0) state.abortedAtRow = state.lastRow;
    }
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

long RowFromEnvironment() {
  const char* text = std::getenv(kInterruptAtRowVariable);
  if (text == nullptr || text[0] == '\0') return -1;
  char* end = nullptr;
  const long row = std::strtol(text, &end, 10);
  // Trailing text or a negative number counts as unset: "12" gives 12, "12x" gives -1.
  return *end == '\0' && row >= 0 ? row : -1;
}

}  // namespace

FilterHostWindow::FilterHostWindow() = default;

FilterHostWindow::~FilterHostWindow() {
  if (state.barDrawn) std::fputc('\n', stderr);
  // The handler was replaced only if the window was made, so only then is the old one put back.
  if (window != nullptr) {
    DestroyWindow(window);
    std::signal(SIGINT, state.previousHandler);
  }
  state = WindowState();
}

bool FilterHostWindow::Create() {
  state = WindowState();
  state.drawBar = STDERR_IS_TERMINAL();
  state.interruptAtRow = RowFromEnvironment();
  window = CreateHostWindow(HostWindowProc);
  if (window == nullptr) return false;
  void (*previous)(int) = std::signal(SIGINT, OnInterrupt);
  state.previousHandler = previous == SIG_ERR ? SIG_DFL : previous;
  return true;
}

bool FilterHostWindow::Interrupted() { return interrupted != 0; }

long FilterHostWindow::AbortedAtRow() const { return state.abortedAtRow; }
