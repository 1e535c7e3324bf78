/*
 * Keeps the process-wide quiet and verbose flags and routes text by them: notes go to stdout,
 * details and the progress bar to stderr. SetConsole has to run before a ProgressBar is built,
 * because the bar reads the flags once, in its constructor.
 */
#include "console.h"

#include <cstdio>

#include "system_io.h"

namespace {

bool quietConsole = false;
bool verboseConsole = false;

}  // namespace

void SetConsole(bool quiet, bool verbose) {
  quietConsole = quiet;
  verboseConsole = verbose && !quiet;
}

bool Verbose() { return verboseConsole; }

void Note(const std::string& line) {
  if (!quietConsole) std::printf("%s\n", line.c_str());
}

void Detail(const std::string& line) {
  if (verboseConsole) std::fprintf(stderr, "plughost: %s\n", line.c_str());
}

bool ShowProgress() { return !quietConsole && IsTerminal(stderr); }

ProgressBar::ProgressBar(const char* text) : label(text), enabled(ShowProgress()) {}

ProgressBar::~ProgressBar() {
  if (drawn) std::fputc('\n', stderr);
}

// A total of zero or less returns before the division. Integer division rounds down, so 37 percent
// fills 37 * 40 / 100 = 14 of the 40 cells.
void ProgressBar::Update(long long done, long long total) {
  if (!enabled || total <= 0) return;
  const int percent = static_cast<int>(done * 100 / total);
  if (percent == lastPercent) return;
  lastPercent = percent;
  constexpr int kWidth = 40;
  const int filled = percent * kWidth / 100;
  char bar[kWidth + 1];  // no allocation: a filter's host window draws it during the pass
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : ' ';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\r%s [%s] %3d%%", label, bar, percent);
  std::fflush(stderr);
  drawn = true;
}
