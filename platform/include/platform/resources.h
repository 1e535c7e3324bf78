// Module resources as the non-Windows platform layer holds them. The build
// generates one such table per module from the module's resource script, the
// same script llvm-rc compiles for Windows, so both builds share one source.
#pragma once

#ifndef _WIN32
#include "platform/win.h"

struct ResourceString {
  UINT id;
  const char* text;
};

struct ResourceControl {
  const char* className;  // "BUTTON", "STATIC", or a custom class such as "CustEdit"
  const char* text;       // "" when the control has none
  int id;
  DWORD style;            // final style, WS_CHILD | WS_VISIBLE included as the resource compiler adds them
  DWORD exStyle;
  short x, y, cx, cy;     // dialog units
};

struct ResourceDialog {
  UINT id;
  const char* caption;
  DWORD style;            // DS_SETFONT included when the template names a font
  DWORD exStyle;
  short x, y, cx, cy;     // dialog units
  const char* fontName;
  int fontSize;
  const ResourceControl* controls;  // in template order, which is the tab order
  int controlCount;
};

struct ModuleResourceTable {
  const ResourceString* strings;
  int stringCount;
  const ResourceDialog* dialogs;
  int dialogCount;
};

// Every module defines this symbol (generated); the platform layer finds it
// through the module handle, as Windows finds a module's resources.
#define PLATFORM_RESOURCE_SYMBOL "PlatformModuleResources"
#endif
