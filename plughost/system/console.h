// What plughost says besides its results: progress bars on a terminal,
// notes (a line a file, summaries), details for --verbose, and failures.
// --quiet leaves only the failures.
#pragma once

#include <cstdio>
#include <string>

// Everything plughost prints goes through these two (UTF-8 text, shown as
// such on a Windows console too: system_io.h WriteText).
void Print(FILE* stream, const std::string& text);
void Print(FILE* stream, const char* text);  // allocates nothing
void PrintFormatted(FILE* stream, const char* format, ...)
#if defined(__MINGW32__)
    __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

void SetConsole(bool quiet, bool verbose);
bool Verbose();

// A line on stdout (or `stream`: stderr where stdout carries an output),
// unless --quiet.
void Note(const std::string& line, FILE* stream = stdout);
// "plughost: LINE" on stderr, with --verbose only.
void Detail(const std::string& line);
// True when progress is drawn: stderr is a terminal and not --quiet.
bool ShowProgress();

// A bar on stderr, redrawn in place when the whole percentage changes, its
// line ended when the bar ends. Draws nothing unless ShowProgress(). Drawing
// allocates nothing and throws nothing.
class ProgressBar {
 public:
  explicit ProgressBar(const char* label);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Update(long long done, long long total);

 private:
  const char* label;
  bool enabled;
  bool drawn = false;
  int lastPercent = -1;
};
