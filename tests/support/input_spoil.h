// The ways another program, or a slip, can leave an input of a reading
// operation, for the tables over the readers: an empty file, three bytes, a
// FIFO, a folder or a link to /dev/zero (made in the scratch folder) in its
// place, or the file cut, grown or rewritten in place while it is read (at
// the first check of it, right after its read) or between its read and the
// moment a result made from it would replace a file (a later check).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/input_change.h"
#include "support/special_files.h"

enum class Spoil { kEmpty, kThreeBytes, kFifo, kFolder, kDevZero, kCut, kGrown, kRewritten };

struct SpoilKind {
  const char *name;  // for the test's name
  Spoil spoil;
  // What the messages say of the input after its name; null for an empty or
  // three-byte file, of which each reader names its own fault.
  const wchar_t *cause;
};

inline const std::vector<SpoilKind> &Spoils() {
  static const std::vector<SpoilKind> kinds = {
      {"Empty", Spoil::kEmpty, nullptr},
      {"ThreeBytes", Spoil::kThreeBytes, nullptr},
      {"Fifo", Spoil::kFifo, L"IS A FIFO (NAMED PIPE), NOT A REGULAR FILE"},
      {"Folder", Spoil::kFolder, L"IS A FOLDER, NOT A DATA FILE"},
      {"DevZero", Spoil::kDevZero, L"IS A DEVICE, NOT A REGULAR FILE"},
      {"Cut", Spoil::kCut, L"CHANGED WHILE IT WAS READ"},
      {"Grown", Spoil::kGrown, L"CHANGED WHILE IT WAS READ"},
      {"Rewritten", Spoil::kRewritten, L"CHANGED WHILE IT WAS READ"},
  };
  return kinds;
}

inline bool SpoilIsChange(Spoil s) { return s == Spoil::kCut || s == Spoil::kGrown || s == Spoil::kRewritten; }

namespace input_spoil_detail {
inline int &ChecksLeft() {
  static int n = 0;
  return n;
}
// Lets the change of input_change.h happen at a given check of the input. A
// rewrite in place is dated two seconds later than the file was: it comes
// after the file's last write even where the clock of the file times is
// coarse and the file was written by the operation itself a moment before.
inline void CountedChange(const CheckedInput &in) {
  if (PlatformNativePath(in.Name()) != input_change_detail::Name()) return;
  if (--ChecksLeft() > 0) return;
  namespace fs = std::filesystem;
  const bool rewrite = input_change_detail::How() == InputChange::kRewritten;
  const std::string name = input_change_detail::Name();
  const fs::file_time_type was = fs::last_write_time(name);
  input_change_detail::Change(in);
  if (rewrite) fs::last_write_time(name, was + std::chrono::seconds(2));
}
}  // namespace input_spoil_detail

// Spoils the input `path`, a good input that is there: replaced by an empty
// file, three bytes, a FIFO, a folder or a link to /dev/zero; or, for a
// change, given a time a day back when it is there (so that a rewrite of
// the same length is seen) and the change armed for its `check`-th check
// (1: the check after its read).
inline void SpoilInput(const std::string &path, Spoil s, int check = 1) {
  namespace fs = std::filesystem;
  if (SpoilIsChange(s)) {
    // (An input that the operation writes itself is not there yet.)
    std::error_code ec;
    if (fs::exists(path, ec)) fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(24));
    ChangeInputAtCheck(path, s == Spoil::kCut ? InputChange::kCut : s == Spoil::kGrown ? InputChange::kGrown
                                                                                        : InputChange::kRewritten);
    input_spoil_detail::ChecksLeft() = check;
    CheckedInputHook = input_spoil_detail::CountedChange;
    return;
  }
  fs::remove_all(path);
  const SpecialFile kind = s == Spoil::kEmpty        ? SpecialFile::kEmpty
                           : s == Spoil::kThreeBytes ? SpecialFile::kThreeBytes
                           : s == Spoil::kFifo       ? SpecialFile::kFifo
                           : s == Spoil::kFolder     ? SpecialFile::kFolder
                                                     : SpecialFile::kDevice;
  MakeSpecialFile(kind, path);
}

// Disarms a change not yet made.
inline void UnspoilInputs() { ChangeInputAtCheck("", InputChange::kNone); }
