// Run control of the console programs: stop watcher, stop actions, input
// files, the lock of an output set, the journaled commit of output sets and
// of moves, stale temporaries of killed runs.
#include "vexa/core/console_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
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


// ---- files ----

std::string Err(int err) { return strerror(err ? err : EIO); }

// The folder part of a path, "." for a bare name.
std::string FolderPart(const std::string &path) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

std::string BaseName(const std::string &path) {
  size_t cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// `path` from the root: the journal names files so that a run in another
// current folder finds them.
std::string Absolute(const std::string &path) {
  if (!path.empty() && path[0] == '/') return path;
  char buf[4096];
  if (getcwd(buf, sizeof buf) == nullptr) return path;
  std::string rel = path;
  while (rel.compare(0, 2, "./") == 0) rel.erase(0, 2);
  return std::string(buf) + (rel.empty() || rel == "." ? "" : "/" + rel);
}

// Makes the entries of a folder durable (some file systems cannot sync one).
bool SyncFolder(const std::string &folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return ok;
}

// A name of this process's temporaries in `folder` that nothing has yet.
std::string FreshName(const std::string &folder) {
  static std::mutex m;
  static std::mt19937_64 rng(std::random_device{}() ^ ((uint64_t)getpid() << 20));
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::lock_guard<std::mutex> lock(m);
  for (;;) {
    std::string path = folder + "/" + ConsoleTempPrefix();
    for (int i = 0; i < 6; i++) path += kChars[rng() % 62];
    path += ".tmp";
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return path;
  }
}

// Creates a new temporary in `folder` with the bits a new file gets (0666
// less the umask); its descriptor, or -1 with errno set.
int CreateTemp(const std::string &folder, std::string *path) {
  for (int tries = 0; tries < 100; tries++) {
    std::string p = FreshName(folder);
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *path = p;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Copies what is left of `from` to `to`; false with errno set on an error,
// a short write included.
bool CopyRest(int from, int to) {
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t n = read(from, buf.data(), buf.size());
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buf.data() + done, (size_t)(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (w == 0) errno = ENOSPC;
        return false;
      }
      done += w;
    }
  }
}

// Room for `size` bytes in the open file `fd` without changing its size;
// false only when the file system says there is none.
bool Reserve(int fd, long long size) {
  if (size <= 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, (off_t)size) == 0) return true;
  return errno != ENOSPC && errno != EDQUOT && errno != EFBIG;
}

// Makes `target` hold exactly the contents of `source`, written in place (so
// that every hard link of it sees them) and synced. False with errno set.
bool OverwriteFile(const std::string &target, const std::string &source) {
  int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  int to = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  struct stat st;
  bool ok = to >= 0 && fstat(from, &st) == 0 && Reserve(to, st.st_size) && CopyRest(from, to) &&
            ftruncate(to, st.st_size) == 0 && (fsync(to) == 0 || errno == EINVAL);
  int err = errno;
  if (to >= 0 && close(to) != 0 && ok) ok = false, err = errno;
  close(from);
  errno = err;
  return ok;
}

// Copies `source` into the new file `copy` (its permission bits, synced);
// false with errno set, and no copy left, on a failure.
bool CopyToNew(const std::string &source, const std::string &copy) {
  int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  struct stat st;
  int to = fstat(from, &st) == 0 ? open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
  bool ok = to >= 0 && Reserve(to, st.st_size) && CopyRest(from, to) && fchmod(to, st.st_mode & 07777) == 0 &&
            (fsync(to) == 0 || errno == EINVAL);
  int err = errno;
  if (to >= 0 && close(to) != 0 && ok) ok = false, err = errno;
  close(from);
  if (!ok && to >= 0) unlink(copy.c_str());
  errno = err;
  return ok;
}

// ---- journaled steps ----
// A commit or a move is a list of steps, each carried out by one rename (or,
// for a file with other hard links, one copy in place). Before the first
// step every file a step replaces is kept aside ("old") and the journal that
// lists the steps is on the disk; after the last step the folders are synced
// and the journal goes. The journal, a text file, reads:
//   VEXA COMMIT JOURNAL 1
//   PID <pid>
//   STEP <kind><src temp><dst trash> <inode> <size> <src> <dst> <old>
//   ...
//   END
// kind R (rename src over dst) or C (copy src into dst in place), the flags
// 't'/'x' or '-'; inode and size are those of src; paths from the root, with
// every byte up to the blank, '%' and DEL written as %XX; old "-" for none.

struct Step {
  char kind = 'R';
  bool src_temp = false;   // src is a temporary of the set: removed when the step is undone
  bool dst_trash = false;  // dst is a name of its own for a removed file: removed once done
  unsigned long long ino = 0;
  long long size = 0;
  std::string src, dst, old;
  std::string what;        // for messages: "REPLACE [x]", "MOVE [x] TO [y]", "REMOVE [x]"
};

std::string Escape(const std::string &s) {
  std::string out;
  for (unsigned char c : s) {
    if (c <= ' ' || c == '%' || c == 0x7f) {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += (char)c;
    }
  }
  return out;
}

bool Unescape(const std::string &s, std::string *out) {
  out->clear();
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != '%') {
      out->push_back(s[i]);
      continue;
    }
    if (i + 2 >= s.size() || !isxdigit((unsigned char)s[i + 1]) || !isxdigit((unsigned char)s[i + 2])) return false;
    out->push_back((char)std::stoi(s.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return true;
}

std::string JournalText(const std::vector<Step> &steps) {
  std::string t = "VEXA COMMIT JOURNAL 1\nPID " + std::to_string((long)getpid()) + "\n";
  for (const Step &s : steps) {
    t += std::string("STEP ") + s.kind + (s.src_temp ? 't' : '-') + (s.dst_trash ? 'x' : '-') + " " +
         std::to_string(s.ino) + " " + std::to_string(s.size) + " " + Escape(s.src) + " " + Escape(s.dst) + " " +
         (s.old.empty() ? std::string("-") : Escape(s.old)) + "\n";
  }
  return t + "END\n";
}

bool ParseJournal(const std::string &text, std::vector<Step> *steps) {
  steps->clear();
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() < 3 || lines[0] != "VEXA COMMIT JOURNAL 1" || lines.back() != "END") return false;
  for (size_t i = 2; i + 1 < lines.size(); i++) {
    char kind[8], src[4096], dst[4096], old[4096];
    unsigned long long ino;
    long long size;
    if (lines[i].size() > 12000 ||
        sscanf(lines[i].c_str(), "STEP %7s %llu %lld %4095s %4095s %4095s", kind, &ino, &size, src, dst, old) != 6 ||
        strlen(kind) != 3 || (kind[0] != 'R' && kind[0] != 'C'))
      return false;
    Step s;
    s.kind = kind[0];
    s.src_temp = kind[1] == 't';
    s.dst_trash = kind[2] == 'x';
    s.ino = ino;
    s.size = size;
    if (!Unescape(src, &s.src) || !Unescape(dst, &s.dst)) return false;
    if (strcmp(old, "-") != 0 && !Unescape(old, &s.old)) return false;
    steps->push_back(s);
  }
  return true;
}

// Every file name a journal in `folder` lists (kept from the removal of
// stale temporaries until the journal's lock holder has finished it).
std::set<std::string> JournalNames(const std::string &folder) {
  std::set<std::string> names;
  DIR *d = opendir(folder.c_str());
  if (d == nullptr) return names;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 10 || name[0] != '.' || name.compare(name.size() - 8, 8, ".journal") != 0) continue;
    std::string text, why;
    std::vector<Step> steps;
    if (!ConsoleReadInput(folder + "/" + name, &text, &why) || !ParseJournal(text, &steps)) continue;
    for (const Step &s : steps)
      for (const std::string *p : {&s.src, &s.dst, &s.old})
        if (!p->empty()) names.insert(BaseName(*p));
  }
  closedir(d);
  return names;
}

// Journaled operations of this process so far (the tests' kill points count them).
int g_operations = 0;

// Kills the process at point `k` of operation `op` when the tests ask for it
// (CONSOLE_TEST_KILL_ENV "k" for every operation, "op:k" for one).
void TestKillPoint(int op, int k) {
  const char *v = getenv(CONSOLE_TEST_KILL_ENV);
  if (v == nullptr || *v == 0) return;
  int want_op = 0, want_k = 0;
  if (strchr(v, ':') ? sscanf(v, "%d:%d", &want_op, &want_k) != 2 : sscanf(v, "%d", &want_k) != 1) return;
  if ((want_op == 0 || want_op == op) && want_k == k) {
    fflush(stdout);
    fflush(stderr);
    kill(getpid(), SIGKILL);
    _exit(137);
  }
}

bool DoStep(const Step &s) {
  if (s.kind == 'C') return OverwriteFile(s.dst, s.src);
  return rename(s.src.c_str(), s.dst.c_str()) == 0;
}

// Undoes a step that was carried out: the replaced file is back under its
// name (a source that is no temporary under its own name again).
bool UndoStep(const Step &s) {
  if (s.kind == 'C') return s.old.empty() || OverwriteFile(s.dst, s.old);
  if (!s.src_temp && rename(s.dst.c_str(), s.src.c_str()) != 0) return false;
  if (!s.old.empty()) return rename(s.old.c_str(), s.dst.c_str()) == 0;
  return !s.src_temp || unlink(s.dst.c_str()) == 0 || errno == ENOENT;
}

// Syncs every folder the steps and the journal touch.
bool SyncFolders(const std::vector<Step> &steps, const std::string &journal) {
  std::set<std::string> folders;
  for (const Step &s : steps)
    for (const std::string *p : {&s.src, &s.dst, &s.old})
      if (!p->empty()) folders.insert(FolderPart(*p));
  if (!journal.empty()) folders.insert(FolderPart(journal));
  bool ok = true;
  for (const std::string &f : folders) ok = SyncFolder(f) && ok;
  return ok;
}

// Removes what the steps no longer need: the files kept aside, and the
// temporaries and removed files of finished steps (`forward`) or the
// temporaries of undone ones.
void CleanUp(const std::vector<Step> &steps, bool forward) {
  for (const Step &s : steps) {
    if (!s.old.empty()) unlink(s.old.c_str());
    if (forward ? (s.kind == 'C' && s.src_temp) : s.src_temp) unlink(s.src.c_str());
    if (forward && s.dst_trash) unlink(s.dst.c_str());
  }
}

// Writes the journal: to a temporary, synced, renamed into place.
bool WriteJournal(const std::string &journal, const std::vector<Step> &steps) {
  std::string tmp, text = JournalText(steps);
  int fd = CreateTemp(FolderPart(journal), &tmp);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size() && (fsync(fd) == 0 || errno == EINVAL);
  int err = errno;
  if (close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && rename(tmp.c_str(), journal.c_str()) != 0) ok = false, err = errno;
  if (!ok) unlink(tmp.c_str());
  errno = err;
  return ok;
}

// Undoes, newest first, every step marked done. "" when all went back, else
// the names that could not be put back.
std::string UndoDone(const std::vector<Step> &steps, const std::vector<char> &done) {
  std::string failed;
  for (size_t i = steps.size(); i-- > 0;)
    if (done[i] && !UndoStep(steps[i])) failed += " [" + steps[i].dst + "]: " + Err(errno) + ";";
  return failed;
}

// Carries out `steps` through `journal` ("" for none). False, with *why set,
// when a step could not be carried out: every step done is then undone
// (*unchanged false, and the journal kept for the next run, when one could
// not be).
bool RunSteps(std::vector<Step> &steps, const std::string &journal, std::string *why, bool *unchanged) {
  *unchanged = true;
  const int op = ++g_operations;
  // Every file a step replaces, kept aside until the steps are complete.
  for (Step &s : steps) {
    struct stat st;
    if (s.dst_trash || lstat(s.dst.c_str(), &st) != 0) continue;
    bool kept = false;
    for (int tries = 0; !kept && tries < 100; tries++) {
      s.old = FreshName(FolderPart(s.dst));
      if (s.kind == 'R' && link(s.dst.c_str(), s.old.c_str()) == 0) kept = true;
      else if (s.kind == 'C' || errno != EEXIST) kept = CopyToNew(s.dst, s.old);
      if (!kept && errno != EEXIST) break;
    }
    int err = errno;
    bool room = true;
    if (kept && s.kind == 'C') {
      int fd = open(s.dst.c_str(), O_WRONLY | O_CLOEXEC);
      room = fd >= 0 && Reserve(fd, s.size);
      err = errno;
      if (fd >= 0) close(fd);
    }
    if (!kept || !room) {
      if (!kept) s.old.clear();
      *why = "FAILED TO " + s.what + ": " + (kept ? "NO ROOM FOR THE NEW CONTENTS: " : "THE OLD FILE CANNOT BE KEPT ASIDE: ") +
             Err(err);
      CleanUp(steps, false);
      return false;
    }
  }
  TestKillPoint(op, 0);
  if (!journal.empty() && !WriteJournal(journal, steps)) {
    *why = "FAILED TO WRITE THE JOURNAL [" + journal + "]: " + Err(errno);
    CleanUp(steps, false);
    return false;
  }
  SyncFolders(steps, journal);
  std::vector<char> done(steps.size(), 0);
  for (size_t i = 0; i < steps.size(); i++) {
    TestKillPoint(op, (int)i + 1);
    if (DoStep(steps[i])) {
      done[i] = 1;
      continue;
    }
    *why = "FAILED TO " + steps[i].what + ": " + Err(errno);
    // A copy in place may have written part of the new contents.
    if (steps[i].kind == 'C') done[i] = 1;
    std::string failed = UndoDone(steps, done);
    SyncFolders(steps, journal);
    if (!failed.empty()) {
      // The journal stays: the next run with the lock puts the rest back.
      *unchanged = false;
      *why += " - NOT PUT BACK:" + failed.substr(0, failed.size() - 1);
      return false;
    }
    if (!journal.empty()) unlink(journal.c_str());
    CleanUp(steps, false);
    return false;
  }
  TestKillPoint(op, (int)steps.size() + 1);
  SyncFolders(steps, journal);
  if (!journal.empty()) {
    unlink(journal.c_str());
    SyncFolder(FolderPart(journal));
  }
  CleanUp(steps, true);
  return true;
}

// The name of a step's file as a user knows it: relative to `folder`.
std::string Shown(const Step &s, const std::string &folder) {
  std::string p = s.dst_trash ? s.src : s.dst;
  std::string f = Absolute(folder) + "/";
  return p.compare(0, f.size(), f) == 0 ? p.substr(f.size()) : p;
}

// Finishes the steps of a journal that a run left when it ended inside them:
// forward when every step is done or its source is there and whole, else
// back. *note tells what was done; false, with *why set, when the journal
// cannot be read or removed.
bool RecoverJournal(const std::string &journal, const std::string &folder, std::string *note, std::string *why) {
  std::string text;
  std::vector<Step> steps;
  if (!ConsoleReadInput(journal, &text, why)) return false;
  if (!ParseJournal(text, &steps)) {
    // Written whole or not at all (it is renamed into place): a damaged
    // journal names nothing that can be trusted.
    *note = "A DAMAGED COMMIT JOURNAL [" + journal + "] WAS REMOVED";
    if (unlink(journal.c_str()) != 0) {
      *why = "THE DAMAGED COMMIT JOURNAL [" + journal + "] CANNOT BE REMOVED: " + Err(errno);
      return false;
    }
    return true;
  }
  std::vector<char> done(steps.size(), 0);
  bool forward = true;
  for (size_t i = 0; i < steps.size(); i++) {
    const Step &s = steps[i];
    struct stat src, dst;
    bool src_whole = lstat(s.src.c_str(), &src) == 0 && (s.kind == 'C' || src.st_ino == s.ino) &&
                     (S_ISLNK(src.st_mode) || src.st_size == s.size);
    if (s.kind == 'R' && !src_whole && lstat(s.src.c_str(), &src) != 0 && lstat(s.dst.c_str(), &dst) == 0 &&
        dst.st_ino == s.ino)
      done[i] = 1;
    else if (!src_whole) forward = false;
    // A copy in place may have begun: undone from the copy of the old contents.
    if (s.kind == 'C') done[i] = 1;
  }
  std::string names, removed, failed;
  for (const Step &s : steps) (s.dst_trash ? removed : names) += " [" + Shown(s, folder) + "]";
  if (forward) {
    for (size_t i = 0; i < steps.size() && forward; i++) {
      if (done[i] && steps[i].kind == 'R') continue;
      if (DoStep(steps[i])) done[i] = 1;
      else forward = false;
    }
  }
  if (!forward) failed = UndoDone(steps, done);
  SyncFolders(steps, journal);
  // Files that could not be put back keep what is kept aside of them.
  if (failed.empty()) CleanUp(steps, forward);
  *note = std::string("THE OUTPUTS OF A RUN THAT ENDED WHILE PUTTING THEM IN PLACE WERE ") +
          (forward ? "COMPLETED:" : "PUT BACK AS THEY WERE:") + (forward || removed.empty() ? names : names + removed) +
          (forward && !removed.empty() ? "; REMOVED:" + removed : std::string());
  if (!failed.empty()) *note += " - NOT PUT BACK:" + failed.substr(0, failed.size() - 1);
  if (unlink(journal.c_str()) != 0 && errno != ENOENT) {
    *why = "THE COMMIT JOURNAL [" + journal + "] CANNOT BE REMOVED: " + Err(errno);
    return false;
  }
  SyncFolder(FolderPart(journal));
  return true;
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
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return;
  const std::string file_prefix = "." + g_program + "-", dir_prefix = g_program + "-";
  const std::set<std::string> kept = JournalNames(dir);
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name, path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode) && ProcessGone(PidOf(name, file_prefix, ".tmp")) && !kept.count(name)) {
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
  const std::string base = BaseName(input);
  size_t dash = base.find('-');
  if (!base.empty() && base[0] == '.' && dash != std::string::npos && PidOf(base, base.substr(0, dash + 1), ".tmp") > 0)
    return input;
  struct stat in;
  if (stat(input.c_str(), &in) != 0) return "";
  for (const std::string &name : names) {
    struct stat st;
    if (stat(name.c_str(), &st) == 0 && st.st_dev == in.st_dev && st.st_ino == in.st_ino) return name;
  }
  return "";
}

ConsoleLock::ConsoleLock() : fd_(-1), stop_id_(0) {}

ConsoleLock::~ConsoleLock() { Release(); }

std::string ConsoleLock::Journal(void) const { return Held() ? journal_ : std::string(); }

bool ConsoleLock::Take(const std::string &folder, const std::string &base, std::string *why) {
  Release();
  const std::string dir = folder.empty() ? std::string(".") : folder;
  const std::string path = dir + "/." + base + ".lock";
  const std::string shown = (folder.empty() ? std::string() : folder + "/") + base + "*";
  // The file may be removed by the run that holds it between the open and
  // the lock: then the lock taken is that of a file no run finds any more,
  // and the name is opened again.
  for (int tries = 0; tries < 100 && fd_ < 0; tries++) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      *why = "THE LOCK FILE [" + path + "] CANNOT BE MADE: " + Err(errno);
      return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int err = errno;
      char text[32] = {0};
      ssize_t n = pread(fd, text, sizeof text - 1, 0);
      close(fd);
      long pid = n > 0 ? atol(text) : 0;
      if (err == EWOULDBLOCK)
        *why = "THE OUTPUTS [" + shown + "] ARE BEING WRITTEN BY ANOTHER RUN" +
               (pid > 0 ? " (PROCESS " + std::to_string(pid) + ")" : std::string());
      else
        *why = "THE LOCK FILE [" + path + "] CANNOT BE LOCKED: " + Err(err);
      return false;
    }
    struct stat a, b;
    if (fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) fd_ = fd;
    else close(fd);
  }
  if (fd_ < 0) {
    *why = "THE LOCK FILE [" + path + "] CANNOT BE LOCKED: IT KEEPS BEING REPLACED";
    return false;
  }
  // The holder's process id, for the message of a run refused meanwhile.
  std::string pid = std::to_string((long)getpid()) + "\n";
  if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) != (ssize_t)pid.size()) {
  }
  path_ = path;
  journal_ = dir + "/." + base + ".journal";
  stop_id_ = ConsoleAtStop([path] { unlink(path.c_str()); });
  struct stat st;
  if (lstat(journal_.c_str(), &st) == 0) {
    // Not cut by a stop either.
    ConsoleStopGuard guard;
    std::string note;
    if (!RecoverJournal(journal_, dir, &note, why)) {
      Release();
      return false;
    }
    fprintf(stderr, "%s: %s\n", g_program.c_str(), note.c_str());
    fflush(stderr);
  }
  ConsoleRemoveStale(folder, false);
  return true;
}

void ConsoleLock::Release(void) {
  if (fd_ < 0) return;
  ConsoleStopCancel(stop_id_);
  stop_id_ = 0;
  // Removed while still locked: a run that opened the name before sees,
  // once it has the lock, that the name leads elsewhere now.
  unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
  path_.clear();
  journal_.clear();
}

bool ConsoleMoveFiles(const ConsoleLock &lock, const std::vector<std::pair<std::string, std::string>> &moves,
                      std::string *why) {
  ConsoleStopGuard guard;
  std::vector<Step> steps;
  for (const auto &[from, to] : moves) {
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) {
      if (to.empty()) continue;
      *why = "FAILED TO MOVE [" + from + "]: " + Err(errno);
      return false;
    }
    Step s;
    s.src = Absolute(from);
    s.ino = st.st_ino;
    s.size = st.st_size;
    if (to.empty()) {
      s.dst = FreshName(FolderPart(s.src));
      s.dst_trash = true;
      s.what = "REMOVE [" + from + "]";
    } else {
      s.dst = Absolute(to);
      s.what = "MOVE [" + from + "] TO [" + to + "]";
    }
    steps.push_back(s);
  }
  bool unchanged;
  return RunSteps(steps, lock.Journal(), why, &unchanged);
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

}  // namespace

FILE *ConsoleOutputs::Open(const std::string &target, const char *mode) {
  if (FILE *fp = Stream(target)) return fp;
  std::string real;
  struct stat st;
  bool exists;
  why_ = NotReplaced(target, &real, &st, &exists);
  if (!why_.empty()) return nullptr;
  ConsoleStopGuard guard;
  Entry e;
  e.target = target;
  int fd = CreateTemp(FolderPart(real), &e.tmp);
  e.fp = fd >= 0 ? fdopen(fd, mode ? mode : "wb") : nullptr;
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
      return;
    }
}

bool ConsoleOutputs::Rename(const std::string &target, const std::string &other) {
  std::string real;
  struct stat st;
  bool exists;
  why_ = NotReplaced(other, &real, &st, &exists);
  if (!why_.empty()) return false;
  for (Entry &e : entries_)
    if (e.target == target) {
      e.target = other;
      return true;
    }
  why_ = "[" + target + "] WAS NOT WRITTEN";
  return false;
}

void ConsoleOutputs::RemoveOnCommit(const std::string &path) { removals_.push_back(path); }

std::vector<std::string> ConsoleOutputs::Targets(void) const {
  std::vector<std::string> t;
  for (const Entry &e : entries_) t.push_back(e.target);
  return t;
}

bool ConsoleOutputs::Commit(void) {
  ConsoleStopGuard guard;
  unchanged_ = true;
  std::vector<Step> steps;
  // Every file complete, with the bits, owner and group of the file it
  // replaces, and on the disk before anything is replaced: a full disk or a
  // write error replaces nothing.
  for (Entry &e : entries_) {
    std::string real;
    struct stat st;
    bool exists;
    why_ = NotReplaced(e.target, &real, &st, &exists);
    if (!why_.empty()) {
      Abandon();
      return false;
    }
    const bool in_place = exists && st.st_nlink > 1;
    int fd = fileno(e.fp);
    const int earlier = errno;
    const bool flushed = fflush(e.fp) == 0;
    bool ok = flushed && !ferror(e.fp);
    if (!ok && flushed) errno = earlier;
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
    if (!ok) {
      why_ = "FAILED TO WRITE [" + e.target + "]: " + Err(err);
      Abandon();
      return false;
    }
    struct stat tmp;
    Step s;
    s.kind = in_place ? 'C' : 'R';
    s.src_temp = true;
    s.src = Absolute(e.tmp);
    s.dst = Absolute(real);
    if (stat(e.tmp.c_str(), &tmp) == 0) s.ino = tmp.st_ino, s.size = tmp.st_size;
    s.what = "REPLACE [" + e.target + "]";
    steps.push_back(s);
  }
  for (const std::string &r : removals_) {
    struct stat st;
    if (lstat(r.c_str(), &st) != 0) continue;
    Step s;
    s.src = Absolute(r);
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.dst = FreshName(FolderPart(s.src));
    s.dst_trash = true;
    s.what = "REMOVE [" + r + "]";
    steps.push_back(s);
  }
  bool ok = RunSteps(steps, lock_ && lock_->Held() ? lock_->Journal() : std::string(), &why_, &unchanged_);
  entries_.clear();
  removals_.clear();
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
}

// Stop action: only removes the files (the streams belong to threads that
// may still write; the process ends right after).
void ConsoleOutputs::RemoveTemporaries(void) {
  for (Entry &e : entries_)
    if (!e.tmp.empty()) unlink(e.tmp.c_str());
}
