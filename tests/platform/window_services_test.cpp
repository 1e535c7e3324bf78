// The other services the modules call: messages to the host window, the
// system cursors and the local heap.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless.h"

namespace {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Received> received;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  received.push_back({window, message, wParam, lParam});
  if (message == WM_USER + 33) *reinterpret_cast<int*>(lParam) = 1;  // "abort" asked of the host
  return message == WM_USER + 32 ? 5 : 0;
}

TEST(HostWindow, GetsSentMessagesSynchronouslyAndItsDestroy) {
  received.clear();
  const int before = HeadlessLiveWindows();
  HWND host = CreateHostWindow(HostProc);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(HeadlessLiveWindows(), before + 1);
  EXPECT_EQ(GetParent(host), nullptr);
  EXPECT_EQ(GetDlgCtrlID(host), 0);

  EXPECT_EQ(SendMessageA(host, WM_USER + 32, 3, 9), 5);
  int flag = 0;
  EXPECT_EQ(SendMessageA(host, WM_USER + 33, 0, reinterpret_cast<LPARAM>(&flag)), 0);
  EXPECT_EQ(flag, 1);  // written before SendMessageA returned
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].window, host);
  EXPECT_EQ(received[0].wParam, 3u);
  EXPECT_EQ(received[0].lParam, 9);

  EXPECT_TRUE(DestroyWindow(host));
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[2].message, static_cast<UINT>(WM_DESTROY));
  EXPECT_EQ(HeadlessLiveWindows(), before);
  // A handle that is gone is refused everywhere.
  EXPECT_EQ(SendMessageA(host, WM_USER + 32, 0, 0), 0);
  EXPECT_FALSE(DestroyWindow(host));
  EXPECT_EQ(received.size(), 3u);

  // Without a procedure of its own, a host window closes on WM_CLOSE.
  HWND plain = CreateHostWindow(nullptr);
  SendMessageA(plain, WM_CLOSE, 0, 0);
  EXPECT_FALSE(HeadlessIsWindow(plain));
}

TEST(Cursors, OnlyTheSystemsExistAndSetCursorAnswersThePrevious) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(wait, nullptr);
  EXPECT_NE(arrow, wait);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);  // one object per cursor
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  int module = 0;
  EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(&module), IDC_ARROW), nullptr);

  SetCursor(arrow);
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(HeadlessCurrentCursor(), wait);
  EXPECT_EQ(SetCursor(arrow), wait);
  EXPECT_EQ(HeadlessCurrentCursor(), arrow);
}

TEST(LocalHeap, BlocksAreZeroedOnRequestAndCounted) {
  const long before = HeadlessLiveLocalBlocks();
  unsigned char* zeroed = static_cast<unsigned char*>(LocalAlloc(LPTR, 4096));
  ASSERT_NE(zeroed, nullptr);
  std::vector<unsigned char> zeros(4096, 0);
  EXPECT_EQ(std::memcmp(zeroed, zeros.data(), zeros.size()), 0);
  void* empty = LocalAlloc(LMEM_FIXED, 0);  // a block of its own even for 0 bytes
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(HeadlessLiveLocalBlocks(), before + 2);

  EXPECT_EQ(LocalFree(zeroed), nullptr);
  EXPECT_EQ(LocalFree(empty), nullptr);
  EXPECT_EQ(LocalFree(nullptr), nullptr);
  EXPECT_EQ(HeadlessLiveLocalBlocks(), before);
  EXPECT_EQ(LocalAlloc(0x0002 /* LMEM_MOVEABLE */, 16), nullptr);
  EXPECT_EQ(HeadlessLiveLocalBlocks(), before);
}

}  // namespace
