// What rcgen made of test_module.rc: the table the module carries holds every
// string, dialog and control as the script gives them, with the styles the
// resource compiler adds on its own.
#include <string>

#include "test_module_fixture.h"

namespace {

// Compares the table that the loaded module carries with values written out by hand, one test for
// the strings and one for the dialogs. Entries are picked by position, so their order in the
// script is checked along with their content. A change to test_module.rc therefore needs the
// matching change here.
class RcgenOutput : public TestModuleSuite {};

TEST_F(RcgenOutput, StringsKeepTheirEscapesAndLength) {
  const ModuleResourceTable* table = Resources();
  ASSERT_NE(table, nullptr);
  // An ASSERT, because the indexes 0 to 3 below exist only if the count is right.
  ASSERT_EQ(table->stringCount, 4);
  EXPECT_EQ(table->strings[0].id, 1u);
  EXPECT_STREQ(table->strings[0].text, "Short");
  EXPECT_EQ(table->strings[1].id, 2u);  // written without the comma
  // The expected text holds one tab, four quotes, one backslash and one newline, all as single
  // characters.
  EXPECT_STREQ(table->strings[1].text, "Tab\there \"quoted\" \"doubled\" back\\slash\nnext");
  // The table keeps the full length; cutting to a buffer is left to LoadStringA.
  EXPECT_EQ(std::string(table->strings[2].text).size(), 300u);
  // An empty string keeps its entry, and its text is "" and not null, which STREQ tells apart.
  EXPECT_STREQ(table->strings[3].text, "");
}

TEST_F(RcgenOutput, DialogsHoldEveryControlWithItsFinalStyle) {
  const ModuleResourceTable* table = Resources();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->dialogCount, 2);

  const ResourceDialog& dialog = table->dialogs[0];
  EXPECT_EQ(dialog.id, 200u);
  EXPECT_STREQ(dialog.caption, "Test Dialog");
  // DS_SETFONT comes with the FONT statement.
  EXPECT_EQ(dialog.style, static_cast<DWORD>(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU |
                                             DS_SETFONT));
  EXPECT_EQ(dialog.exStyle, 0u);
  EXPECT_EQ(dialog.x, 10);
  EXPECT_EQ(dialog.y, 20);
  EXPECT_EQ(dialog.cx, 180);
  EXPECT_EQ(dialog.cy, 80);
  EXPECT_STREQ(dialog.fontName, "MS Sans Serif");
  EXPECT_EQ(dialog.fontSize, 8);

  const DWORD child = WS_CHILD | WS_VISIBLE;
  struct Expected {
    const char* className;
    const char* text;
    int id;
    DWORD style;
    short x, y, cx, cy;
  };
  const Expected controls[] = {
      {"Button", "OK", 1, child | BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 60, 50, 14},
      {"BUTTON", "Cancel", 2, child | BS_PUSHBUTTON | WS_TABSTOP, 70, 60, 50, 14},
      {"Button", "A", 1002, child | BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 40, 10},
      {"Button", "B", 1003, child | BS_AUTORADIOBUTTON, 10, 22, 40, 10},
      {"Button", "C", 1004, child | BS_AUTORADIOBUTTON, 10, 34, 40, 10},
      {"Button", "Other", 1005, child | BS_AUTORADIOBUTTON | WS_GROUP, 60, 10, 40, 10},
      {"SpinnerControl", "", 1049, child, 77, 16, 10, 10},
      {"Static", "Hidden", -1, WS_CHILD | SS_LEFT, 0, 0, 1, 1},  // NOT WS_VISIBLE
  };
  // Both arrays are indexed by the same i below, so unequal lengths must stop the test here.
  ASSERT_EQ(dialog.controlCount, static_cast<int>(sizeof controls / sizeof controls[0]));
  for (int i = 0; i < dialog.controlCount; ++i) {
    const ResourceControl& got = dialog.controls[i];
    const Expected& want = controls[i];
    SCOPED_TRACE(want.text);
    // The comparison is case-sensitive: "Button" and "BUTTON" must each stay as spelled.
    EXPECT_STREQ(got.className, want.className);
    EXPECT_STREQ(got.text, want.text);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.style, want.style);
    EXPECT_EQ(got.exStyle, 0u);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
  }

  // Without STYLE: the compiler's default, and a caption brings its title bar.
  const ResourceDialog& plain = table->dialogs[1];
  EXPECT_EQ(plain.id, 201u);
  EXPECT_STREQ(plain.caption, "Plain");
  // WS_CAPTION already contains the WS_BORDER bit, so naming both changes nothing in the value.
  EXPECT_EQ(plain.style, static_cast<DWORD>(WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION));
  // Without a FONT statement the name is empty, the size 0, and DS_SETFONT is absent from the
  // style above.
  EXPECT_STREQ(plain.fontName, "");
  EXPECT_EQ(plain.fontSize, 0);
  EXPECT_EQ(plain.controlCount, 0);
  // A dialog without controls has a null array, so readers must go by controlCount.
  EXPECT_EQ(plain.controls, nullptr);
}

}  // namespace
