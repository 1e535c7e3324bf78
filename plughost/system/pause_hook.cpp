#include "system/pause_hook.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/system_io.h"

#ifdef _WIN32
#include "platform/win.h"
#else
#include <time.h>
#endif

namespace {

constexpr int kStepMs = 10;

void Nap() {
#ifdef _WIN32
  Sleep(kStepMs);
#else
  const timespec step{0, kStepMs * 1000000L};
  nanosleep(&step, nullptr);  // a signal cuts it short, and the caller looks again
#endif
}

}  // namespace

bool PauseWanted(const char* moment) {
  const char* wanted = std::getenv(kPauseAtVariable);
  const char* file = std::getenv(kPauseFileVariable);
  return wanted != nullptr && std::strcmp(wanted, moment) == 0 && file != nullptr && file[0] != '\0';
}

void PauseHere(bool (*stop)()) noexcept {
  const char* file = std::getenv(kPauseFileVariable);
  if (file == nullptr) return;
  try {
    const std::string path = file;
    if (FILE* mark = OpenStream(path, "wb")) std::fclose(mark);
    while (InspectPath(path).kind != PathKind::kMissing && (stop == nullptr || !stop())) Nap();
  } catch (...) {
    // Out of memory: the pause is only for tests; plughost goes on.
  }
}
