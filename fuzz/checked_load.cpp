#include "checked_load.h"

#include "fuzz_targets.h"
#include "memory_file.h"
#include "platform/headless.h"
#include "platform/resources.h"

extern "C" const ModuleResourceTable PlatformModuleResources;
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace fuzz {

namespace {

// The reader's string table, attached once as the host's loader would.
void AttachReaderTexts() {
  // The initialiser of a local static runs once, so later loads in the same process only test the
  // remembered result.
  static const bool attached = [] {
    HINSTANCE handle = HeadlessRegisterModule(&PlatformModuleResources);
    return handle != nullptr && DllMain(handle, DLL_PROCESS_ATTACH, nullptr) == TRUE;
  }();
  if (!attached) Fail("the reader's texts could not be attached");
}

void KeepStorage(BitmapStorage* storage, const BitmapInfo& info, LoadRecord& record) {
  StandInStorageView view = {};
  if (!StandInViewStorage(storage, &view) || !view.reserved) Fail("answered storage not reserved");
  if (view.width != info.width || view.height != info.height)
    Fail("storage size differs from the description");
  if (storage->info.width != info.width || storage->info.height != info.height ||
      storage->info.type != info.type)
    Fail("the storage's own description was not copied");
  record.width = info.width;
  record.height = info.height;
  record.type = info.type;
  record.storageType = view.type;
  record.bytesPerPixel = view.bytesPerPixel;
  record.paletteCount = view.paletteCount;
  // Rows are read as packed: 4 by 2 pixels of 8 bytes give 64 bytes. The cast makes the whole
  // product a size_t instead of an int.
  record.pixels.assign(view.pixels, view.pixels + static_cast<size_t>(view.width) * view.height *
                                                      view.bytesPerPixel);
  if (view.palette != nullptr) record.palette.assign(view.palette, view.palette + 256);
}

}  // namespace

LoadRecord LoadWithChecks(const uint8_t* data, size_t size, void (*configure)(PsdReader& reader)) {
  AttachReaderTexts();
  StandInResetBitmapState();
  StandInSetReserveLimit(kFuzzReserveLimit);
  const long liveBefore = StandInLiveStorages();

  MemoryFile file(data, size);
  if (!file.Get()) Fail("no stream over the input");
  PsdReader reader;
  configure(reader);
  BitmapInfo info;
  info.SetPath("memory.psd");
  Bitmap bitmap(StandInManager(), nullptr);
  LoadRecord record;
  // Starts as a non-zero value, so a load that answers a storage without writing 0 here is caught
  // below.
  record.status = 0xFFFF;
  BitmapStorage* storage = reader.LoadFromOpenFile(&info, &bitmap, file.Get(), &record.status);
  record.error = *StandInLastError();
  record.loaded = storage != nullptr;

  if (storage != nullptr) {
    if (record.status != 0 || record.error.calls != 0) Fail("a load that answered a storage reported");
    KeepStorage(storage, info, record);
    // Must come before the live count is compared with liveBefore.
    delete storage;
  } else {
    if (record.error.calls != 1) Fail("a refused load did not report exactly once");
    const BMMRES expected = record.error.form == kStandInErrorCode
                                ? static_cast<BMMRES>(kStandInCodeResult + record.error.code)
                                : kStandInTextResult;
    if (record.status != expected) Fail("status is not the reporter's answer");
  }
  if (StandInOutOfBoundsCount() != 0) Fail("a row was read or written outside the storage");
  if (StandInLiveStorages() != liveBefore) Fail("a storage was left alive");
  return record;
}

}  // namespace fuzz
