// Windows, their procedures and the message loop; sends across threads and
// the rule that a worker holding a lock while it sends cannot dead-lock.
#include "platform/process.h"
#include "platform/test.h"
#include "platform/thread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One record for each call of RecordingProc: the message, its parameters and the thread that ran
// the procedure. Tests use these to check both the order and the thread.
struct Seen {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  DWORD thread;
};
// These are globals because the window procedure has no per-test context; SetUp resets all three
// before each test.
std::vector<Seen> g_seen;
int g_paints = 0;
bool g_refuse_close = false;

// Records every message first, then handles a few. WM_PAINT fills the client area, WM_CLOSE can be
// refused, and WM_DESTROY posts quit code 5. WM_USER+1 returns wparam*2+lparam, so (20,2) gives 42
// and (1,1) gives 3. Everything else goes to DefWindowProc.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  g_seen.push_back(Seen{message, wparam, lparam, GetCurrentThreadId()});
  switch (message) {
  case WM_PAINT: {
    ++g_paints;
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint validate the region, so an UpdateWindow right after finds nothing
    // left to paint.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 128));
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_CLOSE:
    // Returning 0 without calling DefWindowProc keeps the window; the default handling would
    // destroy it.
    if (g_refuse_close) return 0;
    break;
  case WM_DESTROY: PostQuitMessage(5); return 0;
  case WM_USER + 1: return (LRESULT)(wparam * 2 + lparam);
  default: break;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

class WindowTest : public ::testing::Test {
protected:
  // CS_DBLCLKS is what lets the mouse test's second press arrive as a double-click message.
  void SetUp() override {
    TestGuiInit();
    g_seen.clear();
    g_paints = 0;
    g_refuse_close = false;
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
    wc.lpszClassName = L"TEST WINDOW";
    RegisterClass(&wc);
  }
  // Destroys any window that is left, runs what that queued, then drains the queue up to and
  // including WM_QUIT. This keeps a quit posted by WM_DESTROY from ending the next test's loop
  // early.
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    TestPump();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_QUIT) {
    }
    UnregisterClass(L"TEST WINDOW", nullptr);
  }
  HWND Create() {
    // The handle is kept in hwnd so that TearDown can destroy the window; 320 and 240 are the
    // outer width and height.
    hwnd = CreateWindowEx(0, L"TEST WINDOW", L"VEXA 64", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320, 240,
                          nullptr, nullptr, nullptr, nullptr);
    return hwnd;
  }
  bool SawMessage(UINT m) const {
    for (const Seen &s : g_seen)
      if (s.message == m) return true;
    return false;
  }
  // Copies of the matching records, in the order they were received.
  std::vector<Seen> Of(UINT m) const {
    std::vector<Seen> out;
    for (const Seen &s : g_seen)
      if (s.message == m) out.push_back(s);
    return out;
  }
  HWND hwnd = nullptr;
};

} // namespace

TEST_F(WindowTest, CreateSizePaintAndTheLoopUntilQuit) {
  ASSERT_NE(Create(), nullptr);
  // Creation messages are sent during CreateWindowEx, so they are recorded before it returns.
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen[0].message, (UINT)WM_CREATE);
  const CREATESTRUCT *cs = nullptr;
  std::vector<Seen> sizes = Of(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  RECT r;
  GetClientRect(hwnd, &r);
  // WM_SIZE carries the client width in the low word and the height in the high word.
  EXPECT_EQ(LOWORD(sizes.back().lparam), r.right);
  EXPECT_EQ(HIWORD(sizes.back().lparam), r.bottom);
  (void)cs;
  ShowWindow(hwnd, SW_SHOW);
  TestPump();
  EXPECT_GE(g_paints, 1) << "a shown window is painted through the loop";
  int before = g_paints;
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
  EXPECT_EQ(g_paints, before + 1) << "UpdateWindow paints at once";
  UpdateWindow(hwnd);
  EXPECT_EQ(g_paints, before + 1) << "a valid window is not painted again";
  MoveWindow(hwnd, 10, 10, 400, 300, TRUE);
  TestPump();
  GetClientRect(hwnd, &r);
  EXPECT_EQ(LOWORD(Of(WM_SIZE).back().lparam), r.right);
  // The close box: WM_CLOSE, then WM_DESTROY, whose quit ends the loop with its code.
  PostMessage(hwnd, WM_CLOSE, 0, 0);
  MSG msg;
  int guard = 0;
  // GetMessage returns 0 on WM_QUIT and leaves it in msg; guard stops the loop after 1000
  // messages.
  while (GetMessage(&msg, nullptr, 0, 0) && guard++ < 1000) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  EXPECT_EQ(msg.message, (UINT)WM_QUIT);
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_TRUE(SawMessage(WM_DESTROY));
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, CloseRefusedKeepsTheWindow) {
  ASSERT_NE(Create(), nullptr);
  // Set after Create, so that window creation is not affected.
  g_refuse_close = true;
  SendMessage(hwnd, WM_CLOSE, 0, 0);
  TestPump();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(SawMessage(WM_DESTROY));
}

TEST_F(WindowTest, KeysBecomeKeyDownAndCharacterThroughTranslate) {
  ASSERT_NE(Create(), nullptr);
  ShowWindow(hwnd, SW_SHOW);
  TestPump();
  // Cleared so that the indices below count only the key messages.
  g_seen.clear();
  TestKey(hwnd, 'A');
  // With the extra TRUE the key gives upper-case 'B', while 'A' without it gives lower-case 'a'.
  TestKey(hwnd, 'B', TRUE);
  TestKey(hwnd, VK_LEFT);
  TestPump();
  std::vector<Seen> downs = Of(WM_KEYDOWN), chars = Of(WM_CHAR);
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(downs[0].wparam, (WPARAM)'A');
  EXPECT_EQ(downs[2].wparam, (WPARAM)VK_LEFT);
  ASSERT_EQ(chars.size(), 2u) << "an arrow key gives no character";
  EXPECT_EQ(chars[0].wparam, (WPARAM)L'a');
  EXPECT_EQ(chars[1].wparam, (WPARAM)L'B');
  // Each character follows its own key.
  size_t first_char = 0, second_down = 0;
  // d counts key-downs, so second_down becomes the index of the second WM_KEYDOWN; first_char is
  // the index of the first WM_CHAR.
  for (size_t i = 0, d = 0; i < g_seen.size(); ++i) {
    if (g_seen[i].message == WM_CHAR && !first_char) first_char = i;
    if (g_seen[i].message == WM_KEYDOWN && d++ == 1) second_down = i;
  }
  EXPECT_LT(first_char, second_down);
  // Each of the three keys ends with its own key-up.
  EXPECT_EQ(Of(WM_KEYUP).size(), 3u);
}

TEST_F(WindowTest, MouseButtonsMovesAndDoubleClicks) {
  ASSERT_NE(Create(), nullptr);
  ShowWindow(hwnd, SW_SHOW);
  TestPump();
  g_seen.clear();
  TestMouseMove(hwnd, 15, 25);
  // The last argument picks the button: 0 gives the left-button messages and 1 the right-button
  // ones. A press with TRUE arrives as the double-click message instead of a down.
  TestMouseDown(hwnd, 30, 40, 0);
  TestMouseUp(hwnd, 30, 40, 0);
  TestMouseDown(hwnd, 30, 40, 0, TRUE);
  TestMouseUp(hwnd, 30, 40, 0);
  TestMouseDown(hwnd, 50, 60, 1);
  TestMouseUp(hwnd, 50, 60, 1);
  TestMouseDown(hwnd, 50, 60, 1, TRUE);
  TestMouseUp(hwnd, 50, 60, 1);
  TestPump();
  std::vector<UINT> order;
  // The range WM_MOUSEMOVE..WM_MBUTTONDBLCLK keeps only the mouse messages, so WM_CONTEXTMENU and
  // others do not break the order check.
  for (const Seen &s : g_seen)
    if (s.message >= WM_MOUSEMOVE && s.message <= WM_MBUTTONDBLCLK) order.push_back(s.message);
  std::vector<UINT> expected = {WM_MOUSEMOVE,     WM_LBUTTONDOWN, WM_LBUTTONUP,     WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                WM_RBUTTONDOWN,   WM_RBUTTONUP,   WM_RBUTTONDBLCLK, WM_RBUTTONUP};
  EXPECT_EQ(order, expected);
  std::vector<Seen> moves = Of(WM_MOUSEMOVE);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(LOWORD(moves[0].lparam), 15);
  EXPECT_EQ(HIWORD(moves[0].lparam), 25);
  std::vector<Seen> down = Of(WM_LBUTTONDOWN);
  EXPECT_TRUE(down[0].wparam & MK_LBUTTON);
  EXPECT_TRUE(SawMessage(WM_CONTEXTMENU)) << "a right button release asks for the context menu";
}

TEST_F(WindowTest, SendFromAWorkerRunsOnTheGuiThreadAndWaitsForTheResult) {
  ASSERT_NE(Create(), nullptr);
  // These are statics because the worker lambda has no captures.
  static HWND target;
  static std::atomic<LRESULT> result{0};
  target = hwnd;
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    result = SendMessage(target, WM_USER + 1, 20, 2);
    return 0;
  }, nullptr, 0, nullptr);
  // The send is served only while this thread pumps, so the test keeps pumping until the worker
  // has finished, with a limit of 10000.
  ASSERT_TRUE(TestPumpUntil([&] { return WaitForSingleObject(t, 0) == WAIT_OBJECT_0; }, 10000));
  CloseHandle(t);
  EXPECT_EQ(result.load(), 42);
  std::vector<Seen> user = Of(WM_USER + 1);
  ASSERT_EQ(user.size(), 1u);
  // The procedure ran on this thread and not on the worker.
  EXPECT_EQ(user[0].thread, GetCurrentThreadId());
}

TEST_F(WindowTest, WorkRunOnTheGuiThreadForAWorker) {
  static DWORD ran_on = 0;
  static BOOL after = FALSE;
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    // The callback sets ran_on only while after is still FALSE. This shows PlatformRunOnGuiThread
    // returns only once the work is done.
    PlatformRunOnGuiThread([](void *arg) { ran_on = *(DWORD *)arg == 0 ? GetCurrentThreadId() : 0; }, &after);
    after = TRUE;  // only once the GUI thread has run it
    return 0;
  }, nullptr, 0, nullptr);
  ASSERT_TRUE(TestPumpUntil([&] { return WaitForSingleObject(t, 0) == WAIT_OBJECT_0; }, 10000));
  CloseHandle(t);
  EXPECT_EQ(ran_on, GetCurrentThreadId());
  EXPECT_TRUE(after);
  // On the GUI thread it runs at once.
  int n = 0;
  // Called on the GUI thread, the work has run before the call returns, so n is already 1.
  PlatformRunOnGuiThread([](void *arg) { ++*(int *)arg; }, &n);
  EXPECT_EQ(n, 1);
}

TEST_F(WindowTest, WorkerHoldingALockWhileItSendsDoesNotDeadlockTheGuiThread) {
  ASSERT_NE(Create(), nullptr);
  static CRITICAL_SECTION lock;
  static HANDLE holding;
  static HWND target;
  static std::atomic<LRESULT> result{0};
  InitializeCriticalSection(&lock);
  holding = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  target = hwnd;
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    // The worker takes the lock and signals holding, then sends to the GUI thread, which by then
    // is blocked trying to enter the same lock.
    EnterCriticalSection(&lock);
    SetEvent(holding);
    result = SendMessage(target, WM_USER + 1, 1, 1); // answered while the GUI thread waits below
    LeaveCriticalSection(&lock);
    return 0;
  }, nullptr, 0, nullptr);
  // The GUI thread waits for the worker to hold the lock, then asks for the lock itself.
  ASSERT_EQ(WaitForSingleObject(holding, 10000), WAIT_OBJECT_0);
  // This blocks while the worker holds the lock and waits for its send. The test only finishes if
  // this wait serves the pending send, letting the worker leave; the result 3 is 1*2+1.
  EnterCriticalSection(&lock);
  LeaveCriticalSection(&lock);
  EXPECT_EQ(result.load(), 3);
  EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0) << "the GUI thread's wait on a thread serves sends too";
  CloseHandle(t);
  CloseHandle(holding);
  DeleteCriticalSection(&lock);
}

TEST_F(WindowTest, PostedMessagesKeepTheirOrderAndTimersTick) {
  ASSERT_NE(Create(), nullptr);
  g_seen.clear();
  // Five messages are posted from this thread and a sixth from the worker afterwards; the wparam
  // values 0..5 must arrive in that order.
  for (int i = 0; i < 5; ++i) PostMessage(hwnd, WM_USER + 2, (WPARAM)i, 0);
  static HWND target;
  target = hwnd;
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    PostMessage(target, WM_USER + 2, 5, 0);
    return 0;
  }, nullptr, 0, nullptr);
  // The worker is joined before pumping, so all six messages are already queued.
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  TestPump();
  std::vector<Seen> posted = Of(WM_USER + 2);
  ASSERT_EQ(posted.size(), 6u);
  for (size_t i = 0; i < posted.size(); ++i) EXPECT_EQ(posted[i].wparam, i);
  // The timer has a 5 ms interval; the test waits for at least two ticks, and each carries the id
  // 77 in wparam.
  EXPECT_EQ(SetTimer(hwnd, 77, 5, nullptr), 1u);
  EXPECT_TRUE(TestPumpUntil([&] { return Of(WM_TIMER).size() >= 2; }, 10000));
  EXPECT_EQ(Of(WM_TIMER)[0].wparam, 77u);
  EXPECT_TRUE(KillTimer(hwnd, 77));
  // The timer is already gone, so the second kill fails.
  EXPECT_FALSE(KillTimer(hwnd, 77));
}

TEST_F(WindowTest, MessageBoxFromAWorkerIsShownOnTheGuiThreadAndAnswered) {
  ASSERT_NE(Create(), nullptr);
  TestBoxResponderInstall(IDOK, TRUE);
  // The queued IDYES is the answer the worker's box receives.
  TestBoxResponderQueue(IDYES);
  static HWND owner;
  static std::atomic<int> answer{0};
  owner = hwnd;
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    // The type comes from MessageBoxTypeForCaption; for this caption the test expects MB_YESNO |
    // MB_ICONQUESTION.
    answer = MessageBox(owner, L"RETRACT PAPER?", L"Question", MessageBoxTypeForCaption(L"Question"));
    return 0;
  }, nullptr, 0, nullptr);
  // The GUI thread just waits for the worker: the box still gets shown.
  EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
  CloseHandle(t);
  EXPECT_EQ(answer.load(), IDYES);
  std::vector<TestBoxRecord> boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Question");
  EXPECT_EQ(boxes[0].text, L"RETRACT PAPER?");
  EXPECT_EQ(boxes[0].owner, hwnd);
  EXPECT_EQ(boxes[0].type, (UINT)(MB_YESNO | MB_ICONQUESTION));
  EXPECT_TRUE(boxes[0].on_gui_thread);
  TestBoxResponderRemove();
}

TEST_F(WindowTest, FocusAndDestroyedHandles) {
  ASSERT_NE(Create(), nullptr);
  // Giving focus sends WM_SETFOCUS to the window, which the record shows.
  SetFocus(hwnd);
  EXPECT_EQ(GetFocus(), hwnd);
  EXPECT_TRUE(SawMessage(WM_SETFOCUS));
  EXPECT_TRUE(SetWindowText(hwnd, L"VEXA 64 - RUN 7"));
  wchar_t title[64];
  // The return value is the length without the terminator: 15 characters.
  EXPECT_EQ(GetWindowText(hwnd, title, 64), 15);
  EXPECT_EQ(std::wstring(title), L"VEXA 64 - RUN 7");
  // A buffer of 5 holds 4 characters plus the terminator, so 4 is returned.
  EXPECT_EQ(GetWindowText(hwnd, title, 5), 4) << "cut to the buffer";
  SetWindowLongPtr(hwnd, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_USERDATA), 1234);
  HWND gone = hwnd;
  DestroyWindow(gone);
  EXPECT_FALSE(IsWindow(gone));
  // Destroying the focused window leaves no focus.
  EXPECT_EQ(GetFocus(), nullptr);
  // No procedure runs, so the result is 0 rather than the 3 that WM_USER+1 with (1,1) would give.
  EXPECT_EQ(SendMessage(gone, WM_USER + 1, 1, 1), 0) << "a stale handle reaches nobody";
  EXPECT_FALSE(PostMessage(gone, WM_USER + 1, 1, 1));
  EXPECT_EQ(CreateWindow(L"NO SUCH CLASS", L"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

TEST_F(WindowTest, WindowDataIsKeptPerWindowAndNameAndGoesWithTheWindow) {
  ASSERT_NE(Create(), nullptr);
  // A child edit control with id 7; destroying hwnd destroys it too.
  HWND edit = CreateWindowEx(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, hwnd, (HMENU)(INT_PTR)7, nullptr,
                             nullptr);
  ASSERT_NE(edit, nullptr);
  const double v = 0.1;
  // A null buffer with size 0 asks only for the stored size, which is 0 when nothing is set.
  EXPECT_EQ(PlatformGetWindowData(edit, L"value", nullptr, 0), 0u) << "nothing before it is set";
  ASSERT_TRUE(PlatformSetWindowData(edit, L"value", &v, sizeof v));
  // The same name on another window is kept separately.
  ASSERT_TRUE(PlatformSetWindowData(hwnd, L"value", "abc", 3));
  double got = 0;
  EXPECT_EQ(PlatformGetWindowData(edit, L"value", &got, sizeof got), sizeof v);
  EXPECT_EQ(got, v);
  char three[8] = {};
  // The full stored size, 3, is returned even though only 2 bytes fit; three was zero-filled, so
  // "ab" stays terminated.
  EXPECT_EQ(PlatformGetWindowData(hwnd, L"value", three, 2), 3u) << "the whole size, two bytes copied";
  EXPECT_STREQ(three, "ab");
  EXPECT_EQ(PlatformGetWindowData(edit, L"other", nullptr, 0), 0u) << "names are separate";
  // Set again: replaced, also from a worker (the call runs on the GUI thread).
  static HWND target;
  target = edit;
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    const double w = -2.5;
    return PlatformSetWindowData(target, L"value", &w, sizeof w) ? 0 : 1;
  }, nullptr, 0, nullptr);
  ASSERT_TRUE(TestPumpUntil([&] { return WaitForSingleObject(t, 0) == WAIT_OBJECT_0; }, 10000));
  CloseHandle(t);
  EXPECT_EQ(PlatformGetWindowData(edit, L"value", &got, sizeof got), sizeof got);
  EXPECT_EQ(got, -2.5);
  EXPECT_TRUE(PlatformRemoveWindowData(edit, L"value"));
  // The data is already removed, so a second remove finds nothing.
  EXPECT_FALSE(PlatformRemoveWindowData(edit, L"value"));
  EXPECT_EQ(PlatformGetWindowData(edit, L"value", &got, sizeof got), 0u);
  // Destroying the parent destroys the control: both lose their data, and a
  // stale handle takes none.
  ASSERT_TRUE(PlatformSetWindowData(edit, L"value", &v, sizeof v));
  HWND gone = hwnd;
  DestroyWindow(gone);
  // Both child and parent lose their data, and setting on the destroyed edit fails.
  EXPECT_EQ(PlatformGetWindowData(edit, L"value", nullptr, 0), 0u);
  EXPECT_EQ(PlatformGetWindowData(gone, L"value", nullptr, 0), 0u);
  EXPECT_FALSE(PlatformSetWindowData(edit, L"value", &v, sizeof v));
}

TEST_F(WindowTest, TheTextSerialChangesWithEverySettingAndEditOfTheText) {
  ASSERT_NE(Create(), nullptr);
  HWND edit = CreateWindowEx(0, WC_EDIT, L"1.5", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 80, 20, hwnd,
                             (HMENU)(INT_PTR)7, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  // The serial is nonzero for a live window and 0 once it is destroyed.
  DWORD seen = PlatformWindowTextSerial(edit);
  EXPECT_NE(seen, 0u);
  // Compares with the last value read, then stores the new one, so each check sees one step only.
  auto changed = [&]() {
    const DWORD now = PlatformWindowTextSerial(edit);
    const bool c = now != seen;
    seen = now;
    return c;
  };
  wchar_t t[16];
  GetWindowText(edit, t, 16);
  EXPECT_FALSE(changed()) << "reading leaves it";
  SetWindowText(edit, L"2.5");
  EXPECT_TRUE(changed());
  SetWindowText(edit, L"2.5");
  EXPECT_TRUE(changed()) << "the same text set again";
  SendMessage(edit, WM_SETTEXT, 0, (LPARAM)L"3");
  EXPECT_TRUE(changed());
  SendMessage(edit, EM_REPLACESEL, 0, (LPARAM)L"4");
  EXPECT_TRUE(changed());
  // Types into the control with id 7 under hwnd.
  TestType(hwnd, 7, L"3");
  EXPECT_TRUE(changed()) << "typed";
  SendMessage(edit, EM_SETMODIFY, FALSE, 0);
  EXPECT_FALSE(changed()) << "the modified mark is no change of the text";
  EXPECT_TRUE(SetWindowText(hwnd, L"VEXA 64 - RUN 8"));
  // Changing the parent's title leaves the edit's serial alone.
  EXPECT_FALSE(changed()) << "each window counts its own";
  DestroyWindow(hwnd);
  EXPECT_EQ(PlatformWindowTextSerial(edit), 0u);
}

namespace {
// FakeWinMain stores what it receives so the test can check it after PlatformRunWinMain returns;
// its 17 must come back as the result.
std::wstring g_cmd_args, g_cmd_line;
HINSTANCE g_instance;
int g_show;
int FakeWinMain(HINSTANCE instance, HINSTANCE, LPTSTR args, int show) {
  g_instance = instance;
  g_cmd_args = args;
  g_cmd_line = GetCommandLine();
  g_show = show;
  return 17;
}
} // namespace

TEST(EntryHelper, CallsWinMainWithTheQuotedCommandLineAndKeepsThePoint) {
  // An argument with a space in it, with argv ending in a null pointer.
  char a0[] = "/usr/bin/vexa", a1[] = "my work.vxw", a2[] = "-x";
  char *argv[] = {a0, a1, a2, nullptr};
  EXPECT_EQ(PlatformRunWinMain(3, argv, FakeWinMain), 17);
  // Each argv element is quoted and joined by spaces; the argument string is the same without
  // argv[0].
  EXPECT_EQ(g_cmd_line, L"\"/usr/bin/vexa\" \"my work.vxw\" \"-x\"");
  EXPECT_EQ(g_cmd_args, L"\"my work.vxw\" \"-x\"");
  EXPECT_EQ(g_instance, PlatformInstance());
  EXPECT_EQ(g_show, SW_SHOWDEFAULT);
  // The thread that called PlatformRunWinMain counts as the GUI thread.
  EXPECT_TRUE(PlatformIsGuiThread());
  // Qt takes the locale from the environment; numbers still use ".".
  wchar_t buf[16];
  // Formatting 2.5 with "%.1f" must give "2.5" with a point.
  swprintf(buf, 16, L"%.1f", 2.5);
  EXPECT_EQ(std::wstring(buf), L"2.5");
}
