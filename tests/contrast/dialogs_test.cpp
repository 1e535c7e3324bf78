// The About box and the setup dialog of the loaded module, driven headless.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/standin.h"
#include "module_harness.h"
#include "platform/headless.h"

namespace {

// The test's own picture of the settings block. Four fields of 4 bytes make 16 with no padding, so
// the filter can write straight into it and memcmp can compare two of them whole.
struct Settings {
  uint32_t version;
  int32_t absolute;
  float contrast, brightness;
};

// Uses EXPECT because gtest's fatal assertions cannot be used in a function that returns a value.
// If saving is refused, the caller gets the zeroed record.
Settings Saved(ImageFilter* filter) {
  Settings settings{};
  EXPECT_EQ(filter->SaveSettings(&settings), 1);
  return settings;
}

// What a driver saw of the open dialog.
struct DialogLook {
  // Stays 0 when the driver never ran, which tells "no dialog was shown" apart from templates 101
  // and 102.
  UINT templateId = 0;
  BOOL derivedChecked = FALSE, absoluteChecked = FALSE;
  StandInSpinnerState contrast{}, brightness{};
  HWND contrastEdit = nullptr, brightnessEdit = nullptr;
  BOOL spinnersFound = FALSE;
  std::string thirdLine;
  long liveSpinners = 0;
};

// A user at the open dialog: look, then act.
struct User {
  DialogLook look;
  // May be null, and then Drive only looks. The tests here all set an action that ends the dialog.
  void (*act)(HWND dialog) = nullptr;
};

// Everything is read before the action runs, because the action ends the dialog and its spinners
// are released with it.
void Drive(HWND dialog, void* context) {
  User* user = static_cast<User*>(context);
  DialogLook& look = user->look;
  look.templateId = HeadlessDialogTemplateId(dialog);
  look.absoluteChecked = IsDlgButtonChecked(dialog, 1002) == BST_CHECKED;
  look.derivedChecked = IsDlgButtonChecked(dialog, 1003) == BST_CHECKED;
  // The second lookup is skipped when the first fails, so the spinner states mean something only
  // when this flag is true.
  look.spinnersFound = StandInSpinner(GetDlgItem(dialog, 1049), &look.contrast) &&
                       StandInSpinner(GetDlgItem(dialog, 1050), &look.brightness);
  look.contrastEdit = GetDlgItem(dialog, 1023);
  look.brightnessEdit = GetDlgItem(dialog, 1024);
  if (HeadlessControlCount(dialog) > 3) look.thirdLine = HeadlessWindowText(HeadlessControlAt(dialog, 3));
  look.liveSpinners = StandInLiveSpinners();
  if (user->act != nullptr) user->act(dialog);
}

void PressOk(HWND dialog) { HeadlessPressButton(dialog, IDOK); }
void PressCancel(HWND dialog) { HeadlessPressButton(dialog, IDCANCEL); }
void PressEscape(HWND dialog) { HeadlessPressEscape(dialog); }
void CloseBox(HWND dialog) { HeadlessCloseBox(dialog); }

void MoveSpinners(HWND dialog) {
  StandInSetSpinnerValue(GetDlgItem(dialog, 1049), 0.3f);
  StandInSetSpinnerValue(GetDlgItem(dialog, 1050), -0.75f);
}
void AbsoluteMovedOk(HWND dialog) {
  HeadlessClickRadio(dialog, 1002);
  MoveSpinners(dialog);
  HeadlessPressButton(dialog, IDOK);
}
void DerivedOk(HWND dialog) {
  HeadlessClickRadio(dialog, 1003);
  HeadlessPressButton(dialog, IDOK);
}
void AbsoluteMovedCancel(HWND dialog) {
  HeadlessClickRadio(dialog, 1002);
  MoveSpinners(dialog);
  HeadlessPressButton(dialog, IDCANCEL);
}
// Beyond what the dialog allows: the spinner keeps to its limits.
void PushPastLimitsOk(HWND dialog) {
  // The setup spinners run from -1 to 1, so 4.0 is saved as 1.0 and -4.0 as -1.0. No radio button
  // is clicked, so the mode stays as the dialog opened.
  StandInSetSpinnerValue(GetDlgItem(dialog, 1049), 4.0f);
  StandInSetSpinnerValue(GetDlgItem(dialog, 1050), -4.0f);
  HeadlessPressButton(dialog, IDOK);
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Module(), nullptr);
    hostWindow = CreateHostWindow(nullptr);
    ASSERT_NE(hostWindow, nullptr);
    filter = NewFilter();
    ASSERT_NE(filter, nullptr);
    StandInResetCoreCalls();
    // Taken before a test opens a dialog. Tests compare against this number rather than zero, so
    // spinners alive from elsewhere do not disturb them.
    spinnersBefore = StandInLiveSpinners();
  }
  // gtest calls this even when SetUp stopped at a failed assertion, which is why the members start
  // as null. The driver goes first, since it still points at a User from the finished test body.
  void TearDown() override {
    SetModalDriver(nullptr, nullptr);
    delete filter;
    DestroyWindow(hostWindow);
  }
  // Answers 1 for OK, 0 for any way of cancelling and -1 when the dialog could not be created. The
  // driver stays set afterwards, so the User must outlive any dialog opened before the next change
  // of driver.
  int RunSetup(User& user) {
    SetModalDriver(Drive, &user);
    return filter->ShowSetupDialog(hostWindow);
  }
  int RunAbout(User& user) {
    SetModalDriver(Drive, &user);
    return filter->ShowAboutBox(hostWindow);
  }

  HWND hostWindow = nullptr;
  ImageFilter* filter = nullptr;
  long spinnersBefore = 0;
};

TEST_F(DialogTest, SetupOpensWithNewFilterSettings) {
  User user;
  user.act = PressCancel;
  EXPECT_EQ(RunSetup(user), 0);
  const DialogLook& look = user.look;
  EXPECT_EQ(look.templateId, 102u);
  EXPECT_TRUE(look.derivedChecked);
  EXPECT_FALSE(look.absoluteChecked);
  ASSERT_TRUE(look.spinnersFound);
  for (const StandInSpinnerState* s : {&look.contrast, &look.brightness}) {
    EXPECT_EQ(s->value, 0.0f);
    EXPECT_EQ(s->lowest, -1.0f);
    EXPECT_EQ(s->highest, 1.0f);
    EXPECT_EQ(s->stepScale, 0.01f);
    EXPECT_EQ(s->editKind, 1);
  }
  EXPECT_EQ(look.contrast.edit, look.contrastEdit);
  EXPECT_EQ(look.brightness.edit, look.brightnessEdit);
  EXPECT_NE(look.contrastEdit, look.brightnessEdit);
  // One spinner for contrast and one for brightness were alive while the dialog was open.
  EXPECT_EQ(look.liveSpinners, spinnersBefore + 2);
  EXPECT_EQ(StandInLiveSpinners(), spinnersBefore);  // released on destroy
  EXPECT_EQ(StandInCoreCalls()->centerWindowCalls, 1);
  EXPECT_EQ(StandInCoreCalls()->lastCenteredOver, hostWindow);
}

// The cases form a chain on one filter and cannot be reordered. The first stores absolute 1 with
// 0.3 and -0.75; the second only clicks Derived, so the same spinner values come back with
// absolute 0; the third leaves that mode alone and pushes the values to 1 and -1, which the
// reopened dialog then shows.
TEST_F(DialogTest, SetupOkTakesRadioAndSpinnerValues) {
  const struct {
    const char* name;
    void (*act)(HWND);
    Settings expected;
  } cases[] = {
      {"absolute, spinners moved", AbsoluteMovedOk, {100, 1, 0.3f, -0.75f}},
      {"derived checked again", DerivedOk, {100, 0, 0.3f, -0.75f}},
      {"values kept within -1..1", PushPastLimitsOk, {100, 0, 1.0f, -1.0f}},
  };
  // Each run opens on what the run before stored.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    User user;
    user.act = c.act;
    EXPECT_EQ(RunSetup(user), 1);
    const Settings saved = Saved(filter);
    EXPECT_EQ(saved.absolute, c.expected.absolute);
    EXPECT_EQ(saved.contrast, c.expected.contrast);
    EXPECT_EQ(saved.brightness, c.expected.brightness);
    EXPECT_EQ(StandInLiveSpinners(), spinnersBefore);
  }
  User reopened;
  reopened.act = PressCancel;
  EXPECT_EQ(RunSetup(reopened), 0);
  EXPECT_TRUE(reopened.look.derivedChecked);
  EXPECT_EQ(reopened.look.contrast.value, 1.0f);
  EXPECT_EQ(reopened.look.brightness.value, -1.0f);
}

TEST_F(DialogTest, SetupReopensWithStoredSettings) {
  Settings stored{100, 1, -0.25f, 0.5f};
  ASSERT_EQ(filter->LoadSettings(&stored), 1);
  User user;
  user.act = PressOk;
  EXPECT_EQ(RunSetup(user), 1);
  EXPECT_TRUE(user.look.absoluteChecked);
  EXPECT_FALSE(user.look.derivedChecked);
  EXPECT_EQ(user.look.contrast.value, -0.25f);
  EXPECT_EQ(user.look.brightness.value, 0.5f);
  const Settings saved = Saved(filter);
  // Comparing bytes shows that OK without any change writes back exactly the record that was
  // loaded, version included.
  EXPECT_EQ(std::memcmp(&saved, &stored, sizeof saved), 0);
}

TEST_F(DialogTest, SetupCancelOrEscapeLeavesSettings) {
  Settings stored{100, 0, 0.125f, -0.5f};
  ASSERT_EQ(filter->LoadSettings(&stored), 1);
  // The first action changes the radio button and both spinners before cancelling, so it shows
  // that edits reach the settings only through OK. The other two leave without touching a control.
  for (void (*act)(HWND) : {AbsoluteMovedCancel, PressEscape, CloseBox}) {
    User user;
    user.act = act;
    EXPECT_EQ(RunSetup(user), 0);
    const Settings saved = Saved(filter);
    EXPECT_EQ(std::memcmp(&saved, &stored, sizeof saved), 0);
    EXPECT_EQ(StandInLiveSpinners(), spinnersBefore);
  }
}

// Without its module handle the module finds no template: both dialogs pass
// on the system's failure value and the settings stay as they were.
TEST_F(DialogTest, DialogsThatCannotBeCreatedPassOnTheFailure) {
  Settings stored{100, 1, 0.25f, -0.5f};
  ASSERT_EQ(filter->LoadSettings(&stored), 1);
  User user;
  user.act = AbsoluteMovedOk;
  ASSERT_EQ(CallLibraryEntry(Module(), DLL_PROCESS_DETACH), TRUE);
  EXPECT_EQ(RunSetup(user), -1);
  EXPECT_EQ(RunAbout(user), -1);
  // The module is shared by the tests of the program, so its handle has to be back before this
  // test ends.
  ASSERT_EQ(CallLibraryEntry(Module(), DLL_PROCESS_ATTACH), TRUE);
  EXPECT_EQ(user.look.templateId, 0u);  // no dialog was shown
  const Settings saved = Saved(filter);
  EXPECT_EQ(std::memcmp(&saved, &stored, sizeof saved), 0);
  EXPECT_EQ(StandInLiveSpinners(), spinnersBefore);

  // With the handle back the setup dialog works again for this filter.
  User again;
  again.act = DerivedOk;
  EXPECT_EQ(RunSetup(again), 1);
  // The spinner opens on the contrast loaded before the detach, so the failed attempts did not
  // disturb the filter.
  EXPECT_EQ(again.look.contrast.value, 0.25f);
  EXPECT_EQ(Saved(filter).absolute, 0);
}

TEST_F(DialogTest, AboutBoxEndsWithOneOnOkAndZeroOtherwise) {
  const struct {
    const char* name;
    void (*act)(HWND);
    int answer;
  } cases[] = {{"OK", PressOk, 1}, {"Escape", PressEscape, 0}, {"close box", CloseBox, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    User user;
    user.act = c.act;
    EXPECT_EQ(RunAbout(user), c.answer);
    EXPECT_EQ(user.look.templateId, 101u);
    EXPECT_EQ(user.look.thirdLine, filter->CopyrightText());
  }
  EXPECT_EQ(HeadlessCurrentCursor(), LoadCursorA(nullptr, IDC_ARROW));
  // SetUp cleared the counter, so three runs make exactly three centrings, one for each.
  EXPECT_EQ(StandInCoreCalls()->centerWindowCalls, 3);
  EXPECT_EQ(StandInCoreCalls()->lastCenteredOver, hostWindow);
}

}  // namespace
