// What the slot tables call with and on: the objects under test, the
// buffers their arguments point at, the small document the reader and the
// storages take their size from, and the stand-in host's own test functions.
#pragma once

#include <cstdint>

#include "image.h"
#include "slot_call.h"
#include "slot_table.h"

namespace abi {

// The stand-in core's record of a spinner (a plain C struct of its test
// interface).
struct SpinnerState {
  float value;
  float lowest, highest;
  float stepScale;
  HWND edit;
  int editKind;
  int limitsSet;
};

// The document: 3 columns, 2 rows, indexed.
constexpr int kDocumentColumns = 3;
constexpr int kDocumentRows = 2;

struct Fixture {
  void* objects[6] = {};  // by Role

  // BitmapInfo records are the host's; the reader needs only the path at the
  // start and writes the rest, so generous zeroed blocks stand in for them.
  alignas(8) char missingInfo[1024] = {};
  alignas(8) char documentInfo[1024] = {};

  uint16_t status = 0;
  uint32_t classId[2] = {};
  uint16_t palette[2][3] = {{0x1100, 0x2200, 0x3300}, {0x4400, 0x5500, 0x6600}};
  uint8_t indexes[kDocumentColumns] = {1, 0, 1};
  // r, g, b, a; multiples of 256 survive an 8-bit storage unchanged.
  uint16_t pixelsIn[kDocumentColumns][4] = {
      {0x1000, 0x2000, 0x3000, 0xFF00}, {0x4000, 0x5000, 0x6000, 0xFF00}, {0x7000, 0x8000, 0x9000, 0xFF00}};
  uint16_t pixelsOut[kDocumentColumns][4] = {};
  uint8_t refusedBlock[16] = {};
  uint8_t takenBlock[16] = {};
  uint8_t blockOut[16] = {};

  void* manager = nullptr;
  HWND editWindow = nullptr;
  HWND spinnerWindow = nullptr;
  alignas(8) uint8_t spare[4096] = {};

  long(__cdecl* liveStorages)() = nullptr;
  BOOL(__cdecl* spinnerState)(HWND window, SpinnerState* state) = nullptr;

  Module modules[6] = {};  // PSD.bmi, Contrast.flt, bmm.dll, core.dll, flt.dll, the program

  // Loads the two modules from `folder` as the host does and finds the host
  // libraries they brought in; writes the document there.
  bool Prepare(const char* folder);
  void Finish();

  const Module& ModuleNamed(const char* name) const;
  // Whether the reader has written the document's description after its path.
  bool DocumentDescribed() const;
  // The argument word for `arg`, with its buffer preset.
  uint32_t ArgWord(const Arg& arg);
  // A settings block: version, mode word, contrast, brightness.
  static void FillBlock(uint8_t* block, uint32_t version, uint32_t mode, float contrast,
                        float brightness);

  char documentPath[520] = {};
};

// Calls a plain C function through CallRaw; the caller pops (cdecl), so the
// callee must pop nothing.
CallOutcome CallC(const void* function, Fixture& fixture, const uint32_t* words, int count);

}  // namespace abi
