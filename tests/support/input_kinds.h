// The inputs a reader must take without losing data or waiting: an empty
// file, one of 3 bytes, a FIFO, a folder, a link to /dev/zero (read only:
// nothing is ever written to /dev), and a file cut, grown or rewritten in
// place while it is read (changed at its check, as another program would:
// support/input_change.h). Each kind is put under the name of a good input
// that a test made; the tables of the reading operations run every kind
// against every input of every operation.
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

enum class InputKind { kEmpty, kThreeBytes, kFifo, kFolder, kDevice, kCut, kGrown, kRewritten };

struct InputKindCase {
  const char *name;      // for the names of the parameterised tests
  InputKind kind;
  const wchar_t *cause;  // what the warning says after the input's name; null: the reader's own words
};

inline void PrintTo(const InputKindCase &k, std::ostream *os) { *os << k.name; }

inline const std::vector<InputKindCase> &InputKinds() {
  static const std::vector<InputKindCase> kinds = {
      {"Empty", InputKind::kEmpty, nullptr},
      {"ThreeBytes", InputKind::kThreeBytes, nullptr},
      {"Fifo", InputKind::kFifo, L"IS A FIFO (NAMED PIPE), NOT A REGULAR FILE"},
      {"Folder", InputKind::kFolder, L"IS A FOLDER, NOT A DATA FILE"},
      {"LinkToDevZero", InputKind::kDevice, L"IS A DEVICE, NOT A REGULAR FILE"},
      {"CutWhileRead", InputKind::kCut, L"CHANGED WHILE IT WAS READ"},
      {"GrownWhileRead", InputKind::kGrown, L"CHANGED WHILE IT WAS READ"},
      {"RewrittenWhileRead", InputKind::kRewritten, L"CHANGED WHILE IT WAS READ"},
  };
  return kinds;
}

inline bool IsChange(InputKind k) { return k == InputKind::kCut || k == InputKind::kGrown || k == InputKind::kRewritten; }
inline bool IsShort(InputKind k) { return k == InputKind::kEmpty || k == InputKind::kThreeBytes; }

// Puts the kind under `path`, which holds a good input. A change is armed for
// the input's next check (`name` as the program names the input natively;
// the path itself when empty) and the file is given a time a day in the past,
// so that a rewrite of the same length is seen however coarse the clock.
inline void PutInputKind(InputKind kind, const std::filesystem::path &path, const std::string &name = "") {
  namespace fs = std::filesystem;
  switch (kind) {
    case InputKind::kEmpty: std::ofstream(path, std::ios::binary | std::ios::trunc); break;
    case InputKind::kThreeBytes: std::ofstream(path, std::ios::binary | std::ios::trunc) << "abc"; break;
    case InputKind::kFifo:
      fs::remove_all(path);
      MakeSpecialFile(SpecialFile::kFifo, path);
      break;
    case InputKind::kFolder:
      fs::remove_all(path);
      MakeSpecialFile(SpecialFile::kFolder, path);
      break;
    case InputKind::kDevice:
      fs::remove_all(path);
      MakeSpecialFile(SpecialFile::kDevice, path);
      break;
    default:
      fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(24));
      ChangeInputAtCheck(name.empty() ? path.string() : name,
                         kind == InputKind::kCut ? InputChange::kCut
                         : kind == InputKind::kGrown ? InputChange::kGrown
                                                     : InputChange::kRewritten);
      break;
  }
}

// The bytes a file of `before` holds once the change of `kind` was made to it
// (what a reader that reads and replaces the same file must leave).
inline std::string ChangedBytes(InputKind kind, const std::string &before) {
  switch (kind) {
    case InputKind::kCut: return before.substr(0, 4);
    case InputKind::kGrown: return before + "abcd";
    case InputKind::kRewritten: return before.size() >= 4 ? std::string("\x00\x00\x80\x3f", 4) + before.substr(4) : before;
    default: return before;
  }
}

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
