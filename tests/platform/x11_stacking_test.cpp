// Owned windows under a real X server with a window manager: the stacking and
// the active window the X server itself reports (_NET_CLIENT_LIST_STACKING,
// WM_TRANSIENT_FOR, _NET_ACTIVE_WINDOW) show that a panel stays above the
// main window when the main window is clicked, that a modal dialog and a
// question box over it stay above their owners, that Escape leaves a Yes/No
// box open, that the modal dialog is active again once the box is answered,
// that a click on the owner behind a modal dialog, box or file picker leaves
// that window the active one, and that the main window and dialogs too large
// or placed beyond the edge lie inside the screen, title bar included, with
// no control under a scroll bar where the screen has room. The clicks are a
// person's: the X server's test extension presses the button and the window
// manager acts on it. scripts/test-x11.sh starts Xvfb and openbox and runs
// this program on Qt's xcb platform at two screen sizes; the offscreen suite
// does not run it.
#include "platform/test.h"

#include "owned_windows.h"
#include "x11_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const int ID_GO = ID_OWNED_GO, ID_FIELD = ID_OWNED_FIELD;
const DLGITEMDEF *const kItems = kOwnedItems;
const DLGTEMPLATEDEF kDialogs[] = {
    {4901, nullptr, L"SIMULATION PANEL", WS_POPUP | WS_CAPTION, 10, 10, 160, 60, nullptr, 0, kItems, 2},
    {4902, nullptr, L"RIGID ROTOR OPTIONS DIALOG", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 40, 40, 200, 80, nullptr, 0,
     kItems, 2},
    {4903, nullptr, L"FILE CONVERSION DIALOG", WS_POPUP | WS_CAPTION, 0, 0, 1100, 120, nullptr, 0, kItems, 2},
    {4904, nullptr, L"LINE SHAPE", WS_POPUP | WS_CAPTION, 880, 20, 130, 120, nullptr, 0, kItems, 2},
};

// How long the window manager may take to answer: generous for a busy machine.
const DWORD kWait = 10000;

// Left-button clicks that reach the main window's procedure.
std::atomic<int> g_main_clicks{0};

LRESULT CALLBACK ClickCountingMainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_LBUTTONDOWN) ++g_main_clicks;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// Waits on a thread other than the GUI thread until `done()`, at most `ms`.
bool Until(const std::function<bool()> &done, DWORD ms) {
  for (DWORD waited = 0;; waited += 20) {
    if (done()) return true;
    if (waited >= ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class X11Stacking : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    TestGuiInit();
    PlatformRegisterDialogs(kDialogs, 4);
    PlatformRegisterDialogs(kFitDialogs, 3);
    WNDCLASS wc{};
    wc.lpfnWndProc = ClickCountingMainProc;
    wc.lpszClassName = L"X11 STACKING";
    RegisterClass(&wc);
  }
  void SetUp() override {
    ASSERT_TRUE(PlatformHasDisplay()) << "run on a display (QT_QPA_PLATFORM=xcb, DISPLAY set)";
    ASSERT_TRUE(x.Ok()) << "no X server at DISPLAY";
    ASSERT_TRUE(TestPumpUntil([&] { return x.Item(x.Root(), "_NET_SUPPORTING_WM_CHECK") != 0; }, kWait))
        << "no window manager runs";
    screen = x.Screen();
    // The main window opens inside the screen, its title bar included.
    main = CreateWindowEx(0, L"X11 STACKING", L"VEXA 64", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, PlatformInstance(), nullptr);
    ASSERT_NE(main, nullptr);
    ShowWindow(main, SW_SHOW);
    xmain = (uint32_t)TestNativeWindow(main);
    ASSERT_TRUE(TestPumpUntil([&] { return x.Managed(xmain); }, kWait));
    // A window mapped while the window manager is still starting up may be
    // left without the focus; the user then clicks it, here as a pager asks.
    if (!TestPumpUntil([&] { return x.Active() == xmain; }, 1000)) x.Activate(xmain);
    ASSERT_TRUE(TestPumpUntil([&] { return x.Active() == xmain; }, kWait));
    EXPECT_TRUE(TestPumpUntil([&] { return Inside(x.Outer(xmain), screen); }, kWait))
        << "main window " << Show(x.Outer(xmain)) << " on a screen " << Show(screen);
  }
  void TearDown() override {
    if (IsWindow(main)) DestroyWindow(main);
    TestPump();
  }
  XServer x;
  RECT screen{0, 0, 0, 0};
  HWND main = nullptr;
  uint32_t xmain = 0;
};

TEST_F(X11Stacking, DialogsPanelsAndBoxesStayAboveTheirOwnersAndFocusComesBack) {
  // A modeless panel belongs to the main window and stays above it when
  // the main window is clicked.
  HWND panel = CreateDialog(PlatformInstance(), MAKEINTRESOURCE(4901), main, OwnedDialogProc);
  ShowWindow(panel, SW_SHOW);
  const uint32_t xpanel = (uint32_t)TestNativeWindow(panel);
  ASSERT_TRUE(TestPumpUntil([&] { return x.Managed(xpanel); }, kWait));
  EXPECT_EQ(x.TransientFor(xpanel), xmain);
  x.Activate(xmain);
  EXPECT_TRUE(TestPumpUntil([&] { return x.Active() == xmain; }, kWait));
  TestPumpUntil([] { return false; }, 300); // the window manager restacks
  EXPECT_TRUE(x.Above(xpanel, xmain)) << "the panel fell behind the main window";

  // A modal dialog, and a question box asked over it with the main window
  // as its owner (as every box of the program is).
  int answer = 0;
  std::atomic<bool> box_checked{false};
  TestRunModal(MAKEINTRESOURCE(4902), main, OwnedDialogProc, 0, [&](HWND modal) {
    const uint32_t xmodal = (uint32_t)TestNativeWindow(modal);
    ASSERT_TRUE(TestPumpUntil([&] { return x.Managed(xmodal) && x.Active() == xmodal; }, kWait));
    EXPECT_EQ(x.TransientFor(xmodal), xmain);
    EXPECT_TRUE(x.Above(xmodal, xmain));
    SetFocus(GetDlgItem(modal, ID_FIELD));
    // The user's side of the box runs beside the box's own loop.
    std::thread user([&] {
      XServer ux;
      uint32_t xbox = 0;
      if (!Until(
              [&] {
                xbox = (uint32_t)TestShownBoxNativeWindow();
                return xbox != 0 && ux.Managed(xbox) && ux.Active() == xbox;
              },
              kWait)) {
        ADD_FAILURE() << "the box was not shown and made active";
        TestShownBoxAnswer(IDNO);
        return;
      }
      EXPECT_EQ(ux.TransientFor(xbox), xmodal) << "the box belongs to the modal dialog";
      EXPECT_TRUE(ux.Above(xbox, xmodal));
      EXPECT_TRUE(ux.Above(xmodal, xmain));
      // Escape changes nothing: the box stays, unanswered.
      TestShownBoxKey(VK_ESCAPE);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_EQ((uint32_t)TestShownBoxNativeWindow(), xbox) << "Escape answered the Yes/No box";
      box_checked = true;
      TestShownBoxAnswer(IDYES);
    });
    answer = MessageBox(main, L"QOR FILE VERSION [v5.6]\n\nCOPY PRMS TO CALC/FIT VALUES?", L"Question",
                        MB_YESNO | MB_ICONQUESTION);
    user.join();
    // The modal dialog is active again, above the main window, with the
    // keyboard focus where it was.
    EXPECT_TRUE(TestPumpUntil([&] { return x.Active() == xmodal; }, kWait)) << "active: " << x.Active();
    EXPECT_TRUE(x.Above(xmodal, xmain));
    EXPECT_EQ(GetFocus(), GetDlgItem(modal, ID_FIELD));
    EXPECT_TRUE(IsWindowEnabled(modal));
  });
  EXPECT_EQ(answer, IDYES);
  EXPECT_TRUE(box_checked);
  EXPECT_TRUE(TestPumpUntil([&] { return x.Active() == xmain; }, kWait)) << "the main window is active again";
  EXPECT_TRUE(x.Above(xpanel, xmain));

  DestroyWindow(panel);
}

// A dialog larger than the screen, and one placed beyond its right edge, lie
// inside it; one that scrolls grows by its scroll bar where the screen has
// room, so that no bar covers a control.
TEST_F(X11Stacking, DialogsFitTheScreenAndNoScrollBarCoversAControl) {
  for (int id : {4903, 4904, (int)ID_FIT_WIDE, (int)ID_FIT_TALL, (int)ID_FIT_BOTH}) {
    HWND dlg = CreateDialog(PlatformInstance(), MAKEINTRESOURCE(id), main, OwnedDialogProc);
    EXPECT_EQ(ShownDialogMisfit(x, dlg, screen, kWait), "") << id;
    DestroyWindow(dlg);
  }
}

// The modal windows a click on their owner must leave active.
enum class Modal { kDialog, kBox, kPicker };
struct ClickCase {
  const char *name;
  Modal kind;
  bool over_dialog; // opened over a modal dialog that runs over the main window
};
const ClickCase kClickCases[] = {
    {"modal dialog", Modal::kDialog, false},
    {"modal dialog over a modal dialog", Modal::kDialog, true},
    {"message box", Modal::kBox, false},
    {"message box over a modal dialog", Modal::kBox, true},
    {"file picker", Modal::kPicker, false},
    {"file picker over a modal dialog", Modal::kPicker, true},
};

// A point of window `target`'s own area, near one of its corners or at its
// middle, that no window of `others` (frames included) covers; {-1, -1}
// when there is none.
POINT FreePoint(XServer &x, uint32_t target, const std::vector<uint32_t> &others) {
  const RECT t = x.Inner(target);
  const POINT candidates[] = {{t.right - 30, t.bottom - 30}, {t.left + 30, t.bottom - 30}, {t.right - 30, t.top + 30},
                              {t.left + 30, t.top + 30}, {(t.left + t.right) / 2, (t.top + t.bottom) / 2}};
  for (const POINT &p : candidates) {
    bool covered = p.x <= t.left || p.y <= t.top;
    for (uint32_t o : others) {
      const RECT r = x.Outer(o);
      covered = covered || (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom);
    }
    if (!covered) return p;
  }
  return POINT{-1, -1};
}

// The user's side, on a thread of its own beside the loop of the modal
// window `shown()` names: waits until that window is active, clicks each
// window of `behind` (from the lowest up) where nothing covers it, and checks that the modal
// window is the active one again at once and stays it; then `close()`s it.
void ClickBehind(const std::string &name, const std::vector<uint32_t> &behind, const std::function<uint32_t()> &shown,
                 const std::function<void()> &close) {
  XServer ux;
  uint32_t xshown = 0;
  if (!Until([&] { return (xshown = (uint32_t)shown()) != 0 && ux.Managed(xshown) && ux.Active() == xshown; },
             kWait)) {
    ADD_FAILURE() << name << ": not shown and made active";
    close();
    return;
  }
  for (size_t i = 0; i < behind.size(); ++i) {
    const uint32_t target = behind[i];
    // The windows above the target: those after it, and the modal one.
    std::vector<uint32_t> above(behind.begin() + (long)i + 1, behind.end());
    above.push_back(xshown);
    const POINT p = FreePoint(ux, target, above);
    if (p.x < 0 && i > 0) continue; // a dialog the modal window hides wholly: nobody can click it
    EXPECT_TRUE(p.x >= 0 && ux.Click(p.x, p.y)) << name << ": no click at " << p.x << "," << p.y;
    // The window manager activates the clicked window; the modal one must
    // be active again at once and stay so.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(Until([&] { return ux.Active() == xshown; }, 2000))
        << name << ": the click left " << ux.Active() << " active, not " << xshown;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ux.Active(), xshown) << name;
    EXPECT_TRUE(ux.Above(xshown, target)) << name;
  }
  close();
}

// Opens the modal window of `kind` over `owner` and clicks the windows
// `behind` it while it runs.
void OpenAndClickBehind(const std::string &name, Modal kind, HWND owner, const std::vector<HWND> &behind) {
  std::vector<uint32_t> xbehind;
  for (HWND h : behind) xbehind.push_back((uint32_t)TestNativeWindow(h));
  if (kind == Modal::kDialog) {
    TestRunModal(MAKEINTRESOURCE(4902), owner, OwnedDialogProc, 0, [&](HWND modal) {
      const uint32_t xmodal = (uint32_t)TestNativeWindow(modal);
      SetFocus(GetDlgItem(modal, ID_FIELD));
      std::atomic<bool> done{false};
      std::thread user([&] {
        ClickBehind(name, xbehind, [xmodal] { return xmodal; }, [] {});
        done = true;
      });
      TestPumpUntil([&] { return done.load(); }, 4 * kWait);
      user.join();
      // The keyboard focus is where it was in the dialog.
      EXPECT_EQ(GetFocus(), GetDlgItem(modal, ID_FIELD)) << name;
    });
    return;
  }
  std::thread user([&] {
    if (kind == Modal::kBox) ClickBehind(name, xbehind, TestShownBoxNativeWindow, [] { TestShownBoxAnswer(IDOK); });
    else ClickBehind(name, xbehind, TestShownPickerNativeWindow, [] { TestShownPickerCancel(); });
  });
  if (kind == Modal::kBox) {
    MessageBox(owner, L"SIMULATION FILE SAVED", L"Info", MB_OK | MB_ICONINFORMATION);
  } else {
    wchar_t file[1024] = L"";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = L"VEXA WORK FILES (*.VXW)\0*.VXW\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = 1024;
    EXPECT_FALSE(GetOpenFileName(&ofn)) << name << ": the picker was cancelled";
  }
  user.join();
}

// A click on the owner of a modal window (a modal dialog of ours, a message
// box, a file picker) leaves the modal window active, as on a system where
// a modal dialog disables its owner; the click reaches nothing in the owner.
TEST_F(X11Stacking, AClickOnTheOwnerBehindAModalWindowLeavesTheModalWindowActive) {
  // The clicks are real: with a panel active, a click on the main window
  // makes it active and reaches its procedure.
  HWND panel = CreateDialog(PlatformInstance(), MAKEINTRESOURCE(4901), main, OwnedDialogProc);
  ShowWindow(panel, SW_SHOW);
  const uint32_t xpanel = (uint32_t)TestNativeWindow(panel);
  ASSERT_TRUE(TestPumpUntil([&] { return x.Managed(xpanel); }, kWait));
  x.Activate(xpanel);
  ASSERT_TRUE(TestPumpUntil([&] { return x.Active() == xpanel; }, kWait));
  const POINT p = FreePoint(x, xmain, {xpanel});
  g_main_clicks = 0;
  ASSERT_TRUE(p.x >= 0 && x.Click(p.x, p.y)) << "the X server takes no test clicks";
  EXPECT_TRUE(TestPumpUntil([&] { return x.Active() == xmain && g_main_clicks == 1; }, kWait));
  DestroyWindow(panel);
  TestPump();

  g_main_clicks = 0;
  for (const ClickCase &c : kClickCases) {
    if (!c.over_dialog) {
      OpenAndClickBehind(c.name, c.kind, main, {main});
      continue;
    }
    TestRunModal(MAKEINTRESOURCE(4902), main, OwnedDialogProc, 0, [&](HWND modal) {
      OpenAndClickBehind(c.name, c.kind, modal, {main, modal});
    });
  }
  TestPump();
  EXPECT_EQ(g_main_clicks, 0) << "a click reached the disabled main window";
}

} // namespace
