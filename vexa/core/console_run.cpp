// Run control of the console programs: stop watcher, stop actions, input
// files, the lock of an output set, the output sets and the moves put in
// place through the set's journal (console_journal.h), stale temporaries of
// killed runs.
#include "vexa/core/console_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "vexa/core/console_journal.h"

using namespace console_journal;

namespace {

std::string g_program;
// Held while stop actions run and while a ConsoleStopGuard lives.
std::recursive_mutex &StopMutex() {
  static std::recursive_mutex m;
  return m;
}
std::map<int, std::function<void()>> &Actions() {
  static std::map<int, std::function<void()>> a;
  return a;
}
int g_next_id = 1;

void Watch(sigset_t set) {
  int sig = 0;
  while (sigwait(&set, &sig) != 0) {
  }
  {
    std::lock_guard<std::recursive_mutex> lock(StopMutex());
    std::map<int, std::function<void()>> &a = Actions();
    for (auto it = a.rbegin(); it != a.rend(); ++it) it->second();
    a.clear();
    fflush(stdout);
    fprintf(stderr, "%s: stopped by %s\n", g_program.c_str(), sig == SIGINT ? "SIGINT" : "SIGTERM");
    fflush(stderr);
    _exit(128 + sig);
  }
}

std::wstring Wide(const std::string &s) { return PlatformFromUtf8(s); }

// The pid of a scratch folder's name "<program>-<pid>-XXXXXX", or 0 when it
// has not that form.
long ScratchPid(const std::string &name) {
  const std::string prefix = g_program + "-";
  if (name.size() < prefix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0) return 0;
  std::string mid = name.substr(prefix.size());
  size_t dash = mid.find('-');
  if (dash == 0 || dash == std::string::npos || mid.size() - dash - 1 != 6 || dash > 9) return 0;
  long pid = 0;
  for (size_t i = 0; i < dash; i++) {
    if (mid[i] < '0' || mid[i] > '9') return 0;
    pid = pid * 10 + (mid[i] - '0');
  }
  return pid;
}

bool Gone(long pid) { return pid > 0 && kill((pid_t)pid, 0) != 0 && errno == ESRCH; }

// Whether the process `pid` runs on this machine. A zombie does not count:
// its files, and with them its locks, were closed when it died.
bool Live(long pid) {
  if (pid <= 0 || Gone(pid)) return false;
  char text[512] = {0};
  if (FILE *fp = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re")) {
    const size_t n = fread(text, 1, sizeof text - 1, fp);
    text[n] = 0;
    fclose(fp);
    // "<pid> (<comm>) <state> ...": the state follows the last ')'.
    if (const char *close = strrchr(text, ')')) {
      if (close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X')) return false;
    }
  }
  return true;
}

// The process `pid` that holds a lock, as the refusal names it: " (PROCESS
// 1234, qor OF THE USER alice)", the program and user where the system
// tells them.
std::string Holder(long pid) {
  std::string r = " (PROCESS " + std::to_string(pid);
  const std::string proc = "/proc/" + std::to_string(pid);
  char comm[64] = {0};
  if (FILE *fp = fopen((proc + "/comm").c_str(), "re")) {
    if (fgets(comm, sizeof comm, fp)) comm[strcspn(comm, "\n")] = 0;
    fclose(fp);
  }
  struct stat st;
  const bool user = stat(proc.c_str(), &st) == 0;
  if (comm[0]) r += std::string(", ") + comm;
  if (user) r += (comm[0] ? " OF THE USER " : ", OF THE USER ") + UserName(st.st_uid);
  return r + ")";
}

// The refusal of a run while another run holds the lock of the outputs
// `shown`, and the file names the process `pid`: named where it lives;
// else said plainly that the holder could not be told (0: no process id
// written; else one that runs on no process of this machine, such as a run
// on another machine of a network share).
std::string HeldBy(const std::string &shown, long pid) {
  std::string holder = " (ITS PROCESS COULD NOT BE TOLD)";
  if (Live(pid))
    holder = Holder(pid);
  else if (pid > 0)
    holder = " (ITS PROCESS COULD NOT BE TOLD: THE LOCK FILE NAMES PROCESS " + std::to_string(pid) +
             ", WHICH DOES NOT RUN ON THIS MACHINE)";
  return "THE OUTPUTS [" + shown + "] ARE BEING WRITTEN BY ANOTHER RUN" + holder +
         ": WAIT FOR IT TO END, THEN RUN AGAIN";
}

// The process id that the run holding a lock wrote into it (0 when none).
long LockPid(int fd) {
  char text[32] = {0};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  return n > 0 ? atol(text) : 0;
}

// The tests' seam of the lock (CONSOLE_TEST_LOCK_STEP_ENV): at `point` the
// run writes the point's name and a newline to the first descriptor the
// variable names and waits for a byte on the second; an end of the second
// (or any failure) ends the stepping for the rest of the run.
void LockStep(const char *point) {
  const char *v = getenv(CONSOLE_TEST_LOCK_STEP_ENV);
  int out = -1, in = -1;
  if (v == nullptr || sscanf(v, "%d,%d", &out, &in) != 2 || out < 0 || in < 0) return;
  const std::string line = std::string(point) + "\n";
  char byte;
  if (write(out, line.data(), line.size()) != (ssize_t)line.size() || read(in, &byte, 1) != 1)
    unsetenv(CONSOLE_TEST_LOCK_STEP_ENV);
}

// What one look at the lock name found.
enum class LockLook {
  kTaken,    // this run holds the lock
  kRefused,  // the run is refused, for the reason given
  kAgain,    // the name no longer leads to the file looked at: look again
  kBusy,     // a run holds it whose file names no live process (yet): look again a while
};

// A lock name that is no lock file (a symbolic link, no regular file, a
// file with other hard links): the refusal, "THE LOCK FILE [path] <what>;"
// and the step, its removal; where this user may not remove it (a folder's
// sticky bit) the user who may is named, as for the files of a set.
std::string NotALock(int dfd, const std::string &lock_name, const std::string &path, const std::string &what) {
  const std::string refusal = "THE LOCK FILE [" + path + "] " + what + "; ";
  unsigned owner = 0;
  const std::string denied = NotReplaceable(dfd, lock_name, path, false, &owner);
  if (denied.empty()) return refusal + "REMOVE IT";
  if (owner == geteuid())
    return refusal + denied + ": MAKE THE FOLDER WRITABLE AND REMOVE IT, OR CHOOSE ANOTHER OUTPUT NAME";
  return refusal + denied + ": LET THE USER " + UserName(owner) + " REMOVE IT OR CHOOSE ANOTHER OUTPUT NAME";
}

// Whether the file open as `fd` (its status into *st) serves as the lock
// of `lock_name`: a regular file of one link, so that the process id
// written into it lands nowhere else. Else false with *look: kAgain when
// it has no name any more (its run removed it since it was opened),
// kRefused (*why) when it is no lock file.
bool LockFile(int dfd, int fd, const std::string &lock_name, const std::string &path, struct stat *st,
              LockLook *look, std::string *why) {
  *look = LockLook::kRefused;
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    *why = NotALock(dfd, lock_name, path, "IS NO REGULAR FILE - NOT USED");
    return false;
  }
  if (st->st_nlink == 0) {
    *look = LockLook::kAgain;
    return false;
  }
  if (st->st_nlink > 1) {
    const std::string links = std::to_string((unsigned long)st->st_nlink);
    *why = NotALock(dfd, lock_name, path, "HAS " + links + " HARD LINKS - NOT USED");
    return false;
  }
  return true;
}

// The lock file `st`, open as `fd`, that a run holds (its lock refused
// this one): the answer holds only while the name still leads to that
// file; the run is named by the process id the file holds, and a file
// that names no live process is looked at again for a while (its run may
// not have written its id yet, or another user's run tries it for a
// moment with a shared lock).
LockLook HeldLook(int dfd, int fd, const std::string &lock_name, const struct stat &st, const std::string &shown,
                  std::string *why) {
  struct stat now;
  if (!StatAt(dfd, lock_name, &now) || !SameFile(st, now)) return LockLook::kAgain;
  const long pid = LockPid(fd);
  *why = HeldBy(shown, pid);  // (for a kBusy too: the refusal once the looks end)
  return Live(pid) ? LockLook::kRefused : LockLook::kBusy;
}

// Locks the file open as `fd` that the name `lock_name` led to with `op`
// (LOCK_EX, or LOCK_SH for another user's lock file), once it is seen to
// be a lock file (LockFile), the test seam's points `before` and `after`
// around the lock: kTaken when it is locked and the name still leads to
// it (*st its status, the descriptor kept); else the descriptor is closed
// and the answer is a run that holds it (HeldLook), a look again or a
// refusal (`failed` where the lock itself fails; "" for the error).
LockLook LockAt(int dfd, int fd, const std::string &lock_name, const std::string &path, const std::string &shown,
                int op, const char *before, const char *after, const std::string &failed, struct stat *st,
                std::string *why) {
  LockLook look;
  if (LockFile(dfd, fd, lock_name, path, st, &look, why)) {
    LockStep(before);
    if (flock(fd, op | LOCK_NB) == 0) {
      if (after) LockStep(after);
      struct stat now;
      if (StatAt(dfd, lock_name, &now) && SameFile(*st, now)) return LockLook::kTaken;
      look = LockLook::kAgain;
    } else if (errno == EWOULDBLOCK) {
      look = HeldLook(dfd, fd, lock_name, *st, shown, why);
    } else {
      *why = failed.empty() ? "THE LOCK FILE [" + path + "] CANNOT BE LOCKED: " + Err(errno) : failed;
      look = LockLook::kRefused;
    }
  }
  close(fd);
  return look;
}

// A lock file `lock_name` of another user that this user may not write
// (its run had a umask of 022; `seen` its status): whether a run holds it
// needs only reading, so it is opened for reading and tried with a shared
// lock, which any live run's lock refuses, also across a network share. A
// live run is named as for a lock this user may write; a lock no run holds
// is called that, with the step that clears it: removing it where this
// user may, else a run of its owner (which takes it over). Each answer
// holds for the file the name leads to when it is given: a file gone or
// replaced meanwhile is looked at again. Where the file cannot be read or
// locked for reading either, nothing can be told of a run.
LockLook OthersLock(int dfd, const std::string &lock_name, const std::string &path, const std::string &shown,
                    const struct stat &seen, std::string *why) {
  const int fd = openat(dfd, lock_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && (errno == ENOENT || errno == ELOOP)) return LockLook::kAgain;
  const std::string owner = UserName(seen.st_uid);
  const std::string unread = "THE LOCK FILE [" + path + "] OF THE USER " + owner + " MAY NOT BE WRITTEN BY THE USER " +
                             UserName(geteuid()) + ": WHEN NO RUN OF " + owner +
                             " WRITES THESE OUTPUTS, REMOVE IT AND RUN AGAIN (OR RUN AS " + owner + ")";
  if (fd < 0) {
    *why = unread;
    return LockLook::kRefused;
  }
  struct stat a;
  const LockLook look = LockAt(dfd, fd, lock_name, path, shown, LOCK_SH, "read", "shared", unread, &a, why);
  if (look != LockLook::kTaken) return look;
  close(fd);  // (which releases the shared lock at once)
  const std::string left = "THE LOCK FILE [" + path + "] OF THE USER " + UserName(a.st_uid) +
                           " IS HELD BY NO RUN (A RUN THAT ENDED LEFT IT) AND MAY NOT BE WRITTEN BY THE USER " +
                           UserName(geteuid());
  unsigned blocker = a.st_uid;
  const std::string denied = NotReplaceable(dfd, lock_name, path, false, &blocker);
  *why = denied.empty() ? left + ": REMOVE IT AND RUN AGAIN"
                        : left + "; " + denied + ": RUN " + g_program + " AS THE USER " + UserName(blocker) +
                              " (ITS RUN TAKES THE LOCK OVER) OR LET THAT USER REMOVE IT";
  return LockLook::kRefused;
}

// One look at the lock name `lock_name` of the folder `dfd`: the lock
// taken (*held its descriptor), the run refused, or a look again (*denied:
// this user's own file whose opening for writing was refused, kept from
// look to look). The file is opened without following a link, for writing
// (an existing one without O_CREAT, which a folder with the sticky bit may
// refuse for another user's file), and locked only when it is a regular
// file of one link; the lock counts only when the name still leads to the
// file once it is held (the run that held it removes it before it lets it
// go).
LockLook LookAtLock(int dfd, const std::string &lock_name, const std::string &path, const std::string &shown,
                    struct stat *denied, int *held, std::string *why) {
  bool made = false;
  int fd = openat(dfd, lock_name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    made = true;
    fd = openat(dfd, lock_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) return LockLook::kAgain;
  }
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP) {
      *why = NotALock(dfd, lock_name, path, "IS A SYMBOLIC LINK - NOT FOLLOWED");
      return LockLook::kRefused;
    }
    *why = "THE LOCK FILE [" + path + "] CANNOT BE MADE: " + Err(err);
    if (err != EACCES || made) return LockLook::kRefused;
    // The file there may not be written by this user: what the name holds
    // now is looked at (a file gone since, as its run ended, is looked for
    // again; so is a file of this user's own that its mode lets it write,
    // once: *denied remembers it, and a second refusal of it stands).
    LockStep("denied");
    struct stat a;
    if (!StatAt(dfd, lock_name, &a)) return errno == ENOENT ? LockLook::kAgain : LockLook::kRefused;
    if (a.st_uid != geteuid()) return OthersLock(dfd, lock_name, path, shown, a, why);
    if (!(a.st_mode & S_IWUSR) || SameFile(a, *denied)) return LockLook::kRefused;
    *denied = a;
    return LockLook::kAgain;
  }
  struct stat a;
  const LockLook look = LockAt(dfd, fd, lock_name, path, shown, LOCK_EX, "opened", nullptr, "", &a, why);
  if (look == LockLook::kTaken) *held = fd;
  return look;
}

// Removes the lock name `lock_name` of `dfd` as its run lets its lock `fd`
// go: only while the name still leads to that file. Where it was removed
// and another run has taken the name meanwhile (a user removed a lock
// file by hand), that run's lock stays.
void RemoveOwnLock(int dfd, const std::string &lock_name, int fd) {
  struct stat own, now;
  if (fstat(fd, &own) == 0 && StatAt(dfd, lock_name, &now) && SameFile(own, now))
    unlinkat(dfd, lock_name.c_str(), 0);
}

// The set of a held lock.
Set SetOf(int dir, const std::string &folder, const std::string &base, const std::vector<std::string> &names) {
  Set set;
  set.dir = dir;
  set.folder = folder;
  set.base = base;
  set.names.insert(names.begin(), names.end());
  return set;
}

}  // namespace

void ConsoleStopBegin(const char *program) {
  g_program = program ? program : "";
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(Watch, set).detach();
}

void ConsoleSetProgram(const char *program) { g_program = program ? program : ""; }

const char *ConsoleProgram(void) { return g_program.c_str(); }

int ConsoleAtStop(std::function<void()> action) {
  std::lock_guard<std::recursive_mutex> lock(StopMutex());
  int id = g_next_id++;
  Actions()[id] = std::move(action);
  return id;
}

void ConsoleStopCancel(int id) {
  std::lock_guard<std::recursive_mutex> lock(StopMutex());
  Actions().erase(id);
}

ConsoleStopGuard::ConsoleStopGuard() { StopMutex().lock(); }
ConsoleStopGuard::~ConsoleStopGuard() { StopMutex().unlock(); }

std::string ConsoleTempPrefix(void) { return "." + g_program + "-" + std::to_string((long)getpid()) + "-"; }
std::string ConsoleScratchPrefix(void) { return g_program + "-" + std::to_string((long)getpid()) + "-"; }

void ConsoleRemoveStale(const std::string &folder, bool folders) {
  std::string dir = folder.empty() ? std::string(".") : folder;
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Temporaries of a writer of no set: never a part of a set's commit.
  RemoveStale(fd, nullptr);
  DIR *d = folders ? fdopendir(fd) : nullptr;
  if (d == nullptr) {
    close(fd);
    return;
  }
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    struct stat st;
    if (StatAt(fd, name, &st) && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && Gone(ScratchPid(name))) {
      std::error_code ec;
      std::filesystem::remove_all(dir + "/" + name, ec);
    }
  }
  closedir(d);
}

std::string ConsoleFolderOf(const std::string &path) {
  size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return "";
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

bool ConsoleFolderWritable(const std::string &folder, std::string *why) {
  std::string dir = folder.empty() ? std::string(".") : folder;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (why) *why = "FOLDER [" + dir + "] DOES NOT EXIST";
    return false;
  }
  // (A temporary of no set: one that a kill leaves is removed as stale.)
  TCHAR path[4096];
  if (!PlatformTempFileName(Wide(dir).c_str(), Wide(ConsoleTempPrefix() + "0-").c_str(), path, 4096)) {
    const int err = errno;
    if (why) *why = "FOLDER [" + dir + "] TAKES NO NEW FILES: " + strerror(err);
    // A folder this user may not change: its owner and the step that works.
    if (why && (err == EACCES || err == EPERM))
      *why += " (IT BELONGS TO " + UserName(st.st_uid) + "): " +
              ReplaceAdvice("THE FOLDER [" + dir + "] MAY NOT BE CHANGED", st.st_uid);
    return false;
  }
  _wunlink(path);
  return true;
}


FILE *ConsoleOpenInput(const std::string &path, const char *mode, std::string *why) {
  PLATFORMINPUT info;
  const int fd = PlatformOpenInputNative(path, &info);
  if (fd < 0) {
    int err = errno;
    switch (info.kind) {
      case PLATFORM_INPUT_MISSING:
      case PLATFORM_INPUT_DANGLING:
        *why = "[" + path + "] DOES NOT EXIST";
        err = ENOENT;
        break;
      case PLATFORM_INPUT_FOLDER:
        *why = "[" + path + "] IS A FOLDER";
        err = EISDIR;
        break;
      case PLATFORM_INPUT_FIFO:
      case PLATFORM_INPUT_DEVICE:
      case PLATFORM_INPUT_SOCKET:
        *why = "[" + path + "] IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)";
        err = EINVAL;
        break;
      default:
        if (info.error != 0) err = info.error;
        *why = "[" + path + "] CANNOT BE READ: " + Err(err);
        break;
    }
    errno = err;
    return nullptr;
  }
  FILE *fp = fdopen(fd, mode ? mode : "rb");
  if (fp == nullptr) {
    int err = errno;
    *why = "[" + path + "] CANNOT BE READ: " + Err(err);
    close(fd);
    errno = err;
  }
  return fp;
}

bool ConsoleReadInput(const std::string &path, std::string *text, std::string *why) {
  text->clear();
  FILE *fp = ConsoleOpenInput(path, "rb", why);
  if (fp == nullptr) return false;
  char buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) text->append(buf, n);
  bool ok = !ferror(fp);
  int err = errno;
  fclose(fp);
  if (!ok) {
    *why = "[" + path + "] CANNOT BE READ: " + Err(err);
    errno = err;
  }
  return ok;
}

std::string ConsoleInputIsOutput(const std::string &input, const std::vector<std::string> &names) {
  long pid = 0;
  std::string mark;
  if (TempParts(BaseName(input), "", &pid, &mark) != kNoTemp && pid > 0) return input;
  struct stat in;
  if (stat(input.c_str(), &in) != 0) return "";
  for (const std::string &name : names) {
    struct stat st;
    if (stat(name.c_str(), &st) == 0 && st.st_dev == in.st_dev && st.st_ino == in.st_ino) return name;
  }
  return "";
}

ConsoleLock::ConsoleLock() : fd_(-1), dir_(-1), stop_id_(0) {}

ConsoleLock::~ConsoleLock() { Release(); }

std::string ConsoleLock::Journal(void) const { return Held() ? journal_ : std::string(); }

bool ConsoleLock::Take(const std::string &folder, const std::string &base, std::string *why,
                       const std::vector<std::string> &names) {
  Release();
  const std::string dir = folder.empty() ? std::string(".") : folder;
  const std::string lock_name = "." + base + ".lock";
  const std::string path = dir + "/" + lock_name;
  const std::string shown = (folder.empty() ? std::string() : folder + "/") + base + "*";
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) {
    *why = "THE FOLDER [" + dir + "] CANNOT BE OPENED: " + Err(errno);
    return false;
  }
  // Each look answers for the file the name leads to when it answers: a
  // file removed or replaced since it was opened (its run ended, another
  // began) is looked at again. A lock held while its file names no live
  // process is believed only after a second of looks: the run that holds
  // it writes its id at once, and another user's run tries it with a
  // shared lock only for a moment.
  const auto busy_for = std::chrono::seconds(1);
  std::chrono::steady_clock::time_point busy_since;
  bool busy = false;
  int looks = 0;
  struct stat denied = {};
  while (fd_ < 0) {
    int fd = -1;
    const LockLook look = LookAtLock(dfd, lock_name, path, shown, &denied, &fd, why);
    if (look == LockLook::kTaken) {
      fd_ = fd;
    } else if (look == LockLook::kBusy) {
      const auto now = std::chrono::steady_clock::now();
      if (!busy) busy_since = now;
      busy = true;
      if (now - busy_since >= busy_for) {
        close(dfd);
        return false;
      }
      LockStep("busy");
      usleep(10000);
    } else if (look == LockLook::kRefused || ++looks == 100) {
      if (look != LockLook::kRefused) *why = "THE LOCK FILE [" + path + "] CANNOT BE LOCKED: IT KEEPS BEING REPLACED";
      close(dfd);
      return false;
    }
  }
  LockStep("locked");
  // The holder's process id, for the message of a run refused meanwhile.
  std::string pid = std::to_string((long)getpid()) + "\n";
  if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) != (ssize_t)pid.size()) {
  }
  dir_ = dfd;
  folder_ = dir;
  base_ = base;
  names_.clear();
  for (const std::string &n : names) names_.push_back(BaseName(n));
  lock_name_ = lock_name;
  path_ = path;
  journal_ = dir + "/." + base + ".journal";
  const int held = fd_;
  stop_id_ = ConsoleAtStop([dfd, lock_name, held] { RemoveOwnLock(dfd, lock_name, held); });
  const std::string journal_name = "." + base + ".journal";
  Set set = SetOf(dir_, folder_, base_, names_);
  struct stat st;
  if (StatAt(dir_, journal_name, &st) || errno != ENOENT) {
    // Not cut by a stop either.
    ConsoleStopGuard guard;
    std::string note;
    if (!Recover(set, &note, why)) {
      Release();
      return false;
    }
    fprintf(stderr, "%s: %s\n", g_program.c_str(), note.c_str());
    fflush(stderr);
  }
  // Temporaries of ended runs of the set lie in the folder and beside the
  // files that links of the set lead to (there, only the set's own).
  std::set<std::string> elsewhere;
  if (DIR *d = fdopendir(openat(dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {
    while (dirent *e = readdir(d)) {
      std::string real, name = e->d_name;
      struct stat st;
      if (set.Has(name) && StatAt(dir_, name, &st) && S_ISLNK(st.st_mode) &&
          PlatformFollowLinks(dir + "/" + name, &real) && !InFolder(real, dir_))
        elsewhere.insert(FolderPart(real));
    }
    closedir(d);
  }
  for (const std::string &f : elsewhere) {
    int fd = open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    RemoveStale(fd, &set);
    close(fd);
  }
  // (With those of no set.)
  RemoveStale(dir_, &set);
  return true;
}

bool ConsoleLock::Replaceable(const std::vector<std::string> &targets, bool entries, std::string *why) const {
  if (!Held()) return true;
  Folders folders;
  for (const std::string &t : targets) {
    struct stat st;
    if (lstat(t.c_str(), &st) != 0) continue;
    std::string denied;
    unsigned owner = 0;
    // The entry itself, renamed or removed in the set's folder.
    if (entries) denied = NotReplaceable(dir_, BaseName(t), t, false, &owner);
    // The file it leads to, replaced in its folder, or written in place
    // where it has other hard links.
    std::string real;
    if (denied.empty() && PlatformFollowLinks(t, &real) && stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      const int dir = folders.Get(FolderPart(real));
      if (dir >= 0) denied = NotReplaceable(dir, BaseName(real), real == t ? t : real, st.st_nlink > 1, &owner);
    }
    if (denied.empty()) continue;
    *why = denied + ": " + ReplaceAdvice(denied, owner);
    return false;
  }
  return true;
}

void ConsoleLock::Release(void) {
  if (fd_ < 0) return;
  ConsoleStopCancel(stop_id_);
  stop_id_ = 0;
  // Removed while still locked: a run that opened the name before sees,
  // once it has the lock, that the name leads elsewhere now.
  RemoveOwnLock(dir_, lock_name_, fd_);
  close(fd_);
  close(dir_);
  fd_ = dir_ = -1;
  path_.clear();
  journal_.clear();
}

bool ConsoleMoveFiles(const ConsoleLock &lock, const std::vector<std::pair<std::string, std::string>> &moves,
                      std::string *why) {
  ConsoleStopGuard guard;
  if (!lock.Held()) {
    *why = "THE OUTPUTS ARE NOT LOCKED";
    return false;
  }
  const Set set = SetOf(lock.dir_, lock.folder_, lock.base_, lock.names_);
  std::vector<Step> steps;
  for (const auto &[from, to] : moves) {
    // Moves are renames of files of the set inside its folder.
    for (const std::string *p : {&from, &to})
      if (!p->empty() && (!set.Has(BaseName(*p)) || !InFolder(*p, set.dir))) {
        *why = "FAILED TO MOVE [" + from + "]: [" + *p + "] IS NO FILE OF THE OUTPUTS [" + set.Shown(set.base) + "*]";
        return false;
      }
    struct stat st;
    if (!StatAt(set.dir, BaseName(from), &st)) {
      if (to.empty()) continue;
      *why = "FAILED TO MOVE [" + from + "]: " + Err(errno);
      return false;
    }
    Step s;
    s.dir = set.dir;
    s.folder = set.folder;
    s.src = BaseName(from);
    if (to.empty()) {
      s.dst = FreshNameAt(set.dir, set.Mark());
      s.dst_trash = true;
      s.what = "REMOVE [" + from + "]";
    } else {
      s.dst = BaseName(to);
      s.what = "MOVE [" + from + "] TO [" + to + "]";
    }
    steps.push_back(s);
  }
  bool unchanged;
  return RunSteps(steps, &set, why, &unchanged);
}

ConsoleOutputs::ConsoleOutputs() : ConsoleOutputs(nullptr) {}

ConsoleOutputs::ConsoleOutputs(const ConsoleLock *lock) : lock_(lock), unchanged_(true) {
  stop_id_ = ConsoleAtStop([this] { RemoveTemporaries(); });
}

ConsoleOutputs::~ConsoleOutputs() {
  Abandon();
  ConsoleStopCancel(stop_id_);
}

namespace {

// Why `target` cannot be replaced ("" when it can): it leads to a folder or
// another non-file. *real is the file it leads to.
std::string NotReplaced(const std::string &target, std::string *real, struct stat *st, bool *exists) {
  *exists = false;
  if (!PlatformFollowLinks(target, real)) return "FAILED TO CREATE [" + target + "]: " + Err(errno);
  *exists = stat(real->c_str(), st) == 0;
  if (*exists && !S_ISREG(st->st_mode))
    return "[" + target + "] IS " + (S_ISDIR(st->st_mode) ? "A FOLDER" : "NO FILE") + " - NOT REPLACED";
  return "";
}

bool IsLink(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool HasOtherLinks(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

}  // namespace

// A temporary of a set written through a stream that sums its bytes as they
// go to the descriptor, so that the commit's journal has the new contents
// without reading them again (a write anywhere but at the end of what was
// summed leaves the sum to be taken at the commit).
struct SumFile {
  int fd;
  unsigned long long at = 0;  // the stream's position
  RunningSum sum;
  static ssize_t Write(void *cookie, const char *buf, size_t n) {
    SumFile *f = (SumFile *)cookie;
    size_t done = 0;
    while (done < n) {
      ssize_t w = write(f->fd, buf + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (w == 0) errno = ENOSPC;
        break;
      }
      done += (size_t)w;
    }
    f->sum.Add(buf, done, f->at);
    f->at += done;
    // Fewer bytes than asked mark the stream's error (errno tells why).
    return (ssize_t)done;
  }
  static int Seek(void *cookie, off64_t *offset, int whence) {
    SumFile *f = (SumFile *)cookie;
    off_t at = lseek(f->fd, (off_t)*offset, whence);
    if (at < 0) return -1;
    *offset = at;
    f->at = (unsigned long long)at;
    return 0;
  }
  static int Close(void *cookie) {
    SumFile *f = (SumFile *)cookie;
    int r = close(f->fd);
    delete f;
    return r;
  }
};

namespace {

// A stream over the new temporary `fd`: one that sums what it writes when
// `sum` (*sum the summing file, owned by the stream), else a plain one.
FILE *TempStream(int fd, const char *mode, bool sum, SumFile **sum_file) {
  *sum_file = nullptr;
  if (!sum) return fdopen(fd, mode ? mode : "wb");
  SumFile *f = new SumFile;
  f->fd = fd;
  cookie_io_functions_t io = {nullptr, &SumFile::Write, &SumFile::Seek, &SumFile::Close};
  FILE *fp = fopencookie(f, "wb", io);
  if (fp == nullptr) {
    delete f;
    return nullptr;
  }
  *sum_file = f;
  return fp;
}

}  // namespace

// The name the new contents of `target` are written under: its backup given
// to ReplaceThrough when that is a link or a file with other hard links.
std::string ConsoleOutputs::WrittenName(const std::string &target) const {
  for (const auto &[t, kept] : through_)
    if (t == target && (IsLink(kept) || HasOtherLinks(kept))) return kept;
  return target;
}

// The mark the temporaries of the set carry (that of no set without a lock).
std::string ConsoleOutputs::Mark(void) const {
  return lock_ && lock_->Held() ? "." + TempTag(lock_->base_) : std::string(kNoSetMark);
}

// Why a name cannot belong to the set of the lock ("" when it can).
std::string ConsoleOutputs::OutsideSet(const std::string &path) const {
  if (!lock_ || !lock_->Held()) return "";
  const Set set = SetOf(lock_->dir_, lock_->folder_, lock_->base_, lock_->names_);
  if (set.Has(BaseName(path)) && InFolder(path, set.dir)) return "";
  return "[" + path + "] IS NO FILE OF THE OUTPUTS [" + set.Shown(set.base) + "*] - NOT WRITTEN";
}

FILE *ConsoleOutputs::Open(const std::string &target, const char *mode) {
  if (FILE *fp = Stream(target)) return fp;
  std::string real;
  struct stat st;
  bool exists;
  why_ = OutsideSet(target);
  if (!why_.empty()) return nullptr;
  why_ = NotReplaced(WrittenName(target), &real, &st, &exists);
  if (!why_.empty()) return nullptr;
  // A file this user cannot replace is refused before its temporary is made.
  if (exists) {
    Folders folders;
    unsigned owner = 0;
    const int dir = folders.Get(FolderPart(real));
    const std::string denied = dir >= 0 ? NotReplaceable(dir, BaseName(real), real, st.st_nlink > 1, &owner) : "";
    if (!denied.empty()) {
      why_ = "FAILED TO REPLACE [" + target + "]: " + denied + ": " + ReplaceAdvice(denied, owner);
      return nullptr;
    }
  }
  ConsoleStopGuard guard;
  Entry e;
  e.target = target;
  int fd = CreateTemp(FolderPart(real), Mark(), &e.tmp);
  e.fd = fd;
  e.fp = fd >= 0 ? TempStream(fd, mode, lock_ && lock_->Held(), &e.sum) : nullptr;
  if (e.fp == nullptr) {
    int err = errno;
    if (fd >= 0) {
      close(fd);
      unlink(e.tmp.c_str());
    }
    why_ = "FAILED TO CREATE [" + target + "]: " + Err(err ? err : EACCES);
    return nullptr;
  }
  entries_.push_back(std::move(e));
  return entries_.back().fp;
}

FILE *ConsoleOutputs::Stream(const std::string &target) const {
  for (const Entry &e : entries_)
    if (e.target == target) return e.fp;
  return nullptr;
}

std::string ConsoleOutputs::TempPath(const std::string &target) const {
  for (const Entry &e : entries_)
    if (e.target == target) return e.tmp;
  return "";
}

bool ConsoleOutputs::Flush(const std::string &target) {
  FILE *fp = Stream(target);
  if (fp == nullptr) return false;
  // A write that failed before (a full disk) left its error in errno when
  // nothing has overwritten it since.
  const int earlier = errno;
  const bool flushed = fflush(fp) == 0;
  if (flushed && !ferror(fp)) return true;
  why_ = "FAILED TO WRITE [" + target + "]: " + Err(flushed ? earlier : errno);
  return false;
}

void ConsoleOutputs::Drop(const std::string &target) {
  ConsoleStopGuard guard;
  for (size_t i = 0; i < entries_.size(); i++)
    if (entries_[i].target == target) {
      if (entries_[i].fp) fclose(entries_[i].fp);
      unlink(entries_[i].tmp.c_str());
      entries_.erase(entries_.begin() + (long)i);
      break;
    }
  through_.erase(target);
}

bool ConsoleOutputs::Rename(const std::string &target, const std::string &other) {
  std::string real;
  struct stat st;
  bool exists;
  why_ = OutsideSet(other);
  if (!why_.empty()) return false;
  why_ = NotReplaced(other, &real, &st, &exists);
  if (!why_.empty()) return false;
  for (Entry &e : entries_)
    if (e.target == target) {
      // The temporary must lie beside the file the new name leads to: what
      // was written moves into a new one there.
      struct stat a, b;
      if (stat(FolderPart(e.tmp).c_str(), &a) != 0 || stat(FolderPart(real).c_str(), &b) != 0 || !SameFile(a, b)) {
        ConsoleStopGuard guard;
        std::string tmp;
        const bool written = e.fp == nullptr || (fflush(e.fp) == 0 && !ferror(e.fp));
        int to = written ? CreateTemp(FolderPart(real), Mark(), &tmp) : -1;
        int from = to >= 0 ? open(e.tmp.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        FILE *fp = from >= 0 && CopyRest(from, to) ? fdopen(to, "ab") : nullptr;
        int err = errno;
        if (from >= 0) close(from);
        if (fp == nullptr) {
          if (to >= 0) {
            close(to);
            unlink(tmp.c_str());
          }
          why_ = "FAILED TO WRITE [" + other + "]: " + (written ? Err(err) : std::string("A WRITE FAILED BEFORE"));
          return false;
        }
        if (e.fp) fclose(e.fp);
        unlink(e.tmp.c_str());
        e.fp = fp;
        e.fd = to;
        e.sum = nullptr;
        e.tmp = tmp;
      }
      e.target = other;
      through_.erase(target);
      return true;
    }
  why_ = "[" + target + "] WAS NOT WRITTEN";
  return false;
}

void ConsoleOutputs::RemoveOnCommit(const std::string &path) { removals_.push_back(path); }

void ConsoleOutputs::ReplaceThrough(const std::string &target, const std::string &kept) { through_[target] = kept; }

std::vector<std::string> ConsoleOutputs::Targets(void) const {
  std::vector<std::string> t;
  for (const Entry &e : entries_) t.push_back(e.target);
  return t;
}

bool ConsoleOutputs::Commit(void) {
  ConsoleStopGuard guard;
  unchanged_ = true;
  const bool journaled = lock_ && lock_->Held();
  std::vector<Step> steps;
  Folders folders;
  std::vector<std::string> removals = removals_;
  auto fail = [this](const std::string &why) {
    why_ = why;
    Abandon();
    return false;
  };
  // Every file complete, with the bits, owner and group of the file it
  // replaces, and on the disk before anything is replaced: a full disk or a
  // write error replaces nothing.
  for (Entry &e : entries_) {
    const std::string written = WrittenName(e.target);
    std::string real;
    struct stat st;
    bool exists;
    std::string why = NotReplaced(written, &real, &st, &exists);
    if (!why.empty()) return fail(why);
    const bool in_place = exists && st.st_nlink > 1;
    std::string sum;
    // (A file whose stream is closed was completed by an earlier Commit.)
    if (e.fp != nullptr) {
      int fd = e.fd;
      const int earlier = errno;
      const bool flushed = fflush(e.fp) == 0;
      bool ok = flushed && !ferror(e.fp);
      if (!ok && flushed) errno = earlier;
      struct stat written_st;
      if (ok && e.sum && fstat(fd, &written_st) == 0) sum = e.sum->sum.Contents((unsigned long long)written_st.st_size);
      if (ok && exists && !in_place) {
        // As a plain overwrite would leave it: set-id bits dropped; best
        // effort, as some file systems keep no owner or bits.
        if (fchown(fd, st.st_uid, st.st_gid) != 0) (void)!fchown(fd, (uid_t)-1, st.st_gid);
        (void)fchmod(fd, st.st_mode & 0777);
      }
      if (ok && fsync(fd) != 0 && errno != EINVAL) ok = false;
      int err = errno;
      if (fclose(e.fp) != 0 && ok) ok = false, err = errno;
      e.fp = nullptr;
      e.sum = nullptr;
      e.fd = -1;
      if (!ok) return fail("FAILED TO WRITE [" + e.target + "]: " + Err(err));
    }
    Step s;
    s.kind = in_place ? 'C' : 'R';
    s.src_temp = true;
    s.src_sum = sum;
    s.src = BaseName(e.tmp);
    s.dst = BaseName(real);
    s.folder = FolderPart(real);
    s.what = "REPLACE [" + e.target + "]";
    // The journal names files of the set's folder only: a target that is a
    // link is written through it, and the step names the link, from which
    // the folder it leads to is found again.
    if (journaled && IsLink(written)) s.via = BaseName(written);
    s.dir = journaled && s.via.empty() ? lock_->dir_ : folders.Get(s.folder);
    struct stat tmp, folder;
    if (s.dir < 0 || !StatAt(s.dir, s.src, &tmp) ||
        stat(FolderPart(e.tmp).c_str(), &folder) != 0 || fstat(s.dir, &st) != 0 || !SameFile(folder, st))
      return fail("FAILED TO REPLACE [" + e.target + "]: ITS TEMPORARY IS NOT BESIDE THE FILE IT REPLACES");
    steps.push_back(s);
    if (written != e.target) {
      // The backup, written through, takes the target's name again.
      struct stat k;
      if (lstat(written.c_str(), &k) != 0) return fail("FAILED TO REPLACE [" + e.target + "]: " + Err(errno));
      Step back;
      back.src = BaseName(written);
      back.dst = BaseName(e.target);
      back.folder = FolderPart(e.target);
      back.dir = journaled ? lock_->dir_ : folders.Get(back.folder);
      back.what = "REPLACE [" + e.target + "]";
      steps.push_back(back);
      removals.erase(std::remove(removals.begin(), removals.end(), written), removals.end());
    }
  }
  for (const std::string &r : removals) {
    struct stat st;
    if (lstat(r.c_str(), &st) != 0) continue;
    if (!OutsideSet(r).empty()) return fail("FAILED TO REMOVE " + OutsideSet(r));
    Step s;
    s.src = BaseName(r);
    s.folder = FolderPart(r);
    s.dir = journaled ? lock_->dir_ : folders.Get(s.folder);
    s.dst = FreshNameAt(s.dir, Mark());
    s.dst_trash = true;
    s.what = "REMOVE [" + r + "]";
    steps.push_back(s);
  }
  const Set set = journaled ? SetOf(lock_->dir_, lock_->folder_, lock_->base_, lock_->names_) : Set();
  bool ok = RunSteps(steps, journaled ? &set : nullptr, &why_, &unchanged_, true);
  // Nothing replaced: the temporaries stay until Abandon (or destruction),
  // so that a part of the set can still be put in place (qor's failed log).
  // Else they are in place, or left for the journal's recovery.
  if (ok || !unchanged_) entries_.clear();
  removals_.clear();
  through_.clear();
  return ok;
}

void ConsoleOutputs::Abandon(void) {
  ConsoleStopGuard guard;
  for (Entry &e : entries_) {
    if (e.fp) fclose(e.fp);
    unlink(e.tmp.c_str());
  }
  entries_.clear();
  removals_.clear();
  through_.clear();
}

// Stop action: only removes the files (the streams belong to threads that
// may still write; the process ends right after).
void ConsoleOutputs::RemoveTemporaries(void) {
  for (Entry &e : entries_)
    if (!e.tmp.empty()) unlink(e.tmp.c_str());
}

