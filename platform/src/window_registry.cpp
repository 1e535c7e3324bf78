// The list of live windows, so that every entry point can tell a window it
// made from a stale or foreign handle, as Windows validates its handles.
#include <cctype>
#include <new>

#include "window.h"

namespace {

// Head of a doubly linked list, newest window first.
PlatformWindow* liveWindows = nullptr;  // zero-initialised: no constructor runs
int liveWindowCount = 0;
PlatformWindow* innermostDialog = nullptr;

// The window must be on the list. One without a predecessor is the head, so the head moves on to
// its successor. The window's own links stay as they were, since its caller deletes it next.
void Unlink(PlatformWindow* window) {
  if (window->prevLive) window->prevLive->nextLive = window->nextLive;
  else liveWindows = window->nextLive;
  if (window->nextLive) window->nextLive->prevLive = window->prevLive;
  --liveWindowCount;
}

}  // namespace

PlatformWindow* NewWindow() {
  PlatformWindow* window = new (std::nothrow) PlatformWindow();
  if (!window) return nullptr;
  window->nextLive = liveWindows;
  if (liveWindows) liveWindows->prevLive = window;
  liveWindows = window;
  ++liveWindowCount;
  return window;
}

// Children go first, and the list is cleared so that the release function finds no freed children.
// The parent's list is not touched: whoever frees a child alone must take it out there first.
void FreeWindowTree(PlatformWindow* window) {
  for (PlatformWindow* child : window->children) FreeWindowTree(child);
  window->children.clear();
  if (window->releaseControlData) window->releaseControlData(window->controlData);
  Unlink(window);
  delete window;
}

// Only addresses are compared and the handle itself is never read, so a freed pointer can be
// passed. The cost grows with the number of live windows.
bool IsLiveWindow(HWND window) {
  if (!window) return false;
  for (PlatformWindow* w = liveWindows; w; w = w->nextLive)
    if (w == window) return true;
  return false;
}

bool IsLiveDialog(HWND window) { return IsLiveWindow(window) && window->isDialog; }

bool SameClass(const std::string& className, const char* other) {
  size_t i = 0;
  for (; i < className.size() && other[i]; ++i) {
    // tolower is undefined for negative values, which a plain char above 127 may be, hence the
    // casts.
    if (std::tolower(static_cast<unsigned char>(className[i])) !=
        std::tolower(static_cast<unsigned char>(other[i])))
      return false;
  }
  // Both names must end together: "Edit" against "EditBox" stops at i = 4 with 'B' left over, so
  // they differ.
  return i == className.size() && other[i] == '\0';
}

// When ids repeat, the first child in tab order wins.
PlatformWindow* FindControl(PlatformWindow* dialog, int id) {
  for (PlatformWindow* child : dialog->children)
    if (child->id == id) return child;
  return nullptr;
}

PlatformWindow* InnermostDialog() { return innermostDialog; }
void SetInnermostDialog(PlatformWindow* dialog) { innermostDialog = dialog; }

int HeadlessLiveWindows() { return liveWindowCount; }
BOOL HeadlessIsWindow(HWND window) { return IsLiveWindow(window) ? TRUE : FALSE; }
HWND HeadlessActiveDialog() { return innermostDialog; }
