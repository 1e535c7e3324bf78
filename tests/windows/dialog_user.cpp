// Acts as a user at another program's dialog, from a process of its own
// under the same window system: waits for a dialog of another process to
// show, then does the steps given, in order, and exits 0 once they are done.
//
//   dialog_user.exe STEP...
//     caption:TEXT   the dialog's caption must be TEXT
//     type:ID=TEXT   control ID's text becomes TEXT, as when typed over it
//     click:ID       clicks button ID (a push button or a radio button)
//     shot:FILE.png  saves the dialog as drawn on the screen, frame included
//
// A dialog that does not show within the wait, or a step that fails, ends
// it with status 1 and one line saying which.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialog_driver.h"
#include "png/png_io.h"
#include "png/raster.h"
#include "system/system_io.h"

namespace {

constexpr DWORD kShowWaitMs = 30000;
constexpr DWORD kAnswerWaitMs = 5000;  // for each message sent to the dialog

// `raster` as a new PNG file at `path`, with the default options.
bool WritePngFile(const std::string& path, const Raster& raster, std::string* error) {
  FILE* file = OpenStream(path, "wb");
  if (file == nullptr) {
    *error = "cannot create " + path;
    return false;
  }
  const bool written =
      WritePngRows(file, path, raster, RasterRows(raster), PngWriteOptions(), error);
  if (std::fclose(file) != 0 && written) {
    *error = path + ": write failed";
    return false;
  }
  return written;
}

BOOL CALLBACK FindOthersDialog(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() && IsWindowVisible(window) &&
      wintest::WindowClass(window) == "#32770") {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForDialog() {
  const DWORD start = GetTickCount();
  HWND dialog = nullptr;
  while (dialog == nullptr && GetTickCount() - start < kShowWaitMs) {
    EnumWindows(FindOthersDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) Sleep(50);
  }
  return dialog;
}

bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerWaitMs,
                             &answer) != 0;
}

HWND Control(HWND dialog, const std::string& id) {
  return GetDlgItem(dialog, std::atoi(id.c_str()));
}

// The dialog's pixels as the screen shows them, into an RGB PNG.
bool Shoot(HWND dialog, const std::string& path, std::string* error) {
  RECT frame;
  if (!GetWindowRect(dialog, &frame)) return false;
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool copied = false;
  if (memory != nullptr && bitmap != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    copied = BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY) != 0;
    GdiFlush();
    SelectObject(memory, previous);
  }
  bool written = false;
  if (copied) {
    Raster raster;
    raster.Allocate(width, height, 3, 8);
    const unsigned char* pixel = static_cast<const unsigned char*>(bits);  // blue, green, red, unused
    for (size_t i = 0; i < raster.samples.size(); i += 3, pixel += 4) {
      raster.samples[i] = pixel[2];
      raster.samples[i + 1] = pixel[1];
      raster.samples[i + 2] = pixel[0];
    }
    written = WritePngFile(path, raster, error);
  } else {
    *error = "the screen could not be copied";
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return written;
}

bool Step(HWND dialog, const std::string& step, std::string* error) {
  const size_t colon = step.find(':');
  const std::string verb = step.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : step.substr(colon + 1);
  if (verb == "caption") {
    const std::string text = wintest::WindowText(dialog);
    if (rest == text) return true;
    *error = "the caption is \"" + text + "\"";
    return false;
  }
  if (verb == "type") {
    const size_t equals = rest.find('=');
    HWND control = Control(dialog, rest.substr(0, equals));
    if (control == nullptr || equals == std::string::npos) return false;
    const std::string text = rest.substr(equals + 1);
    return Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  if (verb == "click") {
    HWND button = Control(dialog, rest);
    return button != nullptr && Send(button, BM_CLICK, 0, 0);
  }
  if (verb == "shot") {
    SetForegroundWindow(dialog);
    Sleep(1000);  // drawn by its own process: give it the time to paint
    return Shoot(dialog, rest, error);
  }
  *error = "no such step";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  HWND dialog = WaitForDialog();
  if (dialog == nullptr) {
    std::fprintf(stderr, "dialog_user: no dialog showed within %lu s\n", kShowWaitMs / 1000);
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    std::string error;
    if (!Step(dialog, argv[i], &error)) {
      std::fprintf(stderr, "dialog_user: %s failed%s%s\n", argv[i], error.empty() ? "" : ": ",
                   error.c_str());
      return 1;
    }
  }
  return 0;
}
