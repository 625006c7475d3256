// The commit journal of a console program's output set and its recovery, and
// the names of the set's temporaries: the format and what recovery trusts
// are in console_journal.h.
#include "vexa/core/console_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include "vexa/core/console_run.h"
#include "vexa/core/input_files.h"

namespace console_journal {

// ---- files ----

std::string Err(int err) { return FileReason(err); }

std::string FolderPart(const std::string &path) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

std::string BaseName(const std::string &path) {
  size_t cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool PlainName(const std::string &n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\0') == std::string::npos;
}

bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool SyncDir(int dir) { return fsync(dir) == 0 || errno == EINVAL; }

bool StatAt(int dir, const std::string &name, struct stat *st) {
  return fstatat(dir, name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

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

bool InFolder(const std::string &path, int dir) {
  struct stat a, b;
  return stat(FolderPart(path).c_str(), &a) == 0 && fstat(dir, &b) == 0 && SameFile(a, b);
}

std::string UserName(unsigned uid) {
  struct passwd pw, *found = nullptr;
  std::vector<char> buf(16384);
  if (getpwuid_r((uid_t)uid, &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr && found->pw_name)
    return found->pw_name;
  return std::to_string(uid);
}

Folders::~Folders() {
  for (auto &f : open_) close(f.second);
}

int Folders::Get(const std::string &path) {
  for (auto &f : open_)
    if (f.first == path) return f.second;
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) open_.push_back({path, fd});
  return fd;
}

namespace {

// Room for `size` bytes in the open file `fd` without changing its size;
// false only when the file system says there is none.
bool Reserve(int fd, long long size) {
  if (size <= 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, (off_t)size) == 0) return true;
  return errno != ENOSPC && errno != EDQUOT && errno != EFBIG;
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
// bits where the file system keeps them, synced); false with errno set, and
// no copy left, on a failure.
bool CopyToNewAt(int dir, const std::string &source, const std::string &copy) {
  int from = OpenFileAt(dir, source, O_RDONLY);
  if (from < 0) return false;
  struct stat st;
  int to = fstat(from, &st) == 0 ? openat(dir, copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
  bool ok = to >= 0 && Reserve(to, st.st_size) && CopyRest(from, to) && (fsync(to) == 0 || errno == EINVAL);
  // (A file system without modes refuses or ignores the bits.)
  if (ok) (void)fchmod(to, st.st_mode & 07777);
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

bool ProcessGone(long pid) { return pid > 0 && kill((pid_t)pid, 0) != 0 && errno == ESRCH; }

std::string Hex(const unsigned char *p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; i++) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}

bool IsHex(const std::string &s, size_t n) {
  return s.size() == n && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

std::string Sha256(const std::string &data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
  return Hex(md, len);
}

// ---- the set and its temporaries ----

const char kNoSetMark[] = "-0";

std::string TempTag(const std::string &base) {
  // ".<program>-<pid>.<tag>-XXXXXX.tmp" within a name's 255 bytes.
  if (base.size() <= 200 && PlainName(base)) return base;
  return "#" + Sha256(base).substr(0, 16);
}

bool Set::Has(const std::string &n) const {
  if (!PlainName(n) || n == "." + base + ".lock" || n == "." + base + ".journal")
    return false;
  return names.empty() ? n.compare(0, base.size(), base) == 0 : names.count(n) > 0;
}

std::string Set::Shown(const std::string &n) const { return folder == "." ? n : folder + "/" + n; }

std::string Set::Mark(void) const { return "." + TempTag(base); }

TempForm TempParts(const std::string &name, const std::string &program, long *pid, std::string *mark,
                   std::string *who) {
  static const std::string kSuffix = ".tmp";
  if (name.size() < 2 || name[0] != '.' || name.size() < kSuffix.size() + 9 ||
      name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return kNoTemp;
  size_t start;
  if (program.empty()) {
    size_t dash = name.find('-', 1);
    if (dash == std::string::npos || dash == 1) return kNoTemp;
    if (who) *who = name.substr(1, dash - 1);
    start = dash + 1;
  } else {
    const std::string prefix = "." + program + "-";
    if (name.compare(0, prefix.size(), prefix) != 0) return kNoTemp;
    if (who) *who = program;
    start = prefix.size();
  }
  // The pid, then "." for a set's temporary or "-0" for one of no set.
  size_t end = start;
  long p = 0;
  while (end < name.size() && name[end] >= '0' && name[end] <= '9' && end - start < 9) p = p * 10 + (name[end++] - '0');
  if (end == start || end >= name.size() || (name[end] != '.' && name[end] != '-')) return kNoTemp;
  // "-XXXXXX.tmp" at the end.
  const size_t six_at = name.size() - kSuffix.size() - 6;
  if (six_at <= end || name[six_at - 1] != '-') return kNoTemp;
  for (size_t i = six_at; i < six_at + 6; i++)
    if (!isalnum((unsigned char)name[i])) return kNoTemp;
  if (six_at - 1 <= end + 1) return kNoTemp;
  *pid = p;
  *mark = name.substr(end + 1, six_at - 1 - end - 1);
  if (name[end] == '.') return kSetTemp;
  return *mark == "0" ? kNoSetTemp : kNoTemp;
}

bool TempOf(const std::string &name, const Set &set) {
  long pid = 0;
  std::string mark;
  return PlainName(name) && TempParts(name, ConsoleProgram(), &pid, &mark) == kSetTemp && pid > 0 &&
         mark == TempTag(set.base);
}

std::string FreshNameAt(int dir, const std::string &mark) {
  static std::mutex m;
  static std::mt19937_64 rng(std::random_device{}() ^ ((uint64_t)getpid() << 20));
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::lock_guard<std::mutex> lock(m);
  // ConsoleTempPrefix() ends in "-": the mark takes the place of that dash.
  std::string prefix = ConsoleTempPrefix();
  prefix.pop_back();
  for (;;) {
    std::string name = prefix + mark + "-";
    for (int i = 0; i < 6; i++) name += kChars[rng() % 62];
    name += ".tmp";
    struct stat st;
    if (!StatAt(dir, name, &st) && errno == ENOENT) return name;
  }
}

int CreateTempAt(int dir, const std::string &mark, std::string *name) {
  for (int tries = 0; tries < 100; tries++) {
    std::string n = FreshNameAt(dir, mark);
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

int CreateTemp(const std::string &folder, const std::string &mark, std::string *path) {
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  std::string name;
  int fd = CreateTempAt(dir, mark, &name);
  int err = errno;
  close(dir);
  if (fd >= 0) *path = (folder == "." ? std::string() : folder + "/") + name;
  errno = err;
  return fd;
}

// ---- content ids ----

std::string ContentId(int dir, const std::string &name) {
  struct stat st;
  if (!StatAt(dir, name, &st)) return errno == ENOENT ? "-" : "?";
  if (S_ISLNK(st.st_mode)) {
    char buf[PATH_MAX + 1];
    ssize_t n = readlinkat(dir, name.c_str(), buf, sizeof buf);
    if (n < 0 || n >= (ssize_t)sizeof buf) return "?";
    return "L" + std::to_string(n) + ":" + Sha256(std::string(buf, (size_t)n));
  }
  if (!S_ISREG(st.st_mode)) return "?";
  int fd = OpenFileAt(dir, name, O_RDONLY);
  if (fd < 0) return "?";
  RunningSum sum;
  std::vector<char> buf(1 << 16);
  unsigned long long size = 0;
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    sum.Add(buf.data(), (size_t)n, size);
    size += (unsigned long long)n;
  }
  close(fd);
  const std::string id = ok ? sum.Contents(size) : std::string();
  return id.empty() ? "?" : id;
}

RunningSum::RunningSum() {
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  if (ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(ctx);
    ctx = nullptr;
  }
  ctx_ = ctx;
  whole_ = ctx != nullptr;
}

RunningSum::~RunningSum() { EVP_MD_CTX_free((EVP_MD_CTX *)ctx_); }

void RunningSum::Add(const char *data, size_t n, unsigned long long at) {
  if (!whole_ || n == 0) return;
  if (at != bytes_ || EVP_DigestUpdate((EVP_MD_CTX *)ctx_, data, n) != 1) {
    whole_ = false;
    return;
  }
  bytes_ += n;
}

std::string RunningSum::Contents(unsigned long long size) {
  if (!whole_ || size != bytes_) return "";
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_MD_CTX *copy = EVP_MD_CTX_new();
  const bool ok = copy != nullptr && EVP_MD_CTX_copy_ex(copy, (EVP_MD_CTX *)ctx_) == 1 &&
                  EVP_DigestFinal_ex(copy, md, &len) == 1;
  EVP_MD_CTX_free(copy);
  return ok ? "F" + std::to_string(size) + ":" + Hex(md, len) : std::string();
}

namespace {

// ---- the journal's text ----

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

std::string NameWord(const std::string &n) { return n.empty() ? std::string("-") : Escape(n); }

bool ReadName(const std::string &w, std::string *n) {
  n->clear();
  return w == "-" || Unescape(w, n);
}

// The parts of a contents word "S<size>@<step><s|d>" (contents whose sum the
// commit did not take); false for any other word.
bool LazyParts(const std::string &w, unsigned long long *size, size_t *step, char *side) {
  if (w.size() < 5 || w[0] != 'S') return false;
  size_t at = w.find('@');
  unsigned long long n = 0, k = 0;
  if (at == std::string::npos || at < 2 || !ReadNumber(w.substr(1, at - 1), &n) || w.size() < at + 3 ||
      (w.back() != 's' && w.back() != 'd') || !ReadNumber(w.substr(at + 1, w.size() - at - 2), &k) || k > 1000000)
    return false;
  *size = n;
  *step = (size_t)k;
  *side = w.back();
  return true;
}

// A contents word: "-", "?", F..., L... or S....
bool ValidContentId(const std::string &w) {
  unsigned long long size;
  size_t step;
  char side;
  if (w == "-" || w == "?" || LazyParts(w, &size, &step, &side)) return true;
  size_t colon = w.find(':');
  if (w.size() < 4 || (w[0] != 'F' && w[0] != 'L') || colon == std::string::npos || colon < 2 || colon > 21)
    return false;
  for (size_t i = 1; i < colon; i++)
    if (w[i] < '0' || w[i] > '9') return false;
  return IsHex(w.substr(colon + 1), 64);
}

// Whether contents found are the contents expected: "?" is no contents that
// any file holds (nor a file that cannot be read).
bool Match(const std::string &found, const std::string &expected) { return found == expected && found != "?"; }

const char kForm[] = "VEXA COMMIT JOURNAL 4";

std::string JournalText(const std::vector<Step> &steps, const std::string &program, const std::string &base,
                        long pid) {
  std::string t = std::string(kForm) + "\nPROGRAM " + Escape(program) + "\nSET " + Escape(base) + "\nPID " +
                  std::to_string(pid) + "\n";
  for (const Step &s : steps)
    t += std::string("STEP ") + s.kind + (s.src_temp ? 't' : '-') + (s.dst_trash ? 'x' : '-') + " " + Escape(s.src) +
         " " + Escape(s.dst) + " " + NameWord(s.old) + " " + NameWord(s.via) + " " + s.src_id + " " + s.dst_id + "\n";
  return t + "SUM " + Sha256(t) + "\n";
}

// One STEP line of a journal; false when it is none.
bool ParseStep(const std::string &line, Step *s) {
  const std::vector<std::string> w = Words(line);
  if (w.size() != 8 || w[0] != "STEP" || w[1].size() != 3 || (w[1][0] != 'R' && w[1][0] != 'C') ||
      (w[1][1] != 't' && w[1][1] != '-') || (w[1][2] != 'x' && w[1][2] != '-'))
    return false;
  s->kind = w[1][0];
  s->src_temp = w[1][1] == 't';
  s->dst_trash = w[1][2] == 'x';
  return Unescape(w[2], &s->src) && Unescape(w[3], &s->dst) && ReadName(w[4], &s->old) && ReadName(w[5], &s->via) &&
         ValidContentId(w[6]) && ValidContentId(w[7]) && (s->src_id = w[6], s->dst_id = w[7], true);
}

// A journal as read: its steps, or why it fails its check.
struct Journal {
  bool form = false;          // its first line is that of this form
  bool whole = false;         // complete and well formed, its sum right
  std::string fault;          // why it is not whole
  std::string program, base;  // as its head names them
  long pid = 0;               // the process whose temporaries it names (0 unknown)
  std::vector<Step> steps;    // every step when whole, else those that could be read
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
  j.form = !lines.empty() && lines[0] == kForm;
  if (!j.form) {
    j.fault = "IT IS NO COMMIT JOURNAL OF THE FORM THIS BUILD WRITES";
    return j;
  }
  // PROGRAM, SET and PID, in this order.
  const char *keys[] = {"PROGRAM ", "SET ", "PID "};
  std::string pid_word;
  std::string *vals[] = {&j.program, &j.base, &pid_word};
  bool header_right = lines.size() > 4;
  for (size_t i = 0; i < 3 && header_right; i++) {
    const size_t n = strlen(keys[i]);
    header_right = lines[i + 1].compare(0, n, keys[i]) == 0 && Unescape(lines[i + 1].substr(n), vals[i]);
  }
  unsigned long long pid = 0;
  if (header_right && ReadNumber(pid_word, &pid) && pid < (1ull << 31)) j.pid = (long)pid;
  bool all_read = true;
  size_t end_line = 0;
  for (size_t i = 4; i < lines.size(); i++) {
    if (lines[i].compare(0, 3, "SUM") == 0 && (lines[i].size() == 3 || lines[i][3] == ' ')) {
      end_line = i;
      break;
    }
    Step s;
    if (ParseStep(lines[i], &s))
      j.steps.push_back(s);
    else
      all_read = false;
  }
  if (!j.fault.empty()) return j;
  if (!header_right)
    j.fault = "ITS HEAD (PROGRAM, SET, PID) CANNOT BE READ";
  else if (end_line == 0)
    j.fault = "ITS END IS MISSING";
  else if (end_line + 1 != lines.size())
    j.fault = "LINES FOLLOW ITS END";
  else if (!all_read)
    j.fault = "A LINE OF IT CANNOT BE READ";
  else if (lines.back() != "SUM " + Sha256(text.substr(0, text.size() - lines.back().size() - 1)))
    j.fault = "ITS SUM DOES NOT MATCH";
  j.whole = j.fault.empty();
  return j;
}

// Reads the journal `name` of the open folder `dir` without following a
// link: false with *why set when it is a link or no regular file or cannot
// be read (errno ENOENT when it is not there; *owner its owner when it is
// there).
bool ReadJournalAt(int dir, const std::string &name, std::string *text, std::string *why, long *owner = nullptr) {
  text->clear();
  struct stat ls;
  if (owner) *owner = StatAt(dir, name, &ls) ? (long)ls.st_uid : -1;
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

// ---- kill points of the tests ----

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

// ---- carrying out steps ----

bool DoStep(const Step &s) {
  if (s.kind == 'C') return OverwriteAt(s.dir, s.dst, s.src);
  return renameat(s.dir, s.src.c_str(), s.dir, s.dst.c_str()) == 0;
}

// Undoes a step that this process carried out: the replaced file is back
// under its name (a source that is no temporary under its own name again).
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

// Removes what the steps of this process no longer need once the journal is
// gone: the files kept aside, and the temporaries and removed files of
// finished steps (`forward`) or the temporaries of undone ones. Only
// temporaries' names.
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

// A name of the open folder `dir` that stays the same for every descriptor
// of the folder: its device and inode, then the name.
std::string EntryKey(int dir, const std::string &name) {
  struct stat st;
  if (fstat(dir, &st) != 0) return std::to_string(dir) + "/" + name;
  return std::to_string((unsigned long long)st.st_dev) + ":" + std::to_string((unsigned long long)st.st_ino) + "/" +
         name;
}

// The contents that the source (side 's') or target ('d') of step j holds
// before the commit, the first time a step meets the file: a temporary's
// sum taken while it was written (else read now), a link's text, and for a
// regular file of the set only its size, "S<size>@<j><side>", where the
// recovery can find those contents again without the commit's reading them:
// a target's in its file kept aside, a moved file's in the file itself or
// where its step put it, as long as no later step writes either name again.
std::string Original(const std::vector<Step> &steps, size_t j, char side) {
  const Step &s = steps[j];
  if (side == 's' && s.src_temp) return s.src_sum.empty() ? ContentId(s.dir, s.src) : s.src_sum;
  const std::string &name = side == 's' ? s.src : s.dst;
  struct stat st;
  if (!StatAt(s.dir, name, &st)) return errno == ENOENT ? "-" : "?";
  if (!S_ISREG(st.st_mode)) return ContentId(s.dir, name);
  bool findable = side == 'd' ? !s.old.empty() : true;
  if (side == 's') {
    const std::string src = EntryKey(s.dir, s.src), dst = EntryKey(s.dir, s.dst);
    for (size_t k = j + 1; k < steps.size() && findable; k++) {
      const std::string ks = EntryKey(steps[k].dir, steps[k].src), kd = EntryKey(steps[k].dir, steps[k].dst);
      findable = kd != src && ks != dst && kd != dst;
    }
  }
  if (!findable) return ContentId(s.dir, name);
  return "S" + std::to_string((unsigned long long)st.st_size) + "@" + std::to_string(j) + side;
}

// Sets the contents each step's source and target hold when the step runs:
// those found now, carried along the steps before it.
void FillContents(std::vector<Step> &steps) {
  std::map<std::string, std::string> now;
  for (size_t j = 0; j < steps.size(); j++) {
    Step &s = steps[j];
    const std::string src = EntryKey(s.dir, s.src), dst = EntryKey(s.dir, s.dst);
    if (!now.count(src)) now[src] = Original(steps, j, 's');
    s.src_id = now[src];
    if (s.dst_trash)
      s.dst_id = "-";
    else
      s.dst_id = now.count(dst) ? now[dst] : (now[dst] = Original(steps, j, 'd'));
    now[dst] = s.src_id;
    if (s.kind == 'R') now[src] = "-";
  }
}

// Puts the sums in place of the contents of the set whose sums the commit
// did not take ("S<size>@..."): those the recovery finds in the file that
// keeps them, "?" where none holds them at that size. Reads only; true when
// there was any to take.
bool TakeSums(std::vector<Step> &steps) {
  std::map<std::string, std::string> found;
  bool any = false;
  for (Step &s : steps)
    for (std::string *w : {&s.src_id, &s.dst_id}) {
      unsigned long long size;
      size_t k;
      char side;
      if (!LazyParts(*w, &size, &k, &side)) continue;
      any = true;
      auto it = found.find(*w);
      if (it != found.end()) {
        *w = it->second;
        continue;
      }
      std::string id = "?";
      if (k < steps.size()) {
        const Step &t = steps[k];
        struct stat st;
        if (side == 'd')
          id = t.old.empty() ? "?" : ContentId(t.dir, t.old);
        else if (StatAt(t.dir, t.src, &st))
          id = ContentId(t.dir, t.src);
        else if (StatAt(t.dir, t.dst, &st))
          id = ContentId(t.dir, t.dst);
      }
      if (id.compare(0, 1 + std::to_string(size).size() + 1, "F" + std::to_string(size) + ":") != 0) id = "?";
      found[*w] = id;
      *w = id;
    }
  return any;
}

// Writes the journal `name` of `set` (form 4, naming the temporaries of the
// process `pid`) for `steps`: to a temporary, synced, renamed into place.
bool WriteJournal(const Set &set, const std::string &name, const std::vector<Step> &steps, long pid,
                  const std::string &program) {
  std::string tmp, text = JournalText(steps, program, set.base, pid);
  int fd = CreateTempAt(set.dir, set.Mark(), &tmp);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size() && (fsync(fd) == 0 || errno == EINVAL);
  int err = errno;
  if (close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && renameat(set.dir, tmp.c_str(), set.dir, name.c_str()) != 0) ok = false, err = errno;
  if (!ok) unlinkat(set.dir, tmp.c_str(), 0);
  errno = err;
  return ok;
}

// The name of a step's file as a user knows it.
std::string Shown(const Step &s, const std::string &name) {
  return s.folder.empty() || s.folder == "." ? name : s.folder + "/" + name;
}

// Undoes, newest first, steps [0, count). "" when all went back, else the
// names that could not be put back.
std::string UndoDone(const std::vector<Step> &steps, size_t count) {
  std::string failed;
  for (size_t i = count; i-- > 0;)
    if (!UndoStep(steps[i])) failed += " [" + Shown(steps[i], steps[i].dst) + "]: " + Err(errno) + ";";
  return failed;
}

}  // namespace

bool RunSteps(std::vector<Step> &steps, const Set *set, std::string *why, bool *unchanged, bool keep_temps) {
  *unchanged = true;
  Points points{++g_operations, 0};
  const std::string mark = set ? set->Mark() : std::string(kNoSetMark);
  // Nothing is linked, copied or written while a step cannot be carried
  // out by this user (a folder's sticky bit, a file of another owner that
  // must be written in place): a link kept aside of another user's file
  // could not be removed again.
  for (const Step &s : steps) {
    unsigned owner = 0;
    std::string denied = s.src_temp ? std::string() : NotReplaceable(s.dir, s.src, Shown(s, s.src), false, &owner);
    if (denied.empty() && !s.dst_trash) denied = NotReplaceable(s.dir, s.dst, Shown(s, s.dst), s.kind == 'C', &owner);
    if (!denied.empty()) {
      *why = "FAILED TO " + s.what + ": " + denied + ": " + ReplaceAdvice(denied, owner);
      CleanUp(steps, false, nullptr, keep_temps);
      return false;
    }
  }
  // Every file a step replaces, kept aside until the steps are complete.
  for (Step &s : steps) {
    struct stat st;
    if (s.dst_trash || !StatAt(s.dir, s.dst, &st)) continue;
    bool kept = false;
    for (int tries = 0; !kept && tries < 100; tries++) {
      s.old = FreshNameAt(s.dir, mark);
      if (s.kind == 'R' && linkat(s.dir, s.dst.c_str(), s.dir, s.old.c_str(), 0) == 0)
        kept = true;
      else if (s.kind == 'C' || errno != EEXIST)
        kept = CopyToNewAt(s.dir, s.dst, s.old);
      if (!kept && errno != EEXIST) break;
    }
    int err = errno;
    bool room = true;
    if (kept && s.kind == 'C') {
      int fd = OpenFileAt(s.dir, s.dst, O_WRONLY);
      struct stat src;
      room = fd >= 0 && StatAt(s.dir, s.src, &src) && Reserve(fd, src.st_size);
      err = errno;
      if (fd >= 0) close(fd);
    }
    if (!kept || !room) {
      if (!kept) s.old.clear();
      *why = "FAILED TO " + s.what + ": " +
             (kept ? "NO ROOM FOR THE NEW CONTENTS: " : "THE OLD FILE CANNOT BE KEPT ASIDE: ") + Err(err);
      CleanUp(steps, false, nullptr, keep_temps);
      return false;
    }
  }
  points.Pass();
  // One rename is all or nothing by itself: it needs no journal (so that a
  // full disk still takes a single file whose room is already taken).
  const bool journaled = set != nullptr && !(steps.size() == 1 && steps[0].kind == 'R');
  const int journal_dir = journaled ? set->dir : -1;
  const std::string journal = journaled ? "." + set->base + ".journal" : std::string();
  if (journaled) {
    FillContents(steps);
    if (!WriteJournal(*set, journal, steps, (long)getpid(), ConsoleProgram())) {
      *why = "FAILED TO WRITE THE JOURNAL [" + set->Shown(journal) + "]: " + Err(errno);
      CleanUp(steps, false, nullptr, keep_temps);
      return false;
    }
  }
  SyncFolders(steps, journal_dir);
  for (size_t i = 0; i < steps.size(); i++) {
    points.Pass();
    if (DoStep(steps[i])) continue;
    *why = "FAILED TO " + steps[i].what + ": " + Err(errno);
    // Before a file kept aside goes back, the journal holds the sums of
    // every old contents (a kill in the middle leaves them for the recovery).
    const int err = errno;
    if (journaled && TakeSums(steps)) WriteJournal(*set, journal, steps, (long)getpid(), ConsoleProgram());
    errno = err;
    // A copy in place may have written part of the new contents.
    std::string failed = UndoDone(steps, steps[i].kind == 'C' ? i + 1 : i);
    SyncFolders(steps, journal_dir);
    if (!failed.empty()) {
      // The journal stays: the next run with the lock puts the rest back.
      *unchanged = false;
      *why += " - NOT PUT BACK:" + failed.substr(0, failed.size() - 1);
      return false;
    }
    if (journaled) {
      unlinkat(journal_dir, journal.c_str(), 0);
      SyncDir(journal_dir);
    }
    CleanUp(steps, false, nullptr, keep_temps);
    return false;
  }
  points.Pass();
  SyncFolders(steps, journal_dir);
  if (journaled) {
    unlinkat(journal_dir, journal.c_str(), 0);
    SyncDir(journal_dir);
  }
  CleanUp(steps, true, &points);
  return true;
}

// ---- recovery ----

namespace {

// Checks that every name of a journal's step is one the set's commits and
// moves write: plain names of the set's files and of temporaries that
// `temp_ok` takes for the set's, in its folder (and, through a link of the
// set, plain names in the folder that link leads to). False with *bad the
// first name refused.
bool ValidNames(const std::vector<Step> &steps, const Set &set, const std::function<bool(const std::string &)> &temp_ok,
                std::string *bad) {
  for (const Step &s : steps) {
    const std::string *wrong = nullptr;
    if (!s.via.empty()) {
      if (!set.Has(s.via))
        wrong = &s.via;
      else if (!s.src_temp || !temp_ok(s.src))
        wrong = &s.src;
      else if (!PlainName(s.dst) || s.dst_trash)
        wrong = &s.dst;
    } else {
      if (s.src_temp ? !temp_ok(s.src) : !set.Has(s.src))
        wrong = &s.src;
      else if (s.dst_trash ? !temp_ok(s.dst) : !set.Has(s.dst))
        wrong = &s.dst;
    }
    if (wrong == nullptr && !s.old.empty() && !temp_ok(s.old)) wrong = &s.old;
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
bool FindLinkedFolder(std::vector<Step> &steps, size_t i, const Set &set, Folders &folders, std::string *why) {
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
  const std::string folder = FolderPart(real);
  if (BaseName(real) != s.dst) {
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

// The temporaries of `program` in the set's folder, for the messages that
// keep them: " [a] [b]" or " NONE".
std::string TemporariesKept(const Set &set, const std::string &program) {
  std::vector<std::string> names;
  if (DIR *d = ListAt(set.dir)) {
    while (dirent *e = readdir(d)) {
      long pid;
      std::string mark;
      if (TempParts(e->d_name, program, &pid, &mark) != kNoTemp) names.push_back(e->d_name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::string r;
  for (const std::string &n : names) r += " [" + set.Shown(n) + "]";
  return r.empty() ? std::string(" NONE") : r;
}

// What the folder holds by a journal's steps, for the message of a journal
// that is not obeyed: by the contents the steps name (new, old or neither,
// and where the others are).
std::string Report(const Journal &j0, const Set &set) {
  Journal j = j0;
  for (Step &s : j.steps) s.dir = set.dir;
  TakeSums(j.steps);
  std::string now_new, now_old, neither, removed, waiting, unknown;
  for (const Step &s : j.steps) {
    if (!PlainName(s.src) || !PlainName(s.dst) || (!s.old.empty() && !PlainName(s.old))) continue;
    if (!s.via.empty()) {
      unknown += " [" + set.Shown(s.via) + "]";
      continue;
    }
    const std::string dst = set.Shown(s.dst), src = set.Shown(s.src), old = set.Shown(s.old);
    const std::string d = ContentId(set.dir, s.dst), sr = ContentId(set.dir, s.src);
    const std::string k = s.old.empty() ? std::string("-") : ContentId(set.dir, s.old);
    if (s.dst_trash) {
      if (Match(sr, s.src_id))
        waiting += " [" + src + "]";
      else
        removed += " [" + src + "]" + (Match(d, s.src_id) ? " (KEPT AS [" + dst + "])" : std::string());
      continue;
    }
    const std::string old_where = s.dst_id == "-"          ? std::string()
                                  : Match(k, s.dst_id) ? " (ITS OLD CONTENTS KEPT AS [" + old + "])"
                                                           : std::string(" (ITS OLD CONTENTS ARE NOWHERE)");
    const std::string new_where = Match(sr, s.src_id) ? " (ITS NEW CONTENTS WAIT IN [" + src + "])"
                                                      : std::string(" (ITS NEW CONTENTS ARE NOWHERE)");
    if (Match(d, s.src_id))
      now_new += " [" + dst + "]" + old_where;
    else if (Match(d, s.dst_id) || (s.dst_id == "-" && d == "-"))
      now_old += " [" + dst + "]" + (s.src_temp ? new_where : std::string());
    else
      neither += " [" + dst + "]" + old_where + new_where;
  }
  std::string r;
  if (!now_new.empty()) r += "; NEW:" + now_new;
  if (!now_old.empty()) r += "; OLD:" + now_old;
  if (!neither.empty()) r += "; NEITHER OLD NOR NEW:" + neither;
  if (!removed.empty()) r += "; REMOVED:" + removed;
  if (!waiting.empty()) r += "; NOT YET REMOVED:" + waiting;
  if (!unknown.empty()) r += "; NEW OR OLD (WRITTEN THROUGH A LINK):" + unknown;
  if (j.steps.empty()) r += "; NO STEP OF IT CAN BE READ";
  // (Those of the program the journal names: another's journal waits for it.)
  return r + "; THE TEMPORARIES ARE KEPT:" + TemporariesKept(set, j.program.empty() ? ConsoleProgram() : j.program);
}

// The refusal of a journal that is not of this build's form (a build
// before this one wrote it, or it is no journal at all): nothing in it is
// obeyed, and the message lists, as far as its STEP lines can be read, what
// each step was to do with which files and whether each is still there, and
// what the user can do. Every STEP line holds its kind (R or C, t, x) and
// then, after any numbers, the source, the target and the file kept aside.
std::string OtherForm(const std::string &text, const Set &set, const std::string &shown) {
  const std::string head = text.substr(0, std::min(text.find('\n'), (size_t)64));
  const std::string known = "VEXA COMMIT JOURNAL ";
  const std::string number = head.compare(0, known.size(), known) == 0 ? head.substr(known.size()) : std::string();
  std::string r = "THE COMMIT JOURNAL [" + shown + "] IS ";
  if (!number.empty() && number.size() < 4 && number.find_first_not_of("0123456789") == std::string::npos)
    r += "OF THE FORM " + number + ", WHICH THIS BUILD DOES NOT OBEY (ANOTHER BUILD OF THE PROGRAM WROTE IT)";
  else
    r += "NO COMMIT JOURNAL OF A FORM THAT THIS BUILD WRITES";
  r += " - NOTHING CHANGED";
  auto named = [&](const std::string &w, const char *gone = " (GONE)") {
    std::string n;
    if (!Unescape(w, &n) || n.empty() || n.find('\0') != std::string::npos) n = w;
    struct stat st;
    const bool there = PlainName(n) ? StatAt(set.dir, n, &st) : lstat(n.c_str(), &st) == 0;
    return "[" + (PlainName(n) ? set.Shown(n) : n) + "]" + (there ? "" : gone);
  };
  std::string steps;
  bool in_place = false, removals = false, moves = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::vector<std::string> w = Words(text.substr(at, end - at));
    at = end + 1;
    if (w.size() < 2 || w[0] != "STEP" || w[1].size() != 3 || (w[1][0] != 'R' && w[1][0] != 'C')) continue;
    size_t k = 2;
    while (k < w.size() && !w[k].empty() && w[k].find_first_not_of("0123456789") == std::string::npos) k++;
    if (k + 1 >= w.size() || w[k] == "-" || w[k + 1] == "-") continue;
    const bool has_old = k + 2 < w.size() && w[k + 2] != "-";
    std::string one;
    if (w[1][2] == 'x')
      one = named(w[k]) + " TO BE REMOVED";
    else if (w[1][1] == 't')
      one = named(w[k + 1]) + ": ITS NEW CONTENTS IN " +
            named(w[k], w[1][0] == 'R' ? " (GONE: RENAMED TO IT ALREADY, OR LOST)" : " (GONE)") +
            (w[1][0] == 'C' ? std::string(" (TO BE COPIED IN PLACE)") : std::string());
    else
      one = named(w[k]) + " TO BE MOVED TO " + named(w[k + 1]);
    if (has_old) one += ", ITS OLD CONTENTS KEPT IN " + named(w[k + 2]);
    in_place = in_place || w[1][0] == 'C';
    removals = removals || w[1][2] == 'x';
    moves = moves || (w[1][1] != 't' && w[1][2] != 'x');
    steps += (steps.empty() ? "; ITS STEPS: " : "; ") + one;
  }
  if (steps.empty()) return r + "; NO STEP OF IT CAN BE READ; REMOVE [" + shown + "] ONCE THE FILES ARE AS THEY SHOULD BE";
  return r + steps +
         "; TO HAVE THE NEW OUTPUTS, RENAME EACH FILE OF NEW CONTENTS THAT IS STILL THERE TO ITS OUTPUT" +
         (in_place ? std::string(" (COPY IT INTO THE OUTPUT WHERE IT SAYS IN PLACE)") : std::string()) +
         (moves ? std::string(", MOVE THE FILES TO BE MOVED") : std::string()) +
         (removals ? std::string(", REMOVE THE FILES TO BE REMOVED") : std::string()) +
         "; OR TO HAVE THE OLD ONES, RENAME EACH KEPT FILE BACK TO ITS NAME" +
         (moves ? std::string(" AND EACH MOVED FILE BACK") : std::string()) + "; THEN REMOVE [" + shown +
         "] AND THE FILES LEFT OF ITS STEPS";
}

// Whether every byte of `dst` is the byte of `a` or of `b` at its place
// (all three files of `dir`): a copy in place of `a` over `b` cut short.
bool IsMix(int dir, const std::string &dst, const std::string &a, const std::string &b) {
  int fd[3] = {OpenFileAt(dir, dst, O_RDONLY), OpenFileAt(dir, a, O_RDONLY), OpenFileAt(dir, b, O_RDONLY)};
  struct stat st[3];
  bool ok = true;
  for (int i = 0; i < 3; i++) ok = ok && fd[i] >= 0 && fstat(fd[i], &st[i]) == 0;
  ok = ok && st[0].st_size <= std::max(st[1].st_size, st[2].st_size);
  std::vector<char> buf[3];
  for (auto &v : buf) v.resize(1 << 16);
  for (off_t at = 0; ok && at < st[0].st_size; at += (off_t)buf[0].size()) {
    ssize_t n[3];
    for (int i = 0; i < 3; i++) {
      n[i] = pread(fd[i], buf[i].data(), buf[i].size(), at);
      if (n[i] < 0) ok = false;
    }
    for (ssize_t k = 0; ok && k < n[0]; k++)
      ok = (k < n[1] && buf[0][k] == buf[1][k]) || (k < n[2] && buf[0][k] == buf[2][k]);
  }
  for (int f : fd)
    if (f >= 0) close(f);
  return ok;
}
// One recovery's view of the steps: the files of the set they touch, the
// contents each holds after k of the steps, and the contents found.
class Model {
 public:
  explicit Model(std::vector<Step> &steps) : steps_(steps) {
    // Every file as the first step that touches it found it, then the steps
    // carried out one by one (a journal that contradicts itself fits no
    // state).
    std::map<std::string, std::string> first, now;
    for (const Step &s : steps_) {
      const std::string src = EntryKey(s.dir, s.src), dst = EntryKey(s.dir, s.dst);
      if (!now.count(src)) now[src] = first[src] = s.src_id;
      if (!now.count(dst)) now[dst] = first[dst] = s.dst_id;
      if (now[src] != s.src_id || now[dst] != s.dst_id) consistent_ = false;
      if (!s.src_temp) tracked_[src] = {s.dir, s.src};
      if (!s.dst_trash) tracked_[dst] = {s.dir, s.dst};
      now[dst] = now[src];
      if (s.kind == 'R') now[src] = "-";
    }
    now = first;
    expected_.push_back(now);
    for (const Step &s : steps_) {
      const std::string src = EntryKey(s.dir, s.src), dst = EntryKey(s.dir, s.dst);
      now[dst] = now[src];
      if (s.kind == 'R') now[src] = "-";
      expected_.push_back(now);
    }
  }
  bool Consistent(void) const { return consistent_; }
  // The contents of a file now (read once until Forget).
  const std::string &Id(int dir, const std::string &name) {
    const std::string k = EntryKey(dir, name);
    auto it = found_.find(k);
    return it != found_.end() ? it->second : (found_[k] = ContentId(dir, name));
  }
  void Forget(void) { found_.clear(); }
  // The kept file of step j holds its old contents.
  bool OldKept(size_t j) {
    const Step &s = steps_[j];
    return !s.old.empty() && Match(Id(s.dir, s.old), s.dst_id);
  }
  // Step j's source holds its new contents.
  bool NewWaits(size_t j) { return Match(Id(steps_[j].dir, steps_[j].src), steps_[j].src_id); }
  // Step j is a copy in place whose target holds a mix of its old and new
  // contents (both still there to tell).
  bool CutCopy(size_t j) {
    const Step &s = steps_[j];
    return s.kind == 'C' && NewWaits(j) && OldKept(j) && IsMix(s.dir, s.dst, s.src, s.old);
  }
  // Step j is a move of a file of the set whose undo was cut after the file
  // went back: its target is gone while its old contents wait in the kept
  // file.
  bool ParkedUndo(size_t j) {
    const Step &s = steps_[j];
    return s.kind == 'R' && !s.src_temp && !s.dst_trash && s.dst_id != "-" && Id(s.dir, s.dst) == "-" && OldKept(j);
  }
  // Whether the files of the set hold the state after k steps.
  bool Fits(size_t k, std::string *off = nullptr) {
    for (const auto &[key, where] : tracked_) {
      const std::string &now = Id(where.first, where.second);
      if (Match(now, expected_[k].at(key)) || Tolerated(k, key)) continue;
      if (off) *off = key;
      return false;
    }
    return true;
  }
  // Whether the file `key` holds contents of some state (or one cut short).
  bool OfSomeState(const std::string &key) {
    const auto &where = tracked_.at(key);
    for (size_t k = 0; k < expected_.size(); k++)
      if (Match(Id(where.first, where.second), expected_[k].at(key)) || Tolerated(k, key)) return true;
    return false;
  }
  const std::map<std::string, std::pair<int, std::string>> &Tracked(void) const { return tracked_; }
  const std::string &Expected(size_t k, const std::string &key) const { return expected_[k].at(key); }

 private:
  bool Tolerated(size_t k, const std::string &key) {
    for (size_t j = 0; j < steps_.size(); j++) {
      const Step &s = steps_[j];
      if (s.dst_trash || EntryKey(s.dir, s.dst) != key) continue;
      if ((j == k || j + 1 == k) && CutCopy(j)) return true;
      if (j == k && ParkedUndo(j)) return true;
    }
    return false;
  }
  std::vector<Step> &steps_;
  bool consistent_ = true;
  std::map<std::string, std::pair<int, std::string>> tracked_;  // key -> (folder, name) of the set's files
  std::vector<std::map<std::string, std::string>> expected_;    // k -> key -> contents
  std::map<std::string, std::string> found_;
};

// What a recovery can do from the state the files hold: the states (numbers
// of steps done) that fit, and whether the steps can be finished from the
// last of them or undone from the first.
struct Plan {
  bool fits = false;
  size_t forward_from = 0, back_from = 0;
  bool forward = false, back = false;
  std::vector<size_t> redo;              // the steps carried out forward, in order
  bool finish_undo = false;              // the step at back_from holds an undo or a copy cut short
  std::string new_missing, old_missing;  // " [x]": the files whose contents are nowhere
};

Plan Analyse(Model &m, const std::vector<Step> &steps) {
  Plan p;
  std::vector<size_t> fit;
  for (size_t k = 0; k <= steps.size(); k++)
    if (m.Fits(k)) fit.push_back(k);
  if (fit.empty()) return p;
  p.fits = true;
  p.forward_from = fit.back();
  p.back_from = fit.front();
  // Forward: every step from forward_from on, and a copy in place before it
  // that was cut short (its target a mix, where the state expects the new
  // contents).
  p.forward = true;
  for (size_t j = 0; j < steps.size(); j++) {
    const Step &s = steps[j];
    const bool cut = s.kind == 'C' && !Match(m.Id(s.dir, s.dst), m.Expected(p.forward_from, EntryKey(s.dir, s.dst)));
    if (j < p.forward_from && !cut) continue;
    p.redo.push_back(j);
    if (s.src_temp && !m.NewWaits(j)) {
      p.forward = false;
      p.new_missing += " [" + Shown(s, s.dst) + "] (ITS TEMPORARY [" + Shown(s, s.src) + "] IS " +
                       (m.Id(s.dir, s.src) == "-" ? "GONE)" : "CUT OR CHANGED)");
    }
  }
  // Back: every step before back_from, newest first, after the step at it
  // whose undo (or copy in place) was cut short.
  p.back = true;
  if (p.back_from < steps.size()) {
    const Step &s = steps[p.back_from];
    p.finish_undo = s.kind == 'C' ? !Match(m.Id(s.dir, s.dst), m.Expected(p.back_from, EntryKey(s.dir, s.dst)))
                                  : m.ParkedUndo(p.back_from);
  }
  for (size_t j = 0; j < steps.size(); j++) {
    const Step &s = steps[j];
    bool ok = true;
    if (j < p.back_from) {
      if (s.dst_trash)
        ok = Match(m.Id(s.dir, s.dst), s.src_id);
      else if (s.kind == 'C' || s.dst_id != "-")
        ok = m.OldKept(j);
    } else if (j == p.back_from && p.finish_undo) {
      ok = m.OldKept(j);
    }
    if (!ok) {
      p.back = false;
      p.old_missing += " [" + Shown(s, s.dst_trash ? s.src : s.dst) + "]";
    }
  }
  return p;
}

// Carries out the steps of `p.redo`. False with *failed set at the first
// step that fails.
bool Forward(std::vector<Step> &steps, const Plan &p, Points &points, std::string *failed) {
  for (size_t j : p.redo) {
    const Step &s = steps[j];
    points.Pass();
    if (!DoStep(s)) {
      *failed = " [" + Shown(s, s.dst_trash ? s.src : s.dst) + "]: " + Err(errno);
      return false;
    }
  }
  return true;
}

// Undoes, newest first, the steps before `p.back_from`, after finishing the
// undo of the step at it when that was cut short. False with *failed set at
// the first step that cannot be put back.
bool Back(std::vector<Step> &steps, const Plan &p, Points &points, std::string *failed) {
  auto fail = [&](const Step &s, const std::string &name) {
    *failed = " [" + Shown(s, name) + "]: " + Err(errno);
    return false;
  };
  if (p.finish_undo) {
    const Step &s = steps[p.back_from];
    points.Pass();
    if (s.kind == 'C' ? !OverwriteAt(s.dir, s.dst, s.old) : renameat(s.dir, s.old.c_str(), s.dir, s.dst.c_str()) != 0)
      return fail(s, s.dst);
  }
  for (size_t j = p.back_from; j-- > 0;) {
    const Step &s = steps[j];
    points.Pass();
    if (s.kind == 'C') {
      if (!OverwriteAt(s.dir, s.dst, s.old)) return fail(s, s.dst);
    } else if (s.dst_trash) {
      if (renameat(s.dir, s.dst.c_str(), s.dir, s.src.c_str()) != 0) return fail(s, s.src);
    } else if (s.src_temp) {
      // The new contents back into the temporary, or the kept old file over them.
      if (s.dst_id == "-" ? renameat(s.dir, s.dst.c_str(), s.dir, s.src.c_str()) != 0
                          : renameat(s.dir, s.old.c_str(), s.dir, s.dst.c_str()) != 0)
        return fail(s, s.dst);
    } else {
      // A moved file of the set back under its name, then its target's old
      // contents back from the kept file.
      if (renameat(s.dir, s.dst.c_str(), s.dir, s.src.c_str()) != 0) return fail(s, s.src);
      if (s.dst_id != "-") {
        points.Pass();
        if (renameat(s.dir, s.old.c_str(), s.dir, s.dst.c_str()) != 0) return fail(s, s.dst);
      }
    }
  }
  return true;
}

// The names of the set a recovery reports: every target (a file that a
// later step renames is named by that step), and the files removed.
void Names(const std::vector<Step> &steps, const Set &set, std::string *names, std::string *removed) {
  for (size_t i = 0; i < steps.size(); i++) {
    const Step &s = steps[i];
    if (s.dst_trash) {
      *removed += " [" + set.Shown(s.src) + "]";
      continue;
    }
    const std::string &name = s.via.empty() ? s.dst : s.via;
    bool renamed_later = false;
    for (size_t k = i + 1; k < steps.size(); k++)
      if (steps[k].via.empty() && !steps[k].src_temp && steps[k].src == name) renamed_later = true;
    if (!renamed_later) *names += " [" + set.Shown(name) + "]";
  }
}


// ---- who may carry out a recovery ----

// The first of the files a recovery reads that this user may not read: ""
// when it may read them all, else the refusal's words; *owner the user
// whose run can.
std::string Unreadable(const std::vector<Step> &steps, unsigned *owner) {
  for (const Step &s : steps)
    for (const std::string *n : {&s.src, &s.dst, &s.old}) {
      struct stat st;
      if (n->empty() || !StatAt(s.dir, *n, &st) || !S_ISREG(st.st_mode)) continue;
      if (faccessat(s.dir, n->c_str(), R_OK, AT_EACCESS) == 0 || errno != EACCES) continue;
      *owner = st.st_uid;
      return "[" + Shown(s, *n) + "] MAY NOT BE READ BY THE USER " + UserName(geteuid()) + " (IT BELONGS TO " +
             UserName(st.st_uid) + ")";
    }
  return "";
}

// Whether this user may rename or remove the entries `moved` and write the
// files `written` in place: "" when so, else the refusal's words; *owner the
// user whose run can.
std::string NotAllowed(const std::vector<std::pair<const Step *, std::string>> &moved,
                       const std::vector<std::pair<const Step *, std::string>> &written, unsigned *owner) {
  for (const auto &[s, n] : moved) {
    const std::string denied = NotReplaceable(s->dir, n, Shown(*s, n), false, owner);
    if (!denied.empty()) return denied;
  }
  for (const auto &[s, n] : written) {
    const std::string denied = NotReplaceable(s->dir, n, Shown(*s, n), true, owner);
    if (!denied.empty()) return denied;
  }
  return "";
}

// The entries a recovery renames or removes and the files it writes in
// place, by its plan (forward or back), with the journal it removes.
void Touched(const std::vector<Step> &steps, const Plan &p, bool forward, const Step &journal,
             std::vector<std::pair<const Step *, std::string>> *moved,
             std::vector<std::pair<const Step *, std::string>> *written) {
  auto both = [&](const Step &s, const std::string &n) {
    if (!n.empty()) moved->push_back({&s, n});
  };
  if (forward) {
    for (size_t j : p.redo) {
      const Step &s = steps[j];
      if (s.kind == 'C')
        written->push_back({&s, s.dst});
      else
        both(s, s.src), both(s, s.dst);
    }
  } else {
    for (size_t j = 0; j < steps.size() && j <= p.back_from; j++) {
      const Step &s = steps[j];
      if (j == p.back_from && !p.finish_undo) break;
      if (s.kind == 'C')
        written->push_back({&s, s.dst});
      else
        both(s, s.src), both(s, s.dst), both(s, s.old);
    }
  }
  for (const Step &s : steps) {
    both(s, s.old);
    if (s.src_temp) both(s, s.src);
    if (s.dst_trash) both(s, s.dst);
  }
  both(journal, journal.dst);
}

}  // namespace

std::string NotReplaceable(int dir, const std::string &name, const std::string &shown, bool in_place,
                           unsigned *owner) {
  struct stat d, st;
  if (!StatAt(dir, name, &st) || fstat(dir, &d) != 0) return "";
  const uid_t me = geteuid();
  const std::string folder = FolderPart(shown);
  if (in_place) {
    if (faccessat(dir, name.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES) return "";
    *owner = st.st_uid;
    return "[" + shown + "] MAY NOT BE WRITTEN BY THE USER " + UserName(me) + " (IT BELONGS TO " +
           UserName(st.st_uid) + (st.st_uid == me ? ", AND IS READ-ONLY)" : ")");
  }
  if (faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0 && errno == EACCES) {
    *owner = d.st_uid;
    return "THE FOLDER [" + folder + "] MAY NOT BE CHANGED BY THE USER " + UserName(me) + " (IT BELONGS TO " +
           UserName(d.st_uid) + ")";
  }
  // (Root, the owner of the folder and the owner of the file may.)
  if (me != 0 && (d.st_mode & S_ISVTX) && d.st_uid != me && st.st_uid != me) {
    *owner = st.st_uid;
    return "THE FOLDER [" + folder + "] LETS ONLY THE OWNER OF A FILE RENAME OR REMOVE IT (ITS STICKY BIT), AND [" +
           shown + "] BELONGS TO " + UserName(st.st_uid);
  }
  return "";
}

std::string ReplaceAdvice(const std::string &denied, unsigned owner) {
  const bool folder = denied.rfind("THE FOLDER [", 0) == 0 && denied.find("STICKY") == std::string::npos;
  const std::string other = std::string(" OR CHOOSE ANOTHER OUTPUT ") + (folder ? "FOLDER" : "NAME");
  if (owner == geteuid()) return "MAKE IT WRITABLE" + other;
  return "RUN " + std::string(ConsoleProgram()) + " AS THE USER " + UserName(owner) + other;
}

bool Recover(Set &set, std::string *note, std::string *why) {
  const std::string journal_name = "." + set.base + ".journal", shown = set.Shown(journal_name);
  const std::string program = ConsoleProgram(), outputs = "THE OUTPUTS [" + set.Shown(set.base) + "*]";
  auto run_as = [&](unsigned uid) {
    return "RUNNING " + program + " AS THE USER " + UserName(uid) + " WITH THESE OUTPUTS FINISHES IT";
  };
  std::string text, fault;
  long owner = -1;
  if (!ReadJournalAt(set.dir, journal_name, &text, &fault, &owner)) {
    const int err = errno;
    *why = "THE COMMIT JOURNAL [" + shown + "] " + fault + " - NOTHING CHANGED; ";
    if (err == ELOOP || err == EINVAL)
      *why += "NO PROGRAM WRITES ITS JOURNAL SO: REMOVING IT CHANGES NO OTHER FILE";
    else if (err == EACCES && owner >= 0)
      *why += "IT BELONGS TO " + UserName((unsigned)owner) + ": " + run_as((unsigned)owner) +
              " (OR MAKE IT READABLE AND RUN AGAIN)";
    else
      *why += "MAKE IT READABLE AND RUN AGAIN";
    return false;
  }
  Journal j = ParseJournal(text);
  if (!j.form) {
    *why = OtherForm(text, set, shown);
    return false;
  }
  const std::string by_hand = "; PUT THE FILES RIGHT BY HAND, THEN REMOVE [" + shown + "]";
  if (!j.whole) {
    *why = "THE COMMIT JOURNAL [" + shown + "] IS DAMAGED (" + j.fault + ") - NOTHING CHANGED" + Report(j, set) +
           by_hand;
    return false;
  }
  if (j.program != program) {
    *why = "THE COMMIT JOURNAL [" + shown + "] WAS WRITTEN BY " + j.program + " FOR ITS OUTPUTS [" +
           set.Shown(set.base) + "*], WHICH SHARE THIS BASE NAME, NOT BY " + program + " - NOTHING CHANGED; RUN " +
           j.program + " WITH THESE OUTPUTS TO FINISH IT: REMOVING THE JOURNAL WOULD LEAVE THE FILES OF " + j.program +
           " AS THEY ARE NOW" + Report(j, set);
    return false;
  }
  if (j.base != set.base) {
    *why = "THE COMMIT JOURNAL [" + shown + "] WAS WRITTEN FOR THE OUTPUTS [" + set.Shown(j.base) + "*], NOT FOR " +
           outputs + " - NOTHING CHANGED" + Report(j, set) + by_hand;
    return false;
  }
  const long run = j.pid;
  auto temp_ok = [&](const std::string &n) { return TempOf(n, set); };
  std::vector<Step> &steps = j.steps;
  std::string bad;
  if (!ValidNames(steps, set, temp_ok, &bad)) {
    *why = "THE COMMIT JOURNAL [" + shown + "] NAMES [" + bad + "], NO FILE OF " + outputs +
           " IN ITS FOLDER - NOTHING CHANGED: NO RUN OF " + program +
           " WROTE IT, AND REMOVING IT CHANGES NO OTHER FILE" + Report(j, set);
    return false;
  }
  Folders folders;
  for (size_t i = 0; i < steps.size(); i++) {
    steps[i].dir = set.dir;
    steps[i].folder = set.folder;
    if (!steps[i].via.empty() && !FindLinkedFolder(steps, i, set, folders, &bad)) {
      *why = "THE COMMIT JOURNAL [" + shown + "] CANNOT BE FINISHED: " + bad +
             " - NOTHING CHANGED; PUT THE LINK BACK AS IT WAS AND RUN AGAIN, OR PUT THE FILES RIGHT BY HAND, THEN "
             "REMOVE [" + shown + "]";
      return false;
    }
  }
  const std::string cannot = "THE OUTPUTS OF A RUN THAT ENDED WHILE PUTTING THEM IN PLACE ";
  const std::string kept = " - NOTHING CHANGED, THE JOURNAL [" + shown + "] AND EVERY TEMPORARY ARE KEPT";
  unsigned blocker = 0;
  const std::string unreadable = Unreadable(steps, &blocker);
  if (!unreadable.empty()) {
    *why = cannot + "CAN BE FINISHED ONLY BY THE USER " + UserName(blocker) + ": " + unreadable + kept + "; " +
           run_as(blocker);
    return false;
  }
  // The contents the journal names, in full: the sums the commit did not
  // take found in the files that keep those contents. Written into the
  // journal before anything changes where the recovery goes back (a file
  // kept aside then goes back under its name, and its sum must outlast it).
  const bool lazy = TakeSums(steps);
  Model m(steps);
  Plan p = m.Consistent() ? Analyse(m, steps) : Plan();
  if (!p.fits) {
    // Name the files whose contents are of no state of the commit.
    std::string neither;
    for (const auto &[key_, where] : m.Tracked())
      if (!m.OfSomeState(key_))
        neither += " [" + (where.first == set.dir ? set.Shown(where.second) : where.second) + "]";
    *why = cannot + "CANNOT BE COMPLETED OR PUT BACK: " +
           (neither.empty() ? "THE FILES HOLD A MIX THAT NO POINT OF THE COMMIT LEAVES"
                            : "NEITHER THEIR OLD NOR THEIR NEW CONTENTS ARE IN" + neither) +
           kept + Report(j, set) + by_hand;
    return false;
  }
  if (!p.forward && !p.back) {
    *why = cannot + "CANNOT BE COMPLETED OR PUT BACK: THE NEW CONTENTS OF" + p.new_missing +
           " AND THE OLD CONTENTS OF" + p.old_missing + " ARE NOWHERE" + kept + by_hand;
    return false;
  }
  Step journal;
  journal.dir = set.dir;
  journal.folder = set.folder;
  journal.dst = journal_name;
  std::vector<std::pair<const Step *, std::string>> moved, written;
  Touched(steps, p, p.forward, journal, &moved, &written);
  const std::string denied = NotAllowed(moved, written, &blocker);
  if (!denied.empty()) {
    *why = cannot + "CAN BE FINISHED ONLY BY THE USER " + UserName(blocker) + ": " + denied + kept + "; " +
           run_as(blocker);
    return false;
  }
  if (lazy && !p.forward && !WriteJournal(set, journal_name, steps, run, program)) {
    *why = "THE COMMIT JOURNAL [" + shown + "] CANNOT BE WRITTEN WITH THE CONTENTS OF ITS FILES: " + Err(errno) +
           " - NOTHING CHANGED; RUN AGAIN ONCE THE FOLDER TAKES A NEW FILE (ROOM ON THE DISK)";
    return false;
  }
  std::string names, removed, failed;
  Names(steps, set, &names, &removed);
  Points points{++g_operations, 1};
  bool forward = p.forward;
  if (forward && !Forward(steps, p, points, &failed)) {
    // A step that could not be done (a full disk under a copy in place):
    // back from where the steps stand now.
    forward = false;
    m.Forget();
    p = Analyse(m, steps);
    if (!p.fits || !p.back || (lazy && !WriteJournal(set, journal_name, steps, run, program))) {
      SyncFolders(steps, set.dir);
      *why = cannot + "CANNOT BE COMPLETED:" + failed + ", NOR PUT BACK - THE JOURNAL [" + shown +
             "] AND THE OLD FILES ARE KEPT; RUN AGAIN ONCE THE FILE CAN BE WRITTEN (ROOM ON THE DISK)";
      return false;
    }
    failed.clear();
  }
  if (!forward && !Back(steps, p, points, &failed)) {
    // The journal and every file kept aside stay for another try.
    SyncFolders(steps, set.dir);
    *why = cannot + "CANNOT BE PUT BACK:" + failed + " - THE JOURNAL [" + shown +
           "] AND THE OLD FILES ARE KEPT; RUN AGAIN ONCE THE FILE CAN BE WRITTEN (ROOM ON THE DISK)";
    return false;
  }
  SyncFolders(steps, set.dir);
  // What the steps no longer need, the set whole again: only temporaries of
  // the set, after the journal (their names tell their set).
  std::vector<std::pair<int, std::string>> later;
  for (const Step &s : steps)
    for (const std::string *n :
         {s.src_temp ? &s.src : nullptr, s.old.empty() ? nullptr : &s.old, s.dst_trash ? &s.dst : nullptr})
      if (n != nullptr && temp_ok(*n)) later.push_back({s.dir, *n});
  SyncDir(set.dir);
  points.Pass();
  if (unlinkat(set.dir, journal_name.c_str(), 0) != 0 && errno != ENOENT) {
    *why = "THE COMMIT JOURNAL [" + shown + "] CANNOT BE REMOVED: " + Err(errno) +
           " - THE OUTPUTS ARE WHOLE; REMOVE IT, OR RUN AGAIN";
    return false;
  }
  SyncDir(set.dir);
  for (const auto &[dir, n] : later) {
    points.Pass();
    unlinkat(dir, n.c_str(), 0);
  }
  *note = cannot.substr(0, cannot.size() - 1) + " WERE " + (forward ? "COMPLETED:" : "PUT BACK AS THEY WERE:") +
          (forward || removed.empty() ? names : names + removed) +
          (forward && !removed.empty() ? "; REMOVED:" + removed : std::string());
  return true;
}

namespace {

// The file names that journals in the open folder `dir` list (kept from the
// removal of stale temporaries until the journal's lock holder has finished
// it); *all set when a journal there cannot be read whole or is of another
// form, so that nothing it might name is removed.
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
        if (!p->empty()) names.insert(BaseName(*p));
  }
  closedir(d);
  return names;
}

}  // namespace

void RemoveStale(int dir, const Set *set) {
  bool keep_all = false;
  const std::set<std::string> kept = JournalNames(dir, &keep_all);
  if (keep_all) return;
  DIR *d = ListAt(dir);
  if (d == nullptr) return;
  const std::string tag = set ? TempTag(set->base) : std::string();
  while (dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    long pid = 0;
    std::string mark;
    const TempForm f = TempParts(name, ConsoleProgram(), &pid, &mark);
    const bool ours = f == kNoSetTemp || (set && f == kSetTemp && mark == tag);
    struct stat st;
    // A kept-aside link or a removed one is a temporary too.
    if (ours && ProcessGone(pid) && !kept.count(name) && StatAt(dir, name, &st) &&
        (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
      unlinkat(dir, name.c_str(), 0);
  }
  closedir(d);
}

}  // namespace console_journal
