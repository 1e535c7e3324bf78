// Cursors: the system's standard ones are fixed objects; SetCursor records
// the current one so tests can see what a module asked for.
#include "window.h"

struct PlatformCursor {
  UINT id;
};

namespace {

PlatformCursor standardCursors[] = {{32512}, {32513}, {32514}};  // arrow, I-beam, wait
HCURSOR currentCursor = nullptr;

}  // namespace

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // Modules carry no cursor resources; only the system's cursors exist.
  if (instance || !IS_INTRESOURCE(name)) return nullptr;
  for (PlatformCursor& cursor : standardCursors)
    if (cursor.id == LOWORD(name)) return &cursor;
  return nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  HCURSOR previous = currentCursor;
  currentCursor = cursor;
  return previous;
}

HCURSOR HeadlessCurrentCursor() { return currentCursor; }
