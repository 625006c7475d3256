// Changes an input between its last read and its check (CheckedInputHook),
// as another program writing to it would: the test arms it for one name, and
// the next check of that input finds it grown by 4 bytes, cut to 4 bytes or
// its first point rewritten in place (same length; the test gives the file a
// time in the past so that the rewrite is seen however coarse the clock).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "vexa/numerics/checked_input.h"

enum class InputChange { kNone, kGrown, kCut, kRewritten };

namespace input_change_detail {
inline std::string &Name() {
  static std::string name;
  return name;
}
inline InputChange &How() {
  static InputChange how = InputChange::kNone;
  return how;
}
inline void Change(const CheckedInput &in) {
  if (How() == InputChange::kNone || PlatformNativePath(in.Name()) != Name()) return;
  if (How() == InputChange::kGrown) std::ofstream(Name(), std::ios::binary | std::ios::app) << "abcd";
  if (How() == InputChange::kCut) std::filesystem::resize_file(Name(), 4);
  if (How() == InputChange::kRewritten) {
    std::fstream f(Name(), std::ios::binary | std::ios::in | std::ios::out);
    f.write("\x00\x00\x80\x3f", 4);
  }
  How() = InputChange::kNone;
}
} // namespace input_change_detail

// Arms the change for the next check of the input `name` (as the program
// names it natively); kNone disarms it.
inline void ChangeInputAtCheck(const std::string &name, InputChange how) {
  input_change_detail::Name() = name;
  input_change_detail::How() = how;
  CheckedInputHook = how == InputChange::kNone ? nullptr : input_change_detail::Change;
}
