// The ways another program, or a slip, can leave an input of a reading
// operation, for the tables over the readers: an empty file, three bytes, a
// FIFO, a folder or a link to /dev/zero (support/special_files.h; read only:
// nothing is ever written to /dev) in its place, or the file cut, grown or
// rewritten in place (also with its modification time put back, as a restore
// that keeps times leaves it) while it is read (at the first check of it,
// right after its read) or between its read and the moment a result made from
// it would replace a file (a later check; support/input_change.h).
#pragma once

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "support/input_change.h"
#include "support/special_files.h"

enum class Spoil { kEmpty, kThreeBytes, kFifo, kFolder, kDevZero, kCut, kGrown, kRewritten, kRewrittenTimeKept };

struct SpoilKind {
  const char *name;  // for the test's name
  Spoil spoil;
  // What the messages say of the input after its name; null for an empty or
  // three-byte file, of which each reader names its own fault.
  const wchar_t *cause;
};

inline void PrintTo(const SpoilKind &s, std::ostream *os) { *os << s.name; }

inline bool SpoilIsChange(Spoil s) {
  return s == Spoil::kCut || s == Spoil::kGrown || s == Spoil::kRewritten || s == Spoil::kRewrittenTimeKept;
}
inline bool SpoilIsShort(Spoil s) { return s == Spoil::kEmpty || s == Spoil::kThreeBytes; }

// The change a spoil makes to the file (kNone: it puts something else in its
// place), and what it puts there.
inline InputChange SpoilChange(Spoil s) {
  return s == Spoil::kCut ? InputChange::kCut
         : s == Spoil::kGrown ? InputChange::kGrown
         : s == Spoil::kRewritten ? InputChange::kRewritten
         : s == Spoil::kRewrittenTimeKept ? InputChange::kRewrittenTimeKept
                                  : InputChange::kNone;
}
inline SpecialFile SpoilFile(Spoil s) {
  return s == Spoil::kEmpty ? SpecialFile::kEmpty
         : s == Spoil::kThreeBytes ? SpecialFile::kThreeBytes
         : s == Spoil::kFifo ? SpecialFile::kFifo
         : s == Spoil::kFolder ? SpecialFile::kFolder
         : s == Spoil::kDevZero ? SpecialFile::kDevice
                                : SpecialFile::kMissing;
}

inline const std::vector<SpoilKind> &Spoils() {
  static const std::vector<SpoilKind> kinds = {
      {"Empty", Spoil::kEmpty, nullptr},
      {"ThreeBytes", Spoil::kThreeBytes, nullptr},
      {"Fifo", Spoil::kFifo, NoRegularFault(SpecialFile::kFifo)},
      {"Folder", Spoil::kFolder, NoRegularFault(SpecialFile::kFolder)},
      {"DevZero", Spoil::kDevZero, NoRegularFault(SpecialFile::kDevice)},
      {"Cut", Spoil::kCut, L"CHANGED WHILE IT WAS READ"},
      {"Grown", Spoil::kGrown, L"CHANGED WHILE IT WAS READ"},
      {"Rewritten", Spoil::kRewritten, L"CHANGED WHILE IT WAS READ"},
      {"RewrittenTimeKept", Spoil::kRewrittenTimeKept, L"CHANGED WHILE IT WAS READ"},
  };
  return kinds;
}

// Spoils the input `path`, a good input that is there: replaced by an empty
// file, three bytes, a FIFO, a folder or a link to /dev/zero; or, for a
// change, given a time a day back when it is there (so that a rewrite of the
// same length is seen) and the change armed for its `check`-th check (1: the
// check after its read). `opened_as` is the name the reader opens it by when
// that is not `path` (a reader in another current folder).
inline void SpoilInput(const std::filesystem::path &path, Spoil s, int check = 1, const std::string &opened_as = "") {
  namespace fs = std::filesystem;
  if (SpoilIsChange(s)) {
    // (An input that the operation writes itself is not there yet.)
    std::error_code ec;
    if (fs::exists(path, ec)) fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(24));
    ChangeInputAtCheck(opened_as.empty() ? path.string() : opened_as, SpoilChange(s), check, path.string());
    return;
  }
  fs::remove_all(path);
  MakeSpecialFile(SpoilFile(s), path);
}

// Disarms a change not yet made.
inline void UnspoilInputs() { ChangeInputAtCheck("", InputChange::kNone); }

// The bytes a file of `before` holds once the spoil `s`, a change, was made
// to it.
inline std::string ChangedBytes(Spoil s, const std::string &before) { return ChangedBytes(SpoilChange(s), before); }

// The whole file as bytes; empty for anything that is no regular file.
inline std::string FileBytes(const std::filesystem::path &path) {
  if (!std::filesystem::is_regular_file(path)) return "";
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporaries of the replace writer left in `folder` ("...XXXXXX.tmp").
inline std::vector<std::string> TemporariesIn(const std::filesystem::path &folder) {
  std::vector<std::string> left;
  for (const auto &e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".tmp") left.push_back(e.path().filename().string());
  return left;
}

// "<op>_<input>_<kind>" with the characters a test name cannot hold made "_".
inline std::string InputCaseName(const std::string &op, const std::string &input, const std::string &kind) {
  std::string n = op + "_" + input + "_" + kind;
  for (char &c : n)
    if (!std::isalnum((unsigned char)c)) c = '_';
  return n;
}
