// Changes an input between its read and a check of it (CheckedInputHook), as
// another program writing to it would: the test arms it for one name, and the
// armed check of that input (the first by default: the one right after its
// read) finds it grown by 4 bytes, cut to 4 bytes or its first point
// rewritten in place (same length, dated two seconds later than the file was,
// so that the rewrite is seen even where the clock of the file times is
// coarse and the operation wrote the file itself a moment before).
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "vexa/numerics/checked_input.h"

enum class InputChange { kNone, kGrown, kCut, kRewritten };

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
inline void Change(const CheckedInput &in) {
  namespace fs = std::filesystem;
  Armed &a = Arm();
  if (a.how == InputChange::kNone || a.checks_left <= 0 || PlatformNativePath(in.Name()) != a.name) return;
  if (--a.checks_left > 0) return;
  if (a.how == InputChange::kGrown) std::ofstream(a.path, std::ios::binary | std::ios::app) << "abcd";
  if (a.how == InputChange::kCut) fs::resize_file(a.path, 4);
  if (a.how == InputChange::kRewritten) {
    const fs::file_time_type was = fs::last_write_time(a.path);
    std::fstream f(a.path, std::ios::binary | std::ios::in | std::ios::out);
    f.write("\x00\x00\x80\x3f", 4);
    f.close();
    fs::last_write_time(a.path, was + std::chrono::seconds(2));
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
      return before.size() >= 4 ? std::string("\x00\x00\x80\x3f", 4) + before.substr(4) : before;
    default: return before;
  }
}
