// The setup dialog's calls on its spinners, in the order it makes them. This
// program supplies its own GetISpinner and ReleaseISpinner, which take the
// place of the host's for the filter's objects linked in here, and writes
// down every call the filter makes on them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/module_entry.h"
#include "contrast/contrast_filter.h"
#include "host/core.h"
#include "platform/headless.h"

// The filter's objects are part of this program, so the test does a loader's work by hand: it
// registers these resources and calls DllMain for attach and detach.
extern "C" const ModuleResourceTable PlatformModuleResources;
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

// One list for all the recorders, so the order between the two spinners and the OK press shows
// too.
std::vector<std::string> calls;

std::string IdOf(HWND window) { return std::to_string(GetDlgCtrlID(window)); }

// Six significant digits hide the float's rounding: 0.01f prints as 0.01.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// The setters only write the call down. GetFloatValue answers the value given at construction, so
// what the filter sets never comes back to it.
class RecordingSpinner final : public ISpinnerControl {
 public:
  RecordingSpinner(std::string name, float value) : name_(std::move(name)), value_(value) {}
  float GetFloatValue() override {
    calls.push_back(name_ + ".GetFloatValue");
    return value_;
  }
  void SetStepScale(float scale) override {
    calls.push_back(name_ + ".SetStepScale(" + Number(scale) + ")");
  }
  void SetFloatValue(float value, int flag) override {
    calls.push_back(name_ + ".SetFloatValue(" + Number(value) + "," + std::to_string(flag) + ")");
  }
  void SetFloatLimits(float lowest, float highest, int flag) override {
    calls.push_back(name_ + ".SetFloatLimits(" + Number(lowest) + "," + Number(highest) + "," +
                    std::to_string(flag) + ")");
  }
  void AttachEdit(HWND edit, int kind) override {
    calls.push_back(name_ + ".AttachEdit(" + IdOf(edit) + "," + std::to_string(kind) + ")");
  }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  float value_;
};

// What the user leaves in the contrast (1049) and brightness (1050) spinners.
float contrastAtOk = 0.0f;
// Both values are copied when GetISpinner makes the spinner, so they must be set before the dialog
// opens.
float brightnessAtOk = 0.0f;

}  // namespace

// Outside the unnamed namespace because it must have external linkage to replace the host's. Each
// spinner is owned by the filter until it calls ReleaseISpinner.
ISpinnerControl* GetISpinner(HWND control) {
  const std::string name = "spinner" + IdOf(control);
  calls.push_back("GetISpinner(" + IdOf(control) + ")");
  return new RecordingSpinner(name, GetDlgCtrlID(control) == 1049 ? contrastAtOk : brightnessAtOk);
}

void ReleaseISpinner(ISpinnerControl* spinner) {
  auto* recording = static_cast<RecordingSpinner*>(spinner);
  // Null is written down as such and then deleted harmlessly, so a stray release shows as a
  // difference in the list rather than a crash.
  calls.push_back("ReleaseISpinner(" + (recording ? recording->Name() : "null") + ")");
  delete recording;
}

namespace {

// The marker splits the list into calls made while the dialog opens and calls caused by OK.
void PressOk(HWND dialog, void*) {
  calls.push_back("-- OK");
  HeadlessPressButton(dialog, IDOK);
}

TEST(SetupCalls, SpinnersAreSetUpReadAndReleasedInOrder) {
  HINSTANCE module = HeadlessRegisterModule(&PlatformModuleResources);
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(DllMain(module, DLL_PROCESS_ATTACH, nullptr), TRUE);
  HWND hostWindow = CreateHostWindow(nullptr);

  ContrastFilter filter;
  filter.settings.contrast = -0.25f;
  filter.settings.brightness = 0.5f;
  contrastAtOk = 0.75f;
  brightnessAtOk = -0.125f;
  calls.clear();
  SetModalDriver(PressOk, nullptr);
  EXPECT_EQ(filter.ShowSetupDialog(hostWindow), 1);
  SetModalDriver(nullptr, nullptr);

  // Each spinner is fully set up before the next is fetched, and both are read before either is
  // released.
  const std::vector<std::string> expected = {
      "GetISpinner(1049)",
      "spinner1049.AttachEdit(1023,1)",
      "spinner1049.SetFloatLimits(-1,1,0)",
      "spinner1049.SetFloatValue(-0.25,0)",
      "spinner1049.SetStepScale(0.01)",
      "GetISpinner(1050)",
      "spinner1050.AttachEdit(1024,1)",
      "spinner1050.SetFloatLimits(-1,1,0)",
      "spinner1050.SetFloatValue(0.5,0)",
      "spinner1050.SetStepScale(0.01)",
      "-- OK",
      "spinner1049.GetFloatValue",
      "spinner1050.GetFloatValue",
      "ReleaseISpinner(spinner1049)",
      "ReleaseISpinner(spinner1050)",
  };
  EXPECT_EQ(calls, expected);
  // Exact comparison works because 0.75 and -0.125 have exact binary forms. Both differ from the
  // starting settings, so they can only have come from the spinners.
  EXPECT_EQ(filter.settings.contrast, 0.75f);
  EXPECT_EQ(filter.settings.brightness, -0.125f);

  DestroyWindow(hostWindow);
  DllMain(module, DLL_PROCESS_DETACH, nullptr);
  HeadlessUnregisterModule(module);
}

}  // namespace
