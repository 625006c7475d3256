// Run control of the console programs: stop watcher, stop actions, output
// sets written all or nothing, stale temporaries of killed runs.
#include "vexa/core/console_run.h"

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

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
std::string Narrow(const std::wstring &s) { return PlatformToUtf8(s); }

// The pid in a name "<prefix><pid>-XXXXXX<suffix>", or 0 when it has not that form.
long PidOf(const std::string &name, const std::string &prefix, const std::string &suffix) {
  if (name.size() < prefix.size() + suffix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0) return 0;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return 0;
  std::string mid = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  size_t dash = mid.find('-');
  if (dash == 0 || dash == std::string::npos || mid.size() - dash - 1 != 6) return 0;
  long pid = 0;
  for (size_t i = 0; i < dash; i++) {
    if (mid[i] < '0' || mid[i] > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (mid[i] - '0');
  }
  return pid;
}

bool ProcessGone(long pid) { return pid > 0 && kill((pid_t)pid, 0) != 0 && errno == ESRCH; }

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
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return;
  const std::string file_prefix = "." + g_program + "-", dir_prefix = g_program + "-";
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name, path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode) && ProcessGone(PidOf(name, file_prefix, ".tmp"))) {
      unlink(path.c_str());
    } else if (folders && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && ProcessGone(PidOf(name, dir_prefix, ""))) {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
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
  TCHAR path[4096];
  if (!PlatformTempFileName(Wide(dir).c_str(), Wide(ConsoleTempPrefix()).c_str(), path, 4096)) {
    if (why) *why = "FOLDER [" + dir + "] TAKES NO NEW FILES: " + strerror(errno);
    return false;
  }
  _wunlink(path);
  return true;
}

ConsoleOutputs::ConsoleOutputs() {
  stop_id_ = ConsoleAtStop([this] { RemoveTemporaries(); });
}

ConsoleOutputs::~ConsoleOutputs() {
  Abandon();
  ConsoleStopCancel(stop_id_);
}

FILE *ConsoleOutputs::Open(const std::string &target, const char *mode) {
  if (FILE *fp = Stream(target)) return fp;
  struct stat st;
  if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    why_ = "[" + target + "] IS " + (S_ISDIR(st.st_mode) ? "A FOLDER" : "NO FILE") + " - NOT REPLACED";
    return nullptr;
  }
  ConsoleStopGuard guard;
  Entry e;
  e.target = target;
  if (!PlatformReplaceOpen(&e.r, Wide(target).c_str(), Wide(ConsoleTempPrefix()).c_str(), Wide(mode).c_str())) {
    int err = errno;
    why_ = "FAILED TO CREATE [" + target + "]: " + strerror(err ? err : EACCES);
    return nullptr;
  }
  entries_.push_back(std::move(e));
  return entries_.back().r.fp;
}

FILE *ConsoleOutputs::Stream(const std::string &target) const {
  for (const Entry &e : entries_)
    if (e.target == target) return e.r.fp;
  return nullptr;
}

std::string ConsoleOutputs::TempPath(const std::string &target) const {
  for (const Entry &e : entries_)
    if (e.target == target) return Narrow(e.r.tmp);
  return "";
}

bool ConsoleOutputs::Flush(const std::string &target) {
  FILE *fp = Stream(target);
  if (fp == nullptr) return false;
  if (fflush(fp) == 0 && !ferror(fp)) return true;
  why_ = "FAILED TO WRITE [" + target + "]: " + strerror(errno ? errno : EIO);
  return false;
}

void ConsoleOutputs::Drop(const std::string &target) {
  ConsoleStopGuard guard;
  for (size_t i = 0; i < entries_.size(); i++)
    if (entries_[i].target == target) {
      PlatformReplaceAbandon(&entries_[i].r);
      entries_.erase(entries_.begin() + (long)i);
      return;
    }
}

std::vector<std::string> ConsoleOutputs::Targets(void) const {
  std::vector<std::string> t;
  for (const Entry &e : entries_) t.push_back(e.target);
  return t;
}

bool ConsoleOutputs::Commit(void) {
  ConsoleStopGuard guard;
  // Every file complete and on the disk before the first rename: a full
  // disk or a write error replaces nothing.
  for (Entry &e : entries_) {
    errno = 0;
    if (fflush(e.r.fp) != 0 || ferror(e.r.fp) || fsync(fileno(e.r.fp)) != 0) {
      why_ = "FAILED TO WRITE [" + e.target + "]: " + strerror(errno ? errno : EIO);
      Abandon();
      return false;
    }
  }
  for (size_t i = 0; i < entries_.size(); i++) {
    Entry &e = entries_[i];
    errno = 0;
    if (!PlatformReplaceCommit(&e.r, PLATFORM_NEW_FILE_BITS)) {
      why_ = "FAILED TO REPLACE [" + e.target + "]: " + strerror(errno ? errno : EIO);
      entries_.erase(entries_.begin(), entries_.begin() + (long)i + 1);
      Abandon();
      return false;
    }
  }
  entries_.clear();
  return true;
}

void ConsoleOutputs::Abandon(void) {
  ConsoleStopGuard guard;
  for (Entry &e : entries_) PlatformReplaceAbandon(&e.r);
  entries_.clear();
}

// Stop action: only removes the files (the streams belong to threads that
// may still write; the process ends right after).
void ConsoleOutputs::RemoveTemporaries(void) {
  for (Entry &e : entries_)
    if (!e.r.tmp.empty()) _wunlink(e.r.tmp.c_str());
}
