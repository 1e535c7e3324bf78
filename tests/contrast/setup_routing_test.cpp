// The module-wide pointer that routes the setup dialog's messages to its
// filter: it names the filter only while that filter's dialog is open, so a
// later dialog never reaches a filter that may be gone by then.
#include <gtest/gtest.h>

#include "common/module_entry.h"
#include "contrast/contrast_filter.h"
#include "host/core.h"
#include "platform/headless.h"

extern ContrastFilter* SetupFilter;
extern "C" const ModuleResourceTable PlatformModuleResources;
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

ContrastFilter* routedWhileOpen = nullptr;

void Note(HWND dialog, void* context) {
  routedWhileOpen = SetupFilter;
  HeadlessPressButton(dialog, *static_cast<int*>(context));
}

TEST(SetupRouting, NamesTheFilterOnlyWhileItsDialogIsOpen) {
  // The module's own resources, under a handle of their own, attached as the
  // system attaches the module (which registers the custom controls).
  HINSTANCE module = HeadlessRegisterModule(&PlatformModuleResources);
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(DllMain(module, DLL_PROCESS_ATTACH, nullptr), TRUE);
  HWND hostWindow = CreateHostWindow(nullptr);
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    ContrastFilter filter;
    routedWhileOpen = nullptr;
    SetModalDriver(Note, &button);
    EXPECT_EQ(filter.ShowSetupDialog(hostWindow), button == IDOK ? 1 : 0);
    EXPECT_EQ(routedWhileOpen, &filter);
    EXPECT_EQ(SetupFilter, nullptr);
  }
  SetModalDriver(nullptr, nullptr);
  DestroyWindow(hostWindow);
  DllMain(module, DLL_PROCESS_DETACH, nullptr);
  HeadlessUnregisterModule(module);
}

}  // namespace
