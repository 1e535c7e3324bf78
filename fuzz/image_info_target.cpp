/*
 * Puts the input into an in-memory file, lets the reader open it by path, and compares the answer
 * with a header check made here on the raw bytes. The file is kept between inputs and refilled for
 * each. The lowest free descriptor is sampled on both sides of the call, so nothing else may open
 * or close a file in between.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_targets.h"
#include "host/standin.h"
#include "psd/psd_reader.h"

namespace fuzz {

namespace {

// One anonymous in-memory file, rewritten for every input; the reader opens
// it by a path of its own, as it opens any document.
struct InputFile {
  int descriptor = -1;
  std::string path;

  InputFile() {
    descriptor = memfd_create("psd-info", 0);
    if (descriptor < 0) Fail("no in-memory file");
    path = "/proc/self/fd/" + std::to_string(descriptor);
  }
  void Fill(const uint8_t* data, size_t size) {
    // Without this, a 40-byte input after a 100-byte one would keep 60 stale bytes at its end.
    if (ftruncate(descriptor, 0) != 0) Fail("cannot empty the in-memory file");
    size_t done = 0;
    while (done < size) {
      // pwrite may take fewer bytes than asked, so the loop goes on from what was written.
      const ssize_t n = pwrite(descriptor, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) Fail("cannot fill the in-memory file");
      done += static_cast<size_t>(n);
    }
  }
};

// The lowest descriptor number free right now: it moves when a call leaves a
// file open.
int LowestFreeDescriptor() {
  // If 0 to 3 are in use the probe gets 4; a file left open at 4 makes the next probe 5.
  const int probe = fcntl(0, F_DUPFD, 0);
  if (probe >= 0) close(probe);
  return probe;
}

uint32_t BigEndian32(const uint8_t* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         bytes[3];
}

}  // namespace

int ImageInfoInput(const uint8_t* data, size_t size) {
  static InputFile file;
  file.Fill(data, size);
  StandInResetBitmapState();
  const int freeBefore = LowestFreeDescriptor();

  PsdReader reader;
  BitmapInfo info;
  info.SetPath(file.path.c_str());
  const BMMRES answer = reader.ReadImageInfo(&info);
  const StandInErrorRecord error = *StandInLastError();

  if (LowestFreeDescriptor() != freeBefore) Fail("ReadImageInfo left a file open");
  // The size test comes first, so the reads up to byte 21 stay inside the input.
  const bool acceptable = size >= 26 && std::memcmp(data, "8BPS", 4) == 0 && data[4] == 0 &&
                          data[5] == 1;
  if (acceptable) {
    if (answer != 0 || error.calls != 0) Fail("an acceptable header was refused");
    // Only the low 16 bits are kept: a header width of 65537 must come back as 1.
    if (info.width != static_cast<uint16_t>(BigEndian32(data + 18)) ||
        info.height != static_cast<uint16_t>(BigEndian32(data + 14)))
      Fail("width or height not the low 16 bits of the header's");
    if (info.pixelAspect != 1.0f || info.firstFrame != 0 || info.lastFrame != 0)
      Fail("aspect or frames not set");
  } else {
    if (error.calls != 1 || error.form != kStandInErrorCode || error.code != 13)
      Fail("a bad header was not reported with code 13");
    if (answer != kStandInCodeResult + 13) Fail("the answer is not the reporter's");
  }
  return 0;
}

}  // namespace fuzz
