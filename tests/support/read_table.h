// One table over the reading operations of a part of the program: each
// operation with its good inputs, its run and the state it would change (a
// record, or files), crossed with every way an input can be spoiled
// (input_spoil.h). A spoiled input gives no result: the state stays byte for
// byte, no file of the folder is changed, added or left behind (a
// temporary), and a warning names the input and its cause.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/console_program.h"
#include "support/input_spoil.h"
#include "support/msgbox_recorder.h"

struct SpoiledRead {
  const char *name;
  std::string input;  // the input spoiled, in the current folder
  // Puts the good inputs and the older outputs in the current folder and
  // sets the records up.
  std::function<void()> make;
  // The operation; true when it gave a result.
  std::function<bool()> run;
  // The state the operation changes when it succeeds (records as bytes,
  // results it keeps in memory).
  std::function<std::string()> state;
  // What the warning says of an empty or three-byte input besides its name.
  const wchar_t *short_fault;
  // An empty file, or one of three bytes, not among the spoils of the case:
  // a valid input of the operation (its writer writes one, or its form passes
  // over what it does not know), or one whose refusal another test shows (the
  // case says which).
  bool skip_empty = false;
  bool skip_three_bytes = false;
  // The checks of the input from its read to the moment a result made from
  // it replaces a file: each gets the changes.
  int checks = 1;
  // The operation writes the input itself before it reads it: only the
  // changes while it is read apply.
  bool written_by_run = false;
};

struct SpoiledReadParam {
  const std::vector<SpoiledRead> *cases;
  size_t index;
  SpoilKind spoil;
  int check;
  const SpoiledRead &Case() const { return (*cases)[index]; }
};

inline void PrintTo(const SpoiledReadParam &p, std::ostream *os) { *os << p.Case().name << " " << p.spoil.name << " " << p.check; }

// Every case with every spoil that applies to it.
inline std::vector<SpoiledReadParam> SpoiledReadParams(const std::vector<SpoiledRead> &cases) {
  std::vector<SpoiledReadParam> params;
  for (size_t i = 0; i < cases.size(); i++)
    for (const SpoilKind &s : Spoils()) {
      if (cases[i].skip_empty && s.spoil == Spoil::kEmpty) continue;
      if (cases[i].skip_three_bytes && s.spoil == Spoil::kThreeBytes) continue;
      if (cases[i].written_by_run && !SpoilIsChange(s.spoil)) continue;
      for (int check = 1; check <= (SpoilIsChange(s.spoil) ? cases[i].checks : 1); check++)
        params.push_back({&cases, i, s, check});
    }
  return params;
}

inline std::string SpoiledReadName(const testing::TestParamInfo<SpoiledReadParam> &info) {
  const SpoiledReadParam &p = info.param;
  return std::string(p.Case().name) + "_" + p.spoil.name + (p.check > 1 ? "BeforeTheResultIsPutInPlace" : "");
}

// Runs the case with its input spoiled; `warnings` gives the texts of the
// warnings shown since `clear` was called.
inline void RunSpoiledRead(const SpoiledReadParam &p, const std::function<void()> &clear,
                           const std::function<std::vector<std::wstring>()> &warnings) {
  namespace fs = std::filesystem;
  const SpoiledRead &c = p.Case();
  c.make();
  SpoilInput(c.input, p.spoil.spoil, p.check);
  const std::string before = c.state();
  auto without_input = [&c](std::map<std::string, std::string> snap) {
    snap.erase(c.input);
    return snap;
  };
  const auto files = without_input(FolderSnapshot(fs::current_path()));
  clear();
  const bool ok = c.run();
  UnspoilInputs();
  EXPECT_FALSE(ok);
  EXPECT_TRUE(c.state() == before) << "the state the operation changes is not as it was";
  EXPECT_EQ(SnapshotDiff(files, without_input(FolderSnapshot(fs::current_path()))), "");
  const std::wstring name = L"[" + std::wstring(c.input.begin(), c.input.end()) + L"]";
  const std::wstring cause = p.spoil.cause ? p.spoil.cause : c.short_fault;
  int named = 0;
  std::wstring seen;
  for (const std::wstring &w : warnings()) {
    named += w.find(name) != std::wstring::npos && w.find(cause) != std::wstring::npos;
    seen += w + L"\n--\n";
  }
  EXPECT_GE(named, 1) << std::string(seen.begin(), seen.end());
}

// The same with the warnings `boxes` recorded (the boxes captioned "Warning").
inline void RunSpoiledRead(const SpoiledReadParam &p, MsgBoxRecorder *boxes) {
  RunSpoiledRead(
      p, [boxes] { boxes->Clear(); },
      [boxes] {
        std::vector<std::wstring> w;
        for (const RecordedBox &b : boxes->Boxes())
          if (b.caption == L"Warning") w.push_back(b.text);
        return w;
      });
}

// The bytes of a value, for the states.
template <class T>
std::string StateBytes(const T &v) {
  return std::string((const char *)&v, sizeof v);
}
