/*
 * Runs a modal dialog call on the calling thread while a second thread polls for the dialog, hands
 * it to a callback and cancels it if it stays open. Both threads share one DriverState on
 * RunModal's stack, and its dialogReturned event tells the helper that the modal call is over.
 * RunModal joins the helper before it reads the flags, which also keeps that state alive for as
 * long as the helper uses it. The window helpers turn classes, texts and rectangles into values a
 * test can compare.
 */
#include "dialog_driver.h"

namespace wintest {
namespace {

constexpr DWORD kShowTimeoutMs = 10000;
constexpr DWORD kEndTimeoutMs = 3000;

struct DriverState {
  DWORD ownerThread;
  const std::function<void(HWND)>* drive;
  HANDLE dialogReturned;
  bool shown;
  bool endedByDrive;
};

BOOL CALLBACK FindShownDialog(HWND window, LPARAM found) {
  if (WindowClass(window) == "#32770" && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI DriverThread(LPVOID parameter) {
  DriverState* state = static_cast<DriverState*>(parameter);
  // The unsigned difference of two tick counts stays right even when the counter wraps between
  // them.
  const DWORD start = GetTickCount();
  HWND dialog = nullptr;
  while (!dialog && GetTickCount() - start < kShowTimeoutMs) {
    // This wait is both the 10 ms polling interval and the early way out: if the modal call
    // returns before a dialog was seen, shown stays false.
    if (WaitForSingleObject(state->dialogReturned, 10) == WAIT_OBJECT_0) return 0;
    EnumThreadWindows(state->ownerThread, FindShownDialog, reinterpret_cast<LPARAM>(&dialog));
  }
  if (!dialog) return 0;
  state->shown = true;
  (*state->drive)(dialog);
  // A timeout here leaves endedByDrive false for good, even when the cancel below then closes the
  // dialog.
  if (WaitForSingleObject(state->dialogReturned, kEndTimeoutMs) == WAIT_OBJECT_0) {
    state->endedByDrive = true;
    return 0;
  }
  // A dialog the driver left open is cancelled, then closed, so the test ends.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  if (WaitForSingleObject(state->dialogReturned, kEndTimeoutMs) == WAIT_OBJECT_0) return 0;
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  return 0;
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

DialogOutcome RunModal(const std::function<INT_PTR()>& open,
                       const std::function<void(HWND)>& drive) {
  DriverState state{GetCurrentThreadId(), &drive, CreateEventA(nullptr, TRUE, FALSE, nullptr),
                    false, false};
  HANDLE thread = CreateThread(nullptr, 0, DriverThread, &state, 0, nullptr);
  DialogOutcome outcome;
  outcome.answer = open();
  SetEvent(state.dialogReturned);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  CloseHandle(state.dialogReturned);
  outcome.shown = state.shown;
  outcome.endedByDrive = state.endedByDrive;
  return outcome;
}

HostWindow::HostWindow(int x, int y, int width, int height) {
  static const char kClassName[] = "WindowsSuiteHost";
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = HostWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassA(&windowClass);  // fails harmlessly when already registered
  window = CreateWindowExA(0, kClassName, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width,
                           height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

HostWindow::~HostWindow() {
  if (window) DestroyWindow(window);
}

std::string WindowClass(HWND window) {
  char name[64];
  const int length = GetClassNameA(window, name, sizeof name);
  return std::string(name, length > 0 ? length : 0);
}

std::string WindowText(HWND window) {
  char text[512];
  const int length = GetWindowTextA(window, text, sizeof text);
  return std::string(text, length > 0 ? length : 0);
}

RECT RectInParent(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  // Mapping from the null window means from screen coordinates; the count of 2 treats the RECT as
  // its two corner points.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

RECT DialogUnitsToPixels(HWND dialog, int x, int y, int cx, int cy) {
  // The dialog manager converts the position and the size each on its own,
  // so map them as two pairs rather than as corners.
  RECT placed = {x, y, cx, cy};
  MapDialogRect(dialog, &placed);
  // After mapping, right and bottom still hold a size, so {10, 20, 30, 40} becomes the corners
  // {10, 20, 40, 60}.
  return RECT{placed.left, placed.top, placed.left + placed.right, placed.top + placed.bottom};
}

}  // namespace wintest
