// The dialog templates as the module's resources give them: every control's
// class, id, text, place and style, in tab order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/standin.h"
#include "module_harness.h"
#include "platform/headless.h"

namespace {

// One control, either read from the open dialog or written in the expected table. The operators
// below let gtest compare whole lists and print a mismatch in readable form.
struct ControlLook {
  std::string className, text;
  int id;
  DWORD style;  // without WS_CHILD and WS_VISIBLE, which every control carries
  short x, y, cx, cy;
};

bool operator==(const ControlLook& a, const ControlLook& b) {
  return a.className == b.className && a.text == b.text && a.id == b.id && a.style == b.style &&
         a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}

std::ostream& operator<<(std::ostream& out, const ControlLook& c) {
  return out << c.className << " \"" << c.text << "\" id " << c.id << " style 0x" << std::hex
             << c.style << std::dec << " at " << c.x << "," << c.y << " " << c.cx << "x" << c.cy;
}

struct DialogLook {
  std::string caption;
  DWORD style = 0;
  HeadlessRect rect{};
  std::vector<ControlLook> controls;
};

// Runs as the modal driver while the dialog is open and copies what it sees into the DialogLook
// given as context, so that the test can compare it after the dialog is gone.
void Look(HWND dialog, void* context) {
  DialogLook& look = *static_cast<DialogLook*>(context);
  look.caption = HeadlessWindowText(dialog);
  look.style = HeadlessWindowStyle(dialog);
  HeadlessWindowRect(dialog, &look.rect);
  for (int i = 0; i < HeadlessControlCount(dialog); ++i) {
    HWND control = HeadlessControlAt(dialog, i);
    HeadlessRect r{};
    HeadlessWindowRect(control, &r);
    // Controls are stored in index order, and the later list comparison depends on it: two swapped
    // controls fail even if each is right by itself.
    look.controls.push_back({HeadlessWindowClass(control), HeadlessWindowText(control),
                             GetDlgCtrlID(control),
                             HeadlessWindowStyle(control) & ~static_cast<DWORD>(WS_CHILD | WS_VISIBLE), r.x, r.y,
                             r.cx, r.cy});
  }
  // Escape ends the modal dialog, which lets the show call in OpenAndLook return.
  HeadlessPressEscape(dialog);
}

// Opens one of the filter's dialogs and presses Escape once it has been looked at.
// The template itself, for what an open dialog does not show: its font and
// its place before it is centred.
const ResourceDialog* Template(UINT id) {
  // The table is found through a symbol of the loaded module, so the pointers returned here are
  // only good while it stays loaded. Module() is used unchecked: the test first asserts a filter,
  // which NewFilter gives only when a module is there.
  const auto* table = static_cast<const ModuleResourceTable*>(
      PlatformModuleSymbol(Module()->handle, PLATFORM_RESOURCE_SYMBOL));
  if (table == nullptr) return nullptr;
  for (int i = 0; i < table->dialogCount; ++i) {
    if (table->dialogs[i].id == id) return &table->dialogs[i];
  }
  return nullptr;
}

DialogLook OpenAndLook(ImageFilter* filter, int (ImageFilter::*show)(HWND)) {
  DialogLook look;
  SetModalDriver(Look, &look);
  (filter->*show)(nullptr);
  // The driver was given the address of a local, so it is removed before that local goes away.
  SetModalDriver(nullptr, nullptr);
  return look;
}

TEST(DialogLayout, TemplatesGiveEveryControlInTabOrder) {
  ImageFilter* filter = NewFilter();
  ASSERT_NE(filter, nullptr);
  const DWORD frame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const struct {
    UINT id;
    int (ImageFilter::*show)(HWND);
    std::string caption;
    DWORD style;  // besides DS_SETFONT, which the font statement adds
    short cx, cy;
    std::vector<ControlLook> controls;
  } cases[] = {
      {101, &ImageFilter::ShowAboutBox, "About Image Contrast Filter", frame | WS_VISIBLE, 166, 74,
       {
           {"Button", "OK", 1, BS_DEFPUSHBUTTON | WS_TABSTOP, 109, 52, 50, 14},
           {"Static", "Image Contrast Filter", -1, SS_RIGHT | WS_GROUP, 36, 8, 118, 11},
           {"Static", "Version 1.0", -1, SS_RIGHT | WS_GROUP, 36, 19, 118, 11},
           {"Static", filter->CopyrightText(), -1, SS_RIGHT | WS_GROUP, 36, 30, 118, 11},
           {"Button", "", -1, BS_GROUPBOX, 33, 2, 126, 43},
       }},
      {102, &ImageFilter::ShowSetupDialog, " Image Contrast Control ", frame, 186, 73,
       {
           {"Button", "OK", 1, BS_DEFPUSHBUTTON | WS_TABSTOP, 33, 52, 50, 14},
           {"Button", "Cancel", 2, BS_PUSHBUTTON | WS_TABSTOP, 106, 52, 50, 14},
           {"CustEdit", "", 1023, WS_TABSTOP, 49, 16, 28, 10},
           {"Static", "Contrast", -1, SS_RIGHT | WS_GROUP, 7, 17, 38, 8},
           {"SpinnerControl", "", 1049, 0, 77, 16, 10, 10},
           {"CustEdit", "", 1024, WS_TABSTOP, 49, 30, 28, 10},
           {"Static", "Brightness", -1, SS_RIGHT | WS_GROUP, 7, 31, 38, 8},
           {"SpinnerControl", "", 1050, 0, 77, 30, 10, 10},
           {"Button", "Absolute", 1002, BS_AUTORADIOBUTTON | WS_GROUP, 111, 16, 43, 10},
           {"Button", "Derived", 1003, BS_AUTORADIOBUTTON, 111, 30, 41, 10},
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    const DialogLook look = OpenAndLook(filter, c.show);
    EXPECT_EQ(look.caption, c.caption);
    // With the Win32 style values, the setup dialog gives 0x80C80080 | 0x40 = 0x80C800C0; the
    // About box adds WS_VISIBLE and gives 0x90C800C0.
    EXPECT_EQ(look.style, c.style | DS_SETFONT);
    EXPECT_EQ(look.rect.cx, c.cx);
    EXPECT_EQ(look.rect.cy, c.cy);
    EXPECT_EQ(look.controls, c.controls);
    const ResourceDialog* source = Template(c.id);
    // A fatal assertion would leave the test at once, skipping the other dialog and the delete at
    // the end. Recording the failure and continuing avoids both, and keeps the null pointer from
    // being read below.
    if (source == nullptr) {
      ADD_FAILURE() << "no template " << c.id;
      continue;
    }
    EXPECT_EQ(source->x, 0);
    EXPECT_EQ(source->y, 0);
    EXPECT_STREQ(source->fontName, "MS Sans Serif");
    EXPECT_EQ(source->fontSize, 8);
  }
  delete filter;
}

}  // namespace
