// A main window made as WinMainT makes it, for tests that drive it through
// the messages a click, a key or a menu choice sends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/test.h"
#include "vexa/core/links.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/resources.h"
#include "vexa/shell/main_window.h"

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestGuiInit();
    static bool registered = false;
    if (!registered) {
      ShellGuiHooksInstall();
      registered = InitApplication(PlatformInstance()) != 0;
    }
    ASSERT_TRUE(registered);
  }
  void SetUp() override {
    ShellLink = SHELLLINKDEF{};
    Win.HInstance = nullptr;
    ASSERT_TRUE(InitInstance(PlatformInstance(), SW_SHOW));
    Win.HInstance = PlatformInstance();
    TestPump();
  }
  void TearDown() override {
    if (IsWindow(Win.Parent_Hwnd)) DestroyWindow(Win.Parent_Hwnd);
    // Leftover modeless windows of this window's life.
    if (Dsp.MsgPostKill_Hwnd && IsWindow(Dsp.MsgPostKill_Hwnd)) DestroyWindow(Dsp.MsgPostKill_Hwnd);
    Dsp.MsgPostKill_Hwnd = nullptr;
    TestPump();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    ShellLink = SHELLLINKDEF{};
    Win.Parent_Hwnd = Win.ToolBar_Hwnd = Win.StatusBar_Hwnd = nullptr;
  }
  static std::wstring StatusText(int part) {
    TCHAR text[600] = {};
    SendMessage(Win.StatusBar_Hwnd, SB_GETTEXT, (WPARAM)part, (LPARAM)text);
    return text;
  }
};
