#include "fuzz_targets.h"
#include "host/standin.h"
#include "memory_file.h"
#include "platform/headless.h"
#include "platform/resources.h"
#include "psd/psd_reader.h"

extern "C" const ModuleResourceTable PlatformModuleResources;
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace fuzz {

namespace {

// The reader's string table, attached once as the host's loader would.
void AttachReaderTexts() {
  static const bool attached = [] {
    HINSTANCE handle = HeadlessRegisterModule(&PlatformModuleResources);
    return handle != nullptr && DllMain(handle, DLL_PROCESS_ATTACH, nullptr) == TRUE;
  }();
  if (!attached) Fail("the reader's texts could not be attached");
}

}  // namespace

int LoadDocumentInput(const uint8_t* data, size_t size) {
  AttachReaderTexts();
  StandInResetBitmapState();
  StandInSetReserveLimit(kFuzzReserveLimit);
  const long liveBefore = StandInLiveStorages();

  MemoryFile file(data, size);
  if (!file.Get()) Fail("no stream over the input");
  PsdReader reader;
  BitmapInfo info;
  info.SetPath("memory.psd");
  Bitmap bitmap(StandInManager(), nullptr);
  BMMRES status = 0xFFFF;
  BitmapStorage* storage = reader.LoadFromOpenFile(&info, &bitmap, file.Get(), &status);
  const StandInErrorRecord error = *StandInLastError();

  if (storage != nullptr) {
    if (status != 0 || error.calls != 0) Fail("a load that answered a storage reported");
    StandInStorageView view = {};
    if (!StandInViewStorage(storage, &view) || !view.reserved) Fail("answered storage not reserved");
    if (view.width != info.width || view.height != info.height)
      Fail("storage size differs from the description");
    if (storage->info.width != info.width || storage->info.height != info.height ||
        storage->info.type != info.type)
      Fail("the storage's own description was not copied");
    delete storage;
  } else {
    if (error.calls != 1) Fail("a refused load did not report exactly once");
    const BMMRES expected = error.form == kStandInErrorCode
                                ? static_cast<BMMRES>(kStandInCodeResult + error.code)
                                : kStandInTextResult;
    if (status != expected) Fail("status is not the reporter's answer");
  }
  if (StandInOutOfBoundsCount() != 0) Fail("a row was read or written outside the storage");
  if (StandInLiveStorages() != liveBefore) Fail("a storage was left alive");
  return 0;
}

}  // namespace fuzz
