/*
 * Reads a Windows image's headers and import table directly from the bytes of its file, keeping no
 * state between calls. ClassifyPe finds the PE signature and judges the image by its optional
 * header's magic, then its machine. ForEachImportedLibrary goes on only with a 32-bit x86 image,
 * and turns the image addresses of the table and of each name into file offsets through the
 * section table. Offsets taken from the file are checked against `size` before use, so a cut file
 * ends in a refusal.
 */
#include "pe_image.h"

#include <cstdint>

namespace {

constexpr uint16_t kMachineX86 = 0x14C;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe64 = 0x20B;
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kImportDescriptorSize = 20;
constexpr size_t kPe32ImportDirectory = 104;  // data directory 1 in a PE32 optional header
constexpr size_t kLongestLibraryName = 260;

bool Read16(const unsigned char* bytes, size_t size, size_t at, uint16_t* value) {
  // Subtracting after the first test keeps a huge `at` from wrapping, as `at + 2` could. With size
  // 10, at 9 leaves one byte and is refused.
  if (at > size || size - at < 2) return false;
  *value = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
  return true;
}

bool Read32(const unsigned char* bytes, size_t size, size_t at, uint32_t* value) {
  if (at > size || size - at < 4) return false;
  *value = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  return true;
}

// The offset of the PE signature; 0 when there is none.
size_t PeHeader(const unsigned char* bytes, size_t size) {
  uint32_t at = 0;
  // The four bytes at 0x3C (60) end exactly at 64, the least size accepted.
  if (size < 64 || bytes[0] != 'M' || bytes[1] != 'Z' || !Read32(bytes, size, 0x3C, &at)) return 0;
  // Room for the signature and COFF header is ensured here; the optional header after them is not
  // covered, so its readers check again. Offset 0 is refused because 0 means no header.
  if (at == 0 || at > size || size - at < 4 + kCoffHeaderSize) return 0;
  if (bytes[at] != 'P' || bytes[at + 1] != 'E' || bytes[at + 2] != 0 || bytes[at + 3] != 0) return 0;
  return at;
}

// The file offset of the image address `rva`, through the section table; false outside every section.
bool FileOffset(const unsigned char* bytes, size_t size, size_t pe, uint32_t rva, size_t* offset) {
  uint16_t sections = 0, optionalSize = 0;
  if (!Read16(bytes, size, pe + 6, &sections) || !Read16(bytes, size, pe + 20, &optionalSize))
    return false;
  const size_t table = pe + 4 + kCoffHeaderSize + optionalSize;
  for (uint16_t i = 0; i < sections; ++i) {
    const size_t header = table + i * kSectionHeaderSize;
    uint32_t virtualSize = 0, address = 0, rawSize = 0, raw = 0;
    if (!Read32(bytes, size, header + 8, &virtualSize) || !Read32(bytes, size, header + 12, &address) ||
        !Read32(bytes, size, header + 16, &rawSize) || !Read32(bytes, size, header + 20, &raw))
      return false;
    const uint32_t extent = virtualSize > rawSize ? virtualSize : rawSize;
    // For address 0x2000, extent 0x1000 and raw 0x800, rva 0x2010 gives offset 0x810; rva 0x3000
    // is already outside.
    if (rva < address || rva - address >= extent) continue;
    const size_t at = static_cast<size_t>(raw) + (rva - address);
    if (at >= size) return false;
    *offset = at;
    return true;
  }
  return false;
}

}  // namespace

PeKind ClassifyPe(const unsigned char* bytes, size_t size) {
  const size_t pe = PeHeader(bytes, size);
  uint16_t machine = 0, magic = 0;
  if (pe == 0 || !Read16(bytes, size, pe + 4, &machine) ||
      !Read16(bytes, size, pe + 4 + kCoffHeaderSize, &magic))
    return PeKind::kNotPe;
  // Tested before the machine, so a PE32+ image for any processor is reported as 64-bit.
  if (magic == kMagicPe64) return PeKind::kPe64;
  if (magic != kMagicPe32) return PeKind::kNotPe;
  return machine == kMachineX86 ? PeKind::kPe32X86 : PeKind::kOtherProcessor;
}

const char* PeKindRefusal(PeKind kind) {
  switch (kind) {
    case PeKind::kNotPe: return "not a Windows module (no DLL headers)";
    case PeKind::kPe64: return "a 64-bit Windows module, not a 32-bit one";
    case PeKind::kOtherProcessor: return "a Windows module for another processor, not 32-bit x86";
    case PeKind::kPe32X86: break;
  }
  return nullptr;
}

bool ForEachImportedLibrary(const unsigned char* bytes, size_t size, ImportedLibraryFn each,
                            void* context) {
  if (ClassifyPe(bytes, size) != PeKind::kPe32X86) return false;
  const size_t pe = PeHeader(bytes, size);
  const size_t optional = pe + 4 + kCoffHeaderSize;
  uint16_t optionalSize = 0;
  uint32_t directory = 0;
  // The import entry takes 8 bytes at 104, so a shorter optional header than 112 has none, and the
  // read would land in what follows it.
  if (!Read16(bytes, size, pe + 20, &optionalSize) || optionalSize < kPe32ImportDirectory + 8 ||
      !Read32(bytes, size, optional + kPe32ImportDirectory, &directory))
    return false;
  if (directory == 0) return true;  // imports nothing
  size_t at = 0;
  if (!FileOffset(bytes, size, pe, directory, &at)) return false;
  for (;; at += kImportDescriptorSize) {
    uint32_t nameRva = 0;
    if (!Read32(bytes, size, at + 12, &nameRva)) return false;
    if (nameRva == 0) return true;  // the all-zero descriptor that ends the table
    size_t name = 0;
    if (!FileOffset(bytes, size, pe, nameRva, &name)) return false;
    char text[kLongestLibraryName + 1];
    size_t length = 0;
    while (name + length < size && bytes[name + length] != 0 && length < kLongestLibraryName) {
      text[length] = static_cast<char>(bytes[name + length]);
      ++length;
    }
    // A name of 260 characters passes if its terminator comes next; a longer or unterminated one
    // ends the walk with false, though earlier names were already handed out.
    if (name + length >= size || bytes[name + length] != 0) return false;
    text[length] = '\0';
    // `text` lives only for this call, so `each` must copy a name it keeps.
    if (!each(text, context)) return true;
  }
}
