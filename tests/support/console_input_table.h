// One table of a console program's inputs spoiled every way
// (support/input_spoil.h), each case run as the program runs: an empty or
// three-byte file, a FIFO, a folder or a link to /dev/zero as a program
// started from a shell (nothing may wait on the FIFO or read the device); a
// file cut, grown or rewritten while it is read, or after its read before
// the outputs are put in place, in this process, which can change the file
// at that moment. The program is refused with the file named and its cause on
// one line of its console. Each program's test keeps its own table: which
// inputs, what the program says of a short one, and what its refusal leaves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/console_program.h"
#include "support/input_spoil.h"
#include "support/run_program.h"

struct ConsoleInputCase {
  std::string input;  // the file spoiled, in the current folder
  std::string label;  // the input's part of the test's name
  SpoilKind spoil;
  int check;          // for a change: 1 at its read, 2 before the outputs are put in place
};

inline void PrintTo(const ConsoleInputCase &c, std::ostream *os) {
  *os << c.input << " " << c.spoil.name << " " << c.check;
}

// Every spoil of each input (its file and its label), a change both at its
// read and before the outputs are put in place; `keep` leaves out the cases
// for which it says false.
inline std::vector<ConsoleInputCase> ConsoleInputCases(
    const std::vector<std::pair<std::string, std::string>> &inputs,
    const std::function<bool(const ConsoleInputCase &)> &keep = nullptr) {
  std::vector<ConsoleInputCase> cases;
  for (const auto &[input, label] : inputs)
    for (const SpoilKind &s : Spoils())
      for (int check = 1; check <= (SpoilIsChange(s.spoil) ? 2 : 1); check++) {
        ConsoleInputCase c{input, label, s, check};
        if (!keep || keep(c)) cases.push_back(c);
      }
  return cases;
}

// The names of the cases: "<label>_<spoil>", followed for a change before
// the outputs are put in place by "BeforeThe<outputs>ArePutInPlace", with the
// word the program's test uses for its outputs.
inline std::function<std::string(const testing::TestParamInfo<ConsoleInputCase> &)> ConsoleInputCaseName(
    const std::string &outputs) {
  return [outputs](const testing::TestParamInfo<ConsoleInputCase> &info) {
    const ConsoleInputCase &c = info.param;
    return c.label + "_" + c.spoil.name + (c.check > 1 ? "BeforeThe" + outputs + "ArePutInPlace" : "");
  };
}

// What the console says after a spoiled input's name: `short_fault` (the
// program's own words) for an empty or three-byte file.
inline std::string ConsoleSpoilCause(const SpoilKind &s, const std::string &short_fault) {
  if (!s.cause) return short_fault;
  if (SpoilIsChange(s.spoil)) return "CHANGED WHILE IT WAS READ";
  return s.spoil == Spoil::kFolder ? "IS A FOLDER" : "IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)";
}

// Whether a line of `text` holds both `name` and `cause`.
inline bool NamedOnOneLine(const std::string &text, const std::string &name, const std::string &cause) {
  for (const std::string &line : OutputLines(text))
    if (line.find(name) != std::string::npos && line.find(cause) != std::string::npos) return true;
  return false;
}

// What a run of the program answered: its exit code and the console text
// that names a refused input.
struct ConsoleAnswer {
  int code = -1;
  std::string text;
};

// A run with a spoiled input: the answer, and every file of the current
// folder before and after the run, the spoiled input left out.
struct SpoiledConsoleRun {
  ConsoleAnswer answer;
  std::map<std::string, std::string> before, after;
};

// Spoils the case's input (`path`: the file, when it is not the input by its
// name in the current folder; `opened_as`: the name the program opens it by,
// see SpoilInput) and runs the program: in this process (`here`) for a
// change, as a program started from a shell (`started`) otherwise; a change
// not made is disarmed after the run.
inline SpoiledConsoleRun RunSpoiledConsole(const ConsoleInputCase &c, const std::function<ConsoleAnswer()> &here,
                                           const std::function<ConsoleAnswer()> &started,
                                           const std::string &path = "", const std::string &opened_as = "") {
  namespace fs = std::filesystem;
  SpoilInput(path.empty() ? c.input : path, c.spoil.spoil, c.check, opened_as);
  SpoiledConsoleRun run;
  run.before = FolderSnapshot(fs::current_path());
  run.before.erase(c.input);
  run.answer = SpoilIsChange(c.spoil.spoil) ? here() : started();
  UnspoilInputs();
  run.after = FolderSnapshot(fs::current_path());
  run.after.erase(c.input);
  return run;
}

// The fixture of a program's table: a change armed and not made is disarmed
// after each case, whatever stopped it.
class ConsoleInputTable : public ::testing::TestWithParam<ConsoleInputCase> {
 protected:
  void TearDown() override { UnspoilInputs(); }
};

// A console program's entry called in this process: its return and what it
// printed on its standard output and error.
struct CaughtRun {
  int code;
  std::string out, err;
};
inline CaughtRun RunCaught(const std::function<int()> &run) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  CaughtRun r;
  r.code = run();
  r.err = testing::internal::GetCapturedStderr();
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

// The argument vector of `args` for a program's main: pointers into them
// (which must outlive it), a null pointer last.
inline std::vector<char *> MainArgv(std::vector<std::string> &args) {
  std::vector<char *> argv;
  for (std::string &s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}
