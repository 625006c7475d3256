// The GUI thread, its message queue and loop, sends across threads, timers
// and the entry helper.
//
// Posted and input messages wait in one queue of the GUI thread. GetMessage
// takes them in order; when the queue is empty it gives a paint message for
// an invalid window, then the timers, and otherwise lets Qt wait for events
// (input, timers, wake-ups). Calls that other threads make on the GUI thread
// (sends) are run whenever the GUI thread looks at its queue, when Qt
// delivers a wake-up, and while the GUI thread waits in thread.h.
// While Qt runs a loop of its own (a message box, a menu, a picker) the
// wake-up also dispatches posted messages and paints, so windows stay alive.
#include "gui.h"

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/thread.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

int g_block_depth = 0;

namespace {

struct SentCall {
  std::function<void()> fn;
  bool done = false;
  std::mutex m;
  std::condition_variable cv;
};

std::mutex g_qmutex;
std::deque<MSG> g_queue;
std::deque<std::shared_ptr<SentCall>> g_sent;
bool g_quit = false;
int g_quit_code = 0;
std::atomic<DWORD> g_gui_tid{0};
std::atomic<bool> g_wake_pending{false};
thread_local int t_in_send = 0;
DWORD g_message_time = 0;

const QEvent::Type kWakeEvent = QEvent::Type(QEvent::User + 71);

class Waker : public QObject {
public:
  bool event(QEvent *e) override {
    if (e->type() != kWakeEvent) return QObject::event(e);
    g_wake_pending = false;
    ServeSentCalls();
    if (g_block_depth == 0) DispatchPendingOutsideLoop();
    return true;
  }
  static BOOL ServeSentCalls();
};
Waker *g_waker = nullptr;

BOOL Waker::ServeSentCalls() {
  BOOL ran = FALSE;
  for (;;) {
    std::shared_ptr<SentCall> call;
    {
      std::lock_guard<std::mutex> lock(g_qmutex);
      if (g_sent.empty()) break;
      call = g_sent.front();
      g_sent.pop_front();
    }
    ++t_in_send;
    call->fn();
    --t_in_send;
    {
      std::lock_guard<std::mutex> lock(call->m);
      call->done = true;
    }
    call->cv.notify_all();
    ran = TRUE;
  }
  return ran;
}

BOOL SentPending() {
  std::lock_guard<std::mutex> lock(g_qmutex);
  return g_sent.empty() ? FALSE : TRUE;
}

// Timers: one Qt timer per (window, id).
struct TimerRec {
  QTimer *timer;
  TIMERPROC proc;
  bool pending;
};
std::map<std::pair<HWND, UINT_PTR>, TimerRec> g_timers;
UINT_PTR g_next_timer_id = 0x7F00;

bool PopMessage(MSG *msg, bool remove) {
  std::lock_guard<std::mutex> lock(g_qmutex);
  if (g_queue.empty()) return false;
  *msg = g_queue.front();
  if (remove) g_queue.pop_front();
  return true;
}

bool PendingTimer(MSG *msg, bool remove) {
  for (auto &t : g_timers) {
    if (!t.second.pending) continue;
    if (remove) t.second.pending = false;
    *msg = MSG{t.first.first, WM_TIMER, t.first.second, (LPARAM)(void *)t.second.proc, GetTickCount(), {0, 0}};
    return true;
  }
  return false;
}

// Looks for the next message without waiting.
bool NextMessage(MSG *msg, bool remove) {
  Waker::ServeSentCalls();
  if (PopMessage(msg, remove)) return true;
  {
    std::lock_guard<std::mutex> lock(g_qmutex);
    if (g_quit) {
      *msg = MSG{nullptr, WM_QUIT, (WPARAM)g_quit_code, 0, GetTickCount(), {0, 0}};
      if (remove) g_quit = false;
      return true;
    }
  }
  HWND invalid = nullptr;
  if (AnyInvalidWindow(&invalid)) {
    *msg = MSG{invalid, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
    return true;
  }
  return PendingTimer(msg, remove);
}

} // namespace

bool GuiReady() { return g_gui_tid.load() != 0 && QCoreApplication::instance() != nullptr; }
bool OnGuiThread() { return g_gui_tid.load() == GetCurrentThreadId(); }
BOOL PlatformIsGuiThread(void) { return OnGuiThread() ? TRUE : FALSE; }
void PlatformRunOnGuiThread(void (*fn)(void *arg), void *arg) {
  RunOnGui([fn, arg] { fn(arg); });
}

void RequestWake() {
  if (!g_waker) return;
  if (!g_wake_pending.exchange(true)) QCoreApplication::postEvent(g_waker, new QEvent(kWakeEvent));
}

void RunOnGui(const std::function<void()> &fn) {
  if (OnGuiThread() || !GuiReady()) {
    fn();
    return;
  }
  auto call = std::make_shared<SentCall>();
  call->fn = fn;
  {
    std::lock_guard<std::mutex> lock(g_qmutex);
    g_sent.push_back(call);
  }
  RequestWake();
  PlatformWakeWaiters();
  std::unique_lock<std::mutex> lock(call->m);
  call->cv.wait(lock, [&] { return call->done; });
}

void QueueMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  {
    std::lock_guard<std::mutex> lock(g_qmutex);
    g_queue.push_back(MSG{hwnd, message, wparam, lparam, GetTickCount(), {0, 0}});
  }
  RequestWake();
}

void DispatchPendingOutsideLoop() {
  // Messages that arrived while Qt runs a loop of its own: run them now.
  MSG msg;
  int guard = 0;
  while (guard++ < 1000) {
    if (!PopMessage(&msg, true)) break;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  HWND invalid = nullptr;
  guard = 0;
  while (guard++ < 100 && AnyInvalidWindow(&invalid)) {
    MSG paint{invalid, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
    DispatchMessage(&paint);
    PlatformWindow *w = Win(invalid);
    if (w && w->invalid) w->invalid = false; // a procedure that does not validate
  }
  while (PendingTimer(&msg, true)) DispatchMessage(&msg);
}

namespace {
std::atomic<bool> g_has_display{false};
QtMessageHandler g_qt_handler = nullptr;

// Qt's notes that only say a display is missing; everything else passes on.
void QtMessageFilter(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (!g_has_display.load() && (message.contains("propagateSizeHints") || message.contains("XDG_RUNTIME_DIR not set")))
    return;
  if (g_qt_handler) g_qt_handler(type, context, message);
}

bool DisplayPlatform(const QString &name) { return name != "offscreen" && name != "minimal"; }
} // namespace

BOOL PlatformHasDisplay(void) { return g_has_display.load() ? TRUE : FALSE; }

void PlatformGuiInit(int argc, char **argv) {
  if (!QCoreApplication::instance()) {
    // The platform is known before the application exists (its notes come
    // while it is made): the environment names it, else Qt takes a display.
    const char *chosen = getenv("QT_QPA_PLATFORM");
    g_has_display = chosen == nullptr || DisplayPlatform(QString(chosen).section(':', 0, 0));
    g_qt_handler = qInstallMessageHandler(QtMessageFilter);
    // Qt keeps argc and argv for the life of the application: give it copies.
    static int s_argc = 0;
    static std::vector<std::string> s_args;
    static std::vector<char *> s_argv;
    for (int i = 0; argv && i < argc; ++i) s_args.push_back(argv[i] ? argv[i] : "");
    if (s_args.empty()) s_args.push_back("vexa");
    for (std::string &a : s_args) s_argv.push_back(a.data());
    s_argv.push_back(nullptr);
    s_argc = (int)s_args.size();
    new QApplication(s_argc, s_argv.data());
  }
  g_has_display = DisplayPlatform(QGuiApplication::platformName());
  if (g_waker) return; // ready already: keep the handlers the program installed since
  QApplication::setQuitOnLastWindowClosed(false);
  // One look everywhere: the controls are drawn and measured the same on a
  // desktop as offscreen, so what the tests see of a dialog is what a user sees.
  QApplication::setStyle("Fusion");
  // Qt takes the locale from the environment: keep "." as decimal point.
  PlatformInitLocale();
  g_gui_tid = GetCurrentThreadId();
  g_waker = new Waker;
  PlatformSetWaitService(g_gui_tid, &Waker::ServeSentCalls, &SentPending);
  SetMessageBoxHandler(GuiMessageBox);
}

int PlatformRunWinMain(int argc, char **argv, PlatformWinMainFunc win_main) {
  PlatformSetCommandLine(argc, argv);
  PlatformGuiInit(argc, argv);
  std::wstring args;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) args += L" ";
    args += PlatformQuoteArgument(PlatformFromUtf8(argv[i]));
  }
  return win_main(PlatformInstance(), nullptr, args.data(), SW_SHOWDEFAULT);
}

HINSTANCE PlatformInstance(void) {
  static int s_instance;
  return (HINSTANCE)(void *)&s_instance;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!OnGuiThread() && GuiReady()) {
    LRESULT r = 0;
    RunOnGui([&] { r = SendMessage(hwnd, message, wparam, lparam); });
    return r;
  }
  if (!Win(hwnd)) return 0;
  return CallProc(hwnd, message, wparam, lparam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd && !Win(hwnd)) return FALSE;
  QueueMessage(hwnd, message, wparam, lparam);
  return TRUE;
}

void PostQuitMessage(int code) {
  {
    std::lock_guard<std::mutex> lock(g_qmutex);
    g_quit = true;
    g_quit_code = code;
  }
  RequestWake();
}

BOOL GetMessage(LPMSG msg, HWND, UINT, UINT) {
  for (;;) {
    if (NextMessage(msg, true)) {
      g_message_time = msg->time;
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    if (!QCoreApplication::instance()) {
      Sleep(10);
      continue;
    }
    ++g_block_depth;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    --g_block_depth;
  }
}

BOOL PeekMessage(LPMSG msg, HWND, UINT, UINT, UINT remove) {
  if (QCoreApplication::instance()) {
    ++g_block_depth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --g_block_depth;
  }
  return NextMessage(msg, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG *msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  // The input layer keeps the character of the key in the upper half of lParam.
  wchar_t ch = (wchar_t)(((uint64_t)msg->lParam) >> 32);
  if (ch == 0) return FALSE;
  {
    std::lock_guard<std::mutex> lock(g_qmutex);
    // The character comes right after its key, before later input.
    g_queue.push_front(MSG{msg->hwnd, WM_CHAR, (WPARAM)ch, msg->lParam & 0xFFFFFFFF, msg->time, msg->pt});
  }
  return TRUE;
}

LRESULT DispatchMessage(const MSG *msg) {
  if (!msg) return 0;
  g_message_time = msg->time;
  if (msg->message == WM_TIMER && msg->lParam) {
    ((TIMERPROC)(void *)msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd || !Win(msg->hwnd)) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL InSendMessage(void) { return t_in_send > 0 ? TRUE : FALSE; }
DWORD GetMessageTime(void) { return g_message_time; }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms, TIMERPROC proc) {
  return OnGui<UINT_PTR>([&]() -> UINT_PTR {
    if (hwnd && !Win(hwnd)) return 0;
    if (!hwnd) id = ++g_next_timer_id;
    auto key = std::make_pair(hwnd, id);
    auto it = g_timers.find(key);
    if (it != g_timers.end()) {
      it->second.timer->start((int)ms);
      it->second.proc = proc;
      return hwnd ? 1 : id;
    }
    QTimer *t = new QTimer;
    g_timers[key] = TimerRec{t, proc, false};
    QObject::connect(t, &QTimer::timeout, [key] {
      auto f = g_timers.find(key);
      if (f == g_timers.end()) return;
      f->second.pending = true;
      RequestWake();
    });
    t->start((int)(ms == 0 ? 1 : ms));
    return hwnd ? 1 : id;
  });
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  return OnGui<BOOL>([&]() -> BOOL {
    auto it = g_timers.find(std::make_pair(hwnd, id));
    if (it == g_timers.end()) return FALSE;
    it->second.timer->stop();
    it->second.timer->deleteLater();
    g_timers.erase(it);
    return TRUE;
  });
}

// Drops the timers of a window that is being destroyed.
void KillWindowTimers(HWND hwnd) {
  for (auto it = g_timers.begin(); it != g_timers.end();) {
    if (it->first.first == hwnd) {
      it->second.timer->stop();
      it->second.timer->deleteLater();
      it = g_timers.erase(it);
    } else {
      ++it;
    }
  }
  std::lock_guard<std::mutex> lock(g_qmutex);
  for (auto it = g_queue.begin(); it != g_queue.end();) {
    if (it->hwnd == hwnd) it = g_queue.erase(it);
    else ++it;
  }
}
