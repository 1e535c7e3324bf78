// The host's bitmap manager library `bmm`: pixel types, image description,
// storages, bitmaps and the base class of image readers.
//
// Binary choices made here where the host's own declarations are not at hand
// (each is part of a decorated name or an offset a module relies on; marked
// "choice:" below so that one read checks them all against the host's):
// the keyword of every type, return types that are given only as "16-bit" or
// "non-zero", the pixel and palette entry layouts, BitmapInfo's field order
// and path length, and the position of each class's data after its table
// pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/api.h"
#include "platform/win.h"

// Image type codes of BitmapInfo::type and BMMCreateStorage.
enum : int {
  kImageTypeNone = 0,
  kImageTypeIndexed8 = 2,    // 8-bit palette indexes, 256-entry palette
  kImageTypeGray8 = 3,       // 8-bit grayscale
  kImageTypeRgb8 = 6,        // 8 bits per channel RGB
  kImageTypeRgba16 = 8,      // 16 bits per channel RGBA (filter work)
};

// Result codes the reader hands to ProcessImageIOError.
enum : int {
  kIOErrorReserve = 3,       // the storage refused ReserveImage
  kIOErrorAlreadyOpen = 12,  // reader already open, or opened for output without a bitmap
  kIOErrorHeader = 13,       // header unreadable or not a document header
  kIOErrorNoStorage = 14,    // no storage created
};

// choice: the reader's "unsigned 16-bit" results and status are unsigned short.
typedef unsigned short BMMRES;

// choice: the pixel types are structs (decorated U...), the host's classes
// below are classes (V...).

// choice: a pixel is r, g, b, a in this order, 16 bits each, with no gaps,
// and a row is an array of them. The reader's banded compositor relies on it
// when it fills four pixels of a row with two 16-byte stores of interleaved
// channels (WidenIntoRow); the stand-in storage copies 16-bit rows as bytes.
struct BMM_Color_64 {
  uint16_t r, g, b, a;
};
static_assert(sizeof(BMM_Color_64) == 8, "BMM_Color_64: four 16-bit channels, no padding");
static_assert(offsetof(BMM_Color_64, r) == 0 && offsetof(BMM_Color_64, g) == 2 &&
                  offsetof(BMM_Color_64, b) == 4 && offsetof(BMM_Color_64, a) == 6,
              "BMM_Color_64: r, g, b, a in this order");

// choice: a palette entry is r, g, b in this order, 16 bits each, 6 bytes a
// step with no padding: the reader hands SetPaletteColors an array of 256 of
// them and the stand-in storage copies it as bytes.
struct PaletteColor {
  uint16_t r, g, b;
};
static_assert(sizeof(PaletteColor) == 6, "PaletteColor: three 16-bit channels, no padding");
static_assert(offsetof(PaletteColor, r) == 0 && offsetof(PaletteColor, g) == 2 &&
                  offsetof(PaletteColor, b) == 4,
              "PaletteColor: r, g, b in this order");

class BitmapManager;
class BitmapStorage;
// choice: IAVIFile is the system's video-file interface, a struct there.
struct IAVIFile;

// choice: the path is the system's MAX_PATH long, at offset 0 as the reader's
// use of it requires; the fields follow in this order with no gaps.
constexpr int kBitmapPathSize = 260;

#if defined(HOST_FOREIGN_ABI)
#include "host/foreign/bmm_view.h"
#else

class BMM_API BitmapInfo {
 public:
  char path[kBitmapPathSize];  // 8-bit NUL-terminated file path, handed to fopen unchanged
  uint16_t width;
  uint16_t height;
  int32_t type;
  float pixelAspect;   // the reader sets 1.0
  int32_t firstFrame;  // the reader sets 0
  int32_t lastFrame;   // the reader sets 0
  uint32_t extraWord;  // copied by hand after CopyImageInfo when opened for output

  BitmapInfo();
  void SetPath(const char* newPath);
  // Copies the image description (path, size, type, aspect, frames); not
  // extraWord. The source is not const: the host declares it so.
  void CopyImageInfo(BitmapInfo* from);
};
static_assert(sizeof(BitmapInfo) == 284, "BitmapInfo: 260-byte path, 2+2+4+4+4+4+4 bytes of fields");

// Holds a bitmap's pixels and its own description. Virtual operations in the
// host's order; one slot for the destructor, the Microsoft layout's deleting
// destructor (called with flag 1). choice: `info` is the first data member.
class BMM_API BitmapStorage {
 public:
  BitmapInfo info;  // width and height are the stored image's size

  BitmapStorage();
  virtual ~BitmapStorage();                                                   // 0
  virtual int ReadPixels(int x, int y, int count, BMM_Color_64* pixels) = 0;     // 1
  virtual int ReadRowPixels(int x, int y, int count, BMM_Color_64* pixels) = 0;  // 2
  virtual int WriteRowPixels(int x, int y, int count, BMM_Color_64* pixels) = 0; // 3
  virtual int WriteRowIndexes(int x, int y, int count, unsigned char* indexes) = 0;  // 4
  virtual int SetPaletteColors(int first, int count, PaletteColor* colours) = 0;     // 5
  virtual int ReserveImage(BitmapInfo* description, BitmapManager* manager, int openMode) = 0;  // 6

  BitmapStorage(const BitmapStorage&) = delete;
  BitmapStorage& operator=(const BitmapStorage&) = delete;
};

// A new storage for the type code, or null.
BMM_API BitmapStorage* BMMCreateStorage(BitmapManager* manager, unsigned type);

// choice: the manager at offset 0 and the storage at 4, no table pointer;
// the reader reads the one and the filter the other at these offsets.
class BMM_API Bitmap {
 public:
  BitmapManager* manager;  // makes storages for the reader
  BitmapStorage* storage;  // the pixels the filter works on; may be null

  Bitmap(BitmapManager* bitmapManager, BitmapStorage* bitmapStorage);
  // Writes count pixels of row y from column x; 1 on success.
  int PutPixels(int x, int y, int count, BMM_Color_64* pixels);
};

// Base of image reader plug-ins. Virtual operations in the host's order; the
// ones without a body here are the reader's own. The operations in slots 11
// to 14 have no name of the host's that a module needs: the names here are
// ours, after the host's numbers for them, and are never imported. choice:
// the data members' order after the table pointer (the reader's code reads
// and writes them at these offsets).
class BMM_API BitmapIO {
 public:
  BitmapIO();
  virtual ~BitmapIO();                                                          // 0
  virtual int ExtensionCount() = 0;                                             // 1
  virtual const char* ExtensionText(int index) = 0;                             // 2
  virtual const char* LongDescription() = 0;                                    // 3
  virtual const char* ShortDescription() = 0;                                   // 4
  virtual const char* AuthorText() = 0;                                         // 5
  virtual const char* CopyrightText() = 0;                                      // 6
  virtual unsigned int VersionNumber() = 0;                                     // 7
  virtual int CapabilityFlags() = 0;                                            // 8
  virtual void ShowAboutBox(HWND parent) = 0;                                   // 9
  virtual int ShowImage(HWND window, BitmapInfo* description);                  // 10
  virtual int Operation12(DWORD first, DWORD second) = 0;                       // 11
  virtual int Operation13() = 0;                                                // 12
  virtual int Operation14(DWORD word) = 0;                                      // 13
  virtual int Operation15(DWORD word) = 0;                                      // 14
  virtual int ValidatePiData(BitmapInfo* description);                          // 15
  virtual DWORD ChannelsRequired();                                             // 16
  virtual BMMRES GetImageInfoDlg(HWND window, BitmapInfo* description, const char* name);  // 17
  virtual BMMRES ReadImageInfo(BitmapInfo* description) = 0;                    // 18
  virtual BMMRES GetImageName(BitmapInfo* description, char* name);             // 19
  virtual BitmapStorage* LoadDocument(BitmapInfo* description, Bitmap* bitmap,
                                      BMMRES* status) = 0;                      // 20
  virtual BMMRES OpenForOutput(BitmapInfo* description, Bitmap* bitmap) = 0;    // 21
  virtual BMMRES WriteOutput(int frame) = 0;                                    // 22
  virtual int CloseOutput(int flag) = 0;                                        // 23
  virtual IAVIFile* GetPaviFile();                                              // 24
  virtual void EvalMatch(char* matchText);                                      // 25

  // The host's error reporter: records the failure and answers a non-zero result.
  BMMRES ProcessImageIOError(BitmapInfo* description, int code);
  BMMRES ProcessImageIOError(BitmapInfo* description, char* text);

  BitmapIO(const BitmapIO&) = delete;
  BitmapIO& operator=(const BitmapIO&) = delete;

 protected:
  Bitmap* openBitmap;  // the bitmap the reader was opened with
  int openState;       // 0 not open; 2 opened for output
  BitmapInfo ownInfo;  // the reader's own description
};

#endif  // HOST_FOREIGN_ABI
