// Changes an input between its read and a check of it (CheckedInputHook), as
// another program writing to it would: the test arms it for one name, and the
// armed check of that input (the first by default: the one right after its
// read) finds it grown by 4 bytes, cut to 4 bytes or its first point
// rewritten in place: same length, dated two seconds later than the file was
// (so that the rewrite is seen even where the clock of the file times is
// coarse and the operation wrote the file itself a moment before), or with
// its modification time put back to what it was, as a restore or copy that
// keeps times leaves it (then only its change time tells; the rewrite waits
// until the system's coarse clock has passed the file's change time, so that
// the new one differs).
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <time.h>

#include "platform/file.h"
#include "vexa/numerics/checked_input.h"

enum class InputChange { kNone, kGrown, kCut, kRewritten, kRewrittenTimeKept };

namespace input_change_detail {
struct Armed {
  std::string name;  // the name the reader opens the input by
  std::string path;  // the file changed
  InputChange how = InputChange::kNone;
  int checks_left = 0;
};
inline Armed &Arm() {
  static Armed a;
  return a;
}
// Waits until the clock the system dates files by (the coarse real-time
// clock) has passed the change time of `path`: a write after that gets a
// change time of its own.
inline void WaitPastChangeTime(const std::string &path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return;
  for (int i = 0; i < 1000; i++) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec > st.st_ctim.tv_sec || (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec)) return;
    struct timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
}
inline void Change(const CheckedInput &in) {
  namespace fs = std::filesystem;
  Armed &a = Arm();
  if (a.how == InputChange::kNone || a.checks_left <= 0 || PlatformNativePath(in.Name()) != a.name) return;
  if (--a.checks_left > 0) return;
  if (a.how == InputChange::kGrown) std::ofstream(a.path, std::ios::binary | std::ios::app) << "abcd";
  if (a.how == InputChange::kCut) fs::resize_file(a.path, 4);
  if (a.how == InputChange::kRewritten || a.how == InputChange::kRewrittenTimeKept) {
    const fs::file_time_type was = fs::last_write_time(a.path);
    if (a.how == InputChange::kRewrittenTimeKept) WaitPastChangeTime(a.path);
    std::fstream f(a.path, std::ios::binary | std::ios::in | std::ios::out);
    f.write("\x00\x00\x80\x3f", 4);
    f.close();
    fs::last_write_time(a.path, a.how == InputChange::kRewritten ? was + std::chrono::seconds(2) : was);
  }
  a.how = InputChange::kNone;
}
}  // namespace input_change_detail

// Arms the change for the `check`-th check of the input `name` (as the
// program names it natively; 1: the check after its read); `path` is the
// file when that is not `name` (a reader in another current folder). kNone
// disarms it.
inline void ChangeInputAtCheck(const std::string &name, InputChange how, int check = 1, const std::string &path = "") {
  input_change_detail::Arm() = {name, path.empty() ? name : path, how, check};
  CheckedInputHook = how == InputChange::kNone ? nullptr : input_change_detail::Change;
}

// The bytes a file of `before` holds once the change was made to it (what a
// reader that reads and replaces the same file must leave).
inline std::string ChangedBytes(InputChange how, const std::string &before) {
  switch (how) {
    case InputChange::kCut: return before.substr(0, 4);
    case InputChange::kGrown: return before + "abcd";
    case InputChange::kRewritten:
    case InputChange::kRewrittenTimeKept:
      return before.size() >= 4 ? std::string("\x00\x00\x80\x3f", 4) + before.substr(4) : before;
    default: return before;
  }
}
