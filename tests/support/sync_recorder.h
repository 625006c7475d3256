// A recorder of the calls that make a file durable or give it its name:
// fsync, fdatasync, rename and renameat2, each with the absolute path it
// concerns, in the order they happen; and sync_file_range, the start of a
// file's write-back while it is written, with the range it asked for. The test program defines these C
// library functions itself (each passes on to the library's own), so every
// writer linked into the program is recorded as it runs, without a hook in
// the code under test. Include this header in exactly one source file of a
// test program.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

struct SyncEvent {
  std::string call;  // "fsync", "fdatasync", "rename", "sync_file_range"
  std::string path;  // the file or folder synced; the source of a rename
  std::string to;    // the target of a rename
  long long from = 0, bytes = 0;  // the range of a sync_file_range
};

class SyncRecorder {
 public:
  static SyncRecorder &Get() {
    static SyncRecorder r;
    return r;
  }
  void Clear() {
    std::lock_guard<std::mutex> l(m_);
    events_.clear();
  }
  std::vector<SyncEvent> Events() {
    std::lock_guard<std::mutex> l(m_);
    return events_;
  }
  void Add(SyncEvent e) {
    std::lock_guard<std::mutex> l(m_);
    events_.push_back(std::move(e));
  }
  // The path of an open descriptor.
  static std::string PathOf(int fd) {
    char buf[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, (size_t)n) : std::string();
  }
  // An absolute path as the recorder writes it: the folder resolved, the name kept.
  static std::string Absolute(const std::filesystem::path &p) {
    std::error_code ec;
    const std::filesystem::path a = std::filesystem::absolute(p, ec);
    const std::filesystem::path folder = std::filesystem::weakly_canonical(a.parent_path(), ec);
    return (folder / a.filename()).string();
  }

 private:
  std::mutex m_;
  std::vector<SyncEvent> events_;
};

// How a writer left its file `name` (relative to the current folder, or a
// path): "durable" when its data were synced before the rename that gave the
// file its name (under that name or an earlier one, or before the end when it
// was written in place) and its folder after that; "plain" when neither the
// file nor its folder entry was synced; otherwise a text that says what was
// found.
inline std::string SyncKindOf(const std::vector<SyncEvent> &ev, const std::filesystem::path &name) {
  const std::string target = SyncRecorder::Absolute(name);
  const std::string folder = std::filesystem::path(target).parent_path().string();
  auto synced = [&](int i, const std::string &path) {
    return (ev[i].call == "fsync" || ev[i].call == "fdatasync") && ev[i].path == path;
  };
  // Back along the renames that led to the target: the data count as synced
  // when they were under the name they had at the time.
  int last_rename = -1;
  int data = -1;
  std::string current = target;
  for (int end = (int)ev.size(); data < 0;) {
    int renamed = -1;
    for (int i = 0; i < end; i++)
      if (ev[i].call == "rename" && ev[i].to == current) renamed = i;
    const int stop = renamed >= 0 ? renamed : end;
    for (int i = 0; i < stop; i++)
      if (synced(i, current)) data = i;
    if (renamed < 0 || data >= 0) break;
    if (last_rename < 0) last_rename = renamed;
    current = ev[renamed].path;
    end = renamed;
  }
  if (last_rename < 0)
    for (int i = 0; i < (int)ev.size(); i++)
      if (ev[i].call == "rename" && ev[i].to == target) last_rename = i;
  int entry = -1;
  for (int i = std::max(last_rename, data) + 1; i < (int)ev.size(); i++)
    if (synced(i, folder)) entry = i;
  if (data >= 0 && entry >= 0) return "durable";
  if (data < 0 && entry < 0) {
    for (int i = 0; i < (int)ev.size(); i++)
      if (synced(i, target)) return "synced after it took its name";
    return "plain";
  }
  return data >= 0 ? "data synced, its folder entry not" : "folder synced, the data not";
}

// The write-back started on the file `name` (as SyncKindOf names it) while
// it was written: the number of starts, the bytes they cover from the file's
// start, whether each began where the one before ended, and whether all came
// before the first sync of the file (synced: there was one).
struct WriteBackStarts {
  int starts = 0;
  long long covered = 0;
  bool in_order = true;
  bool before_sync = true;
  bool synced = false;
};
inline WriteBackStarts WriteBackOf(const std::vector<SyncEvent> &ev, const std::filesystem::path &name) {
  const std::string path = SyncRecorder::Absolute(name);
  WriteBackStarts w;
  for (const SyncEvent &e : ev) {
    if (e.path != path) continue;
    if (e.call == "sync_file_range") {
      if (e.from != w.covered) w.in_order = false;
      if (w.synced) w.before_sync = false;
      w.covered = e.from + e.bytes;
      w.starts++;
    } else if (e.call == "fsync" || e.call == "fdatasync") {
      w.synced = true;
    }
  }
  return w;
}

extern "C" {

int fsync(int fd) {
  static auto real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  SyncRecorder::Get().Add({"fsync", SyncRecorder::PathOf(fd), ""});
  return real(fd);
}

int fdatasync(int fd) {
  static auto real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  SyncRecorder::Get().Add({"fdatasync", SyncRecorder::PathOf(fd), ""});
  return real(fd);
}

int sync_file_range(int fd, off64_t from, off64_t bytes, unsigned int flags) {
  static auto real = (int (*)(int, off64_t, off64_t, unsigned int))dlsym(RTLD_NEXT, "sync_file_range");
  SyncRecorder::Get().Add({"sync_file_range", SyncRecorder::PathOf(fd), "", (long long)from, (long long)bytes});
  return real(fd, from, bytes, flags);
}

int rename(const char *from, const char *to) noexcept {
  static auto real = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
  const std::string a = SyncRecorder::Absolute(from), b = SyncRecorder::Absolute(to);
  const int rc = real(from, to);
  if (rc == 0) SyncRecorder::Get().Add({"rename", a, b});
  return rc;
}

int renameat2(int olddir, const char *from, int newdir, const char *to, unsigned int flags) noexcept {
  static auto real = (int (*)(int, const char *, int, const char *, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  const std::string a = SyncRecorder::Absolute(from), b = SyncRecorder::Absolute(to);
  const int rc = real(olddir, from, newdir, to, flags);
  if (rc == 0) SyncRecorder::Get().Add({"rename", a, b});
  return rc;
}

}  // extern "C"
