#include "system/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "system/system_io.h"

namespace {

bool quietConsole = false;
bool verboseConsole = false;

}  // namespace

void Print(FILE* stream, const std::string& text) { WriteText(stream, text.data(), text.size()); }
void Print(FILE* stream, const char* text) { WriteText(stream, text, std::strlen(text)); }

void PrintFormatted(FILE* stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  // A line of the usual length needs no allocation, as when memory ran out.
  char line[1024];
  const int length = std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (length > 0 && static_cast<size_t>(length) < sizeof line) {
    WriteText(stream, line, static_cast<size_t>(length));
  } else if (length > 0) {
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    WriteText(stream, text.data(), static_cast<size_t>(length));
  }
  va_end(again);
}

void SetConsole(bool quiet, bool verbose) {
  quietConsole = quiet;
  verboseConsole = verbose && !quiet;
}

bool Verbose() { return verboseConsole; }

// Lines are printed in pieces: a batch's note comes after its output is in
// place, when nothing may be left to allocate.
void Note(const std::string& line, FILE* stream) {
  if (quietConsole) return;
  Print(stream, line);
  Print(stream, "\n");
}

void Detail(const std::string& line) {
  if (!verboseConsole) return;
  Print(stderr, "plughost: ");
  Print(stderr, line);
  Print(stderr, "\n");
}

bool ShowProgress() { return !quietConsole && IsTerminal(stderr); }

ProgressBar::ProgressBar(const char* text) : label(text), enabled(ShowProgress()) {}

ProgressBar::~ProgressBar() {
  if (drawn) WriteText(stderr, "\n", 1);
}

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
  char line[160];
  const int length = std::snprintf(line, sizeof line, "\r%s [%s] %3d%%", label, bar, percent);
  if (length > 0) WriteText(stderr, line, std::min(static_cast<size_t>(length), sizeof line - 1));
  std::fflush(stderr);
  drawn = true;
}
