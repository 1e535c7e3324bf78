/*
 * Measures the process after a batch file and appends the figures to the log, which is opened and
 * closed again for each line. Failures end in SayLogFails and are not returned, so the caller
 * can't tell whether a line was written.
 */
#include "system/memory_report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "system/console.h"
#include "system/input_file.h"
#include "system/system_io.h"

namespace {

bool failureSaid = false;

void SayLogFails(const char* log, const char* reason) {
  if (failureSaid) return;
  failureSaid = true;
  PrintFormatted(stderr, "plughost: cannot write the memory log %s: %s\n", log, reason);
}

}  // namespace

void ReportMemoryAfterFile(size_t index, const std::string& input) {
  const char* log = std::getenv(kMemoryLogVariable);
  if (log == nullptr || *log == '\0') return;
  try {
    const MemoryFigures figures = MeasureMemory();
    const std::string line = std::to_string(index + 1) + "\t" + std::to_string(figures.privateBytes) + "\t" +
                             std::to_string(figures.virtualBytes) + "\t" + std::to_string(figures.heapBytes) +
                             "\t" + DisplayName(input) + "\n";
    FILE* file = OpenStream(log, "ab");
    if (file == nullptr) {
      SayLogFails(log, LastSystemError().c_str());
      return;
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // fclose may change errno, so the write's error is kept here and put back before
    // LastSystemError reads it.
    const int writeError = errno;
    // fwrite may only fill the buffer; a full disk can then show first at the close.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return;
    if (!written) errno = writeError;
    SayLogFails(log, LastSystemError().c_str());
  } catch (...) {
    SayLogFails(log, "out of memory");
  }
}
