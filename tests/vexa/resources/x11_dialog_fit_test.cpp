// The program's dialogs on a real screen: every registered dialog template
// too large for the screen (the FILE CONVERSION dialog on a screen 1280 or
// 1366 pixels wide among them) is opened under Xvfb and openbox, lies inside
// the screen with its frame and title bar, and scrolls without a scroll bar
// covering any control where the screen has room for the bar. Dialogs that
// fit are not opened: nothing scrolls there. scripts/test-x11.sh runs this
// program on Qt's xcb platform at both screen widths; the offscreen suite
// does not.
#include "platform/test.h"
#include "platform/x11_server.h"
#include "vexa/resources/resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const DWORD kWait = 10000;

// Only the controls the template makes: the program's procedures fill and
// size nothing here.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

LRESULT CALLBACK PlainMainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(hwnd, message, wparam, lparam);
}

TEST(X11DialogFit, DialogsLargerThanTheScreenShowEveryControlWhereTheScreenHasRoom) {
  TestGuiInit();
  ASSERT_TRUE(PlatformHasDisplay()) << "run on a display (QT_QPA_PLATFORM=xcb, DISPLAY set)";
  XServer x;
  ASSERT_TRUE(x.Ok()) << "no X server at DISPLAY";
  ASSERT_TRUE(TestPumpUntil([&] { return x.Item(x.Root(), "_NET_SUPPORTING_WM_CHECK") != 0; }, kWait))
      << "no window manager runs";
  VexaRegisterResources();
  WNDCLASS wc{};
  wc.lpfnWndProc = PlainMainProc;
  wc.lpszClassName = L"X11 DIALOG FIT";
  RegisterClass(&wc);
  HWND main = CreateWindowEx(0, L"X11 DIALOG FIT", L"VEXA 64", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, PlatformInstance(), nullptr);
  ASSERT_NE(main, nullptr);
  ShowWindow(main, SW_SHOW);
  const uint32_t xmain = (uint32_t)TestNativeWindow(main);
  ASSERT_TRUE(TestPumpUntil([&] { return x.Managed(xmain); }, kWait));
  const RECT screen = x.Screen();
  // The frame and title bar the window manager gives a window.
  const std::vector<uint32_t> frame = x.Items(xmain, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
  ASSERT_EQ(frame.size(), 4u);

  std::string scrolled;
  for (const DLGTEMPLATEDEF *t : TestRegisteredDialogs()) {
    if (t->style & WS_CHILD) continue;
    HWND dlg = CreateDialogParam(PlatformInstance(), t->name ? t->name : MAKEINTRESOURCE(t->id), main,
                                 PlainDialogProc, 0);
    ASSERT_NE(dlg, nullptr) << t->id;
    RECT client;
    GetClientRect(dlg, &client);
    const bool too_large = client.right + (LONG)(frame[0] + frame[1]) > screen.right ||
                           client.bottom + (LONG)(frame[2] + frame[3]) > screen.bottom;
    if (!too_large) {
      DestroyWindow(dlg);
      continue;
    }
    std::string name = std::to_string(t->id) + " ";
    for (const wchar_t *c = t->caption; c && *c; ++c) name += (char)(*c < 0x80 ? *c : '?');
    scrolled += name + "; ";
    EXPECT_EQ(ShownDialogMisfit(x, dlg, screen, kWait), "") << name;
    DestroyWindow(dlg);
  }
  std::printf("dialogs that scroll on a %ld x %ld screen: %s\n", (long)screen.right, (long)screen.bottom,
              scrolled.c_str());
  DestroyWindow(main);
  TestPump();
}

} // namespace
