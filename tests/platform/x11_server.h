// The X server seen from a test, through a connection of its own: the
// window manager's stacking, active window, owners and frames, the screen,
// and a person's clicks. For the tests that run under Xvfb and a window
// manager (scripts/test-x11.sh) on Qt's xcb platform.
#pragma once

#include "dialog_fit.h"
#include "platform/test.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
  // The window's own area (without frame and title bar), in root coordinates.
  RECT Inner(uint32_t w) {
    RECT r{0, 0, 0, 0};
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    xcb_translate_coordinates_reply_t *t =
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr);
    if (g && t) r = RECT{t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height};
    free(g);
    free(t);
    return r;
  }
  // A person's click of the left button at (x, y) on the screen: the X
  // server's test extension moves the pointer there and presses and
  // releases the button, so the window manager sees the click as it sees a
  // real one (and acts on it: a click on a window activates it). FALSE when
  // the server refused or has no test extension.
  bool Click(int x, int y) {
    return FakeInput(XCB_MOTION_NOTIFY, 0, x, y) && FakeInput(XCB_BUTTON_PRESS, 1, 0, 0) &&
           FakeInput(XCB_BUTTON_RELEASE, 1, 0, 0);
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

  // Asks the window manager to give `w` a client area of width x height,
  // as a pager does (_NET_MOVERESIZE_WINDOW); the window manager decides.
  void MoveResize(uint32_t w, uint32_t width, uint32_t height) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = Atom("_NET_MOVERESIZE_WINDOW");
    e.data.data32[0] = (1u << 10) | (1u << 11) | (2u << 12); // width and height given, from a pager
    e.data.data32[3] = width;
    e.data.data32[4] = height;
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   (const char *)&e);
    xcb_flush(c_);
  }

private:
  // One FakeInput request of the test extension ("XTEST", minor opcode 2):
  // an event of `type` with `detail` (the button; 0 for an absolute move)
  // at root position (x, y), sent as the protocol lays it out.
  bool FakeInput(uint8_t type, uint8_t detail, int x, int y) {
    static xcb_extension_t xtest = {"XTEST", 0};
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c_, &xtest);
    if (!ext || !ext->present) return false;
    struct {
      uint8_t major, minor;
      uint16_t length;
      uint8_t type, detail;
      uint8_t pad0[2];
      uint32_t time;
      xcb_window_t root;
      uint8_t pad1[8];
      int16_t x, y;
      uint8_t pad2[7];
      uint8_t device;
    } request{};
    static_assert(sizeof(request) == 36, "FakeInput is 36 bytes");
    request.type = type;
    request.detail = detail;
    request.time = XCB_CURRENT_TIME;
    request.root = root_;
    request.x = (int16_t)x;
    request.y = (int16_t)y;
    struct iovec parts[4]; // xcb uses the two before the request itself
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof(request);
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    const xcb_protocol_request_t kind = {2, &xtest, 2, 1}; // two parts, FakeInput, no reply
    xcb_void_cookie_t cookie{xcb_send_request(c_, XCB_REQUEST_CHECKED, parts + 2, &kind)};
    xcb_generic_error_t *error = xcb_request_check(c_, cookie);
    free(error);
    return error == nullptr;
  }

  xcb_connection_t *c_ = nullptr;
  xcb_window_t root_ = 0;
};

inline bool Inside(const RECT &r, const RECT &screen) {
  return r.right > r.left && r.left >= screen.left && r.top >= screen.top && r.right <= screen.right &&
         r.bottom <= screen.bottom;
}

inline std::string Show(const RECT &r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Shows dialog `dlg`, owned by a window on the screen, and waits until the
// window manager has framed it and it was fitted to the screen again with
// that frame. Returns what is wrong with how it lies on `screen` (not inside
// it, title bar included, or controls under a scroll bar where the screen
// has room), or empty when nothing is.
inline std::string ShownDialogMisfit(XServer &x, HWND dlg, const RECT &screen, DWORD wait) {
  ShowWindow(dlg, SW_SHOW);
  const uint32_t xdlg = (uint32_t)TestNativeWindow(dlg);
  if (!TestPumpUntil([&] { return x.Managed(xdlg); }, wait)) return "not managed by the window manager";
  TestPumpUntil([] { return false; }, 500); // the fit once the frame is known
  const bool inside = TestPumpUntil([&] { return Inside(x.Outer(xdlg), screen); }, wait);
  const std::string where = Show(x.Outer(xdlg)) + " on a screen " + Show(screen);
  if (!inside) return "not inside the screen: " + where;
  const std::string covered = CoveredByScrollBars(dlg, x.Outer(xdlg), screen);
  return covered.empty() ? "" : "under a scroll bar: " + covered + "at " + where;
}
