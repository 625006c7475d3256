// qor's input file and assignment file spoiled every way. An empty or
// three-byte file, a FIFO, a folder or a link to /dev/zero is refused as the
// program runs (exit 3, the file named with its cause, at once, nothing of
// the folder changed). A file cut, grown or rewritten while it is read is
// refused the same way; one changed after its read, before the results are
// put in place, leaves no result: the earlier results wait as their
// backups, as after every run that did not succeed (qor's runs in this
// process, which can change the file at that moment).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "qor/run.h"
#include "support/console_program.h"
#include "support/input_spoil.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace qor_input_table {

namespace fs = std::filesystem;

const char *const kResultNames[] = {"ExampleOut.VXS", "ExampleOut.asc", "ExampleOut.in", "ExampleOut.log"};

struct Case {
  const char *input;       // the file spoiled
  SpoilKind spoil;
  int check;               // for a change: 1 at its read, 2 before the results are put in place
  const char *short_fault; // what qor says of an empty or three-byte file besides its name
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.input << " " << c.spoil.name << " " << c.check; }

std::vector<Case> Cases() {
  std::vector<Case> v;
  for (const char *input : {"Example.in", "Example.asn"})
    for (const SpoilKind &s : Spoils()) {
      const char *short_fault = std::string(input) == "Example.in" ? "ERROR ON INPUT FILE"
                                : s.spoil == Spoil::kEmpty       ? "HOLDS NO ASSIGNMENT LINE"
                                                                 : "ZERO LINES ACCEPTED";
      v.push_back({input, s, 1, short_fault});
      if (SpoilIsChange(s.spoil)) v.push_back({input, s, 2, short_fault});
    }
  return v;
}

// The words the console gives for what is no regular file.
std::string ConsoleCause(Spoil s) {
  if (s == Spoil::kFolder) return "IS A FOLDER";
  return "IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)";
}

// Whether a line of `out` holds both `name` and `cause`.
bool NamedOnOneLine(const std::string &out, const std::string &name, const std::string &cause) {
  for (const std::string &line : OutputLines(out))
    if (line.find(name) != std::string::npos && line.find(cause) != std::string::npos) return true;
  return false;
}

class QorInputTable : public ::testing::TestWithParam<Case> {
protected:
  void TearDown() override { UnspoilInputs(); }
  // The example and one good run of it: the earlier results.
  static void EarlierResults() {
    for (const char *f : {"Example.in", "Example.asn"}) fs::copy_file(fs::path(QOR_EXAMPLES) / f, f);
    ASSERT_EQ(RunProgram(QOR_EXE, {"Example.in"}, fs::current_path()).code, QOR_EXIT_OK);
  }
};

TEST_P(QorInputTable, ASpoiledInputIsRefusedAndNamed) {
  const Case &c = GetParam();
  TempFolder dir;
  EarlierResults();
  std::map<std::string, std::string> results;
  for (const char *f : kResultNames) results[f] = TestFiles::ReadText(f);
  SpoilInput(c.input, c.spoil.spoil, c.check);
  auto before = FolderSnapshot(fs::current_path());
  before.erase(c.input);
  std::string out;
  int code;
  if (SpoilIsChange(c.spoil.spoil)) {
    testing::internal::CaptureStdout();
    code = QorMain("Example.in");
    out = testing::internal::GetCapturedStdout();
  } else {
    ProgramRun r = RunProgram(QOR_EXE, {"Example.in"}, fs::current_path(), 20);
    code = r.code;
    out = r.out;
  }
  UnspoilInputs();
  EXPECT_EQ(code, QOR_EXIT_INPUT) << out;
  const std::string cause = c.spoil.cause == nullptr        ? c.short_fault
                            : SpoilIsChange(c.spoil.spoil) ? "CHANGED WHILE IT WAS READ"
                                                           : ConsoleCause(c.spoil.spoil);
  EXPECT_TRUE(NamedOnOneLine(out, std::string("[") + c.input + "]", cause)) << out;
  auto after = FolderSnapshot(fs::current_path());
  after.erase(c.input);
  EXPECT_TRUE(NamesStartingWith(fs::current_path(), ".qor-").empty());
  if (c.check == 1) {
    EXPECT_EQ(SnapshotDiff(before, after), "");
  } else {
    // Read and checked, then changed: the run did not succeed, and the
    // earlier results wait whole as its backups.
    for (const char *f : kResultNames) {
      if (std::string(f) != "ExampleOut.log") EXPECT_FALSE(after.count(f)) << f;
      EXPECT_EQ(after[std::string(f) + ".previous"], results[f]) << f;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Spoils, QorInputTable, ::testing::ValuesIn(Cases()), [](const auto &info) {
  const Case &c = info.param;
  return std::string(std::string(c.input) == "Example.in" ? "InputFile_" : "AssignmentFile_") + c.spoil.name +
         (c.check > 1 ? "BeforeTheResultsArePutInPlace" : "");
});

}  // namespace qor_input_table
