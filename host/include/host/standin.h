// What the stand-in host libraries offer to tests and to the command-line
// host beyond the host's own interfaces: a bitmap manager, a look inside
// storages, records of the calls the modules made, and failures on request.
// Plug-in modules never include this header. Everything here has C names,
// so that programs built with another compiler, and so another C++ ABI, can
// call it (a plain C boundary).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/bmm.h"
#include "host/core.h"

extern "C" {

// ---- bmm ---------------------------------------------------------------

// The bitmap manager of this process (one, never freed).
BMM_API BitmapManager* StandInManager();

// The host's own entry points that a program of another C++ ABI needs, with
// C names: BitmapInfo's construction and SetPath, and BMMCreateStorage.
BMM_API void StandInInitBitmapInfo(BitmapInfo* info);
BMM_API void StandInSetBitmapPath(BitmapInfo* info, const char* path);
BMM_API BitmapStorage* StandInCreateStorage(BitmapManager* manager, unsigned type);

// What the last ProcessImageIOError call was told.
enum StandInErrorForm : int {
  kStandInErrorNone = 0,      // not called since the last reset
  kStandInErrorCode = 1,      // the numeric form
  kStandInErrorText = 2,      // the text form with a text
  kStandInErrorNullText = 3,  // the text form with null
};
struct StandInErrorRecord {
  int calls;                  // calls since the last reset
  int form;                   // StandInErrorForm of the last call
  int code;                   // the code of the last numeric call
  char text[256];             // the text of the last text call ("" otherwise), truncated
  const BitmapInfo* info;     // the description passed with the last call
};
BMM_API const StandInErrorRecord* StandInLastError();
// ProcessImageIOError answers kStandInCodeResult + code for a code (16 bits)
// and kStandInTextResult for the text form, with or without a text.
constexpr BMMRES kStandInCodeResult = 0x1000;
constexpr BMMRES kStandInTextResult = 0x2000;

// Storages made by BMMCreateStorage and not yet destroyed.
BMM_API long StandInLiveStorages();
// Row reads and writes refused because some part lay outside the storage.
BMM_API long StandInOutOfBoundsCount();
// ReserveImage refuses images whose pixel data would exceed this many bytes
// (default 1 GiB).
BMM_API void StandInSetReserveLimit(uint64_t bytes);
BMM_API uint64_t StandInReserveLimit();

// Failures on request, for tests. Each stays armed until it fires (the first
// two) or until reset (the row ones, which hit every storage).
BMM_API void StandInFailNextCreateStorage();
BMM_API void StandInFailNextReserve();
BMM_API void StandInFailReadAtRow(int row);   // ReadPixels and ReadRowPixels of row; -1 off
BMM_API void StandInFailWriteAtRow(int row);  // WriteRowPixels and WriteRowIndexes of row; -1 off
// Calls `call` as WriteRowPixels or WriteRowIndexes of `row` begins, inside
// the module's call that writes it (plughost pauses a load there); -1 off.
// Not cleared by StandInResetBitmapState.
BMM_API void StandInCallAtWriteRow(int row, void (*call)(void));
// Clears the error record, the bounds counter, the failures and the limit.
BMM_API void StandInResetBitmapState();

// A look inside a storage made by BMMCreateStorage (null/0 for any other).
struct StandInStorageView {
  int type;                 // kImageType* code the storage was made for
  int width, height;        // 0 before ReserveImage
  int reserved;             // 1 once ReserveImage succeeded
  int bytesPerPixel;        // 1 (indexes, gray), 3 (RGB) or 8 (RGBA 16)
  const uint8_t* pixels;    // width*height*bytesPerPixel bytes, rows top to bottom;
                            // RGB as r,g,b bytes; RGBA 16 as four host-order uint16
  const PaletteColor* palette;  // 256 entries (type 2), zero until set
  int paletteCount;         // highest entry set + 1
};
BMM_API int StandInViewStorage(BitmapStorage* storage, StandInStorageView* view);
// Writable pixels of such a storage (same layout), for tests and tools.
BMM_API uint8_t* StandInStoragePixels(BitmapStorage* storage);

// ---- core --------------------------------------------------------------

struct StandInCoreRecord {
  int centerWindowCalls;
  HWND lastCentered, lastCenteredOver;
  int initCustomControlsCalls;
  HINSTANCE lastCustomControlsModule;
};
CORE_API const StandInCoreRecord* StandInCoreCalls();
CORE_API void StandInResetCoreCalls();

// Spinners: the state of the spinner behind a "SpinnerControl" window.
struct StandInSpinnerState {
  float value;
  float lowest, highest;
  float stepScale;
  HWND edit;     // attached "CustEdit" window, or null
  int editKind;  // kind passed with AttachEdit
  int limitsSet; // 1 once SetFloatLimits was called
};
// FALSE when the window has no spinner state (no GetISpinner yet).
CORE_API BOOL StandInSpinner(HWND spinnerControl, StandInSpinnerState* state);
// Sets the value as a user would (typed or spun): clamped into the limits.
CORE_API BOOL StandInSetSpinnerValue(HWND spinnerControl, float value);
// Interfaces handed out by GetISpinner and not yet released.
CORE_API long StandInLiveSpinners();

}  // extern "C"
