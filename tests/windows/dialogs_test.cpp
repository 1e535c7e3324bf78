// The modules' About boxes and setup dialog, created for real by the dialog
// manager: each template against its layout, each live control against the
// template (class, id, text, style, and its rectangle through MapDialogRect),
// and the dialogs driven with the messages a user's clicks and keys send.
#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>

#include "dialog_driver.h"
#include "dialog_expectations.h"
#include "dialog_template.h"
#include "host/bmm.h"
#include "host/flt.h"
#include "plugin_objects.h"

namespace {

using wintest::ExpectedControl;
using wintest::ExpectedDialog;
using wintest::LoadedModule;

bool SameClass(const std::string& actual, const char* expected) {
  return strcasecmp(actual.c_str(), expected) == 0;
}

// The text a module chooses itself, where the layout only fixes its shape.
void CheckOwnText(const ExpectedDialog& dialog, size_t index, const std::string& text,
                  const char* copyright) {
  if (dialog.moduleFile == std::string("PSD.bmi")) {
    EXPECT_EQ(text.rfind("PSD File I/O Module\nVersion 1.0\n", 0), 0u) << text;
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 4u) << text;
  } else {
    EXPECT_EQ(text, copyright) << "control " << index;
  }
}

std::string ContrastCopyright() {
  LoadedModule module("Contrast.flt");
  auto filter = wintest::CreateFrom<ImageFilter>(module);
  return filter && filter->CopyrightText() ? filter->CopyrightText() : "";
}

class DialogTemplateTest : public ::testing::TestWithParam<const ExpectedDialog*> {};

TEST_P(DialogTemplateTest, ResourceHasTheLayout) {
  const ExpectedDialog& expected = *GetParam();
  LoadedModule module(expected.moduleFile);
  ASSERT_NE(module.Handle(), nullptr);
  wintest::DialogTemplate actual;
  ASSERT_TRUE(wintest::ReadDialogTemplate(module.Handle(), expected.id, &actual));
  EXPECT_EQ(actual.style, expected.style);
  EXPECT_EQ(actual.exStyle, 0u);
  EXPECT_EQ(actual.x, 0);
  EXPECT_EQ(actual.y, 0);
  EXPECT_EQ(actual.cx, expected.cx);
  EXPECT_EQ(actual.cy, expected.cy);
  EXPECT_EQ(actual.caption, expected.caption);
  EXPECT_EQ(actual.fontName, "MS Sans Serif");
  EXPECT_EQ(actual.fontSize, 8);

  const std::string copyright = ContrastCopyright();
  ASSERT_EQ(actual.controls.size(), expected.controls.size());
  for (size_t i = 0; i < expected.controls.size(); ++i) {
    const ExpectedControl& want = expected.controls[i];
    const wintest::TemplateControl& got = actual.controls[i];
    SCOPED_TRACE("control " + std::to_string(i));
    EXPECT_TRUE(SameClass(got.className, want.className)) << got.className;
    EXPECT_EQ(static_cast<WORD>(got.id), static_cast<WORD>(want.id));
    if (want.text) {
      EXPECT_EQ(got.text, want.text);
    } else {
      CheckOwnText(expected, i, got.text, copyright.c_str());
    }
    EXPECT_EQ(got.style, want.style) << std::hex << got.style << " vs " << want.style;
    EXPECT_EQ(got.exStyle, 0u);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
  }
}

std::string DialogName(const ::testing::TestParamInfo<const ExpectedDialog*>& info) {
  const char* const names[] = {"PsdAbout", "ContrastAbout", "ContrastSetup"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTemplateTest,
                         ::testing::Values(&wintest::PsdAboutBox(), &wintest::ContrastAboutBox(),
                                           &wintest::ContrastSetupDialog()),
                         DialogName);

// Checks the open dialog on the driver thread: frame, centring over the host
// window, and every child window against the layout.
void CheckLiveDialog(HWND dialog, const ExpectedDialog& expected, HWND host) {
  EXPECT_EQ(wintest::WindowText(dialog), expected.caption);
  const DWORD frameStyle = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
  EXPECT_EQ(frameStyle & expected.style & ~DS_SETFONT, expected.style & ~DS_SETFONT)
      << std::hex << frameStyle;
  EXPECT_EQ(GetParent(dialog), host);  // the owner of a pop-up

  RECT client;
  GetClientRect(dialog, &client);
  const RECT size = wintest::DialogUnitsToPixels(dialog, 0, 0, expected.cx, expected.cy);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);

  RECT frame, hostRect;
  GetWindowRect(dialog, &frame);
  GetWindowRect(host, &hostRect);
  EXPECT_NEAR((frame.left + frame.right) / 2, (hostRect.left + hostRect.right) / 2, 1);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, (hostRect.top + hostRect.bottom) / 2, 1);

  size_t index = 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SCOPED_TRACE("control " + std::to_string(index));
    ASSERT_LT(index, expected.controls.size());
    const ExpectedControl& want = expected.controls[index++];
    EXPECT_TRUE(SameClass(wintest::WindowClass(child), want.className))
        << wintest::WindowClass(child);
    EXPECT_EQ(static_cast<WORD>(GetDlgCtrlID(child)), static_cast<WORD>(want.id));
    const bool custom = !SameClass(want.className, "BUTTON") && !SameClass(want.className, "STATIC");
    if (want.text && !custom) {
      EXPECT_EQ(wintest::WindowText(child), want.text);
    }
    // The button control moves WS_TABSTOP to whichever radio button is checked.
    const DWORD volatileBits = (want.style & 0xF) == BS_AUTORADIOBUTTON ? WS_TABSTOP : 0;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
    EXPECT_EQ(style & ~volatileBits, want.style & ~volatileBits) << std::hex << style;
    const RECT got = wintest::RectInParent(child);
    const RECT wanted = wintest::DialogUnitsToPixels(dialog, want.x, want.y, want.cx, want.cy);
    EXPECT_TRUE(EqualRect(&got, &wanted))
        << got.left << "," << got.top << "," << got.right << "," << got.bottom << " vs "
        << wanted.left << "," << wanted.top << "," << wanted.right << "," << wanted.bottom;
  }
  EXPECT_EQ(index, expected.controls.size());
}

// What a user does to end a dialog.
enum class Ending { kOk, kCancel, kEscape, kCloseBox };

void EndDialogAsUser(HWND dialog, Ending ending) {
  switch (ending) {
    case Ending::kOk:
      SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
      break;
    case Ending::kCancel:
      SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
      break;
    case Ending::kEscape: {
      // Keys go to the focused control; the dialog manager turns Escape into IDCANCEL.
      GUITHREADINFO info = {};
      info.cbSize = sizeof info;
      GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
      HWND target = info.hwndFocus ? info.hwndFocus : dialog;
      PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
      PostMessageA(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
      break;
    }
    case Ending::kCloseBox:
      PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
  }
}

struct AboutCase {
  const char* name;
  const ExpectedDialog* dialog;
  Ending ending;
  INT_PTR answer;  // the Contrast About box's answer; the reader's About box answers nothing
};

class AboutBoxTest : public ::testing::TestWithParam<AboutCase> {};

TEST_P(AboutBoxTest, ShowsItsControlsAndEnds) {
  const AboutCase& c = GetParam();
  LoadedModule module(c.dialog->moduleFile);
  ASSERT_NE(module.Handle(), nullptr);
  wintest::HostWindow host(100, 80, 640, 480);
  ASSERT_NE(host.Handle(), nullptr);
  const bool reader = c.dialog->moduleFile == std::string("PSD.bmi");
  std::unique_ptr<BitmapIO> psd;
  std::unique_ptr<ImageFilter> filter;
  if (reader) {
    psd = wintest::CreateFrom<BitmapIO>(module);
    ASSERT_NE(psd, nullptr);
  } else {
    filter = wintest::CreateFrom<ImageFilter>(module);
    ASSERT_NE(filter, nullptr);
  }

  const wintest::DialogOutcome outcome = wintest::RunModal(
      [&]() -> INT_PTR {
        if (reader) {
          psd->ShowAboutBox(host.Handle());
          return 0;
        }
        return filter->ShowAboutBox(host.Handle());
      },
      [&](HWND dialog) {
        CheckLiveDialog(dialog, *c.dialog, host.Handle());
        EndDialogAsUser(dialog, c.ending);
      });
  EXPECT_TRUE(outcome.shown);
  if (!reader) {
    EXPECT_EQ(outcome.answer, c.answer);
  }
}

const wintest::ExpectedDialog* const kPsdAbout = &wintest::PsdAboutBox();
const wintest::ExpectedDialog* const kContrastAbout = &wintest::ContrastAboutBox();

INSTANTIATE_TEST_SUITE_P(
    Dialogs, AboutBoxTest,
    ::testing::Values(AboutCase{"PsdOk", kPsdAbout, Ending::kOk, 0},
                      AboutCase{"PsdEscape", kPsdAbout, Ending::kEscape, 0},
                      AboutCase{"PsdCloseBox", kPsdAbout, Ending::kCloseBox, 0},
                      AboutCase{"ContrastOk", kContrastAbout, Ending::kOk, 1},
                      AboutCase{"ContrastEscape", kContrastAbout, Ending::kEscape, 0},
                      AboutCase{"ContrastCloseBox", kContrastAbout, Ending::kCloseBox, 0}),
    [](const ::testing::TestParamInfo<AboutCase>& info) { return std::string(info.param.name); });

}  // namespace
