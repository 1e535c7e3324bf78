// The modules' dialogs as they must come out of llvm-rc: frame, font and every
// control with its class, id, text, place, size and full style.
#pragma once

#include <windows.h>

#include <vector>

namespace wintest {

struct ExpectedControl {
  const char* className;  // as the template names it; predefined classes in capitals
  int id;                 // 16-bit in the template: -1 is stored as 0xFFFF
  const char* text;       // exact text; null where the module chooses the wording
  DWORD style;            // WS_CHILD | WS_VISIBLE included, as llvm-rc adds them
  short x, y, cx, cy;
};

struct ExpectedDialog {
  const char* moduleFile;
  int id;
  const char* caption;
  DWORD style;
  short cx, cy;
  std::vector<ExpectedControl> controls;  // template order
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

inline const ExpectedDialog& PsdAboutBox() {
  static const ExpectedDialog dialog = {
      "PSD.bmi", 101, "About PSD File I/O", kFrame, 179, 74,
      {{"BUTTON", 1, "OK", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 122, 54, 50, 14},
       {"STATIC", -1, nullptr, kChild | SS_RIGHT | WS_GROUP, 85, 10, 83, 35},
       {"BUTTON", -1, "", kChild | BS_GROUPBOX, 65, 2, 107, 47}}};
  return dialog;
}

inline const ExpectedDialog& ContrastAboutBox() {
  static const ExpectedDialog dialog = {
      "Contrast.flt", 101, "About Image Contrast Filter", kFrame | WS_VISIBLE, 166, 74,
      {{"BUTTON", 1, "OK", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 109, 52, 50, 14},
       {"STATIC", -1, "Image Contrast Filter", kChild | SS_RIGHT | WS_GROUP, 36, 8, 118, 11},
       {"STATIC", -1, "Version 1.0", kChild | SS_RIGHT | WS_GROUP, 36, 19, 118, 11},
       {"STATIC", -1, nullptr, kChild | SS_RIGHT | WS_GROUP, 36, 30, 118, 11},
       {"BUTTON", -1, "", kChild | BS_GROUPBOX, 33, 2, 126, 43}}};
  return dialog;
}

inline const ExpectedDialog& ContrastSetupDialog() {
  static const ExpectedDialog dialog = {
      "Contrast.flt", 102, " Image Contrast Control ", kFrame, 186, 73,
      {{"BUTTON", 1, "OK", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 33, 52, 50, 14},
       {"BUTTON", 2, "Cancel", kChild | BS_PUSHBUTTON | WS_TABSTOP, 106, 52, 50, 14},
       {"CustEdit", 1023, "", kChild | WS_TABSTOP, 49, 16, 28, 10},
       {"STATIC", -1, "Contrast", kChild | SS_RIGHT | WS_GROUP, 7, 17, 38, 8},
       {"SpinnerControl", 1049, "", kChild, 77, 16, 10, 10},
       {"CustEdit", 1024, "", kChild | WS_TABSTOP, 49, 30, 28, 10},
       {"STATIC", -1, "Brightness", kChild | SS_RIGHT | WS_GROUP, 7, 31, 38, 8},
       {"SpinnerControl", 1050, "", kChild, 77, 30, 10, 10},
       {"BUTTON", 1002, "Absolute", kChild | BS_AUTORADIOBUTTON | WS_GROUP, 111, 16, 43, 10},
       {"BUTTON", 1003, "Derived", kChild | BS_AUTORADIOBUTTON, 111, 30, 41, 10}}};
  return dialog;
}

}  // namespace wintest
