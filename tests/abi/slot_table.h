// One table per class the host calls: for each slot of its table of virtual
// operations, the operation that must sit there and how to check it. The
// tables are data (slot_tables.cpp); slot_checks.cpp carries them out.
#pragma once

#include <cstdint>

namespace abi {

// The objects and buffers of fixture.h that an entry's arguments and
// follow-up checks name.
enum class Role : uint8_t { Descriptor, Reader, Filter, IndexedStorage, RgbStorage, Spinner };

enum class Kind : uint8_t {
  Call,      // called with its arguments; answer, bytes popped and effects checked
  Create,    // CreateInstance: called, answers a new object of the class that follows
  Base,      // holds the base library's function of the decorated name, through an import thunk
  BaseOnly,  // holds some function of the base library whose name no table gives
  Own,       // the module's own code, not an import thunk (not called: it waits for the user)
  Destroy,   // the deleting destructor, called with flag 1 after every other check
};

enum class ArgKind : uint8_t {
  Word,         // the word itself
  Real,         // a 32-bit float
  MissingInfo,  // a BitmapInfo naming a file that does not exist
  DocumentInfo, // a BitmapInfo naming the small indexed document the fixture writes
  StatusOut,    // a 16-bit status word, preset to 0xFFFF
  ClassIdOut,   // two words, preset to 0xFFFFFFFF
  Manager,      // the stand-in's bitmap manager
  Palette,      // two palette colours
  Indexes,      // three palette indexes: 1, 0, 1
  PixelsIn,     // three pixels to write
  PixelsOut,    // room for three pixels, preset to 0xFFFF
  RefusedBlock, // a settings block whose version is 101
  TakenBlock,   // a settings block of version 100, mode 7, contrast 0.5, brightness -0.25
  BlockOut,     // room for a settings block, preset to 0xEE bytes
  EditWindow,   // a "CustEdit" window
};

struct Arg {
  ArgKind kind;
  uint32_t word;
  float real;
};

enum class Answer : uint8_t {
  None,       // nothing looked at (void operations)
  Word,       // EAX equals `expected`
  Word16,     // the low 16 bits of EAX equal `expected` (unsigned 16-bit answers)
  NonZero,    // EAX is not 0
  Null,       // EAX is 0
  Text,       // EAX points at `text`, inside the module
  SomeText,   // EAX points at a non-empty text inside the module
  FirstArg,   // EAX is the first argument
  Real,       // ST0 holds `real`
};

enum class After : uint8_t {
  Nothing,
  StatusIs,           // the status word holds `afterWord`
  ClassIdIs,          // the two words are (afterWord, 0)
  FreshSettings,      // the block is version 100, mode 0, contrast 0, brightness 0
  TakenSettings,      // the block equals TakenBlock
  PixelsShowPalette,  // the three pixels read back are the palette colours of Indexes
  PixelsShowWritten,  // the three pixels read back are PixelsIn
  SpinnerLimits,      // the spinner's limits are (-0.5, 0.75)
  SpinnerStep,        // the spinner's step scale is 0.01
  SpinnerEdit,        // the spinner is linked to EditWindow with kind 1
};

struct SlotEntry {
  int slot;          // 0-based index into the table of virtual operations
  const char* name;
  Kind kind;
  Role role;         // the object called (Call, Destroy); for Create, the object made
  int argCount = 0;
  Arg args[4] = {};
  Answer answer = Answer::None;
  uint32_t expected = 0;
  float real = 0.0f;
  const char* text = nullptr;  // the expected text, or the base function's decorated name
  After after = After::Nothing;
  uint32_t afterWord = 0;

  // Builders, so that a table row reads as the operation it checks.
  template <typename... Args>
  SlotEntry With(Args... given) const {
    SlotEntry entry = *this;
    const Arg list[] = {given...};
    entry.argCount = static_cast<int>(sizeof...(given));
    for (int i = 0; i < entry.argCount; ++i) entry.args[i] = list[i];
    return entry;
  }
  SlotEntry Returns(uint32_t value) const { return Answered(Answer::Word, value); }
  SlotEntry Returns16(uint32_t value) const { return Answered(Answer::Word16, value); }
  SlotEntry ReturnsNonZero() const { return Answered(Answer::NonZero, 0); }
  SlotEntry ReturnsNull() const { return Answered(Answer::Null, 0); }
  SlotEntry ReturnsFirstArg() const { return Answered(Answer::FirstArg, 0); }
  SlotEntry ReturnsSomeText() const { return Answered(Answer::SomeText, 0); }
  SlotEntry ReturnsText(const char* expectedText) const {
    SlotEntry entry = Answered(Answer::Text, 0);
    entry.text = expectedText;
    return entry;
  }
  SlotEntry ReturnsReal(float value) const {
    SlotEntry entry = Answered(Answer::Real, 0);
    entry.real = value;
    return entry;
  }
  SlotEntry Then(After check, uint32_t word = 0) const {
    SlotEntry entry = *this;
    entry.after = check;
    entry.afterWord = word;
    return entry;
  }

 private:
  SlotEntry Answered(Answer kind, uint32_t value) const {
    SlotEntry entry = *this;
    entry.answer = kind;
    entry.expected = value;
    return entry;
  }
};

inline Arg Word(uint32_t value) { return {ArgKind::Word, value, 0.0f}; }
inline Arg Real(float value) { return {ArgKind::Real, 0, value}; }
inline Arg Buffer(ArgKind kind) { return {kind, 0, 0.0f}; }
inline SlotEntry Call(Role role, int slot, const char* name) { return {slot, name, Kind::Call, role}; }
inline SlotEntry Own(Role role, int slot, const char* name) { return {slot, name, Kind::Own, role}; }
// Flag 1: destroy and free the memory.
inline SlotEntry Destroy(Role role) {
  return SlotEntry{0, "deleting destructor", Kind::Destroy, role}.With(Word(1));
}
inline SlotEntry Base(Role role, int slot, const char* name, const char* decorated) {
  SlotEntry entry{slot, name, Kind::Base, role};
  entry.text = decorated;
  return entry;
}
inline SlotEntry BaseOnly(Role role, int slot, const char* name) {
  return {slot, name, Kind::BaseOnly, role};
}

struct SlotTable {
  Role role;               // the object Create entries are called on
  const char* home;        // the module whose code the class's own operations are
  const char* baseLibrary; // where the base class's operations live (Base, BaseOnly)
  const SlotEntry* entries;
  int count;
};

// The tables, in the order the checks run them. The descriptor's table is the
// same for both modules except for the facts given.
struct DescriptorFacts {
  const char* module;
  const char* className;
  uint32_t superClassId;
  uint32_t classIdFirst;
  const char* category;
  Role makes;  // the object CreateInstance answers
};
SlotTable DescriptorSlots(const DescriptorFacts& facts);
SlotTable ReaderSlots();
SlotTable FilterSlots();
SlotTable StorageSlots();
SlotTable SpinnerSlots();

}  // namespace abi
