// The ways another program, or a slip, can leave an input of a reading
// operation, for the tables over the readers: an empty file, three bytes, a
// FIFO, a folder or a link to /dev/zero (made in the scratch folder) in its
// place, or the file cut, grown or rewritten in place while it is read (at
// the first check of it, right after its read) or between its read and the
// moment a result made from it would replace a file (a later check).
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "support/special_files.h"
#include "vexa/numerics/checked_input.h"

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
struct Armed {
  std::string path;       // the file changed
  std::string opened_as;  // the name its reader opens it by
  Spoil how = Spoil::kEmpty;
  int checks_left = 0;
};
inline Armed &Arm() {
  static Armed a;
  return a;
}
// Changes the armed input at its armed check, as another program writing to
// it would: 4 bytes appended, the file cut to 4 bytes, or its first 4 bytes
// rewritten in place, dated two seconds later than the file was (so that the
// rewrite comes after the file's last write even where the clock of the file
// times is coarse and the operation wrote the file itself a moment before).
inline void Change(const CheckedInput &in) {
  namespace fs = std::filesystem;
  Armed &a = Arm();
  if (a.checks_left <= 0 || PlatformNativePath(in.Name()) != a.opened_as) return;
  if (--a.checks_left > 0) return;
  const fs::file_time_type was = fs::last_write_time(a.path);
  if (a.how == Spoil::kGrown) std::ofstream(a.path, std::ios::binary | std::ios::app) << "abcd";
  if (a.how == Spoil::kCut) fs::resize_file(a.path, 4);
  if (a.how == Spoil::kRewritten) {
    std::fstream f(a.path, std::ios::binary | std::ios::in | std::ios::out);
    f.write("\x00\x00\x80\x3f", 4);
    f.close();
    fs::last_write_time(a.path, was + std::chrono::seconds(2));
  }
}
}  // namespace input_spoil_detail

// Spoils the input `path`, a good input that is there: replaced by an empty
// file, three bytes, a FIFO, a folder or a link to /dev/zero; or, for a
// change, given a time a day back when it is there (so that a rewrite of the
// same length is seen) and the change armed for its `check`-th check (1: the
// check after its read). `opened_as` is the name the reader opens it by when
// that is not `path` (a reader in another current folder).
inline void SpoilInput(const std::string &path, Spoil s, int check = 1, const std::string &opened_as = "") {
  namespace fs = std::filesystem;
  if (SpoilIsChange(s)) {
    // (An input that the operation writes itself is not there yet.)
    std::error_code ec;
    if (fs::exists(path, ec)) fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(24));
    input_spoil_detail::Arm() = {path, opened_as.empty() ? path : opened_as, s, check};
    CheckedInputHook = input_spoil_detail::Change;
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
inline void UnspoilInputs() {
  input_spoil_detail::Arm() = {};
  CheckedInputHook = nullptr;
}
