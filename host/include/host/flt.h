// The host's filter library `flt`: the base class of image filter plug-ins.
#pragma once

#include "host/api.h"
#include "host/bmm.h"
#include "platform/win.h"

class Interface;
class ITrackViewNode;
class ImageFilterInfo;

// Window messages a filter sends to the host window during a pass.
constexpr UINT kProgressMessage = WM_USER + 32;    // 1056: wParam row, lParam last row
constexpr UINT kAbortQueryMessage = WM_USER + 33;  // 1057: lParam address of a 32-bit flag

#if defined(HOST_FOREIGN_ABI)
#include "host/foreign/flt_view.h"
#else

// Base of image filter plug-ins. Virtual operations in the host's order; the
// ones without a body here are the filter's own.
// - One slot for the destructor: the Microsoft layout's deleting destructor.
// - The two Lerp overloads are declared as the host declares them, the float
//   one first. The Microsoft layout groups overloads and lists them in the
//   reverse order of declaration, so the int Lerp takes the earlier of their
//   two slots (14) and the float one the later (15).
// - choice: the accessor of the host's Interface has no name a module needs;
//   `HostInterface` is ours, and is the one base name here that the filter
//   imports without the host's name for it being known.
// - choice: the data members' order after the table pointer; the filter's
//   code reads sourceBitmap at its offset here.
class FLT_API ImageFilter {
 public:
  ImageFilter();
  virtual ~ImageFilter();                                         // 0
  virtual const char* ShortDescription() = 0;                     // 1
  virtual const char* AuthorText() = 0;                           // 2
  virtual const char* CopyrightText() = 0;                        // 3
  virtual unsigned int VersionNumber() = 0;                       // 4
  virtual DWORD CapabilityFlags() = 0;                            // 5
  virtual int ShowAboutBox(HWND parent) = 0;                      // 6
  virtual int ShowSetupDialog(HWND parent) = 0;                   // 7
  virtual void SetSource(Bitmap* bitmap);                         // 8
  virtual void SetForeground(Bitmap* bitmap);                     // 9
  virtual void SetMask(Bitmap* bitmap);                           // 10
  virtual void SetFilterInfo(ImageFilterInfo* filterInfo);        // 11
  virtual int ApplyFilter(HWND hostWindow) = 0;                   // 12
  virtual Interface* HostInterface();                             // 13
  virtual int Lerp(int a, int b, float l);                        // 15
  virtual int Lerp(int a, int b, int l);                          // 14
  virtual int SettingsSize();                                     // 16
  virtual int LoadSettings(void* block);                          // 17
  virtual int SaveSettings(void* block);                          // 18
  virtual int CreatePreview(HWND window, Bitmap** original, int width, int height, int mode,
                            float scale, Bitmap** result, unsigned long flags);  // 19
  virtual unsigned long ChannelsRequired();                       // 20
  virtual HWND DlgHandle();                                       // 21
  virtual void MakeDlgInteractive(HWND dialog);                   // 22
  virtual int IsInteractive();                                    // 23
  virtual ITrackViewNode* CreateNode();                           // 24
  virtual ITrackViewNode* Node();                                 // 25
  virtual void FilterUpdate();                                    // 26

  ImageFilter(const ImageFilter&) = delete;
  ImageFilter& operator=(const ImageFilter&) = delete;

 protected:
  Bitmap* sourceBitmap;      // the bitmap the filter works on, set by SetSource
  Bitmap* foregroundBitmap;
  Bitmap* maskBitmap;
  ImageFilterInfo* filterInfo;
  HWND dialogHandle;
  int interactive;
};

#endif  // HOST_FOREIGN_ABI
