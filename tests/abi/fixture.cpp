/*
 * Builds the surroundings the slot checks call into: it loads the two plug-ins, finds the host
 * libraries in the process, writes a small indexed document to disk and turns a table's Arg into a
 * 32-bit argument word. Prepare comes first, because it fills the modules, manager and paths the
 * other methods hand out; Finish deletes the document. ArgWord and KnowModule give out addresses
 * inside the Fixture, so it must stay in place while they are in use.
 */
#include "fixture.h"

#include <cstdio>
#include <cstring>

#include "check.h"
#include "slot_call.h"

namespace abi {
namespace {

// Appends a big-endian number, as the document format stores them.
uint8_t* PutBig(uint8_t* at, uint32_t value, int bytes) {
  // Highest byte first: 768 in 4 bytes becomes 00 00 03 00. With 2 bytes the upper half of the
  // value is dropped.
  for (int i = bytes - 1; i >= 0; --i) *at++ = static_cast<uint8_t>(value >> (8 * i));
  return at;
}

// A complete indexed document: header, a 768-byte palette, no resources, no
// layers, raw merged image.
bool WriteDocument(const char* path) {
  // 26 header bytes, the palette with its length, two empty section lengths, the compression word
  // and 3 * 2 pixels make 814 bytes. The writes below fill the array exactly, so a new field needs
  // its size added here.
  uint8_t bytes[26 + 4 + 768 + 4 + 4 + 2 + kDocumentColumns * kDocumentRows];
  uint8_t* at = bytes;
  std::memcpy(at, "8BPS", 4);
  at = PutBig(at + 4, 1, 2);  // version
  std::memset(at, 0, 6);      // reserved
  at += 6;
  at = PutBig(at, 1, 2);      // channels
  at = PutBig(at, kDocumentRows, 4);
  at = PutBig(at, kDocumentColumns, 4);
  at = PutBig(at, 8, 2);  // depth
  at = PutBig(at, 2, 2);  // mode: indexed
  at = PutBig(at, 768, 4);
  // The palette is stored as 256 reds, then greens, then blues. The cast wraps at 256, so each
  // plane runs 0 to 255 and entry i is the grey (i, i, i).
  for (int i = 0; i < 768; ++i) *at++ = static_cast<uint8_t>(i);
  at = PutBig(at, 0, 4);  // image resources
  at = PutBig(at, 0, 4);  // layer and mask information
  at = PutBig(at, 0, 2);  // raw
  for (int i = 0; i < kDocumentColumns * kDocumentRows; ++i) *at++ = static_cast<uint8_t>(i);
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
  // The close comes first so that the file is closed even after a short write. Its result counts
  // because buffered bytes may reach the disk only then.
  return std::fclose(file) == 0 && written;
}

void Join(char* out, size_t size, const char* folder, const char* name) {
  std::snprintf(out, size, "%s\\%s", folder, name);
}

// The order is that of Fixture::modules and decides how Prepare gets each one: 0 and 1 are loaded,
// 2 to 4 looked up, 5 is the running program. ModuleNamed matches these same spellings, with
// regard to case.
const char* const kModuleNames[6] = {"PSD.bmi", "Contrast.flt", "bmm.dll", "core.dll", "flt.dll", "program"};

}  // namespace

void Fixture::FillBlock(uint8_t* block, uint32_t version, uint32_t mode, float contrast,
                        float brightness) {
  // Copied bytewise because the block is a plain byte array with no promised alignment; it must
  // have room for 16 bytes.
  std::memcpy(block, &version, 4);
  std::memcpy(block + 4, &mode, 4);
  std::memcpy(block + 8, &contrast, 4);
  std::memcpy(block + 12, &brightness, 4);
}

bool Fixture::Prepare(const char* folder) {
  char path[520];
  for (int i = 0; i < 2; ++i) {
    Join(path, sizeof path, folder, kModuleNames[i]);
    HMODULE handle = LoadLibraryA(path);
    CHECK(handle != nullptr, "LoadLibraryA(%s) failed", path);
    modules[i] = DescribeModule(kModuleNames[i], handle);
  }
  for (int i = 2; i < 5; ++i) {
    // This lookup loads nothing, so it has to follow the loop that brings the libraries in.
    HMODULE handle = GetModuleHandleA(kModuleNames[i]);
    CHECK(handle != nullptr, "%s is not loaded with the modules", kModuleNames[i]);
    modules[i] = DescribeModule(kModuleNames[i], handle);
  }
  modules[5] = DescribeModule(kModuleNames[5], GetModuleHandleA(nullptr));
  for (const Module& module : modules) KnowModule(&module);

  const HMODULE bmm = modules[2].handle;
  const HMODULE core = modules[3].handle;
  if (bmm) {
    liveStorages = ProcAs<long(__cdecl*)()>(bmm, "StandInLiveStorages");
    auto managerOf = ProcAs<void*(__cdecl*)()>(bmm, "StandInManager");
    CHECK(liveStorages && managerOf, "bmm.dll lacks StandInLiveStorages or StandInManager");
    if (managerOf) manager = managerOf();
  }
  if (core) {
    spinnerState = ProcAs<BOOL(__cdecl*)(HWND, SpinnerState*)>(core, "StandInSpinner");
    CHECK(spinnerState != nullptr, "core.dll lacks StandInSpinner");
  }

  Join(missingInfo, sizeof missingInfo, folder, "no-such-document.psd");
  Join(documentPath, sizeof documentPath, folder, "slot-check-indexed.psd");
  // The rest of documentInfo must stay zero after the path, since DocumentDescribed takes a
  // nonzero byte there as the reader's work.
  std::strcpy(documentInfo, documentPath);
  FillBlock(refusedBlock, 101, 0, 0.0f, 0.0f);
  // 0.5 and -0.25 are exact in binary, so they can be compared bit for bit after a round trip.
  FillBlock(takenBlock, 100, 7, 0.5f, -0.25f);
  return CHECK(WriteDocument(documentPath), "could not write %s", documentPath) &&
         modules[0].handle && modules[1].handle && bmm && core && modules[4].handle;
}

void Fixture::Finish() {
  // The path is empty until Prepare has set it, so calling this earlier deletes nothing.
  if (documentPath[0] && System().DeleteFileA) System().DeleteFileA(documentPath);
}

// An unknown name answers the program's module rather than failing. Prepare must have run, as the
// names compared are null before it.
const Module& Fixture::ModuleNamed(const char* name) const {
  for (const Module& module : modules) {
    if (std::strcmp(module.name, name) == 0) return module;
  }
  return modules[5];
}

bool Fixture::DocumentDescribed() const {
  for (size_t i = std::strlen(documentInfo) + 1; i < sizeof documentInfo; ++i) {
    if (documentInfo[i] != 0) return true;
  }
  return false;
}

// Output buffers are refilled with a pattern on every request, so a callee that wrote nothing can
// be told from one that wrote zeros. Read a result before asking for the same kind again, or it is
// overwritten.
uint32_t Fixture::ArgWord(const Arg& arg) {
  auto address = [](const void* at) { return reinterpret_cast<uint32_t>(at); };
  switch (arg.kind) {
    case ArgKind::Word: return arg.word;
    case ArgKind::Real: {
      uint32_t bits;
      // Passes the float's bits, not its converted value: 0.5 becomes 0x3F000000, where a cast
      // would give 0.
      std::memcpy(&bits, &arg.real, 4);
      return bits;
    }
    case ArgKind::MissingInfo: return address(missingInfo);
    case ArgKind::DocumentInfo: return address(documentInfo);
    case ArgKind::StatusOut: status = 0xFFFF; return address(&status);
    case ArgKind::ClassIdOut: classId[0] = classId[1] = 0xFFFFFFFF; return address(classId);
    case ArgKind::Manager: return address(manager);
    case ArgKind::Palette: return address(palette);
    case ArgKind::Indexes: return address(indexes);
    case ArgKind::PixelsIn: return address(pixelsIn);
    // Each channel becomes 0xFFFF, which no channel of pixelsIn holds, so an untouched pixel
    // cannot pass for a copied one.
    case ArgKind::PixelsOut: std::memset(pixelsOut, 0xFF, sizeof pixelsOut); return address(pixelsOut);
    case ArgKind::RefusedBlock: return address(refusedBlock);
    case ArgKind::TakenBlock: return address(takenBlock);
    case ArgKind::BlockOut: std::memset(blockOut, 0xEE, sizeof blockOut); return address(blockOut);
    case ArgKind::EditWindow: return address(editWindow);
  }
  return 0;
}

CallOutcome CallC(const void* function, Fixture& fixture, const uint32_t* words, int count) {
  return CallRaw(function, nullptr, words, count, false, fixture.spare);
}

}  // namespace abi
