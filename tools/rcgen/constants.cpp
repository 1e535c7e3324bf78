/*
 * Turns the name of a window style, control style or button id into its number by walking one
 * fixed table and comparing spellings. The NAMED macro fills each entry with a constant's name and
 * value from the same word, so the two cannot drift apart.
 */
#include "constants.h"

#include <cstring>

#include "platform/win.h"

namespace {

struct NamedConstant {
  const char* name;
  long long value;
};

// `#x` gives the argument's spelling unexpanded, while the cast gets its value.
#define NAMED(x) {#x, static_cast<long long>(x)}
const NamedConstant kConstants[] = {
    NAMED(WS_OVERLAPPED), NAMED(WS_POPUP),     NAMED(WS_CHILD),       NAMED(WS_VISIBLE),
    NAMED(WS_DISABLED),   NAMED(WS_BORDER),    NAMED(WS_DLGFRAME),    NAMED(WS_CAPTION),
    NAMED(WS_SYSMENU),    NAMED(WS_GROUP),     NAMED(WS_TABSTOP),     NAMED(WS_THICKFRAME),
    NAMED(WS_MINIMIZEBOX), NAMED(WS_MAXIMIZEBOX), NAMED(WS_EX_TRANSPARENT),
    NAMED(DS_SETFONT),    NAMED(DS_MODALFRAME), NAMED(DS_3DLOOK),     NAMED(DS_CENTER),
    NAMED(BS_PUSHBUTTON), NAMED(BS_DEFPUSHBUTTON), NAMED(BS_CHECKBOX), NAMED(BS_AUTOCHECKBOX),
    NAMED(BS_RADIOBUTTON), NAMED(BS_AUTORADIOBUTTON), NAMED(BS_GROUPBOX),
    NAMED(SS_LEFT),       NAMED(SS_CENTER),    NAMED(SS_RIGHT),       NAMED(SS_ICON),
    NAMED(SS_BLACKFRAME), NAMED(SS_NOPREFIX),  NAMED(ES_LEFT),        NAMED(ES_AUTOHSCROLL),
    NAMED(IDOK),          NAMED(IDCANCEL),
};
#undef NAMED

}  // namespace

// The comparison is exact, case included. On an unknown name `*value` keeps what it held.
bool LookUpConstant(const std::string& name, long long* value) {
  for (const NamedConstant& constant : kConstants) {
    if (name == constant.name) {
      *value = constant.value;
      return true;
    }
  }
  return false;
}
