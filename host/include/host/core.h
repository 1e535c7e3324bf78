// Services of the host's core library `core`: window helpers, custom
// controls and colour conversions.
#pragma once

#include "host/api.h"
#include "platform/win.h"

// Programs of another C++ ABI call none of these (host/foreign/).
#if !defined(HOST_FOREIGN_ABI)

// The spinner behind a "SpinnerControl" window. Operations in the host's
// order. choice: the five operations the filter calls are the table's first
// five slots, with no others before them (the host's spinner may have more
// after them); the keyword is class.
class ISpinnerControl {
 public:
  virtual float GetFloatValue() = 0;                                    // 0
  virtual void SetStepScale(float scale) = 0;                           // 1
  virtual void SetFloatValue(float value, int flag) = 0;                // 2
  virtual void SetFloatLimits(float lowest, float highest, int flag) = 0;  // 3
  virtual void AttachEdit(HWND edit, int kind) = 0;                     // 4

 protected:
  ~ISpinnerControl() = default;  // released with ReleaseISpinner, never deleted by callers
};

// Centres a window over another; non-zero on success. choice: the answer,
// which the modules ignore, is a BOOL.
CORE_API BOOL CenterWindow(HWND window, HWND over);
// Makes the window classes "CustEdit" and "SpinnerControl" available to a module's dialogs.
CORE_API void InitCustomControls(HINSTANCE module);
CORE_API ISpinnerControl* GetISpinner(HWND control);
CORE_API void ReleaseISpinner(ISpinnerControl* spinner);

// Colour words carry red in the low byte, green in the next, blue in the third.
// HSVtoRGB(RGBtoHSV(c)) gives c back for every colour; hue is an angle on the
// colour wheel, so components may be exchanged between two colours.
CORE_API void RGBtoHSV(DWORD rgb, int* hue, int* saturation, int* value);
CORE_API DWORD HSVtoRGB(int hue, int saturation, int value);

#endif  // HOST_FOREIGN_ABI
