/*
 * Drives real objects through their tables of virtual operations and reports each slot that holds
 * the wrong function, answers wrongly or leaves the wrong effect behind. The fixture's object
 * array is the shared state: a creating entry stores the new object there, later entries for that
 * role look it up, and a destroying entry clears it again. So a row that uses a created object
 * must come after the row that creates it. Each entry goes through one dispatcher, and the kinds
 * that really call the slot share one path, which refuses foreign code, builds the argument words
 * and checks the bytes popped. Answers and side effects are looked at only after that call came
 * back without a fault.
 */
#include "slot_checks.h"

#include <cstdio>
#include <cstring>

#include "check.h"
#include "slot_call.h"

namespace abi {
namespace {

const char* RoleName(Role role) {
  switch (role) {
    case Role::Descriptor: return "descriptor";
    case Role::Reader: return "reader";
    case Role::Filter: return "filter";
    case Role::IndexedStorage: return "indexed storage";
    case Role::RgbStorage: return "RGB storage";
    case Role::Spinner: return "spinner";
  }
  return "?";
}

// Builds the prefix for an entry's failure messages. A Create entry's role is the object being
// made, so the label takes the table's role instead, which is the object the slot is called on. A
// text longer than the buffer is cut off, not overrun.
struct Label {
  char text[160];
  Label(const SlotTable& table, const SlotEntry& entry) {
    const Role called = entry.kind == Kind::Create ? table.role : entry.role;
    std::snprintf(text, sizeof text, "%s %s slot %d %s", table.home, RoleName(called), entry.slot,
                  entry.name);
  }
};

// Meant to be used as a temporary inside a message: its text stays valid until the end of the full
// expression that creates it, so the pointer must not be kept longer.
struct Described {
  char text[256];
  explicit Described(const void* address) { DescribeAddress(address, text, sizeof text); }
};

// An import thunk lies in the module's own code range but leads to another module, so the range
// test alone would accept an inherited base function as the module's own.
bool IsOwnCode(const Module& home, const void* code) {
  return InCode(home, code) && !ThunkEntry(home, code);
}

// A NUL-terminated text that lies wholly inside the module's image, or null.
const char* TextIn(const Module& home, uint32_t address) {
  const char* text = reinterpret_cast<const char*>(address);
  if (!InImage(home, text)) return nullptr;
  // The image test above must come first, or this difference could wrap to a huge size. With base
  // 0x10000000, size 0x5000 and address 0x10004FF0, 16 bytes remain, and the terminator must be
  // among them. That bound lets the caller use strcmp without running off the image.
  const size_t room = static_cast<size_t>(home.base + home.size - reinterpret_cast<const uint8_t*>(text));
  return std::memchr(text, 0, room) ? text : nullptr;
}

void CheckAnswer(const char* label, const SlotEntry& entry, const Module& home,
                 const CallOutcome& out, const uint32_t* words) {
  const uint32_t eax = out.eax;
  switch (entry.answer) {
    case Answer::None: break;
    case Answer::Word:
      CHECK(eax == entry.expected, "%s: answered %u (0x%x), expected %u (0x%x)", label, eax, eax,
            entry.expected, entry.expected);
      break;
    // A function with a 16-bit answer may leave anything in the upper half of EAX, so 0xABCD0001
    // matches an expected 0x0001.
    case Answer::Word16:
      CHECK((eax & 0xFFFF) == entry.expected, "%s: answered 16-bit 0x%04x, expected 0x%04x", label,
            eax & 0xFFFF, entry.expected);
      break;
    case Answer::NonZero: CHECK(eax != 0, "%s: answered 0, expected non-zero", label); break;
    case Answer::Null: CHECK(eax == 0, "%s: answered 0x%08x, expected null", label, eax); break;
    case Answer::Text:
    case Answer::SomeText: {
      const char* text = TextIn(home, eax);
      // The break leaves the switch, so a null or foreign pointer is reported and never read as
      // text.
      if (!CHECK(text != nullptr, "%s: answered 0x%08x, not a text inside %s", label, eax, home.name)) break;
      if (entry.answer == Answer::Text) {
        CHECK(std::strcmp(text, entry.text) == 0, "%s: answered \"%s\", expected \"%s\"", label, text,
              entry.text);
      } else {
        CHECK(text[0] != '\0', "%s: answered an empty text, expected one", label);
      }
      break;
    }
    case Answer::FirstArg:
      CHECK(eax == words[0], "%s: answered 0x%08x, expected the pointer passed, 0x%08x", label, eax,
            words[0]);
      break;
    case Answer::Real:
      // Exact equality works here because the call stored ST0 as a 32-bit float, the same type as
      // the expected value.
      CHECK(out.st0 == entry.real, "%s: answered %g in ST0, expected %g", label, out.st0, entry.real);
      break;
  }
}

// The stride counts 16-bit words, not pixels or bytes: 3 for packed colours, 4 for pixels with a
// fourth word. With stride 4, pixel 2 is compared from word 8. The fourth word of a pixel is never
// compared.
bool SamePixels(const uint16_t (&pixels)[kDocumentColumns][4], const uint16_t (*expected)[3], int stride) {
  for (int i = 0; i < kDocumentColumns; ++i) {
    const uint16_t* want = reinterpret_cast<const uint16_t*>(expected) + i * stride;
    if (pixels[i][0] != want[0] || pixels[i][1] != want[1] || pixels[i][2] != want[2]) return false;
  }
  return true;
}

void CheckAfter(const char* label, const SlotEntry& entry, Fixture& f) {
  SpinnerState spinner = {};
  const bool needsSpinner = entry.after == After::SpinnerLimits ||
                            entry.after == After::SpinnerStep || entry.after == After::SpinnerEdit;
  // Without a readable spinner state the zeroed structure would be compared as if it were real, so
  // the check reports this and stops.
  if (needsSpinner &&
      !CHECK(f.spinnerState && f.spinnerState(f.spinnerWindow, &spinner),
             "%s: the stand-in has no state for the spinner window", label)) {
    return;
  }
  switch (entry.after) {
    case After::Nothing: break;
    case After::StatusIs:
      CHECK(f.status == entry.afterWord, "%s: status 0x%04x, expected 0x%04x", label, f.status,
            entry.afterWord);
      break;
    case After::ClassIdIs:
      CHECK(f.classId[0] == entry.afterWord && f.classId[1] == 0,
            "%s: wrote (0x%08x, 0x%x), expected (0x%08x, 0)", label, f.classId[0], f.classId[1],
            entry.afterWord);
      break;
    case After::FreshSettings:
    case After::TakenSettings: {
      uint8_t expected[16];
      if (entry.after == After::FreshSettings) Fixture::FillBlock(expected, 100, 0, 0.0f, 0.0f);
      else std::memcpy(expected, f.takenBlock, 16);
      char got[64];
      // Each byte takes two digits and a space, and the next write covers the previous terminator.
      // Sixteen bytes make 48 characters plus the final terminator, which fits in 64.
      for (int i = 0; i < 16; ++i) std::snprintf(got + 3 * i, 4, "%02x ", f.blockOut[i]);
      char want[64];
      for (int i = 0; i < 16; ++i) std::snprintf(want + 3 * i, 4, "%02x ", expected[i]);
      CHECK(std::memcmp(f.blockOut, expected, 16) == 0, "%s: wrote %s, expected %s", label, got, want);
      break;
    }
    case After::PixelsShowPalette: {
      uint16_t expected[kDocumentColumns][3];
      // Six bytes are the three 16-bit channels of one colour. Indexes 1, 0, 1 therefore expect
      // palette colours 1, 0 and 1 in that order.
      for (int i = 0; i < kDocumentColumns; ++i) std::memcpy(expected[i], f.palette[f.indexes[i]], 6);
      CHECK(SamePixels(f.pixelsOut, expected, 3),
            "%s: read (%04x %04x %04x) (%04x %04x %04x) ..., expected the palette colours of "
            "indexes 1 0 1", label, f.pixelsOut[0][0], f.pixelsOut[0][1], f.pixelsOut[0][2],
            f.pixelsOut[1][0], f.pixelsOut[1][1], f.pixelsOut[1][2]);
      break;
    }
    case After::PixelsShowWritten:
      CHECK(SamePixels(f.pixelsOut, reinterpret_cast<const uint16_t(*)[3]>(f.pixelsIn), 4),
            "%s: read (%04x %04x %04x) ..., expected the pixels written (1000 2000 3000) ...",
            label, f.pixelsOut[0][0], f.pixelsOut[0][1], f.pixelsOut[0][2]);
      break;
    case After::SpinnerLimits:
      CHECK(spinner.limitsSet && spinner.lowest == -0.5f && spinner.highest == 0.75f,
            "%s: limits (%g, %g), expected (-0.5, 0.75)", label, spinner.lowest, spinner.highest);
      break;
    case After::SpinnerStep:
      // The float suffix matters: 0.01 as a double is a different value from the nearest float and
      // would never compare equal.
      CHECK(spinner.stepScale == 0.01f, "%s: step scale %g, expected 0.01", label, spinner.stepScale);
      break;
    case After::SpinnerEdit:
      CHECK(spinner.edit == f.editWindow && spinner.editKind == 1,
            "%s: linked to %p with kind %d, expected %p with kind 1", label,
            static_cast<void*>(spinner.edit), spinner.editKind, static_cast<void*>(f.editWindow));
      break;
  }
}

// Calls the entry's slot on `object` and checks the bytes popped; answers
// false (after reporting) when the slot is not the module's own code or the
// call faulted.
bool CallEntry(const char* label, const SlotEntry& entry, const Module& home, void* object,
               Fixture& f, uint32_t* words, CallOutcome* out) {
  const void* target = SlotOf(object, entry.slot);
  if (!CHECK(IsOwnCode(home, target), "%s: holds %s, expected the code of %s; not called", label,
             Described(target).text, home.name)) {
    return false;
  }
  // The caller's array must have room for every argument word; the callers here size it by
  // kMaxCallWords, above the four an entry can hold. The words stay with the caller so that the
  // answer can be compared with the first argument.
  for (int i = 0; i < entry.argCount; ++i) words[i] = f.ArgWord(entry.args[i]);
  *out = CallRaw(target, object, words, entry.argCount, entry.answer == Answer::Real, f.spare);
  if (!CHECK(!out->faulted, "%s: faulted with exception 0x%08x", label, out->faultCode)) return false;
  // In thiscall the callee removes its stack arguments, so two arguments mean 8 bytes. A mismatch
  // is reported but still counts as a completed call, so the answer and effects are checked too.
  CHECK(out->popped == 4 * entry.argCount,
        "%s: the callee popped %d bytes, expected %d (thiscall, %d 32-bit arguments)", label,
        out->popped, 4 * entry.argCount, entry.argCount);
  return true;
}

// An inherited slot holds the address of a thunk in the home module, not the base function itself.
// The function is found by reading the import entry behind that thunk, which is then compared with
// the base library's exports.
void CheckBase(const char* label, const SlotEntry& entry, const SlotTable& table, const Module& home,
               const Module& base, void* object) {
  const void* target = SlotOf(object, entry.slot);
  void* const* imported = ThunkEntry(home, target);
  if (entry.kind == Kind::Base) {
    const void* wanted = GetProcAddress(base.handle, entry.text);
    if (!CHECK(wanted != nullptr, "%s: %s exports no %s", label, base.name, entry.text)) return;
    CHECK(imported && *imported == wanted, "%s: holds %s, expected %s's import thunk to %s!%s",
          label, Described(target).text, home.name, base.name, entry.text);
    return;
  }
  // Some function of the base library, and none that another slot names.
  bool named = false;
  // When the slot holds no import thunk the loop is skipped, so the null entry is never read, and
  // the check below fails on it.
  for (int i = 0; imported && i < table.count; ++i) {
    const SlotEntry& other = table.entries[i];
    if (other.kind == Kind::Base && GetProcAddress(base.handle, other.text) == *imported) named = true;
  }
  CHECK(imported && InCode(base, *imported) && !named,
        "%s: holds %s, expected an import thunk to a function of %s that no other slot holds",
        label, Described(target).text, base.name);
}

// The deleting destructor's frees, seen through the home module's import of
// msvcrt's free.
void(__cdecl* originalFree)(void*) = nullptr;
const void* watchedBlock = nullptr;
int watchedFrees = 0;
// Counts only the watched block, since a destructor may also free memory the object owns. Every
// block is passed on to the real function, so the heap behaves as usual.
void __cdecl CountingFree(void* block) {
  if (block == watchedBlock) ++watchedFrees;
  originalFree(block);
}

void CheckDestroy(const char* label, const SlotEntry& entry, const Module& home, Fixture& f) {
  // A reference into the fixture's array, so that clearing it below also removes the object for
  // later entries.
  void*& object = f.objects[static_cast<int>(entry.role)];
  void** freeEntry = FindImport(home, "msvcrt.dll", "free");
  if (!CHECK(freeEntry != nullptr, "%s: %s does not import msvcrt.dll!free", label, home.name)) return;
  const bool storage = entry.role == Role::IndexedStorage || entry.role == Role::RgbStorage;
  const long liveBefore = storage && f.liveStorages ? f.liveStorages() : 0;
  // The watched block and the counter must be set before the import is replaced, because the
  // replacement reads them on every free.
  watchedBlock = object;
  watchedFrees = 0;
  originalFree = reinterpret_cast<void(__cdecl*)(void*)>(
      ReplaceImport(freeEntry, reinterpret_cast<void*>(&CountingFree)));
  uint32_t words[kMaxCallWords];
  CallOutcome out;
  const bool called = CallEntry(label, entry, home, object, f, words, &out);
  // Put back before the early return, so that a refused or faulting call does not leave the
  // module's import pointing at the counter.
  ReplaceImport(freeEntry, reinterpret_cast<void*>(originalFree));
  if (!called) return;
  // The pointer is dangling once the destructor has run. After a failed call it is left as it was.
  object = nullptr;
  CHECK(watchedFrees == 1, "%s: freed the object %d times through %s's free, expected once", label,
        watchedFrees, home.name);
  if (storage && f.liveStorages) {
    CHECK(f.liveStorages() == liveBefore - 1, "%s: %ld live storages after, expected %ld", label,
          f.liveStorages(), liveBefore - 1);
  }
}

void RunEntry(const SlotTable& table, const SlotEntry& entry, Fixture& f) {
  const Label label(table, entry);
  const Module& home = f.ModuleNamed(table.home);
  void* object = f.objects[static_cast<int>(entry.kind == Kind::Create ? table.role : entry.role)];
  if (!CHECK(object != nullptr, "%s: no object to check", label.text)) return;
  uint32_t words[kMaxCallWords] = {};
  CallOutcome out;
  switch (entry.kind) {
    case Kind::Call:
      if (!CallEntry(label.text, entry, home, object, f, words, &out)) return;
      CheckAnswer(label.text, entry, home, out, words);
      CheckAfter(label.text, entry, f);
      break;
    case Kind::Create:
      if (!CallEntry(label.text, entry, home, object, f, words, &out)) return;
      if (CHECK(out.eax != 0, "%s: answered null, expected a new %s", label.text, RoleName(entry.role))) {
        // From here on, rows for the created role find their object. If the call failed or
        // answered null, the array entry keeps its earlier value.
        f.objects[static_cast<int>(entry.role)] = reinterpret_cast<void*>(out.eax);
      }
      break;
    case Kind::Base:
    case Kind::BaseOnly:
      CheckBase(label.text, entry, table, home, f.ModuleNamed(table.baseLibrary), object);
      break;
    case Kind::Own: {
      const void* target = SlotOf(object, entry.slot);
      CHECK(IsOwnCode(home, target), "%s: holds %s, expected the code of %s", label.text,
            Described(target).text, home.name);
      break;
    }
    case Kind::Destroy: CheckDestroy(label.text, entry, home, f); break;
  }
}

}  // namespace

void RunSlotTable(const SlotTable& table, Fixture& fixture) {
  const Module& home = fixture.ModuleNamed(table.home);
  // Every object's table of operations lies in the module that made it.
  Role seen[6];
  // A role is added only once and there are six roles, so the array cannot overflow.
  int seenCount = 0;
  for (int i = 0; i < table.count; ++i) {
    const SlotEntry& entry = table.entries[i];
    const Role role = entry.kind == Kind::Create ? table.role : entry.role;
    bool done = false;
    for (int k = 0; k < seenCount; ++k) done = done || seen[k] == role;
    void* object = fixture.objects[static_cast<int>(role)];
    // A role that has no object yet is passed over without being marked as seen.
    if (done || !object) continue;
    seen[seenCount++] = role;
    const void* operations = *static_cast<const void* const*>(object);
    // A table of operations is data, so it must lie inside the module's image but outside its
    // code.
    CHECK(InImage(home, operations) && !InCode(home, operations),
          "%s %s: its table of operations is at %s, expected data of %s", table.home,
          RoleName(role), Described(operations).text, home.name);
  }
  for (int i = 0; i < table.count; ++i) {
    if (table.entries[i].kind != Kind::Destroy) RunEntry(table, table.entries[i], fixture);
  }
  // Destructors wait for a second pass because any other row may still need the object, wherever
  // the Destroy row stands in the table.
  for (int i = 0; i < table.count; ++i) {
    if (table.entries[i].kind == Kind::Destroy) RunEntry(table, table.entries[i], fixture);
  }
}

}  // namespace abi
