/*
 * Calls a loaded module's exports by raw address and checks their answers, and builds the storages
 * and the spinner that later slot tables run on. Each call goes through AnswerOf, which also
 * checks for faults and for the cdecl convention. The objects are handed over through the fixture:
 * MakeStorages and MakeSpinner file theirs under a role, while CheckExports returns the descriptor
 * for its caller to file. MakeSpinner must run before the spinner's checks and ReleaseSpinner
 * after them.
 */
#include "exports.h"

#include <cstdio>
#include <cstring>

#include "check.h"
#include "slot_call.h"

namespace abi {
namespace {

struct ExportName {
  int ordinal;
  const char* name;
};
// The ordinals also index the array of found functions in CheckExports, so they must stay within 1
// to 4.
const ExportName kExports[] = {
    {1, "LibDescription"}, {2, "LibNumberClasses"}, {3, "LibClassDesc"}, {4, "LibVersion"}};

// A cdecl call answering EAX, or `failed` after reporting a fault or a callee
// that popped its own arguments.
uint32_t AnswerOf(const char* label, const void* function, Fixture& f, const uint32_t* words,
                int count, uint32_t failed) {
  // A wrong pop count is counted as a failure, but the answer is still used; only a fault replaces
  // it with `failed`. Callers mostly pick a value their next check rejects, such as 0xFFFFFFFF for
  // a class count.
  const CallOutcome out = CallC(function, f, words, count);
  if (!CHECK(!out.faulted, "%s: faulted with exception 0x%08x", label, out.faultCode)) return failed;
  CHECK(out.popped == 0, "%s: the callee popped %d bytes, expected 0 (cdecl)", label, out.popped);
  return out.eax;
}

// GetProcAddress compares names exactly, so these decorated forms must match the libraries' export
// tables character for character.
constexpr const char* kCreateStorage = "?BMMCreateStorage@@YAPAVBitmapStorage@@PAVBitmapManager@@I@Z";
constexpr const char* kInitCustomControls = "?InitCustomControls@@YAXPAUHINSTANCE__@@@Z";
constexpr const char* kGetSpinner = "?GetISpinner@@YAPAVISpinnerControl@@PAUHWND__@@@Z";
constexpr const char* kReleaseSpinner = "?ReleaseISpinner@@YAXPAVISpinnerControl@@@Z";
constexpr uint32_t kWindowPopup = 0x80000000;

}  // namespace

// Answers null when an export is missing or LibClassDesc(0) gives no usable descriptor; wrong
// texts or numbers are counted as failures but don't stop the run.
void* CheckExports(Fixture& f, const Module& module, const char* description) {
  const void* functions[5] = {};
  for (const ExportName& e : kExports) {
    const void* byName = GetProcAddress(module.handle, e.name);
    // An ordinal travels in the low word of the name pointer with the high word zero, which is how
    // GetProcAddress tells it from a text.
    const void* byOrdinal = GetProcAddress(module.handle, MAKEINTRESOURCEA(e.ordinal));
    CHECK(byName && InCode(module, byName) && !ThunkEntry(module, byName),
          "%s export %s: found at %p, expected the module's own code", module.name, e.name, byName);
    CHECK(byName == byOrdinal, "%s export %s: ordinal %d gives %p, the name gives %p", module.name,
          e.name, e.ordinal, byOrdinal, byName);
    functions[e.ordinal] = byName;
  }
  // Only a missing export ends the checks here, already counted above; one that was found but
  // failed its address or ordinal check is still called.
  if (!functions[1] || !functions[2] || !functions[3] || !functions[4]) return nullptr;

  char label[96];
  std::snprintf(label, sizeof label, "%s LibDescription()", module.name);
  const char* text = reinterpret_cast<const char*>(AnswerOf(label, functions[1], f, nullptr, 0, 0));
  // The address is tested before strcmp reads through it, and again for the message, so a stray
  // pointer is reported rather than followed.
  CHECK(text && InImage(module, text) && std::strcmp(text, description) == 0,
        "%s: answered \"%s\", expected \"%s\"", label, InImage(module, text) ? text : "(not a text of the module)",
        description);
  std::snprintf(label, sizeof label, "%s LibNumberClasses()", module.name);
  const uint32_t classes = AnswerOf(label, functions[2], f, nullptr, 0, 0xFFFFFFFF);
  CHECK(classes == 1, "%s: answered %u, expected 1", label, classes);
  std::snprintf(label, sizeof label, "%s LibVersion()", module.name);
  const uint32_t version = AnswerOf(label, functions[4], f, nullptr, 0, 0xFFFFFFFF);
  CHECK(version == 200, "%s: answered %u, expected 200", label, version);

  // The indexes on either side of the only valid one, 0; the second prints as -1. A fault here
  // yields 0, the expected answer, so it is counted once and not twice.
  const uint32_t others[] = {1, 0xFFFFFFFF};
  for (uint32_t index : others) {
    std::snprintf(label, sizeof label, "%s LibClassDesc(%d)", module.name, static_cast<int>(index));
    const uint32_t answer = AnswerOf(label, functions[3], f, &index, 1, 0);
    CHECK(answer == 0, "%s: answered 0x%08x, expected null", label, answer);
  }
  std::snprintf(label, sizeof label, "%s LibClassDesc(0)", module.name);
  const uint32_t first = 0;
  void* descriptor = reinterpret_cast<void*>(AnswerOf(label, functions[3], f, &first, 1, 0));
  // Inside the image but outside its code means static data, which rules out a descriptor
  // allocated for the call.
  if (!CHECK(descriptor && InImage(module, descriptor) && !InCode(module, descriptor),
             "%s: answered %p, expected the module-wide descriptor in %s's data", label, descriptor,
             module.name)) {
    return nullptr;
  }
  return descriptor;
}

void MakeStorages(Fixture& f) {
  const Module& bmm = f.ModuleNamed("bmm.dll");
  const void* create = GetProcAddress(bmm.handle, kCreateStorage);
  if (!CHECK(create && f.manager && f.liveStorages, "bmm.dll: no %s or no stand-in manager", kCreateStorage)) return;
  const struct {
    Role role;
    uint32_t type;
  } made[] = {{Role::IndexedStorage, 2}, {Role::RgbStorage, 6}};
  for (const auto& m : made) {
    const long before = f.liveStorages();
    // Pointers are passed as 32-bit argument words, so this builds only for a 32-bit target.
    const uint32_t words[] = {reinterpret_cast<uint32_t>(f.manager), m.type};
    char label[96];
    std::snprintf(label, sizeof label, "bmm.dll BMMCreateStorage(manager, %u)", m.type);
    void* storage = reinterpret_cast<void*>(AnswerOf(label, create, f, words, 2, 0));
    // A refused type leaves its role's entry as it was, and the next type is still tried.
    if (!CHECK(storage != nullptr, "%s: answered null, expected a storage", label)) continue;
    // The manager's count must rise by exactly one: from 0 the first storage gives 1 and the
    // second 2.
    CHECK(f.liveStorages() == before + 1, "%s: %ld live storages after, expected %ld", label,
          f.liveStorages(), before + 1);
    f.objects[static_cast<int>(m.role)] = storage;
  }
}

void MakeSpinner(Fixture& f) {
  const Module& core = f.ModuleNamed("core.dll");
  const void* init = GetProcAddress(core.handle, kInitCustomControls);
  const void* get = GetProcAddress(core.handle, kGetSpinner);
  if (!CHECK(init && get, "core.dll: no %s or no %s", kInitCustomControls, kGetSpinner)) return;
  const uint32_t instance = reinterpret_cast<uint32_t>(f.ModuleNamed("program").handle);
  // Comes before the windows are made, because CreateWindowExA fails for a class that isn't
  // registered yet. The answer is dropped; only a fault or a wrong pop count matters.
  AnswerOf("core.dll InitCustomControls(program)", init, f, &instance, 1, 0);
  const HINSTANCE self = reinterpret_cast<HINSTANCE>(instance);
  f.spinnerWindow = CreateWindowExA(0, "SpinnerControl", "", kWindowPopup, 0, 0, 20, 20, nullptr,
                                    nullptr, self, nullptr);
  f.editWindow = CreateWindowExA(0, "CustEdit", "", kWindowPopup, 0, 0, 60, 20, nullptr, nullptr,
                                 self, nullptr);
  // If just one window was made, its handle stays in the fixture and ReleaseSpinner destroys it.
  if (!CHECK(f.spinnerWindow && f.editWindow, "could not create a SpinnerControl and a CustEdit window")) {
    return;
  }
  const uint32_t window = reinterpret_cast<uint32_t>(f.spinnerWindow);
  void* spinner = reinterpret_cast<void*>(AnswerOf("core.dll GetISpinner(window)", get, f, &window, 1, 0));
  CHECK(spinner != nullptr, "core.dll GetISpinner(window): answered null, expected a spinner");
  f.objects[static_cast<int>(Role::Spinner)] = spinner;
}

void ReleaseSpinner(Fixture& f) {
  // A reference to the fixture's entry, so clearing it below also keeps later code from reaching
  // the released spinner.
  void*& spinner = f.objects[static_cast<int>(Role::Spinner)];
  const void* release = GetProcAddress(f.ModuleNamed("core.dll").handle, kReleaseSpinner);
  if (spinner && release) {
    const uint32_t word = reinterpret_cast<uint32_t>(spinner);
    AnswerOf("core.dll ReleaseISpinner(spinner)", release, f, &word, 1, 0);
  }
  spinner = nullptr;
  // The windows go after the spinner, which was obtained from one of them and is released while
  // that window still exists.
  if (f.editWindow) DestroyWindow(f.editWindow);
  if (f.spinnerWindow) DestroyWindow(f.spinnerWindow);
}

}  // namespace abi
