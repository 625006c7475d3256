// Owned windows: every dialog, panel and message box belongs to the window
// that opened it (its transient on a display), a modal dialog disables its
// owner but never the owner's other windows, a box asked over a disabled
// owner stands over the modal dialog that runs there, and top-level windows
// fit the free area of the screen. What a window manager makes of it is
// checked under a real X server by test_platform_x11 (scripts/test-x11.sh).
#include "platform/test.h"

#include "dialog_fit.h"
#include "owned_windows.h"

#include <gtest/gtest.h>

namespace {

const int ID_GO = ID_OWNED_GO, ID_FIELD = ID_OWNED_FIELD;
const DLGITEMDEF *const kPanelItems = kOwnedItems;
const DLGTEMPLATEDEF kOwnerDialogs[] = {
    {4801, nullptr, L"PANEL", WS_POPUP | WS_CAPTION, 10, 10, 120, 40, nullptr, 0, kPanelItems, 2},
    {4802, nullptr, L"MODAL", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 20, 20, 120, 40, nullptr, 0, kPanelItems, 2},
    // Wider than a 1280-pixel screen, and one placed beyond its right edge.
    {4803, nullptr, L"WIDE", WS_POPUP | WS_CAPTION, 0, 0, 1100, 60, nullptr, 0, kPanelItems, 2},
    {4804, nullptr, L"BEYOND", WS_POPUP | WS_CAPTION, 900, 10, 120, 40, nullptr, 0, kPanelItems, 2},
};

class OwnerTest : public ::testing::Test {
protected:
  void SetUp() override {
    TestGuiInit();
    PlatformRegisterDialogs(kOwnerDialogs, 4);
    PlatformRegisterDialogs(kFitDialogs, 3);
    RegisterOwnedMainClass(L"OWNER TEST");
    main_ = CreateWindowEx(0, L"OWNER TEST", L"MAIN", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, PlatformInstance(), nullptr);
    ASSERT_NE(main_, nullptr);
    ShowWindow(main_, SW_SHOW);
    g_owned_go = 0;
  }
  void TearDown() override {
    TestSetScreenArea(0, 0, 0, 0);
    TestBoxResponderRemove();
    if (IsWindow(main_)) DestroyWindow(main_);
    TestPump();
  }
  HWND main_ = nullptr;
};

TEST_F(OwnerTest, DialogsPanelsAndWindowsBelongToTheWindowThatOpenedThem) {
  HWND panel = CreateDialog(PlatformInstance(), MAKEINTRESOURCE(4801), main_, OwnedDialogProc);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(TestTransientOwner(panel), main_);
  // A dialog opened from a control of the panel belongs to the panel.
  HWND second = CreateDialog(PlatformInstance(), MAKEINTRESOURCE(4801), GetDlgItem(panel, ID_GO), OwnedDialogProc);
  EXPECT_EQ(TestTransientOwner(second), panel);
  HWND owned = CreateWindowEx(0, L"OWNER TEST", L"CHILD PLOT", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, main_, nullptr,
                              PlatformInstance(), nullptr);
  EXPECT_EQ(TestTransientOwner(owned), main_);
  EXPECT_EQ(TestTransientOwner(main_), nullptr) << "the main window belongs to nobody";
  // Destroying the owner takes its windows with it.
  DestroyWindow(panel);
  EXPECT_FALSE(IsWindow(second));
  EXPECT_TRUE(IsWindow(owned));
}

TEST_F(OwnerTest, AModalDialogDisablesItsOwnerButNotThePanelsTheOwnerOwns) {
  HWND panel = CreateDialog(PlatformInstance(), MAKEINTRESOURCE(4801), main_, OwnedDialogProc);
  ShowWindow(panel, SW_SHOW);
  TestRunModal(MAKEINTRESOURCE(4802), main_, OwnedDialogProc, 0, [&](HWND modal) {
    EXPECT_EQ(TestTransientOwner(modal), main_);
    EXPECT_FALSE(IsWindowEnabled(main_));
    EXPECT_TRUE(IsWindowEnabled(modal));
    EXPECT_TRUE(IsWindowEnabled(panel));
    TestClick(modal, ID_GO);
    EXPECT_EQ(g_owned_go, 1) << "the modal dialog takes clicks while its owner is disabled";
    TestCloseBox(main_);
    TestPump();
    EXPECT_TRUE(IsWindow(main_)) << "the disabled owner's close box did nothing";
    // A modal dialog asked for by the main window while this one runs stands
    // over this one and disables it in turn.
    TestRunModal(MAKEINTRESOURCE(4802), main_, OwnedDialogProc, 0, [&](HWND inner) {
      EXPECT_EQ(TestTransientOwner(inner), modal);
      EXPECT_FALSE(IsWindowEnabled(modal));
      EXPECT_FALSE(IsWindowEnabled(main_));
    });
    EXPECT_TRUE(IsWindowEnabled(modal));
    EXPECT_FALSE(IsWindowEnabled(main_));
  });
  EXPECT_TRUE(IsWindowEnabled(main_));
  TestClick(panel, ID_GO);
  EXPECT_EQ(g_owned_go, 2);
  DestroyWindow(panel);
}

TEST_F(OwnerTest, ABoxAskedOverADisabledOwnerStandsOverTheModalDialogThatRuns) {
  TestBoxResponderInstall(IDYES);
  MessageBox(main_, L"QUESTION", L"Question", MB_YESNO);
  TestRunModal(MAKEINTRESOURCE(4802), main_, OwnedDialogProc, 0, [&](HWND modal) {
    EXPECT_EQ(MessageBox(main_, L"COPY PRMS?", L"Question", MB_YESNO), IDYES);
    TestRunModal(MAKEINTRESOURCE(4802), modal, OwnedDialogProc, 0, [&](HWND inner) {
      MessageBox(main_, L"INNER", L"Question", MB_YESNO);
      EXPECT_EQ(TestBoxResponderRecords().back().over, inner);
    });
  });
  std::vector<TestBoxRecord> boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].over, main_);
  EXPECT_EQ(boxes[1].owner, main_) << "the program's owner is kept";
  EXPECT_NE(boxes[1].over, main_);
  EXPECT_NE(boxes[1].over, nullptr);
  EXPECT_NE(boxes[1].over, boxes[2].over);
}

TEST_F(OwnerTest, WindowsFitTheFreeAreaOfTheScreen) {
  TestSetScreenArea(0, 0, 1280, 800);
  // The default size fills the area, never more.
  HWND big = CreateWindowEx(0, L"OWNER TEST", L"BIG", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 1600, 1000,
                            nullptr, nullptr, PlatformInstance(), nullptr);
  ShowWindow(big, SW_SHOW);
  RECT r;
  GetWindowRect(big, &r);
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.right, 1280);
  EXPECT_LE(r.bottom, 800);
  DestroyWindow(big);
  // A dialog wider than the area keeps its dialog units and scrolls; one
  // placed beyond the edge is moved inside.
  for (int id : {4803, 4804}) {
    HWND dlg = CreateDialog(PlatformInstance(), MAKEINTRESOURCE(id), main_, OwnedDialogProc);
    ASSERT_NE(dlg, nullptr);
    RECT units{0, 0, id == 4803 ? 1100 : 120, 40};
    MapDialogRect(dlg, &units);
    ShowWindow(dlg, SW_SHOWNOACTIVATE);
    GetWindowRect(dlg, &r);
    EXPECT_GE(r.left, 0) << id;
    EXPECT_LE(r.right, 1280) << id;
    EXPECT_LE(r.bottom, 800) << id;
    RECT client;
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, units.right) << id;
    if (id == 4803) { EXPECT_GT(units.right, 1280); }
    TestClick(dlg, ID_GO);
    DestroyWindow(dlg);
  }
  EXPECT_EQ(g_owned_go, 2);
}

// A dialog larger than the area scrolls; its scroll bar takes no room from
// the controls along a side that fits: the dialog grows by the bar there.
TEST_F(OwnerTest, ScrolledDialogsGrowByTheirScrollBarsWhereTheScreenHasRoom) {
  const RECT area{0, 0, 1280, 800};
  TestSetScreenArea(area.left, area.top, area.right, area.bottom);
  for (int id : {ID_FIT_WIDE, ID_FIT_TALL, ID_FIT_BOTH}) {
    HWND dlg = CreateDialog(PlatformInstance(), MAKEINTRESOURCE(id), main_, OwnedDialogProc);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOWNOACTIVATE);
    TestPump();
    RECT outer, client;
    GetWindowRect(dlg, &outer);
    GetClientRect(dlg, &client);
    const RECT shown = TestVisibleClientRect(dlg);
    EXPECT_TRUE(outer.left >= 0 && outer.top >= 0 && outer.right <= 1280 && outer.bottom <= 800) << id;
    // The dialog does scroll along the side the area is too small for.
    if (id != ID_FIT_TALL) { EXPECT_LT(shown.right, client.right) << id; }
    if (id != ID_FIT_WIDE) { EXPECT_LT(shown.bottom, client.bottom) << id; }
    EXPECT_EQ(CoveredByScrollBars(dlg, outer, area), "") << id;
    // Fitted again when shown again, the dialog keeps its size.
    ShowWindow(dlg, SW_HIDE);
    ShowWindow(dlg, SW_SHOWNOACTIVATE);
    TestPump();
    RECT again;
    GetWindowRect(dlg, &again);
    EXPECT_EQ(again.right - again.left, outer.right - outer.left) << id;
    EXPECT_EQ(again.bottom - again.top, outer.bottom - outer.top) << id;
    DestroyWindow(dlg);
  }
}

} // namespace
