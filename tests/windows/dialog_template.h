// Reads a dialog template out of a module's resources (as llvm-rc wrote it),
// in either the plain or the extended layout.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wintest {

struct TemplateControl {
  std::string className;  // predefined classes by name: "BUTTON", "EDIT", "STATIC", ...
  std::string text;
  int id = 0;             // as stored: 0xFFFF in a plain template stands for -1
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
  bool extended = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  std::string fontName;
  int fontSize = 0;
  std::vector<TemplateControl> controls;
};

// False when the module has no such dialog resource.
bool ReadDialogTemplate(HMODULE module, int dialogId, DialogTemplate* out);

}  // namespace wintest
