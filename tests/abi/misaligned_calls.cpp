#include "misaligned_calls.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "check.h"
#include "psd/banded_mix_wide.h"
#include "slot_call.h"

// Answers ESP mod 16 at its entry, after the call pushed the return address:
// the stack as the callee finds it, to check that CallRaw put it there.
asm(R"(
  .text
  .globl _AbiStackProbe
_AbiStackProbe:
  movl %esp, %eax
  andl $15, %eax
  ret
)");
extern "C" uint32_t __cdecl AbiStackProbe();

namespace abi {
namespace {

// ESP mod 16 as the call instruction runs; the aligned call, first, is the
// one the others must equal.
constexpr int kSkews[] = {0, 4, 8, 12};

// Slots of the tables of virtual operations (slot_tables.cpp checks them all).
constexpr int kDeletingDestructor = 0;  // every class; flag 1
constexpr int kCreateInstance = 1;      // descriptor
constexpr int kReadImageInfo = 18;      // reader
constexpr int kLoadDocument = 20;       // reader
constexpr int kReserveImage = 6;        // storage
constexpr int kSetSource = 8;           // filter
constexpr int kApplyFilter = 12;        // filter
constexpr int kLoadSettings = 17;       // filter

// BitmapInfo: the path, then 16-bit width and height and the 32-bit type.
constexpr int kInfoWidth = 260, kInfoHeight = 262, kInfoType = 264;
constexpr int kImageTypeRgba16 = 8;

// The filter's bitmap: 256 rows of 256 pixels whose red runs through every
// 16-bit value, so that all of the transfer table, which each pass builds
// in vector lanes, shows in the result.
constexpr int kFilterWidth = 256, kFilterHeight = 256;

// The stand-in's look inside a storage (a plain C struct of its test
// interface).
struct StorageView {
  int type;
  int width, height;
  int reserved;
  int bytesPerPixel;
  const uint8_t* pixels;
  const uint16_t* palette;  // r, g, b per entry
  int paletteCount;
};

// The stand-in's C functions this file calls; null when bmm.dll lacks one.
struct StandIn {
  void*(__cdecl* createStorage)(void* manager, unsigned type) = nullptr;
  int(__cdecl* viewStorage)(void* storage, StorageView* view) = nullptr;
  uint8_t*(__cdecl* storagePixels)(void* storage) = nullptr;
};

// What a run of calls gave, as bytes, to be compared with the aligned run.
class Record {
 public:
  Record() = default;
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() { std::free(bytes); }

  void Add(const void* data, size_t count) {
    if (lost || count == 0) return;
    if (size + count > capacity) {
      const size_t wanted = (size + count) * 2;
      uint8_t* grown = static_cast<uint8_t*>(std::realloc(bytes, wanted));
      if (grown == nullptr) {
        lost = true;
        return;
      }
      bytes = grown;
      capacity = wanted;
    }
    std::memcpy(bytes + size, data, count);
    size += count;
  }
  void Word(uint32_t value) { Add(&value, 4); }

  // Checks this record against the aligned run's, and says where they part.
  void Expect(const Record& aligned, const char* label) const {
    if (!CHECK(!lost && !aligned.lost, "%s: out of memory for the record of the results", label)) return;
    size_t at = 0;
    while (at < size && at < aligned.size && bytes[at] == aligned.bytes[at]) ++at;
    CHECK(at == size && at == aligned.size,
          "%s: %u bytes of results, the aligned call gave %u; they first differ at byte %u", label,
          static_cast<unsigned>(size), static_cast<unsigned>(aligned.size), static_cast<unsigned>(at));
  }

 private:
  uint8_t* bytes = nullptr;
  size_t size = 0, capacity = 0;
  bool lost = false;
};

// A thiscall by slot with the stack at `skew`; false, after reporting, when
// it faulted. The bytes popped and where the stack was are checked too.
bool CallSlot(const char* label, void* object, int slot, const uint32_t* words, int count, int skew,
              Fixture& f, CallOutcome* out) {
  *out = CallRaw(SlotOf(object, slot), object, words, count, false, f.spare, skew);
  if (!CHECK(!out->faulted, "%s: faulted with exception 0x%08x", label, out->faultCode)) return false;
  CHECK(out->stackSkew == static_cast<uint32_t>(skew), "%s: ESP mod 16 was %u at the call, not %d", label,
        out->stackSkew, skew);
  CHECK(out->popped == 4 * count, "%s: the callee popped %d bytes, expected %d", label, out->popped,
        4 * count);
  return true;
}

// The same at the reference place, for the calls that only set things up.
bool Setup(const char* label, void* object, int slot, const uint32_t* words, int count, Fixture& f,
           CallOutcome* out) {
  return CallSlot(label, object, slot, words, count, 0, f, out);
}

uint32_t Address(const void* at) { return reinterpret_cast<uint32_t>(at); }

void Destroy(const char* label, void* object, Fixture& f) {
  const uint32_t flag = 1;
  CallOutcome out;
  if (object) Setup(label, object, kDeletingDestructor, &flag, 1, f, &out);
}

// The class descriptor's CreateInstance(0), or null after reporting.
void* CreateInstance(const char* label, void* descriptor, Fixture& f) {
  const uint32_t word = 0;
  CallOutcome out;
  if (!Setup(label, descriptor, kCreateInstance, &word, 1, f, &out)) return nullptr;
  CHECK(out.eax != 0, "%s: answered null", label);
  return reinterpret_cast<void*>(out.eax);
}

void* DescriptorOf(const Module& module) {
  auto describe = ProcAs<void*(__cdecl*)(int)>(module.handle, "LibClassDesc");
  return describe ? describe(0) : nullptr;
}

// The callee sees the stack where the call put it: 4 below its place at the
// call instruction, for the return address.
void CheckStackProbe(Fixture& f) {
  for (int skew : kSkews) {
    const CallOutcome out =
        CallRaw(reinterpret_cast<const void*>(&AbiStackProbe), nullptr, nullptr, 0, false, f.spare, skew);
    const uint32_t expected = static_cast<uint32_t>(skew + 12) & 15;
    CHECK(!out.faulted && out.stackSkew == static_cast<uint32_t>(skew) && out.eax == expected,
          "stack probe called at skew %d: ESP mod 16 %u at the call and %u at entry, expected %d and %u",
          skew, out.stackSkew, out.eax, skew, expected);
  }
}

// ---- the reader --------------------------------------------------------

// A fresh reader's ReadImageInfo and LoadDocument of `path` at `skew`: the
// answers, the description written, the status and the storage's every byte.
void LoadAt(const char* path, int skew, void* descriptor, const StandIn& standIn, Fixture& f,
            Record* record) {
  char label[700];
  std::snprintf(label, sizeof label, "%s at skew %d", path, skew);
  void* reader = CreateInstance(label, descriptor, f);
  if (!reader) return;
  const long liveBefore = f.liveStorages();

  alignas(8) char info[1024] = {};
  std::strcpy(info, path);
  uint32_t words[3] = {Address(info)};
  CallOutcome out;
  char call[760];
  std::snprintf(call, sizeof call, "%s: ReadImageInfo", label);
  if (CallSlot(call, reader, kReadImageInfo, words, 1, skew, f, &out)) {
    record->Word(out.eax & 0xFFFF);
    record->Add(info, sizeof info);
  }

  std::memset(info, 0, sizeof info);
  std::strcpy(info, path);
  void* bitmap[2] = {f.manager, nullptr};  // manager at 0, storage at 4
  uint16_t status = 0xFFFF;
  words[1] = Address(bitmap);
  words[2] = Address(&status);
  std::snprintf(call, sizeof call, "%s: LoadDocument", label);
  if (CallSlot(call, reader, kLoadDocument, words, 3, skew, f, &out)) {
    void* storage = reinterpret_cast<void*>(out.eax);
    record->Word(status);
    record->Word(storage != nullptr);
    // Every document given loads: a report would leave nothing to compare.
    CHECK(storage != nullptr, "%s: no storage, status 0x%04x", call, status);
    StorageView view = {};
    if (storage && CHECK(standIn.viewStorage(storage, &view) != 0, "%s: not a storage of bmm.dll", call)) {
      record->Add(&view, offsetof(StorageView, pixels));
      record->Add(view.pixels, static_cast<size_t>(view.width) * view.height * view.bytesPerPixel);
      record->Add(view.palette, view.palette ? static_cast<size_t>(view.paletteCount) * 6 : 0);
    }
    Destroy("the loaded storage's deleting destructor", storage, f);
  }
  Destroy("the reader's deleting destructor", reader, f);
  CHECK(f.liveStorages() == liveBefore, "%s: %ld storages live after, %ld before", label, f.liveStorages(),
        liveBefore);
}

// Runs `run` (skew, record) aligned and then at every other skew; each
// misaligned run must give the aligned run's bytes.
template <typename Run>
void ExpectSameAtEverySkew(const char* what, Run run) {
  Record aligned;
  run(0, &aligned);
  for (int skew : kSkews) {
    if (skew == 0) continue;
    Record misaligned;
    run(skew, &misaligned);
    char label[700];
    std::snprintf(label, sizeof label, "%s at skew %d", what, skew);
    misaligned.Expect(aligned, label);
  }
}

void CheckLoads(const char* path, void* descriptor, const StandIn& standIn, Fixture& f) {
  ExpectSameAtEverySkew(
      path, [&](int skew, Record* record) { LoadAt(path, skew, descriptor, standIn, f, record); });
}

// The documents named in `folder`/documents.txt, one a line; answers how
// many were loaded.
int CheckDocuments(const char* folder, void* descriptor, const StandIn& standIn, Fixture& f) {
  char path[520];
  std::snprintf(path, sizeof path, "%s\\documents.txt", folder);
  FILE* index = std::fopen(path, "rb");
  if (!CHECK(index != nullptr, "cannot open %s", path)) return 0;
  char names[4096];
  const size_t length = std::fread(names, 1, sizeof names - 1, index);
  std::fclose(index);
  names[length] = '\0';
  int count = 0;
  for (char* name = names; *name;) {
    char* end = std::strchr(name, '\n');
    if (end) *end = '\0';
    if (*name) {
      std::snprintf(path, sizeof path, "%s\\%s", folder, name);
      CheckLoads(path, descriptor, standIn, f);
      ++count;
    }
    if (!end) break;
    name = end + 1;
  }
  return count;
}

// ---- the filter --------------------------------------------------------

void FillFilterSource(uint8_t* pixels) {
  for (int y = 0; y < kFilterHeight; ++y) {
    for (int x = 0; x < kFilterWidth; ++x) {
      const uint16_t level = static_cast<uint16_t>(y * 256 + x);
      const uint16_t pixel[4] = {level, static_cast<uint16_t>(level * 31u + 7u),
                                 static_cast<uint16_t>(level * 57u + 3u), static_cast<uint16_t>(x * 257)};
      std::memcpy(pixels + (static_cast<size_t>(y) * kFilterWidth + x) * 8, pixel, 8);
    }
  }
}

// A fresh filter's pass at `skew` over a new 16-bit bitmap, with the settings
// of `block`: its answer and every byte of the pixels after it.
void FilterAt(const uint8_t* block, int skew, void* descriptor, const StandIn& standIn, Fixture& f,
              Record* record) {
  char label[96];
  std::snprintf(label, sizeof label, "Contrast.flt at skew %d", skew);
  void* filter = CreateInstance(label, descriptor, f);
  void* storage = standIn.createStorage(f.manager, kImageTypeRgba16);
  CHECK(storage != nullptr, "%s: no 16-bit storage from bmm.dll", label);
  alignas(8) char info[1024] = {};
  const uint16_t width = kFilterWidth, height = kFilterHeight;
  const int32_t type = kImageTypeRgba16;
  std::memcpy(info + kInfoWidth, &width, 2);
  std::memcpy(info + kInfoHeight, &height, 2);
  std::memcpy(info + kInfoType, &type, 4);
  void* bitmap[2] = {f.manager, storage};
  CallOutcome out;
  uint32_t words[3] = {Address(info), Address(f.manager), 1};
  if (filter && storage &&
      Setup("the filter's storage: ReserveImage", storage, kReserveImage, words, 3, f, &out) &&
      CHECK(out.eax != 0, "%s: the storage refused its image", label)) {
    FillFilterSource(standIn.storagePixels(storage));
    words[0] = Address(block);
    Setup("the filter: LoadSettings", filter, kLoadSettings, words, 1, f, &out);
    record->Word(out.eax);
    words[0] = Address(bitmap);
    Setup("the filter: SetSource", filter, kSetSource, words, 1, f, &out);
    // No host window: the progress and abort messages go nowhere, and the
    // abort flag stays clear.
    words[0] = 0;
    char call[128];
    std::snprintf(call, sizeof call, "%s: ApplyFilter", label);
    if (CallSlot(call, filter, kApplyFilter, words, 1, skew, f, &out)) {
      record->Word(out.eax);
      record->Add(standIn.storagePixels(storage), static_cast<size_t>(kFilterWidth) * kFilterHeight * 8);
    }
  }
  Destroy("the filter's storage: deleting destructor", storage, f);
  Destroy("the filter's deleting destructor", filter, f);
}

void CheckFilter(void* descriptor, const StandIn& standIn, Fixture& f) {
  struct Settings {
    const char* name;
    uint32_t mode;  // 1: absolute
    float contrast, brightness;
  };
  const Settings settings[] = {{"derived", 0, 0.5f, 0.1f}, {"absolute", 1, -0.3f, -0.05f}};
  for (const Settings& s : settings) {
    uint8_t block[16];
    Fixture::FillBlock(block, 100, s.mode, s.contrast, s.brightness);
    char what[64];
    std::snprintf(what, sizeof what, "Contrast.flt %s pass", s.name);
    ExpectSameAtEverySkew(
        what, [&](int skew, Record* record) { FilterAt(block, skew, descriptor, standIn, f, record); });
  }
}

}  // namespace

void RunMisalignedCalls(Fixture& f, const char* documents) {
  CheckStackProbe(f);
  const HMODULE bmm = f.ModuleNamed("bmm.dll").handle;
  StandIn standIn;
  standIn.createStorage = ProcAs<decltype(standIn.createStorage)>(bmm, "StandInCreateStorage");
  standIn.viewStorage = ProcAs<decltype(standIn.viewStorage)>(bmm, "StandInViewStorage");
  standIn.storagePixels = ProcAs<decltype(standIn.storagePixels)>(bmm, "StandInStoragePixels");
  void* reader = DescriptorOf(f.ModuleNamed("PSD.bmi"));
  void* filter = DescriptorOf(f.ModuleNamed("Contrast.flt"));
  if (!CHECK(standIn.createStorage && standIn.viewStorage && standIn.storagePixels && f.manager &&
                 f.liveStorages && reader && filter,
             "misaligned calls: bmm.dll's stand-in functions or a module's class descriptor are missing")) {
    return;
  }
  // The reader's own check, so that a run shows which of its mixes it went through.
  printf("misaligned calls: the reader's wide lanes (AVX2) are %s here\n",
         banded_mix_wide::Available() ? "available" : "not available");
  CheckLoads(f.documentPath, reader, standIn, f);
  if (documents) {
    printf("misaligned calls: %d documents of %s loaded at every skew\n",
           CheckDocuments(documents, reader, standIn, f), documents);
  } else {
    printf("misaligned calls: no document folder given; only the small indexed document was loaded\n");
  }
  CheckFilter(filter, standIn, f);
}

}  // namespace abi
