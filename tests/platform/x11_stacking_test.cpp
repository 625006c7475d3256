// Owned windows under a real X server with a window manager: the stacking and
// the active window the X server itself reports (_NET_CLIENT_LIST_STACKING,
// WM_TRANSIENT_FOR, _NET_ACTIVE_WINDOW) show that a panel stays above the
// main window when the main window is clicked, that a modal dialog and a
// question box over it stay above their owners, that Escape leaves a Yes/No
// box open, that the modal dialog is active again once the box is answered,
// and that the main window and dialogs too wide or placed beyond the edge lie
// inside a 1280 x 800 screen, title bar included. scripts/test-x11.sh starts
// Xvfb and openbox and runs this program on Qt's xcb platform; the offscreen
// suite does not run it.
#include "platform/test.h"

#include "owned_windows.h"

#include <xcb/xcb.h>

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

// What the X server says, through a connection of our own.
class XServer {
public:
  XServer() {
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~XServer() { xcb_disconnect(c_); }
  bool Ok() const { return root_ != 0; }
  xcb_window_t Root() const { return root_; }

  xcb_atom_t Atom(const char *name) {
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, (uint16_t)strlen(name), name), nullptr);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
  }
  // A property of 32-bit items (windows, cardinals).
  std::vector<uint32_t> Items(xcb_window_t w, const char *property) {
    std::vector<uint32_t> items;
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    if (r && r->format == 32) {
      const uint32_t *v = (const uint32_t *)xcb_get_property_value(r);
      items.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return items;
  }
  uint32_t Item(xcb_window_t w, const char *property) {
    std::vector<uint32_t> v = Items(w, property);
    return v.empty() ? 0 : v[0];
  }
  std::vector<uint32_t> Stacking() { return Items(root_, "_NET_CLIENT_LIST_STACKING"); }
  uint32_t Active() { return Item(root_, "_NET_ACTIVE_WINDOW"); }
  uint32_t TransientFor(uint32_t w) { return Item(w, "WM_TRANSIENT_FOR"); }
  bool Managed(uint32_t w) {
    std::vector<uint32_t> s = Stacking();
    return w != 0 && std::find(s.begin(), s.end(), w) != s.end() && Items(w, "_NET_FRAME_EXTENTS").size() == 4;
  }
  // `upper` lies above `lower` in the window manager's stacking.
  bool Above(uint32_t upper, uint32_t lower) {
    std::vector<uint32_t> s = Stacking();
    auto u = std::find(s.begin(), s.end(), upper), l = std::find(s.begin(), s.end(), lower);
    return u != s.end() && l != s.end() && u > l;
  }
  // The window with its frame and title bar, in root coordinates.
  RECT Outer(uint32_t w) {
    RECT r{0, 0, 0, 0};
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    xcb_translate_coordinates_reply_t *t =
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr);
    std::vector<uint32_t> e = Items(w, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    if (g && t && e.size() == 4)
      r = RECT{t->dst_x - (LONG)e[0], t->dst_y - (LONG)e[2], t->dst_x + g->width + (LONG)e[1],
               t->dst_y + g->height + (LONG)e[3]};
    free(g);
    free(t);
    return r;
  }
  RECT Screen() {
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, root_), nullptr);
    RECT r{0, 0, g ? g->width : 0, g ? g->height : 0};
    free(g);
    return r;
  }
  // Asks the window manager to activate `w` as a pager or a click does:
  // the window comes to the front.
  void Activate(uint32_t w) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = Atom("_NET_ACTIVE_WINDOW");
    e.data.data32[0] = 2; // source: a pager, on the user's behalf
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   (const char *)&e);
    xcb_flush(c_);
  }

private:
  xcb_connection_t *c_ = nullptr;
  xcb_window_t root_ = 0;
};

bool Inside(const RECT &r, const RECT &screen) {
  return r.right > r.left && r.left >= screen.left && r.top >= screen.top && r.right <= screen.right &&
         r.bottom <= screen.bottom;
}

std::string Show(const RECT &r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// How long the window manager may take to answer: generous for a busy machine.
const DWORD kWait = 10000;

class X11Stacking : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    TestGuiInit();
    PlatformRegisterDialogs(kDialogs, 4);
    RegisterOwnedMainClass(L"X11 STACKING");
  }
};

TEST_F(X11Stacking, DialogsPanelsAndBoxesStayAboveTheirOwnersAndFocusComesBack) {
  ASSERT_TRUE(PlatformHasDisplay()) << "run on a display (QT_QPA_PLATFORM=xcb, DISPLAY set)";
  XServer x;
  ASSERT_TRUE(x.Ok()) << "no X server at DISPLAY";
  ASSERT_TRUE(TestPumpUntil([&] { return x.Item(x.Root(), "_NET_SUPPORTING_WM_CHECK") != 0; }, kWait))
      << "no window manager runs";
  const RECT screen = x.Screen();

  // The main window opens inside the screen, its title bar included.
  HWND main = CreateWindowEx(0, L"X11 STACKING", L"VEXA 64", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, PlatformInstance(), nullptr);
  ASSERT_NE(main, nullptr);
  ShowWindow(main, SW_SHOW);
  const uint32_t xmain = (uint32_t)TestNativeWindow(main);
  ASSERT_TRUE(TestPumpUntil([&] { return x.Managed(xmain); }, kWait));
  // A window mapped while the window manager is still starting up may be
  // left without the focus; the user then clicks it, here as a pager asks.
  if (!TestPumpUntil([&] { return x.Active() == xmain; }, 1000)) x.Activate(xmain);
  ASSERT_TRUE(TestPumpUntil([&] { return x.Active() == xmain; }, kWait));
  EXPECT_TRUE(TestPumpUntil([&] { return Inside(x.Outer(xmain), screen); }, kWait))
      << "main window " << Show(x.Outer(xmain)) << " on a screen " << Show(screen);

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
      auto until = [](const std::function<bool()> &done) {
        for (int i = 0; i < (int)kWait / 20; ++i) {
          if (done()) return true;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
      };
      if (!until([&] {
            xbox = (uint32_t)TestShownBoxNativeWindow();
            return xbox != 0 && ux.Managed(xbox) && ux.Active() == xbox;
          })) {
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

  // A dialog wider than the screen, and one placed beyond its right edge,
  // lie inside it.
  for (int id : {4903, 4904}) {
    HWND dlg = CreateDialog(PlatformInstance(), MAKEINTRESOURCE(id), main, OwnedDialogProc);
    ShowWindow(dlg, SW_SHOW);
    const uint32_t xdlg = (uint32_t)TestNativeWindow(dlg);
    ASSERT_TRUE(TestPumpUntil([&] { return x.Managed(xdlg); }, kWait)) << id;
    EXPECT_TRUE(TestPumpUntil([&] { return Inside(x.Outer(xdlg), screen); }, kWait))
        << id << ": " << Show(x.Outer(xdlg)) << " on a screen " << Show(screen);
    DestroyWindow(dlg);
  }
  DestroyWindow(panel);
  DestroyWindow(main);
  TestPump();
}

} // namespace
