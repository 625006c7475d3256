// Calls on the GUI thread for the GA update thread, through a hidden window
// of the GUI thread that runs what it is sent.
#include <atomic>

#include "platform/window.h"
#include "vexa/ga/gui/ga_dialogs.h"
#include "vexa/ga/gui/ga_gui_internal.h"
#include "vexa/records/win.h"

namespace {

const UINT kGaCallMsg = WM_APP + 0x47;
const TCHAR *const kGaCallClass = L"VEXA GA CALL";
std::atomic<HWND> call_hwnd{nullptr};

struct GaCall {
  void (*fn)(void *arg);
  void *arg;
};

LRESULT CALLBACK GaCallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kGaCallMsg) {
    GaCall *call = (GaCall *)lParam;
    call->fn(call->arg);
    return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void GaGuiCallWindow(void) {
  if (call_hwnd.load() != nullptr || !PlatformIsGuiThread()) return;
  WNDCLASS wc = {};
  wc.lpfnWndProc = GaCallProc;
  wc.hInstance = Win.HInstance;
  wc.lpszClassName = kGaCallClass;
  RegisterClass(&wc);
  call_hwnd = CreateWindowEx(0, kGaCallClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, Win.HInstance, nullptr);
}

void GaGuiThreadCall(void (*fn)(void *arg), void *arg) {
  HWND hwnd = call_hwnd.load();
  if (PlatformIsGuiThread() || hwnd == nullptr) {
    fn(arg);
    return;
  }
  GaCall call = {fn, arg};
  SendMessage(hwnd, kGaCallMsg, 0, (LPARAM)&call);
}
