// The core library's services: spinners behind "SpinnerControl" windows
// (value, limits, step scale, attached edit), used from inside a modal
// dialog as the filter uses them, and the records of CenterWindow and
// InitCustomControls.
#include <gtest/gtest.h>

#include <functional>

#include "host/standin.h"
#include "platform/headless.h"

namespace {

constexpr int kDialog = 300, kSpinner = 1049, kEdit = 1050, kLabel = 1051;

const ResourceControl kControls[] = {
    {"SpinnerControl", "", kSpinner, WS_CHILD | WS_VISIBLE, 0, 77, 16, 10, 10},
    {"CustEdit", "", kEdit, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 40, 16, 35, 10},
    {"Static", "Value", kLabel, WS_CHILD | WS_VISIBLE, 0, 5, 16, 30, 10},
    {"Button", "OK", IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 5, 40, 50, 14},
};
const ResourceDialog kDialogs[] = {{kDialog, "Spin", WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 60, "",
                                    0, kControls, 4}};
const ModuleResourceTable kTable = {nullptr, 0, kDialogs, 1};

// The dialog's procedure sets its spinner up as the filter does and reads it
// on OK; the user in between is the test's.
struct Session {
  std::function<void(HWND)> user;
  float valueOnOk = -1.0f;
};

INT_PTR CALLBACK SpinProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static Session* session = nullptr;
  if (message == WM_INITDIALOG) {
    session = reinterpret_cast<Session*>(lParam);
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, kSpinner));
    if (!spinner) return TRUE;
    spinner->SetFloatLimits(-10.0f, 10.0f, 0);
    spinner->SetStepScale(0.01f);
    spinner->SetFloatValue(2.5f, 0);
    spinner->AttachEdit(GetDlgItem(dialog, kEdit), 1);
    ReleaseISpinner(spinner);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, kSpinner));
    session->valueOnOk = spinner ? spinner->GetFloatValue() : -2.0f;
    ReleaseISpinner(spinner);
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

void Drive(HWND dialog, void* context) { static_cast<Session*>(context)->user(dialog); }

class CoreServices : public ::testing::Test {
 protected:
  void SetUp() override {
    module = HeadlessRegisterModule(&kTable);
    host = CreateHostWindow(nullptr);
    ASSERT_NE(module, nullptr);
    ASSERT_NE(host, nullptr);
    spinnersBefore = StandInLiveSpinners();
  }
  void TearDown() override {
    SetModalDriver(nullptr, nullptr);
    EXPECT_EQ(StandInLiveSpinners(), spinnersBefore);
    DestroyWindow(host);
    HeadlessUnregisterModule(module);
  }
  INT_PTR Run(Session& session) {
    SetModalDriver(Drive, &session);
    return DialogBoxParamA(module, MAKEINTRESOURCEA(kDialog), host, SpinProc,
                           reinterpret_cast<LPARAM>(&session));
  }
  HINSTANCE module = nullptr;
  HWND host = nullptr;
  long spinnersBefore = 0;
};

TEST_F(CoreServices, SpinnerKeepsItsValueWithinItsLimits) {
  Session session;
  HWND spinnerWindow = nullptr;
  session.user = [&](HWND dialog) {
    spinnerWindow = GetDlgItem(dialog, kSpinner);
    StandInSpinnerState state;
    ASSERT_TRUE(StandInSpinner(spinnerWindow, &state));
    EXPECT_EQ(state.value, 2.5f);
    EXPECT_EQ(state.lowest, -10.0f);
    EXPECT_EQ(state.highest, 10.0f);
    EXPECT_EQ(state.stepScale, 0.01f);
    EXPECT_EQ(state.edit, GetDlgItem(dialog, kEdit));
    EXPECT_EQ(state.editKind, 1);

    // Two interfaces of one control see one value; the limits hold for both
    // what the module sets and what the user types or spins.
    ISpinnerControl* a = GetISpinner(spinnerWindow);
    ISpinnerControl* b = GetISpinner(spinnerWindow);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(StandInLiveSpinners(), spinnersBefore + 2);
    a->SetFloatValue(-3.25f, 0);
    EXPECT_EQ(b->GetFloatValue(), -3.25f);
    a->SetFloatValue(11.0f, 0);
    EXPECT_EQ(b->GetFloatValue(), 10.0f);
    EXPECT_TRUE(StandInSetSpinnerValue(spinnerWindow, -500.0f));
    EXPECT_EQ(a->GetFloatValue(), -10.0f);
    // Narrower limits take the value along.
    a->SetFloatLimits(0.0f, 5.0f, 0);
    EXPECT_EQ(b->GetFloatValue(), 0.0f);
    a->SetFloatLimits(-10.0f, 10.0f, 0);
    ReleaseISpinner(a);
    ReleaseISpinner(b);

    // What the user types into the attached edit becomes the value, within
    // the limits; text that is no number changes nothing.
    HWND edit = GetDlgItem(dialog, kEdit);
    struct Typed {
      const char* text;
      float value;
    };
    const Typed typed[] = {{"0.5", 0.5f}, {"12", 10.0f}, {"-4.25 ", -4.25f}, {"abc", -4.25f},
                           {"", -4.25f},  {"-1e9", -10.0f}};
    for (const Typed& t : typed) {
      EXPECT_TRUE(HeadlessTypeText(edit, t.text));
      EXPECT_STREQ(HeadlessWindowText(edit), t.text);
      StandInSpinnerState now;
      ASSERT_TRUE(StandInSpinner(spinnerWindow, &now));
      EXPECT_EQ(now.value, t.value) << t.text;
    }
    // Typing elsewhere reaches no spinner.
    EXPECT_TRUE(HeadlessTypeText(GetDlgItem(dialog, kLabel), "3"));
    ASSERT_TRUE(StandInSpinner(spinnerWindow, &state));
    EXPECT_EQ(state.value, -10.0f);

    // The user sets the value, then presses OK.
    EXPECT_TRUE(StandInSetSpinnerValue(spinnerWindow, 7.75f));
    HeadlessPressButton(dialog, IDOK);
  };
  EXPECT_EQ(Run(session), 1);
  EXPECT_EQ(session.valueOnOk, 7.75f);
  // The spinner's state went with its window.
  StandInSpinnerState state;
  EXPECT_FALSE(StandInSpinner(spinnerWindow, &state));
  EXPECT_FALSE(StandInSetSpinnerValue(spinnerWindow, 1.0f));
}

TEST_F(CoreServices, OnlySpinnerWindowsHaveASpinner) {
  Session session;
  session.user = [](HWND dialog) {
    EXPECT_EQ(GetISpinner(GetDlgItem(dialog, kEdit)), nullptr);
    EXPECT_EQ(GetISpinner(GetDlgItem(dialog, kLabel)), nullptr);
    EXPECT_EQ(GetISpinner(dialog), nullptr);
    EXPECT_EQ(GetISpinner(nullptr), nullptr);
    StandInSpinnerState state;
    EXPECT_FALSE(StandInSpinner(GetDlgItem(dialog, kEdit), &state));
    HeadlessPressButton(dialog, IDOK);
  };
  EXPECT_EQ(Run(session), 1);
  ReleaseISpinner(nullptr);
}

TEST_F(CoreServices, WindowServicesRecordTheirCalls) {
  StandInResetCoreCalls();
  Session session;
  HWND shown = nullptr;
  session.user = [&](HWND dialog) {
    shown = dialog;
    EXPECT_TRUE(CenterWindow(dialog, GetParent(dialog)));
    HeadlessPressButton(dialog, IDOK);
  };
  EXPECT_EQ(Run(session), 1);
  const StandInCoreRecord* record = StandInCoreCalls();
  EXPECT_EQ(record->centerWindowCalls, 1);
  EXPECT_EQ(record->lastCentered, shown);
  EXPECT_EQ(record->lastCenteredOver, host);
  // A window that is gone cannot be placed, but the call is recorded.
  EXPECT_FALSE(CenterWindow(shown, host));
  EXPECT_EQ(record->centerWindowCalls, 2);

  InitCustomControls(module);
  EXPECT_EQ(record->initCustomControlsCalls, 1);
  EXPECT_EQ(record->lastCustomControlsModule, module);
  StandInResetCoreCalls();
  EXPECT_EQ(record->centerWindowCalls, 0);
  EXPECT_EQ(record->initCustomControlsCalls, 0);
}

}  // namespace
