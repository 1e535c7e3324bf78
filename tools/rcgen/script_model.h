// A resource script as rcgen understands it: strings and dialog templates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptString {
  uint32_t id;
  std::string text;
};

// The parser fills this by position, so reordering fields means changing its initializer too.
struct ScriptControl {
  std::string className;
  std::string text;
  int id;
  uint32_t style, exStyle;
  int x, y, cx, cy;
};

struct ScriptDialog {
  uint32_t id;
  std::string caption;
  uint32_t style, exStyle;
  int x, y, cx, cy;
  std::string fontName;
  // 0 means no FONT statement; the parser accepts sizes only from 1.
  int fontSize;
  std::vector<ScriptControl> controls;
};

struct ScriptResources {
  std::vector<ScriptString> strings;
  std::vector<ScriptDialog> dialogs;
};
