// The filter base as a program of another C++ ABI sees it (see
// slot_call.h). The int Lerp sits in the earlier of the two Lerp slots.
#pragma once

#include "host/foreign/slot_call.h"

// Drives an image filter made by a module by turning each method into a call through the object's
// table. Slot 0 belongs to the destructor that FOREIGN_VIEW supplies, so the methods cover slots 1
// to 26 and delete on a pointer ends the filter.
class ImageFilter {
  FOREIGN_VIEW(ImageFilter)
  const char* ShortDescription() { return Call<const char*>(1); }
  const char* AuthorText() { return Call<const char*>(2); }
  const char* CopyrightText() { return Call<const char*>(3); }
  unsigned int VersionNumber() { return Call<unsigned int>(4); }
  DWORD CapabilityFlags() { return Call<DWORD>(5); }
  int ShowAboutBox(HWND parent) { return Call<int>(6, parent); }
  int ShowSetupDialog(HWND parent) { return Call<int>(7, parent); }
  // The base's data members are not declared in this view, so bitmaps are handed over through
  // these setters.
  void SetSource(Bitmap* bitmap) { Call<void>(8, bitmap); }
  void SetForeground(Bitmap* bitmap) { Call<void>(9, bitmap); }
  void SetMask(Bitmap* bitmap) { Call<void>(10, bitmap); }
  void SetFilterInfo(ImageFilterInfo* filterInfo) { Call<void>(11, filterInfo); }
  int ApplyFilter(HWND hostWindow) { return Call<int>(12, hostWindow); }
  Interface* HostInterface() { return Call<Interface*>(13); }
  // The type of the third argument picks the slot: Lerp(0, 10, 5) goes to 14 and Lerp(0, 10, 0.5f)
  // to 15. A plain 0.5 is a double and does not compile, as both conversions rank alike.
  int Lerp(int a, int b, int l) { return Call<int>(14, a, b, l); }
  int Lerp(int a, int b, float l) { return Call<int>(15, a, b, l); }
  int SettingsSize() { return Call<int>(16); }
  int LoadSettings(void* block) { return Call<int>(17, block); }
  int SaveSettings(void* block) { return Call<int>(18, block); }
  int CreatePreview(HWND window, Bitmap** original, int width, int height, int mode, float scale,
                    Bitmap** result, unsigned long flags) {
    // scale travels as a 4-byte float because CallSlot spells out each argument type; a variadic
    // call would widen it to double.
    return Call<int>(19, window, original, width, height, mode, scale, result, flags);
  }
  unsigned long ChannelsRequired() { return Call<unsigned long>(20); }
  HWND DlgHandle() { return Call<HWND>(21); }
  void MakeDlgInteractive(HWND dialog) { Call<void>(22, dialog); }
  int IsInteractive() { return Call<int>(23); }
  ITrackViewNode* CreateNode() { return Call<ITrackViewNode*>(24); }
  ITrackViewNode* Node() { return Call<ITrackViewNode*>(25); }
  void FilterUpdate() { Call<void>(26); }
};
