// The bitmap manager's classes as a program of another C++ ABI sees them
// (see slot_call.h): the image description and the bitmap handle as plain
// records of the same layout, made and changed through the stand-in's C
// functions; storages and readers through their slots.
#pragma once

#include "host/foreign/slot_call.h"

// Declared ahead because the C functions below take pointers to it, and they must in turn be
// declared before the class whose inline members call them.
class BitmapInfo;

// The stand-in's C functions behind these views, declared in host/standin.h
// too and defined in host/bmm/foreign_entries.cpp.
extern "C" {
BMM_API void StandInInitBitmapInfo(BitmapInfo* info);
BMM_API void StandInSetBitmapPath(BitmapInfo* info, const char* path);
BMM_API BitmapStorage* StandInCreateStorage(BitmapManager* manager, unsigned type);
}

// Has no virtual functions, since a table pointer would move path away from offset 0, where the
// readers expect it. The field order and widths must match the host's declaration in bmm.h.
class BitmapInfo {
 public:
  char path[kBitmapPathSize];
  uint16_t width;
  uint16_t height;
  int32_t type;
  float pixelAspect;
  int32_t firstFrame;
  int32_t lastFrame;
  uint32_t extraWord;

  // The fields are still indeterminate when this call receives them; the constructor itself sets
  // none.
  BitmapInfo() { StandInInitBitmapInfo(this); }
  void SetPath(const char* newPath) { StandInSetBitmapPath(this, newPath); }
};
// 260 bytes of path, two 2-byte sizes and five 4-byte fields make 284. Swapping two fields of
// equal width keeps this total, so their order must be checked by hand.
static_assert(sizeof(BitmapInfo) == 284, "the host's BitmapInfo layout");

// The number given to Call is the slot in the host's table, counted from 0. Slot 0 is the
// destructor, so the methods start at 1; a new one takes its number from bmm.h, not from its place
// here.
class BitmapStorage {
  FOREIGN_VIEW(BitmapStorage)
  BitmapInfo info;

  int ReadPixels(int x, int y, int count, BMM_Color_64* pixels) {
    return Call<int>(1, x, y, count, pixels);
  }
  int ReadRowPixels(int x, int y, int count, BMM_Color_64* pixels) {
    return Call<int>(2, x, y, count, pixels);
  }
  int WriteRowPixels(int x, int y, int count, BMM_Color_64* pixels) {
    return Call<int>(3, x, y, count, pixels);
  }
  int WriteRowIndexes(int x, int y, int count, unsigned char* indexes) {
    return Call<int>(4, x, y, count, indexes);
  }
  int SetPaletteColors(int first, int count, PaletteColor* colours) {
    return Call<int>(5, first, count, colours);
  }
  int ReserveImage(BitmapInfo* description, BitmapManager* manager, int openMode) {
    return Call<int>(6, description, manager, openMode);
  }
};

// Keeps the host's name and parameters, so calling code compiles unchanged against either set of
// declarations.
inline BitmapStorage* BMMCreateStorage(BitmapManager* manager, unsigned type) {
  return StandInCreateStorage(manager, type);
}

// The same two pointers as the host's Bitmap; programs only make and pass it.
class Bitmap {
 public:
  // The manager must stay first and the storage directly after it, because modules read both by
  // offset.
  BitmapManager* manager;
  BitmapStorage* storage;
  Bitmap(BitmapManager* bitmapManager, BitmapStorage* bitmapStorage)
      : manager(bitmapManager), storage(bitmapStorage) {}
};

class BitmapIO {
  FOREIGN_VIEW(BitmapIO)
  int ExtensionCount() { return Call<int>(1); }
  const char* ExtensionText(int index) { return Call<const char*>(2, index); }
  const char* LongDescription() { return Call<const char*>(3); }
  const char* ShortDescription() { return Call<const char*>(4); }
  const char* AuthorText() { return Call<const char*>(5); }
  const char* CopyrightText() { return Call<const char*>(6); }
  unsigned int VersionNumber() { return Call<unsigned int>(7); }
  int CapabilityFlags() { return Call<int>(8); }
  void ShowAboutBox(HWND parent) { Call<void>(9, parent); }
  int ShowImage(HWND window, BitmapInfo* description) { return Call<int>(10, window, description); }
  // Here the name runs one ahead of the slot: Operation12 is in slot 11.
  int Operation12(DWORD first, DWORD second) { return Call<int>(11, first, second); }
  int Operation13() { return Call<int>(12); }
  int Operation14(DWORD word) { return Call<int>(13, word); }
  int Operation15(DWORD word) { return Call<int>(14, word); }
  int ValidatePiData(BitmapInfo* description) { return Call<int>(15, description); }
  DWORD ChannelsRequired() { return Call<DWORD>(16); }
  BMMRES GetImageInfoDlg(HWND window, BitmapInfo* description, const char* name) {
    // The result type must stay the 16-bit BMMRES; read as an int, it could pick up upper bits the
    // callee never set.
    return Call<BMMRES>(17, window, description, name);
  }
  BMMRES ReadImageInfo(BitmapInfo* description) { return Call<BMMRES>(18, description); }
  BMMRES GetImageName(BitmapInfo* description, char* name) {
    return Call<BMMRES>(19, description, name);
  }
  BitmapStorage* LoadDocument(BitmapInfo* description, Bitmap* bitmap, BMMRES* status) {
    return Call<BitmapStorage*>(20, description, bitmap, status);
  }
  BMMRES OpenForOutput(BitmapInfo* description, Bitmap* bitmap) {
    return Call<BMMRES>(21, description, bitmap);
  }
  BMMRES WriteOutput(int frame) { return Call<BMMRES>(22, frame); }
  int CloseOutput(int flag) { return Call<int>(23, flag); }
  IAVIFile* GetPaviFile() { return Call<IAVIFile*>(24); }
  // Slot 25 is the last one in the host's declaration of this class.
  void EvalMatch(char* matchText) { Call<void>(25, matchText); }
};
