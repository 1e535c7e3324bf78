// Loads documents through the reader against the stand-in host, and gives
// tests what they check afterwards: the status, what the error reporter was
// told, the storages still alive and the files still open.
#pragma once

#include <dirent.h>

#include <cstdio>
#include <string>

#include "host/standin.h"
#include "platform/headless.h"
#include "platform/resources.h"
#include "psd/psd_reader.h"
#include "psd_writer.h"

extern "C" const ModuleResourceTable PlatformModuleResources;
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace compose_test {

// The reader's string table, as the host's loader would attach the module;
// done once per process (a second attach is refused).
inline void AttachModuleTexts() {
  static const bool attached = [] {
    HINSTANCE handle = HeadlessRegisterModule(&PlatformModuleResources);
    return handle != nullptr && DllMain(handle, DLL_PROCESS_ATTACH, nullptr) == TRUE;
  }();
  (void)attached;
}

// Descriptors open in this process.
inline int OpenFileCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

struct LoadOutcome {
  BitmapStorage* storage = nullptr;
  BMMRES status = 0xFFFF;
  LoadStage refusedAt = LoadStage::kNone;  // the stage the load names as refusing
  StandInErrorRecord error = {};
  long liveStoragesAfter = 0;  // with the answered storage destroyed
  int filesLeftOpen = 0;
  StandInStorageView view = {};
  std::vector<uint8_t> pixels;     // copy of the storage's pixels
  std::vector<PaletteColor> palette;
  BitmapInfo storageInfo;
};

// Loads `path` with `reader` into a fresh stand-in storage, copies what the
// storage holds and destroys it. `arm` runs right before the load, after the
// stand-in's state was reset (to arm its failures).
template <typename Arm>
LoadOutcome LoadPath(PsdReader& reader, BitmapInfo& info, Arm arm) {
  AttachModuleTexts();
  StandInResetBitmapState();
  const long liveBefore = StandInLiveStorages();
  const int filesBefore = OpenFileCount();
  Bitmap bitmap(StandInManager(), nullptr);
  arm();
  LoadOutcome out;
  out.storage = reader.LoadNotingRefusal(&info, &bitmap, &out.status, &out.refusedAt);
  out.error = *StandInLastError();
  out.filesLeftOpen = OpenFileCount() - filesBefore;
  if (out.storage != nullptr) {
    out.storageInfo.CopyImageInfo(&out.storage->info);
    if (StandInViewStorage(out.storage, &out.view)) {
      out.pixels.assign(out.view.pixels, out.view.pixels + static_cast<size_t>(out.view.width) *
                                                               out.view.height *
                                                               out.view.bytesPerPixel);
      if (out.view.palette != nullptr) out.palette.assign(out.view.palette, out.view.palette + 256);
    }
    delete out.storage;
  }
  out.view.pixels = nullptr;
  out.view.palette = nullptr;
  out.liveStoragesAfter = StandInLiveStorages() - liveBefore;
  return out;
}

inline LoadOutcome LoadBytes(const psdw::Bytes& bytes) {
  psdw::TempFile file(bytes);
  PsdReader reader;
  BitmapInfo info;
  info.SetPath(file.CPath());
  return LoadPath(reader, info, [] {});
}

}  // namespace compose_test
