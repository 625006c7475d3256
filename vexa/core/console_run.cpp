// Run control of the console programs: stop watcher, stop actions, input
// files, the lock of an output set, the journaled commit of output sets and
// of moves, stale temporaries of killed runs.
#include "vexa/core/console_run.h"
#include "vexa/core/input_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

std::string Err(int err) { return FileReason(err); }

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

// Makes the entries of an open folder durable (some file systems cannot
// sync one).
bool SyncDir(int dir) { return fsync(dir) == 0 || errno == EINVAL; }

// The entry `name` of the open folder `dir` itself (a link not followed).
bool StatAt(int dir, const std::string &name, struct stat *st) {
  return fstatat(dir, name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A name of this process's temporaries that nothing in the folder `dir` has yet.
std::string FreshNameAt(int dir) {
  static std::mutex m;
  static std::mt19937_64 rng(std::random_device{}() ^ ((uint64_t)getpid() << 20));
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::lock_guard<std::mutex> lock(m);
  for (;;) {
    std::string name = ConsoleTempPrefix();
    for (int i = 0; i < 6; i++) name += kChars[rng() % 62];
    name += ".tmp";
    struct stat st;
    if (!StatAt(dir, name, &st) && errno == ENOENT) return name;
  }
}

// Creates a new temporary in the folder `dir` with the bits a new file gets
// (0666 less the umask); its descriptor, or -1 with errno set.
int CreateTempAt(int dir, std::string *name) {
  for (int tries = 0; tries < 100; tries++) {
    std::string n = FreshNameAt(dir);
    int fd = openat(dir, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *name = n;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// The same in a folder given by its path: *path is the temporary's path.
int CreateTemp(const std::string &folder, std::string *path) {
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  std::string name;
  int fd = CreateTempAt(dir, &name);
  int err = errno;
  close(dir);
  if (fd >= 0) *path = (folder == "." ? std::string() : folder + "/") + name;
  errno = err;
  return fd;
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

// Opens the regular file `name` of the folder `dir` without following a link.
int OpenFileAt(int dir, const std::string &name, int flags) {
  int fd = openat(dir, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// Makes `target` hold exactly the contents of `source` (both in `dir`),
// written in place (so that every hard link of it sees them) and synced.
// False with errno set.
bool OverwriteAt(int dir, const std::string &target, const std::string &source) {
  int from = OpenFileAt(dir, source, O_RDONLY);
  if (from < 0) return false;
  int to = OpenFileAt(dir, target, O_WRONLY);
  struct stat st;
  bool ok = to >= 0 && fstat(from, &st) == 0 && Reserve(to, st.st_size) && CopyRest(from, to) &&
            ftruncate(to, st.st_size) == 0 && (fsync(to) == 0 || errno == EINVAL);
  int err = errno;
  if (to >= 0 && close(to) != 0 && ok) ok = false, err = errno;
  close(from);
  errno = err;
  return ok;
}

// Copies `source` into the new file `copy` (both in `dir`; its permission
// bits, synced); false with errno set, and no copy left, on a failure.
bool CopyToNewAt(int dir, const std::string &source, const std::string &copy) {
  int from = OpenFileAt(dir, source, O_RDONLY);
  if (from < 0) return false;
  struct stat st;
  int to = fstat(from, &st) == 0 ? openat(dir, copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
  bool ok = to >= 0 && Reserve(to, st.st_size) && CopyRest(from, to) && fchmod(to, st.st_mode & 07777) == 0 &&
            (fsync(to) == 0 || errno == EINVAL);
  int err = errno;
  if (to >= 0 && close(to) != 0 && ok) ok = false, err = errno;
  close(from);
  if (!ok && to >= 0) unlinkat(dir, copy.c_str(), 0);
  errno = err;
  return ok;
}

// A listing of the open folder `dir` of its own (a dup would share the
// reading position with every other listing of it).
DIR *ListAt(int dir) {
  int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR *d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (d == nullptr && fd >= 0) close(fd);
  return d;
}

// ---- journaled steps ----
// A commit or a move is a list of steps, each carried out by one rename (or,
// for a file with other hard links, one copy in place). Before the first
// step every file a step replaces is kept aside ("old") and the journal that
// lists the steps is on the disk; after the last step the folders are synced,
// the journal goes, and last the files kept aside. The journal, a text file
// in the folder of the set, names only files of that folder, by their plain
// names, so that it stays true when the folder is moved or copied:
//   VEXA COMMIT JOURNAL 2
//   PID <pid>
//   FOLDER <device> <inode>
//   STEP <kind><src temp><dst trash> <inode> <size> <src> <dst> <old> <via>
//   ...
//   END <checksum>
// kind R (rename src over dst) or C (copy src into dst in place), the flags
// 't'/'x' or '-'; inode and size are those of src; names with every byte up
// to the blank, '%' and DEL written as %XX; old and via "-" for none. A step
// with a via writes through a symbolic link of the set: via is the link, and
// src, dst and old are names in the folder the link leads to, found again
// from the link at recovery (dst must then still be the name it leads to).
// FOLDER is the set's folder when the journal was written: in that folder
// (not copied) the inodes of the steps tell which are done. The checksum is
// FNV-1a (64 bits, 16 hex digits) of every line before END. Version 1 (the
// earlier form) named paths from the root, with neither FOLDER nor via.

struct Step {
  char kind = 'R';
  bool src_temp = false;   // src is a temporary of the set: removed when the step is undone
  bool dst_trash = false;  // dst is a name of its own for a removed file: removed once done
  unsigned long long ino = 0;
  long long size = 0;
  std::string src, dst, old;  // names in the step's folder ("" old: none)
  std::string via;            // the link of the set's folder the step writes through ("" none)
  std::string what;           // for messages: "REPLACE [x]", "MOVE [x] TO [y]", "REMOVE [x]"
  std::string folder;         // the step's folder as a path (messages, not journaled)
  int dir = -1;               // the step's folder, open
};

// Folders opened for the steps of one operation, closed with it.
class Folders {
 public:
  ~Folders() {
    for (auto &f : open_) close(f.second);
  }
  // The folder `path` open (-1 with errno set when it cannot be opened).
  int Get(const std::string &path) {
    for (auto &f : open_)
      if (f.first == path) return f.second;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) open_.push_back({path, fd});
    return fd;
  }

 private:
  std::vector<std::pair<std::string, int>> open_;
};

bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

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

std::string Checksum(const std::string &text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char hex[20];
  snprintf(hex, sizeof hex, "%016llx", (unsigned long long)h);
  return hex;
}

std::string JournalText(const std::vector<Step> &steps, const struct stat &folder) {
  std::string t = "VEXA COMMIT JOURNAL 2\nPID " + std::to_string((long)getpid()) + "\nFOLDER " +
                  std::to_string((unsigned long long)folder.st_dev) + " " +
                  std::to_string((unsigned long long)folder.st_ino) + "\n";
  auto name = [](const std::string &n) { return n.empty() ? std::string("-") : Escape(n); };
  for (const Step &s : steps) {
    t += std::string("STEP ") + s.kind + (s.src_temp ? 't' : '-') + (s.dst_trash ? 'x' : '-') + " " +
         std::to_string(s.ino) + " " + std::to_string(s.size) + " " + Escape(s.src) + " " + Escape(s.dst) + " " +
         name(s.old) + " " + name(s.via) + "\n";
  }
  return t + "END " + Checksum(t) + "\n";
}

std::vector<std::string> Words(const std::string &line) {
  std::vector<std::string> w;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    w.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return w;
}

bool ReadNumber(const std::string &w, unsigned long long *v) {
  if (w.empty() || w.size() > 20 || w.find_first_not_of("0123456789") != std::string::npos) return false;
  *v = strtoull(w.c_str(), nullptr, 10);
  return true;
}

// One STEP line of a journal of `version`; false when it is none.
bool ParseStep(const std::string &line, int version, Step *s) {
  const std::vector<std::string> w = Words(line);
  unsigned long long size = 0;
  if (w.size() != (version == 1 ? 7u : 8u) || w[0] != "STEP" || w[1].size() != 3 ||
      (w[1][0] != 'R' && w[1][0] != 'C') || (w[1][1] != 't' && w[1][1] != '-') ||
      (w[1][2] != 'x' && w[1][2] != '-') || !ReadNumber(w[2], &s->ino) || !ReadNumber(w[3], &size) ||
      size > (unsigned long long)INT64_MAX)
    return false;
  s->kind = w[1][0];
  s->src_temp = w[1][1] == 't';
  s->dst_trash = w[1][2] == 'x';
  s->size = (long long)size;
  if (!Unescape(w[4], &s->src) || !Unescape(w[5], &s->dst)) return false;
  s->old.clear();
  s->via.clear();
  if (w[6] != "-" && !Unescape(w[6], &s->old)) return false;
  if (version == 2 && w[7] != "-" && !Unescape(w[7], &s->via)) return false;
  return true;
}

// A journal as read: its steps, or why it fails its check.
struct Journal {
  int version = 0;
  bool whole = false;
  std::string fault;  // why it is not whole
  bool have_folder = false;
  unsigned long long folder_dev = 0, folder_ino = 0;
  std::vector<Step> steps;  // every step when whole, else those that could be read
};

Journal ParseJournal(const std::string &text) {
  Journal j;
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      j.fault = "ITS LAST LINE IS CUT";
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  j.version = !lines.empty() && lines[0] == "VEXA COMMIT JOURNAL 1"   ? 1
              : !lines.empty() && lines[0] == "VEXA COMMIT JOURNAL 2" ? 2
                                                                      : 0;
  // The steps that can be read, also from a damaged journal (for its message).
  bool all_read = true;
  size_t end_line = 0;
  for (size_t i = 1; i < lines.size(); i++) {
    if (lines[i].compare(0, 3, "END") == 0 && (lines[i].size() == 3 || lines[i][3] == ' ')) {
      end_line = i;
      break;
    }
    if (i == 1 && lines[i].compare(0, 4, "PID ") == 0) continue;
    std::vector<std::string> w = Words(lines[i]);
    if (j.version == 2 && w.size() == 3 && w[0] == "FOLDER" && ReadNumber(w[1], &j.folder_dev) &&
        ReadNumber(w[2], &j.folder_ino)) {
      j.have_folder = true;
      continue;
    }
    Step s;
    if (ParseStep(lines[i], j.version ? j.version : (w.size() == 7 ? 1 : 2), &s)) j.steps.push_back(s);
    else all_read = false;
  }
  if (!j.fault.empty()) return j;
  if (j.version == 0) j.fault = "IT IS NO COMMIT JOURNAL OF A KNOWN FORM";
  else if (end_line == 0) j.fault = "ITS END IS MISSING";
  else if (end_line + 1 != lines.size()) j.fault = "LINES FOLLOW ITS END";
  else if (!all_read) j.fault = "A LINE OF IT CANNOT BE READ";
  else if (j.version == 2 && !j.have_folder) j.fault = "ITS FOLDER LINE IS MISSING";
  else if (j.version == 2) {
    size_t cut = text.size() - lines.back().size() - 1;
    if (lines.back() != "END " + Checksum(text.substr(0, cut))) j.fault = "ITS CHECKSUM DOES NOT MATCH";
  } else if (lines.back() != "END") {
    j.fault = "ITS END IS DAMAGED";
  }
  if (j.version == 1) j.have_folder = false;
  j.whole = j.fault.empty();
  return j;
}

// Reads the journal `name` of the open folder `dir` without following a
// link: false with *why set when it is a link or no regular file or cannot
// be read (errno ENOENT when it is not there).
bool ReadJournalAt(int dir, const std::string &name, std::string *text, std::string *why) {
  text->clear();
  int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    *why = err == ELOOP ? "IS A SYMBOLIC LINK" : "CANNOT BE READ: " + Err(err);
    errno = err;
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *why = "IS NO REGULAR FILE";
    errno = EINVAL;
    return false;
  }
  char buf[1 << 14];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 && text->size() < (64u << 20)) text->append(buf, (size_t)n);
  int err = errno;
  close(fd);
  if (n < 0) {
    *why = "CANNOT BE READ: " + Err(err);
    errno = err;
    return false;
  }
  return true;
}

// ---- the names a journal may hold ----

bool PlainName(const std::string &n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\0') == std::string::npos;
}

// A temporary of this program: ".<program>-<pid>-XXXXXX.tmp".
bool TempName(const std::string &n) { return PlainName(n) && PidOf(n, "." + g_program + "-", ".tmp") > 0; }

// The output set a lock stands for: its folder and the names of its files.
struct OutputSet {
  int dir = -1;                    // the folder, open
  std::string folder;              // as given ("." for the current one)
  std::string base;                // the base name of the lock
  std::set<std::string> names;     // the set's file names (empty: every name beginning with base)
  bool Has(const std::string &n) const {
    if (!PlainName(n) || n == "." + base + ".lock" || n == "." + base + ".journal") return false;
    return names.empty() ? n.compare(0, base.size(), base) == 0 : names.count(n) > 0;
  }
  // A name of the folder as the user sees it.
  std::string Shown(const std::string &n) const { return folder == "." ? n : folder + "/" + n; }
};

// Checks that every name of a journal's step is one the set's commits and
// moves write: plain names of the set's files and of temporaries of the
// program in its folder (and, through a link of the set, plain names in the
// folder that link leads to). A version-1 journal's paths from the root are
// taken as names of the set's folder only when they lie in it by its real
// path. False with *bad the first name refused.
bool ValidNames(std::vector<Step> *steps, int version, const OutputSet &set, std::string *bad) {
  std::string real;
  if (version == 1) {
    char buf[PATH_MAX];
    if (realpath(set.folder.c_str(), buf) == nullptr) {
      *bad = set.folder;
      return false;
    }
    real = buf;
  }
  for (Step &s : *steps) {
    for (std::string *p : {&s.src, &s.dst, &s.old}) {
      if (version != 1 || p->empty()) continue;
      // An earlier journal: a path from the root whose folder must be this one.
      const std::string path = *p;
      size_t cut = path.rfind('/');
      char buf[PATH_MAX];
      if (path.empty() || path[0] != '/' || cut == std::string::npos ||
          realpath(cut == 0 ? "/" : path.substr(0, cut).c_str(), buf) == nullptr || real != buf) {
        *bad = path;
        return false;
      }
      *p = path.substr(cut + 1);
    }
    const std::string *wrong = nullptr;
    if (!s.via.empty()) {
      if (!set.Has(s.via)) wrong = &s.via;
      else if (!s.src_temp || !TempName(s.src)) wrong = &s.src;
      else if (!PlainName(s.dst) || s.dst_trash) wrong = &s.dst;
    } else {
      if (s.src_temp ? !TempName(s.src) : !set.Has(s.src)) wrong = &s.src;
      else if (s.dst_trash ? !TempName(s.dst) : !set.Has(s.dst)) wrong = &s.dst;
    }
    if (wrong == nullptr && !s.old.empty() && !TempName(s.old)) wrong = &s.old;
    if (wrong == nullptr && s.kind == 'C' && (!s.src_temp || s.dst_trash)) wrong = &s.src;
    if (wrong != nullptr) {
      *bad = *wrong;
      return false;
    }
  }
  return true;
}

// Finds the folder of a step that writes through a link of the set: the link
// (under its name `via`, or under the name a later step of the journal gave
// it) followed to the file it leads to, which must have the step's name dst.
// False with *why set when the link is not there or leads elsewhere.
bool FindLinkedFolder(std::vector<Step> &steps, size_t i, const OutputSet &set, Folders &folders, std::string *why) {
  Step &s = steps[i];
  std::string name = s.via;
  struct stat st;
  for (size_t j = i + 1; !StatAt(set.dir, name, &st) && j < steps.size(); j++)
    if (steps[j].via.empty() && steps[j].kind == 'R' && !steps[j].src_temp && steps[j].src == name) name = steps[j].dst;
  if (!StatAt(set.dir, name, &st) || !S_ISLNK(st.st_mode)) {
    *why = "THE LINK [" + set.Shown(s.via) + "] IT WRITES THROUGH IS GONE";
    return false;
  }
  std::string real;
  if (!PlatformFollowLinks(set.Shown(name), &real)) {
    *why = "THE LINK [" + set.Shown(name) + "] CANNOT BE FOLLOWED: " + Err(errno);
    return false;
  }
  size_t cut = real.rfind('/');
  const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : real.substr(0, cut);
  if (real.substr(cut == std::string::npos ? 0 : cut + 1) != s.dst) {
    *why = "THE LINK [" + set.Shown(name) + "] LEADS TO [" + real + "], NOT TO [" + s.dst + "]";
    return false;
  }
  s.dir = folders.Get(folder);
  s.folder = folder;
  if (s.dir < 0) {
    *why = "THE FOLDER [" + folder + "] CANNOT BE OPENED: " + Err(errno);
    return false;
  }
  return true;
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

// The kill points of one operation, counted as it goes.
struct Points {
  int op, next;
  void Pass(void) { TestKillPoint(op, next++); }
};

bool DoStep(const Step &s) {
  if (s.kind == 'C') return OverwriteAt(s.dir, s.dst, s.src);
  return renameat(s.dir, s.src.c_str(), s.dir, s.dst.c_str()) == 0;
}

// Undoes a step that was carried out: the replaced file is back under its
// name (a source that is no temporary under its own name again).
bool UndoStep(const Step &s) {
  if (s.kind == 'C') return s.old.empty() || OverwriteAt(s.dir, s.dst, s.old);
  if (!s.src_temp && renameat(s.dir, s.dst.c_str(), s.dir, s.src.c_str()) != 0) return false;
  if (!s.old.empty()) return renameat(s.dir, s.old.c_str(), s.dir, s.dst.c_str()) == 0;
  return !s.src_temp || unlinkat(s.dir, s.dst.c_str(), 0) == 0 || errno == ENOENT;
}

// Syncs every folder the steps and the journal touch.
bool SyncFolders(const std::vector<Step> &steps, int journal_dir) {
  std::set<int> dirs;
  for (const Step &s : steps) dirs.insert(s.dir);
  if (journal_dir >= 0) dirs.insert(journal_dir);
  bool ok = true;
  for (int d : dirs) ok = SyncDir(d) && ok;
  return ok;
}

// Removes what the steps no longer need once the journal is gone: the files
// kept aside, and the temporaries and removed files of finished steps
// (`forward`) or the temporaries of undone ones. Only temporaries' names.
void CleanUp(const std::vector<Step> &steps, bool forward, Points *points, bool keep_temps = false) {
  auto remove = [&](const Step &s, const std::string &name) {
    if (points) points->Pass();
    unlinkat(s.dir, name.c_str(), 0);
  };
  for (const Step &s : steps) {
    if (!s.old.empty()) remove(s, s.old);
    if (forward ? (s.kind == 'C' && s.src_temp) : (s.src_temp && !keep_temps)) remove(s, s.src);
    if (forward && s.dst_trash) remove(s, s.dst);
  }
}

// Writes the journal `name` into the folder `dir`: to a temporary, synced,
// renamed into place.
bool WriteJournal(int dir, const std::string &name, const std::vector<Step> &steps) {
  struct stat folder;
  if (fstat(dir, &folder) != 0) return false;
  std::string tmp, text = JournalText(steps, folder);
  int fd = CreateTempAt(dir, &tmp);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size() && (fsync(fd) == 0 || errno == EINVAL);
  int err = errno;
  if (close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && renameat(dir, tmp.c_str(), dir, name.c_str()) != 0) ok = false, err = errno;
  if (!ok) unlinkat(dir, tmp.c_str(), 0);
  errno = err;
  return ok;
}

// The name of a step's file as a user knows it.
std::string Shown(const Step &s, const std::string &name) {
  return s.folder.empty() || s.folder == "." ? name : s.folder + "/" + name;
}

// Undoes, newest first, steps [0, count). "" when all went back, else the
// names that could not be put back.
std::string UndoDone(const std::vector<Step> &steps, size_t count, Points *points) {
  std::string failed;
  for (size_t i = count; i-- > 0;) {
    if (points) points->Pass();
    if (!UndoStep(steps[i])) failed += " [" + Shown(steps[i], steps[i].dst) + "]: " + Err(errno) + ";";
  }
  return failed;
}

// The journal of a set: where it lives.
struct JournalPlace {
  int dir = -1;      // its folder (-1: no journal)
  std::string name;  // its name there
  std::string shown; // its path as the user knows it
};

// Carries out `steps` through `journal` (none when its dir is -1). False,
// with *why set, when a step could not be carried out: every step done is
// then undone (*unchanged false, and the journal kept for the next run, when
// one could not be), and the temporaries removed unless `keep_temps` (their
// owner removes them).
bool RunSteps(std::vector<Step> &steps, const JournalPlace &journal, std::string *why, bool *unchanged,
              bool keep_temps = false) {
  *unchanged = true;
  Points points{++g_operations, 0};
  // Every file a step replaces, kept aside until the steps are complete.
  for (Step &s : steps) {
    struct stat st;
    if (s.dst_trash || !StatAt(s.dir, s.dst, &st)) continue;
    bool kept = false;
    for (int tries = 0; !kept && tries < 100; tries++) {
      s.old = FreshNameAt(s.dir);
      if (s.kind == 'R' && linkat(s.dir, s.dst.c_str(), s.dir, s.old.c_str(), 0) == 0) kept = true;
      else if (s.kind == 'C' || errno != EEXIST) kept = CopyToNewAt(s.dir, s.dst, s.old);
      if (!kept && errno != EEXIST) break;
    }
    int err = errno;
    bool room = true;
    if (kept && s.kind == 'C') {
      int fd = OpenFileAt(s.dir, s.dst, O_WRONLY);
      room = fd >= 0 && Reserve(fd, s.size);
      err = errno;
      if (fd >= 0) close(fd);
    }
    if (!kept || !room) {
      if (!kept) s.old.clear();
      *why = "FAILED TO " + s.what + ": " + (kept ? "NO ROOM FOR THE NEW CONTENTS: " : "THE OLD FILE CANNOT BE KEPT ASIDE: ") +
             Err(err);
      CleanUp(steps, false, nullptr, keep_temps);
      return false;
    }
  }
  points.Pass();
  // One rename is all or nothing by itself: it needs no journal (so that a
  // full disk still takes a single file whose room is already taken).
  const JournalPlace none;
  const JournalPlace &used = steps.size() == 1 && steps[0].kind == 'R' ? none : journal;
  if (used.dir >= 0 && !WriteJournal(used.dir, used.name, steps)) {
    *why = "FAILED TO WRITE THE JOURNAL [" + used.shown + "]: " + Err(errno);
    CleanUp(steps, false, nullptr, keep_temps);
    return false;
  }
  SyncFolders(steps, used.dir);
  for (size_t i = 0; i < steps.size(); i++) {
    points.Pass();
    if (DoStep(steps[i])) continue;
    *why = "FAILED TO " + steps[i].what + ": " + Err(errno);
    // A copy in place may have written part of the new contents.
    std::string failed = UndoDone(steps, steps[i].kind == 'C' ? i + 1 : i, nullptr);
    SyncFolders(steps, used.dir);
    if (!failed.empty()) {
      // The journal stays: the next run with the lock puts the rest back.
      *unchanged = false;
      *why += " - NOT PUT BACK:" + failed.substr(0, failed.size() - 1);
      return false;
    }
    if (used.dir >= 0) {
      unlinkat(used.dir, used.name.c_str(), 0);
      SyncDir(used.dir);
    }
    CleanUp(steps, false, nullptr, keep_temps);
    return false;
  }
  points.Pass();
  SyncFolders(steps, used.dir);
  if (used.dir >= 0) {
    unlinkat(used.dir, used.name.c_str(), 0);
    SyncDir(used.dir);
  }
  CleanUp(steps, true, &points);
  return true;
}

// Whether a rename step is done: its source gone and its target there (the
// very file the source was, where inodes tell: `inodes`; else of its size).
bool RenameDone(const Step &s, bool inodes) {
  struct stat src, dst;
  if (s.kind != 'R' || StatAt(s.dir, s.src, &src) || errno != ENOENT || !StatAt(s.dir, s.dst, &dst)) return false;
  return inodes ? dst.st_ino == s.ino : (S_ISLNK(dst.st_mode) || dst.st_size == s.size);
}

// Whether a step's source is there and whole, ready for the step.
bool SourceWhole(const Step &s, bool inodes) {
  struct stat src;
  if (!StatAt(s.dir, s.src, &src)) return false;
  if (inodes && src.st_ino != s.ino) return false;
  return S_ISLNK(src.st_mode) || src.st_size == s.size;
}

// What a damaged journal leaves: per step that can be read, whether its file
// holds the new or the old contents and where the other ones are, and the
// program's temporaries in the folder, all kept.
std::string DamagedReport(const Journal &j, const OutputSet &set) {
  std::string now_new, now_old, unknown;
  for (const Step &s0 : j.steps) {
    Step s = s0;
    if (!s.via.empty() || s.dst_trash) continue;
    if (j.version == 1)
      for (std::string *p : {&s.src, &s.dst, &s.old}) *p = p->substr(p->rfind('/') + 1);
    if (!PlainName(s.src) || !PlainName(s.dst) || (!s.old.empty() && !PlainName(s.old))) continue;
    s.dir = set.dir;
    struct stat st;
    const bool src_there = StatAt(set.dir, s.src, &st), dst_there = StatAt(set.dir, s.dst, &st);
    const bool old_there = !s.old.empty() && StatAt(set.dir, s.old, &st);
    if (s.kind == 'R' && !src_there && dst_there)
      now_new += " [" + set.Shown(s.dst) + "]" + (old_there ? " (ITS OLD CONTENTS KEPT AS [" + set.Shown(s.old) + "])" : "");
    else if (s.kind == 'R' && src_there)
      now_old += " [" + set.Shown(s.dst) + "] (ITS NEW CONTENTS WAIT IN [" + set.Shown(s.src) + "])";
    else
      unknown += " [" + set.Shown(s.dst) + "]" + (old_there ? " (ITS OLD CONTENTS KEPT AS [" + set.Shown(s.old) + "])" : "");
  }
  std::string temps;
  if (DIR *d = ListAt(set.dir)) {
    std::vector<std::string> names;
    while (dirent *e = readdir(d))
      if (TempName(e->d_name)) names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string &n : names) temps += " [" + set.Shown(n) + "]";
  }
  std::string r;
  if (!now_new.empty()) r += "; NEW:" + now_new;
  if (!now_old.empty()) r += "; OLD:" + now_old;
  if (!unknown.empty()) r += "; NEW OR OLD (WRITTEN IN PLACE):" + unknown;
  if (j.steps.empty()) r += "; NO STEP OF IT CAN BE READ";
  r += "; THE TEMPORARIES ARE KEPT:" + (temps.empty() ? std::string(" NONE") : temps);
  return r;
}

// Finishes the steps of a journal that a run left when it ended inside them:
// forward when every step not yet done has its source there and whole, else
// back. The steps are done in order, so those done are the first ones, up to
// the last one whose rename shows. A recovery keeps the commit's order (the
// journal goes before the files kept aside), so a recovery killed at any
// point is finished by the next one. *note tells what was done; false, with
// *why set and nothing changed, when the journal is damaged, names a file
// that is no file of the set in its folder or a link that no longer leads
// where it did; false, with the journal kept, when a file cannot be put back.
bool RecoverJournal(const OutputSet &set, const std::string &journal_name, std::string *note, std::string *why) {
  const std::string shown = set.Shown(journal_name);
  std::string text, fault;
  if (!ReadJournalAt(set.dir, journal_name, &text, &fault)) {
    *why = "THE COMMIT JOURNAL [" + shown + "] " + fault + " - NOTHING CHANGED; REMOVE IT IF NO RUN OF " + g_program +
           " WROTE IT";
    return false;
  }
  Journal j = ParseJournal(text);
  if (!j.whole) {
    *why = "THE COMMIT JOURNAL [" + shown + "] IS DAMAGED (" + j.fault + ") - NOTHING CHANGED" + DamagedReport(j, set) +
           "; PUT THE FILES RIGHT BY HAND, THEN REMOVE [" + shown + "]";
    return false;
  }
  std::vector<Step> &steps = j.steps;
  std::string bad;
  if (!ValidNames(&steps, j.version, set, &bad)) {
    *why = "THE COMMIT JOURNAL [" + shown + "] NAMES [" + bad + "], NO FILE OF THE OUTPUTS [" + set.Shown(set.base) +
           "*] IN ITS FOLDER - NOTHING CHANGED";
    if (j.version == 1)
      *why += "; IT WAS WRITTEN BY AN EARLIER VERSION IN ANOTHER FOLDER: MOVE THE FOLDER BACK WHERE THE RUN ENDED AND "
              "RUN AGAIN THERE, OR PUT THE FILES RIGHT BY HAND AND REMOVE THE JOURNAL";
    else
      *why += "; REMOVE IT IF NO RUN OF " + g_program + " WROTE IT";
    return false;
  }
  Folders folders;
  for (size_t i = 0; i < steps.size(); i++) {
    steps[i].dir = set.dir;
    steps[i].folder = set.folder;
    if (!steps[i].via.empty() && !FindLinkedFolder(steps, i, set, folders, &bad)) {
      *why = "THE COMMIT JOURNAL [" + shown + "] CANNOT BE FINISHED: " + bad + " - NOTHING CHANGED";
      return false;
    }
  }
  // In the folder the journal was written in, inodes tell a step done; in a
  // copy of it, names and sizes.
  struct stat here;
  const bool inodes = fstat(set.dir, &here) == 0 &&
                      (j.version == 1 || (here.st_dev == j.folder_dev && here.st_ino == j.folder_ino));
  size_t done = 0;
  for (size_t i = steps.size(); i-- > 0;)
    if (RenameDone(steps[i], inodes)) {
      done = i + 1;
      break;
    }
  bool forward = true;
  for (size_t i = done; i < steps.size(); i++)
    if (!SourceWhole(steps[i], inodes)) forward = false;
  std::string names, removed, failed;
  for (size_t i = 0; i < steps.size(); i++) {
    const Step &s = steps[i];
    if (s.dst_trash) {
      removed += " [" + set.Shown(s.src) + "]";
      continue;
    }
    // A file that a later step renames is named by that step.
    const std::string &name = s.via.empty() ? s.dst : s.via;
    bool renamed_later = false;
    for (size_t k = i + 1; k < steps.size(); k++)
      if (steps[k].via.empty() && !steps[k].src_temp && steps[k].src == name) renamed_later = true;
    if (!renamed_later) names += " [" + set.Shown(name) + "]";
  }
  Points points{++g_operations, 1};
  if (forward) {
    for (size_t i = done; i < steps.size() && forward; i++) {
      points.Pass();
      if (DoStep(steps[i])) done = i + 1;
      else forward = false;
    }
  }
  // A copy in place may have begun: undone from the copy of the old contents.
  if (!forward) failed = UndoDone(steps, done < steps.size() && steps[done].kind == 'C' ? done + 1 : done, &points);
  SyncFolders(steps, set.dir);
  if (!failed.empty()) {
    // The journal and every file kept aside stay for another try.
    *why = "THE OUTPUTS OF A RUN THAT ENDED WHILE PUTTING THEM IN PLACE CANNOT BE PUT BACK:" +
           failed.substr(0, failed.size() - 1) + " - THE JOURNAL [" + shown + "] AND THE OLD FILES ARE KEPT";
    return false;
  }
  points.Pass();
  if (unlinkat(set.dir, journal_name.c_str(), 0) != 0 && errno != ENOENT) {
    *why = "THE COMMIT JOURNAL [" + shown + "] CANNOT BE REMOVED: " + Err(errno);
    return false;
  }
  SyncDir(set.dir);
  CleanUp(steps, forward, &points);
  *note = std::string("THE OUTPUTS OF A RUN THAT ENDED WHILE PUTTING THEM IN PLACE WERE ") +
          (forward ? "COMPLETED:" : "PUT BACK AS THEY WERE:") + (forward || removed.empty() ? names : names + removed) +
          (forward && !removed.empty() ? "; REMOVED:" + removed : std::string());
  return true;
}

// Whether the folder of `path` is the open folder `dir`.
bool InFolder(const std::string &path, int dir) {
  struct stat a, b;
  return stat(FolderPart(path).c_str(), &a) == 0 && fstat(dir, &b) == 0 && SameFile(a, b);
}

// The file names that journals in the open folder `dir` list (kept from the
// removal of stale temporaries until the journal's lock holder has finished
// it); *all set when a journal there cannot be read whole, so that nothing
// it might name is removed.
std::set<std::string> JournalNames(int dir, bool *all) {
  std::set<std::string> names;
  *all = false;
  DIR *d = ListAt(dir);
  if (d == nullptr) return names;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 10 || name[0] != '.' || name.compare(name.size() - 8, 8, ".journal") != 0) continue;
    std::string text, why;
    if (!ReadJournalAt(dir, name, &text, &why)) {
      if (errno != ENOENT) *all = true;
      continue;
    }
    Journal j = ParseJournal(text);
    if (!j.whole) *all = true;
    for (const Step &s : j.steps)
      for (const std::string *p : {&s.src, &s.dst, &s.old})
        if (!p->empty()) names.insert(p->substr(p->rfind('/') + 1));
  }
  closedir(d);
  return names;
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
  DIR *d = fdopendir(fd);
  if (d == nullptr) {
    close(fd);
    return;
  }
  const std::string file_prefix = "." + g_program + "-", dir_prefix = g_program + "-";
  bool keep_all = false;
  const std::set<std::string> kept = JournalNames(fd, &keep_all);
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    struct stat st;
    if (!StatAt(fd, name, &st)) continue;
    // A kept-aside link or a removed one is a temporary too.
    if ((S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && ProcessGone(PidOf(name, file_prefix, ".tmp")) && !keep_all &&
        !kept.count(name)) {
      unlinkat(fd, name.c_str(), 0);
    } else if (folders && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && ProcessGone(PidOf(name, dir_prefix, ""))) {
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
  // The file may be removed by the run that holds it between the open and
  // the lock: then the lock taken is that of a file no run finds any more,
  // and the name is opened again. Never through a link, and only a regular
  // file: the pid written into it must not land anywhere else.
  for (int tries = 0; tries < 100 && fd_ < 0; tries++) {
    int fd = openat(dfd, lock_name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat a, b;
    if (fd < 0) {
      *why = errno == ELOOP ? "THE LOCK FILE [" + path + "] IS A SYMBOLIC LINK - NOT FOLLOWED; REMOVE IT"
                            : "THE LOCK FILE [" + path + "] CANNOT BE MADE: " + Err(errno);
      close(dfd);
      return false;
    }
    if (fstat(fd, &a) != 0 || !S_ISREG(a.st_mode)) {
      *why = "THE LOCK FILE [" + path + "] IS NO REGULAR FILE - NOT USED; REMOVE IT";
      close(fd);
      close(dfd);
      return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int err = errno;
      char text[32] = {0};
      ssize_t n = pread(fd, text, sizeof text - 1, 0);
      close(fd);
      close(dfd);
      long pid = n > 0 ? atol(text) : 0;
      if (err == EWOULDBLOCK)
        *why = "THE OUTPUTS [" + shown + "] ARE BEING WRITTEN BY ANOTHER RUN" +
               (pid > 0 ? " (PROCESS " + std::to_string(pid) + ")" : std::string());
      else
        *why = "THE LOCK FILE [" + path + "] CANNOT BE LOCKED: " + Err(err);
      return false;
    }
    if (StatAt(dfd, lock_name, &b) && SameFile(a, b)) fd_ = fd;
    else close(fd);
  }
  if (fd_ < 0) {
    close(dfd);
    *why = "THE LOCK FILE [" + path + "] CANNOT BE LOCKED: IT KEEPS BEING REPLACED";
    return false;
  }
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
  stop_id_ = ConsoleAtStop([dfd, lock_name] { unlinkat(dfd, lock_name.c_str(), 0); });
  const std::string journal_name = "." + base + ".journal";
  struct stat st;
  if (StatAt(dir_, journal_name, &st) || errno != ENOENT) {
    // Not cut by a stop either.
    ConsoleStopGuard guard;
    OutputSet set;
    set.dir = dir_;
    set.folder = folder_;
    set.base = base_;
    set.names.insert(names_.begin(), names_.end());
    std::string note;
    if (!RecoverJournal(set, journal_name, &note, why)) {
      Release();
      return false;
    }
    fprintf(stderr, "%s: %s\n", g_program.c_str(), note.c_str());
    fflush(stderr);
  }
  ConsoleRemoveStale(folder, false);
  // Temporaries of ended runs also lie beside the files that links of the
  // set lead to.
  std::set<std::string> elsewhere;
  if (DIR *d = ListAt(dir_)) {
    while (dirent *e = readdir(d)) {
      std::string real, name = e->d_name;
      struct stat st;
      if ((names_.empty() ? name.compare(0, base.size(), base) == 0
                          : std::find(names_.begin(), names_.end(), name) != names_.end()) &&
          StatAt(dir_, name, &st) && S_ISLNK(st.st_mode) && PlatformFollowLinks(dir + "/" + name, &real) &&
          !InFolder(real, dir_))
        elsewhere.insert(FolderPart(real));
    }
    closedir(d);
  }
  for (const std::string &f : elsewhere) ConsoleRemoveStale(f, false);
  return true;
}

void ConsoleLock::Release(void) {
  if (fd_ < 0) return;
  ConsoleStopCancel(stop_id_);
  stop_id_ = 0;
  // Removed while still locked: a run that opened the name before sees,
  // once it has the lock, that the name leads elsewhere now.
  unlinkat(dir_, lock_name_.c_str(), 0);
  close(fd_);
  close(dir_);
  fd_ = dir_ = -1;
  path_.clear();
  journal_.clear();
}

namespace {

// The set of a held lock, for its journal.
OutputSet SetOf(int dir, const std::string &folder, const std::string &base, const std::vector<std::string> &names) {
  OutputSet set;
  set.dir = dir;
  set.folder = folder;
  set.base = base;
  set.names.insert(names.begin(), names.end());
  return set;
}

}  // namespace

bool ConsoleMoveFiles(const ConsoleLock &lock, const std::vector<std::pair<std::string, std::string>> &moves,
                      std::string *why) {
  ConsoleStopGuard guard;
  if (!lock.Held()) {
    *why = "THE OUTPUTS ARE NOT LOCKED";
    return false;
  }
  const OutputSet set = SetOf(lock.dir_, lock.folder_, lock.base_, lock.names_);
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
    s.ino = st.st_ino;
    s.size = st.st_size;
    if (to.empty()) {
      s.dst = FreshNameAt(set.dir);
      s.dst_trash = true;
      s.what = "REMOVE [" + from + "]";
    } else {
      s.dst = BaseName(to);
      s.what = "MOVE [" + from + "] TO [" + to + "]";
    }
    steps.push_back(s);
  }
  bool unchanged;
  JournalPlace journal{set.dir, "." + set.base + ".journal", lock.journal_};
  return RunSteps(steps, journal, why, &unchanged);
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

// The name the new contents of `target` are written under: its backup given
// to ReplaceThrough when that is a link or a file with other hard links.
std::string ConsoleOutputs::WrittenName(const std::string &target) const {
  for (const auto &[t, kept] : through_)
    if (t == target && (IsLink(kept) || HasOtherLinks(kept))) return kept;
  return target;
}

// Why a name cannot belong to the set of the lock ("" when it can).
std::string ConsoleOutputs::OutsideSet(const std::string &path) const {
  if (!lock_ || !lock_->Held()) return "";
  const OutputSet set = SetOf(lock_->dir_, lock_->folder_, lock_->base_, lock_->names_);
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
        int to = written ? CreateTemp(FolderPart(real), &tmp) : -1;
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
    // (A file whose stream is closed was completed by an earlier Commit.)
    if (e.fp != nullptr) {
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
      if (!ok) return fail("FAILED TO WRITE [" + e.target + "]: " + Err(err));
    }
    Step s;
    s.kind = in_place ? 'C' : 'R';
    s.src_temp = true;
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
    if (s.dir < 0 || fstatat(s.dir, s.src.c_str(), &tmp, AT_SYMLINK_NOFOLLOW) != 0 ||
        stat(FolderPart(e.tmp).c_str(), &folder) != 0 || fstat(s.dir, &st) != 0 || !SameFile(folder, st))
      return fail("FAILED TO REPLACE [" + e.target + "]: ITS TEMPORARY IS NOT BESIDE THE FILE IT REPLACES");
    s.ino = tmp.st_ino;
    s.size = tmp.st_size;
    steps.push_back(s);
    if (written != e.target) {
      // The backup, written through, takes the target's name again.
      struct stat k;
      if (lstat(written.c_str(), &k) != 0) return fail("FAILED TO REPLACE [" + e.target + "]: " + Err(errno));
      Step back;
      back.src = BaseName(written);
      back.dst = BaseName(e.target);
      back.ino = k.st_ino;
      back.size = k.st_size;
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
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.dst = FreshNameAt(s.dir);
    s.dst_trash = true;
    s.what = "REMOVE [" + r + "]";
    steps.push_back(s);
  }
  JournalPlace journal;
  if (journaled) journal = {lock_->dir_, "." + lock_->base_ + ".journal", lock_->journal_};
  bool ok = RunSteps(steps, journal, &why_, &unchanged_, true);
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
