// Loads PSD.bmi and Contrast.flt from the program's folder as the host does
// and checks, from outside and by raw slot index, that every table of
// virtual operations the host calls holds the operations in the host's order
// and that each one follows the Microsoft calling convention; then calls the
// reader and the filter with the stack misaligned. Usage: abi_slots
// [FOLDER], FOLDER holding the documents write_lane_documents wrote.
#include "check.h"
#include "exports.h"
#include "fixture.h"
#include "misaligned_calls.h"
#include "slot_call.h"
#include "slot_checks.h"
#include "slot_table.h"

namespace abi {

const SystemServices& System() {
  static SystemServices services;
  static bool loaded = false;
  if (!loaded) {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    services.GetModuleFileNameA = ProcAs<decltype(services.GetModuleFileNameA)>(kernel, "GetModuleFileNameA");
    services.VirtualProtect = ProcAs<decltype(services.VirtualProtect)>(kernel, "VirtualProtect");
    services.SetUnhandledExceptionFilter =
        ProcAs<decltype(services.SetUnhandledExceptionFilter)>(kernel, "SetUnhandledExceptionFilter");
    services.DeleteFileA = ProcAs<decltype(services.DeleteFileA)>(kernel, "DeleteFileA");
    loaded = true;
  }
  return services;
}

}  // namespace abi

int main(int argc, char** argv) {
  using namespace abi;
  InstallFaultRecovery();
  static Fixture fixture;

  char folder[520] = {};
  if (System().GetModuleFileNameA) System().GetModuleFileNameA(nullptr, folder, sizeof folder);
  char* slash = nullptr;
  for (char* at = folder; *at; ++at) {
    if (*at == '\\' || *at == '/') slash = at;
  }
  if (slash) *slash = '\0';
  if (!fixture.Prepare(folder)) {
    fixture.Finish();
    return Summary();
  }

  const DescriptorFacts readerFacts = {"PSD.bmi", "PSD", 2864, 0x03671933, "PSD I/O", Role::Reader};
  const DescriptorFacts filterFacts = {"Contrast.flt", "Contrast", 3584, 0x46554472, "Image Filter",
                                       Role::Filter};
  fixture.objects[static_cast<int>(Role::Descriptor)] =
      CheckExports(fixture, fixture.ModuleNamed("PSD.bmi"), "PSD I/O");
  RunSlotTable(DescriptorSlots(readerFacts), fixture);
  RunSlotTable(ReaderSlots(), fixture);

  fixture.objects[static_cast<int>(Role::Descriptor)] =
      CheckExports(fixture, fixture.ModuleNamed("Contrast.flt"), "Image Contrast Filter");
  RunSlotTable(DescriptorSlots(filterFacts), fixture);
  RunSlotTable(FilterSlots(), fixture);

  // The storages reserve their images from the reader's description of the
  // document; without it their row checks would only repeat the reader's fault.
  if (CHECK(fixture.DocumentDescribed(),
            "the reader's ReadImageInfo did not describe %s; the storage checks, which reserve "
            "their images from that description, are left out", fixture.documentPath)) {
    MakeStorages(fixture);
    RunSlotTable(StorageSlots(), fixture);
  }

  MakeSpinner(fixture);
  RunSlotTable(SpinnerSlots(), fixture);
  ReleaseSpinner(fixture);

  RunMisalignedCalls(fixture, argc > 1 ? argv[1] : nullptr);

  fixture.Finish();
  return Summary();
}
