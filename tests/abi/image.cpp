/*
 * Reads the PE headers of loaded modules from memory to tell whether an address lies in a module,
 * whether it is code, and which import it leads to. View finds the headers afresh for each query,
 * and ForEachImport walks the import tables for both import lookups. DescribeAddress joins these
 * answers into text, trying the modules given to KnowModule in order. ReplaceImport alone writes
 * to an image.
 */
#include "image.h"

#include <cstdio>
#include <cstring>

namespace abi {
namespace {

constexpr uint32_t kSectionExecutable = 0x20000000;
// With this top bit set the entry carries an ordinal, so it must not be followed as the offset of
// a name.
constexpr uint32_t kImportByOrdinal = 0x80000000;

// Image headers as the PE format lays them out, read straight from memory.
struct ImageView {
  const uint8_t* base;
  uint32_t size;
  const uint8_t* optional;  // the optional header
  const uint8_t* sections;  // the first section header
  int sectionCount;

  // Copies the bytes out, so the field need not be aligned. The offset is not checked here; ask
  // Holds first.
  template <typename T>
  T At(uint32_t offset) const {
    T value;
    std::memcpy(&value, base + offset, sizeof value);
    return value;
  }
  template <typename T>
  static T Read(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
  }
  // Subtracting avoids a sum that wraps: 0xFFFFFFF0 + 20 would come to 4 in 32 bits and seem to
  // fit.
  bool Holds(uint32_t rva, uint32_t bytes) const { return rva <= size && bytes <= size - rva; }
};

// Fills the view only when both signatures match; a null base answers false.
bool View(const uint8_t* base, ImageView* view) {
  if (!base || base[0] != 'M' || base[1] != 'Z') return false;
  const uint32_t header = ImageView::Read<uint32_t>(base + 0x3C);
  if (std::memcmp(base + header, "PE\0\0", 4) != 0) return false;
  const uint8_t* file = base + header + 4;
  view->base = base;
  view->optional = file + 20;
  view->size = ImageView::Read<uint32_t>(view->optional + 56);
  view->sectionCount = ImageView::Read<uint16_t>(file + 2);
  // The section headers follow the optional header, whose length is read from the file header
  // because it can vary.
  view->sections = view->optional + ImageView::Read<uint16_t>(file + 16);
  return true;
}

// Data directory 1, the import directory: 20-byte descriptors ending in zeros.
template <typename Visit>
bool ForEachImport(const Module& module, Visit visit) {
  ImageView view;
  if (!View(module.base, &view)) return false;
  // In a 32-bit image the data directories start at 96 and take 8 bytes each, so entry 1 is at
  // 104. Zero means no imports, and the loop below does not run.
  const uint32_t directory = ImageView::Read<uint32_t>(view.optional + 96 + 8);
  for (uint32_t at = directory; directory && view.Holds(at, 20); at += 20) {
    const uint32_t lookup = view.At<uint32_t>(at);
    const uint32_t nameRva = view.At<uint32_t>(at + 12);
    const uint32_t addresses = view.At<uint32_t>(at + 16);
    if (!nameRva && !addresses) break;
    const char* library = reinterpret_cast<const char*>(view.base + nameRva);
    // The lookup table is preferred because it keeps the names, while the loader overwrites the
    // address table with function addresses.
    const uint32_t names = lookup ? lookup : addresses;
    for (uint32_t i = 0; view.Holds(names + 4 * i, 4); ++i) {
      const uint32_t entry = view.At<uint32_t>(names + 4 * i);
      if (!entry) break;
      // The name follows a 16-bit hint, hence the 2.
      const char* function = (entry & kImportByOrdinal)
                                 ? nullptr
                                 : reinterpret_cast<const char*>(view.base + entry + 2);
      // Both tables run in parallel: the name at index 3 belongs to the address 12 bytes into the
      // address table.
      void** slot = reinterpret_cast<void**>(const_cast<uint8_t*>(view.base) + addresses + 4 * i);
      if (visit(library, function, slot)) return true;
    }
  }
  return false;
}

const Module* known[16];
int knownCount = 0;

}  // namespace

// Without a valid image the size stays 0, so InImage answers false for every address.
Module DescribeModule(const char* name, HMODULE handle) {
  Module module = {name, handle, reinterpret_cast<const uint8_t*>(handle), 0};
  ImageView view;
  if (View(module.base, &view)) module.size = view.size;
  return module;
}

void KnowModule(const Module* module) {
  // The pointer is kept, not a copy, so the module must outlive later DescribeAddress calls. Past
  // 16 modules the call is ignored.
  if (knownCount < static_cast<int>(sizeof known / sizeof known[0])) known[knownCount++] = module;
}

bool InImage(const Module& module, const void* address) {
  const uint8_t* at = static_cast<const uint8_t*>(address);
  return module.base && at >= module.base && at < module.base + module.size;
}

bool InCode(const Module& module, const void* address) {
  ImageView view;
  if (!InImage(module, address) || !View(module.base, &view)) return false;
  const uint32_t rva = static_cast<uint32_t>(static_cast<const uint8_t*>(address) - module.base);
  for (int i = 0; i < view.sectionCount; ++i) {
    const uint8_t* section = view.sections + 40 * i;
    const uint32_t start = ImageView::Read<uint32_t>(section + 12);
    const uint32_t length = ImageView::Read<uint32_t>(section + 8);
    // Testing the start first keeps the subtraction from wrapping. A section at 0x1000 of length
    // 0x500 holds 0x14FF but not 0x1500.
    if (rva >= start && rva - start < length) {
      return (ImageView::Read<uint32_t>(section + 36) & kSectionExecutable) != 0;
    }
  }
  return false;
}

void* const* ThunkEntry(const Module& module, const void* code) {
  if (!InCode(module, code)) return nullptr;
  const uint8_t* bytes = static_cast<const uint8_t*>(code);
  // InCode vouches for the first byte only; the instruction is six bytes long, so its last must
  // lie in the image before the rest are read.
  if (!InImage(module, bytes + 5) || bytes[0] != 0xFF || bytes[1] != 0x25) return nullptr;
  // In 32-bit code the operand is an absolute address, already relocated by the loader, so the
  // base is not added.
  void* const* entry = ImageView::Read<void* const*>(bytes + 2);
  return InImage(module, entry) ? entry : nullptr;
}

bool ImportNameOf(const Module& module, const void* const* entry, const char** library,
                  const char** function) {
  // The outputs are written only on a match, so they keep the caller's values when this answers
  // false.
  return ForEachImport(module, [&](const char* dll, const char* name, void** slot) {
    if (slot != entry) return false;
    *library = dll;
    *function = name ? name : "(by ordinal)";
    return true;
  });
}

void** FindImport(const Module& module, const char* library, const char* function) {
  void** found = nullptr;
  ForEachImport(module, [&](const char* dll, const char* name, void** slot) {
    // Imports by ordinal have no name and are passed over, which also keeps null from strcmp.
    if (!name || lstrcmpiA(dll, library) != 0 || std::strcmp(name, function) != 0) return false;
    found = slot;
    return true;
  });
  return found;
}

void* ReplaceImport(void** entry, void* value) {
  DWORD previous = 0;
  // The loader may leave the import table read-only, so the page is opened for this write and its
  // former protection put back afterwards.
  System().VirtualProtect(entry, sizeof *entry, kPageReadWrite, &previous);
  void* old = *entry;
  *entry = value;
  // VirtualProtect fails without a place for the old protection, even where nobody needs it.
  DWORD ignored = 0;
  System().VirtualProtect(entry, sizeof *entry, previous, &ignored);
  return old;
}

const char* DescribeAddress(const void* address, char* text, int size) {
  for (int i = 0; i < knownCount; ++i) {
    const Module& module = *known[i];
    if (!InImage(module, address)) continue;
    const char* library = nullptr;
    const char* function = nullptr;
    // A thunk is itself code, so it must be tried before the plain account; one whose entry is in
    // no import table falls through to that.
    if (void* const* entry = ThunkEntry(module, address)) {
      if (ImportNameOf(module, entry, &library, &function)) {
        std::snprintf(text, size, "%s's import thunk to %s!%s", module.name, library, function);
        return text;
      }
    }
    // The offset is from the module's base, so it stays the same wherever the module is loaded.
    std::snprintf(text, size, "%s of %s +0x%x", InCode(module, address) ? "code" : "data",
                  module.name, static_cast<unsigned>(static_cast<const uint8_t*>(address) - module.base));
    return text;
  }
  std::snprintf(text, size, "0x%08x, in no module of the test", reinterpret_cast<unsigned>(address));
  return text;
}

}  // namespace abi
