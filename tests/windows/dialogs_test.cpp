// The modules' About boxes and setup dialog, created for real by the dialog
// manager: each template against its layout, each live control against the
// template (class, id, text, style, and its rectangle through MapDialogRect),
// the dialogs driven with the messages a user's clicks and keys send, and the
// About boxes' texts measured against their controls.
#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>

#include "dialog_driver.h"
#include "dialog_expectations.h"
#include "dialog_template.h"
#include "host/bmm.h"
#include "host/flt.h"
#include "host/standin.h"
#include "plugin_objects.h"

namespace {

using wintest::ExpectedControl;
using wintest::ExpectedDialog;
using wintest::LoadedModule;

// Window class names ignore case: a live control may report "Button" where the layout says
// "BUTTON".
bool SameClass(const std::string& actual, const char* expected) {
  return strcasecmp(actual.c_str(), expected) == 0;
}

// The text a module chooses itself, where the layout only fixes its shape.
void CheckOwnText(const ExpectedDialog& dialog, size_t index, const std::string& text,
                  const char* copyright) {
  // The reader's text must begin with two fixed lines. Counting starts at 1 and adds one for each
  // newline, so four lines means three newlines: the two in the prefix and one more, with the
  // wording after the prefix left open.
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
  // The text is copied into the returned string before filter and then module are destroyed. A
  // missing filter or a null text gives an empty string.
  return filter && filter->CopyrightText() ? filter->CopyrightText() : "";
}

}  // namespace

namespace wintest {
void PrintTo(const ExpectedDialog* dialog, std::ostream* out) {
  *out << dialog->moduleFile << " dialog " << dialog->id;
}
}  // namespace wintest

namespace {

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
    // Only the low 16 bits are compared, so the layout's -1 matches an id stored as 0xFFFF as well
    // as one stored as 0xFFFFFFFF.
    EXPECT_EQ(static_cast<WORD>(got.id), static_cast<WORD>(want.id));
    if (want.text) {
      EXPECT_EQ(got.text, want.text);
    } else {
      // A null text in the layout marks wording that the module chooses; the index only labels a
      // failure.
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

// Names are picked by position, so this array must keep the order and length of the Values list
// below.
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
  // Tests that the expected bits are present and lets others be set: the setup template, for one,
  // lacks WS_VISIBLE, yet its window is visible by now. DS_SETFONT is left out on both sides.
  EXPECT_EQ(frameStyle & expected.style & ~DS_SETFONT, expected.style & ~DS_SETFONT)
      << std::hex << frameStyle;
  EXPECT_EQ(GetParent(dialog), host);  // the owner of a pop-up

  RECT client;
  GetClientRect(dialog, &client);
  // With the origin at 0, 0 the mapped right and bottom are the width and height. A template's
  // size describes the client area, so it is compared with GetClientRect and not with the outer
  // frame.
  const RECT size = wintest::DialogUnitsToPixels(dialog, 0, 0, expected.cx, expected.cy);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);

  RECT frame, hostRect;
  GetWindowRect(dialog, &frame);
  GetWindowRect(host, &hostRect);
  // Compares midpoints in screen coordinates and allows one pixel, because halving an odd sum
  // drops a fraction.
  EXPECT_NEAR((frame.left + frame.right) / 2, (hostRect.left + hostRect.right) / 2, 1);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, (hostRect.top + hostRect.bottom) / 2, 1);

  size_t index = 0;
  // Walks the children in z-order and pairs them with the layout by position, so a control out of
  // template order fails as a mismatch.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SCOPED_TRACE("control " + std::to_string(index));
    // Stops before an extra child could index past the layout. The assertion returns from this
    // function only, so the caller still goes on to end the dialog.
    ASSERT_LT(index, expected.controls.size());
    const ExpectedControl& want = expected.controls[index++];
    EXPECT_TRUE(SameClass(wintest::WindowClass(child), want.className))
        << wintest::WindowClass(child);
    EXPECT_EQ(static_cast<WORD>(GetDlgCtrlID(child)), static_cast<WORD>(want.id));
    // For CustEdit and SpinnerControl the text is not compared, even though the layout gives it as
    // empty; their class, id, style and rectangle still are.
    const bool custom = !SameClass(want.className, "BUTTON") && !SameClass(want.className, "STATIC");
    if (want.text && !custom) {
      EXPECT_EQ(wintest::WindowText(child), want.text);
    }
    // The button control moves WS_TABSTOP to whichever radio button is checked.
    const DWORD volatileBits = (want.style & 0xF) == BS_AUTORADIOBUTTON ? WS_TABSTOP : 0;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
    // Except for the tab stop of a radio button, the whole style must match, so a bit too many
    // fails just as a missing one does.
    EXPECT_EQ(style & ~volatileBits, want.style & ~volatileBits) << std::hex << style;
    const RECT got = wintest::RectInParent(child);
    const RECT wanted = wintest::DialogUnitsToPixels(dialog, want.x, want.y, want.cx, want.cy);
    EXPECT_TRUE(EqualRect(&got, &wanted))
        << got.left << "," << got.top << "," << got.right << "," << got.bottom << " vs "
        << wanted.left << "," << wanted.top << "," << wanted.right << "," << wanted.bottom;
  }
  // The loop catches surplus controls; this catches missing ones.
  EXPECT_EQ(index, expected.controls.size());
}

// What a user does to end a dialog.
enum class Ending { kOk, kCancel, kEscape, kCloseBox };

// Runs on the driver thread while the dialog belongs to the test's thread. The button clicks are
// sent and return once handled; the key and close messages are posted and wait for the dialog's
// own message loop.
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
      // GetFocus would report the calling thread's focus, so the focus of the dialog's thread is
      // asked for here. If the call fails, the zeroed info makes the dialog itself the target.
      GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
      HWND target = info.hwndFocus ? info.hwndFocus : dialog;
      // The key has to be posted: the dialog manager translates keys only in messages taken from
      // the queue, so a sent WM_KEYDOWN would go straight to the control. The last argument holds
      // repeat count 1 and scan code 1; the key-up adds the two top bits, for a key that was down
      // and is being released.
      PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
      PostMessageA(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
      break;
    }
    case Ending::kCloseBox:
      // Goes the way of the title bar's close box: default handling turns SC_CLOSE into WM_CLOSE.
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

void PrintTo(const AboutCase& c, std::ostream* out) { *out << c.name; }

// Shows the module's About box over a host window, with `drive` at it.
// `answer` gets the Contrast About box's answer; the reader's answers nothing.
void RunAboutBox(const ExpectedDialog& dialog, HWND host, const std::function<void(HWND)>& drive,
                 INT_PTR* answer) {
  LoadedModule module(dialog.moduleFile);
  ASSERT_NE(module.Handle(), nullptr);
  const bool reader = dialog.moduleFile == std::string("PSD.bmi");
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
          psd->ShowAboutBox(host);
          return 0;
        }
        return filter->ShowAboutBox(host);
      },
      drive);
  EXPECT_TRUE(outcome.shown);
  EXPECT_TRUE(outcome.endedByDrive);
  *answer = outcome.answer;
}

class AboutBoxTest : public ::testing::TestWithParam<AboutCase> {};

TEST_P(AboutBoxTest, ShowsItsControlsAndEnds) {
  const AboutCase& c = GetParam();
  wintest::HostWindow host(100, 80, 640, 480);
  ASSERT_NE(host.Handle(), nullptr);
  INT_PTR answer = -1;
  RunAboutBox(*c.dialog, host.Handle(),
              [&](HWND dialog) {
                CheckLiveDialog(dialog, *c.dialog, host.Handle());
                EndDialogAsUser(dialog, c.ending);
              },
              &answer);
  if (c.dialog->moduleFile != std::string("PSD.bmi")) {
    EXPECT_EQ(answer, c.answer);
  }
}

// The layouts are function-local statics built on first call, so these pointers are already usable
// while the cases below are set up during static initialisation.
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

// Every line of every text of an About box fits its control in the dialog's
// own font, with room to spare: another system's font of the same name may be
// wider, and a line too long for its control wraps out of sight.
class AboutTextsTest : public ::testing::TestWithParam<const ExpectedDialog*> {};

constexpr double kWidthMargin = 1.15;  // a line's width times this fits the control

void CheckTextsFit(HWND dialog) {
  const HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  HDC dc = GetDC(dialog);
  ASSERT_NE(dc, nullptr);
  const HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  int texts = 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!SameClass(wintest::WindowClass(child), "STATIC")) continue;
    ++texts;
    const std::string text = wintest::WindowText(child);
    RECT box;
    GetClientRect(child, &box);
    int lines = 0;
    for (size_t start = 0; start <= text.size(); ++lines) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      SIZE size = {};
      GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
      EXPECT_LE(size.cx * kWidthMargin, box.right)
          << '"' << line << "\" is " << size.cx << " pixels wide in a control of " << box.right;
      start = end + 1;
    }
    EXPECT_LE(lines * metrics.tmHeight, box.bottom)
        << lines << " lines of " << metrics.tmHeight << " pixels in a control " << box.bottom
        << " high: " << text;
  }
  EXPECT_GT(texts, 0);
  SelectObject(dc, previous);
  ReleaseDC(dialog, dc);
}

TEST_P(AboutTextsTest, EveryLineFitsItsControlWithAMargin) {
  const ExpectedDialog& expected = *GetParam();
  wintest::HostWindow host(100, 80, 640, 480);
  ASSERT_NE(host.Handle(), nullptr);
  INT_PTR answer = -1;
  RunAboutBox(expected, host.Handle(),
              [&](HWND dialog) {
                CheckTextsFit(dialog);
                EndDialogAsUser(dialog, Ending::kOk);
              },
              &answer);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, AboutTextsTest, ::testing::Values(kPsdAbout, kContrastAbout),
                         [](const ::testing::TestParamInfo<const ExpectedDialog*>& info) {
                           return std::string(info.index == 0 ? "Psd" : "Contrast");
                         });


// The setup dialog with a user at it: the radio buttons and both spinners show
// the filter's settings, the user checks a radio button and types into the
// spinners' edit controls, then ends the dialog; the settings block tells what
// the filter took.
struct Settings {
  // The filter gets this block by address, so the order and width of the fields are its layout:
  // four fields of four bytes, 16 in all.
  uint32_t version;
  int32_t absolute;
  float contrast, brightness;
};

struct SetupCase {
  const char* name;
  Settings start;        // loaded before the dialog; version 0 leaves a new filter as it is
  const char* shown[2];  // what the contrast and brightness edits show at first
  int radio;             // the radio button the user clicks
  const char* contrastText;  // typed into the edits; null leaves one as it is
  const char* brightnessText;
  Ending ending;
  INT_PTR answer;
  Settings after;        // what SaveSettings gives afterwards
};

const SetupCase kSetupCases[] = {
    {"NewFilterOkAbsolute", {0, 0, 0.0f, 0.0f}, {"0.00", "0.00"}, 1002, "0.25", "-0.5", Ending::kOk, 1,
     {100, 1, 0.25f, -0.5f}},
    {"OkDerivedClampsTypedValues", {100, 7, 0.5f, -0.75f}, {"0.50", "-0.75"}, 1003, "3", "-7", Ending::kOk, 1,
     {100, 0, 1.0f, -1.0f}},
    // The edits show the values rounded; OK takes the spinners' own values.
    {"OkTakesUntypedValuesExactly", {100, 1, 0.123f, -0.456f}, {"0.12", "-0.46"}, 1002, nullptr,
     nullptr, Ending::kOk, 1, {100, 1, 0.123f, -0.456f}},
    {"CancelKeepsSettings", {100, 1, 0.5f, 0.25f}, {"0.50", "0.25"}, 1003, "-0.75", "0.75", Ending::kCancel, 0,
     {100, 1, 0.5f, 0.25f}},
    {"EscapeKeepsSettings", {0, 0, 0.0f, 0.0f}, {"0.00", "0.00"}, 1002, "0.5", "0.5", Ending::kEscape, 0,
     {100, 0, 0.0f, 0.0f}},
    {"CloseBoxKeepsSettings", {0, 0, 0.0f, 0.0f}, {"0.00", "0.00"}, 1002, "0.5", "0.5", Ending::kCloseBox, 0,
     {100, 0, 0.0f, 0.0f}},
};

void PrintTo(const SetupCase& c, std::ostream* out) { *out << c.name; }

class SetupDialogTest : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupDialogTest, ShowsTheSettingsAndTakesThemOnOkOnly) {
  const SetupCase& c = GetParam();
  LoadedModule module("Contrast.flt");
  ASSERT_NE(module.Handle(), nullptr);
  wintest::HostWindow host(60, 40, 700, 500);
  ASSERT_NE(host.Handle(), nullptr);
  std::unique_ptr<ImageFilter> filter = wintest::CreateFrom<ImageFilter>(module);
  ASSERT_NE(filter, nullptr);
  if (c.start.version != 0) {
    Settings block = c.start;
    ASSERT_EQ(filter->LoadSettings(&block), 1);
  }

  const bool startAbsolute = c.start.absolute != 0;
  const wintest::DialogOutcome outcome = wintest::RunModal(
      [&]() -> INT_PTR { return filter->ShowSetupDialog(host.Handle()); },
      [&](HWND dialog) {
        CheckLiveDialog(dialog, wintest::ContrastSetupDialog(), host.Handle());
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1002), startAbsolute ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1003), startAbsolute ? BST_UNCHECKED : BST_CHECKED);
        EXPECT_EQ(StandInLiveSpinners(), 2);
        const struct {
          int spinner, edit;
          float value;
          const char* shown;
          const char* text;
        } spinners[] = {{1049, 1023, c.start.contrast, c.shown[0], c.contrastText},
                        {1050, 1024, c.start.brightness, c.shown[1], c.brightnessText}};
        for (const auto& s : spinners) {
          SCOPED_TRACE("spinner " + std::to_string(s.spinner));
          StandInSpinnerState state{};
          ASSERT_TRUE(StandInSpinner(GetDlgItem(dialog, s.spinner), &state));
          EXPECT_EQ(state.value, s.value);
          EXPECT_EQ(state.lowest, -1.0f);
          EXPECT_EQ(state.highest, 1.0f);
          EXPECT_EQ(state.stepScale, 0.01f);
          EXPECT_EQ(state.edit, GetDlgItem(dialog, s.edit));
          EXPECT_EQ(state.editKind, 1);
          EXPECT_EQ(wintest::WindowText(GetDlgItem(dialog, s.edit)), s.shown);
        }

        SendMessageA(GetDlgItem(dialog, c.radio), BM_CLICK, 0, 0);
        EXPECT_EQ(IsDlgButtonChecked(dialog, c.radio), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, c.radio == 1002 ? 1003 : 1002), BST_UNCHECKED);
        // The contrast is typed key by key over the selected text, the
        // brightness set as a whole text.
        if (const char* keys = spinners[0].text) {
          HWND edit = GetDlgItem(dialog, spinners[0].edit);
          SendMessageA(edit, EM_SETSEL, 0, -1);
          for (const char* key = keys; *key; ++key) SendMessageA(edit, WM_CHAR, *key, 1);
          EXPECT_EQ(wintest::WindowText(edit), keys);
        }
        if (spinners[1].text) SetWindowTextA(GetDlgItem(dialog, spinners[1].edit), spinners[1].text);
        EndDialogAsUser(dialog, c.ending);
      });
  EXPECT_TRUE(outcome.shown);
  EXPECT_TRUE(outcome.endedByDrive);
  EXPECT_EQ(outcome.answer, c.answer);
  EXPECT_EQ(StandInLiveSpinners(), 0);  // both released when the dialog went

  Settings saved{};
  ASSERT_EQ(filter->SaveSettings(&saved), 1);
  EXPECT_EQ(saved.version, c.after.version);
  EXPECT_EQ(saved.absolute, c.after.absolute);
  EXPECT_EQ(saved.contrast, c.after.contrast);
  EXPECT_EQ(saved.brightness, c.after.brightness);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, SetupDialogTest, ::testing::ValuesIn(kSetupCases),
    [](const ::testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

}  // namespace
