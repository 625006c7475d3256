// kaltor's input file and assignment file spoiled every way. An empty or
// three-byte file, a FIFO, a folder or a link to /dev/zero is refused as the
// program runs (exit 3, the file named with its cause, nothing of the folder
// changed); a file cut, grown or rewritten while it is read, or after its
// read before the outputs are put in place, is refused the same way (kaltor
// run in this process, which can change the file at that moment).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kaltor/kaltor.h"
#include "kaltor_test_util.h"
#include "support/console_program.h"
#include "support/input_spoil.h"
#include "support/run_program.h"

namespace kaltor_input_table {

namespace fs = std::filesystem;

struct Case {
  const char *input;        // the file spoiled
  SpoilKind spoil;
  int check;                // for a change: 1 at its read, 2 before the outputs are put in place
  const char *short_fault;  // what kaltor says of an empty or three-byte file besides its name
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.input << " " << c.spoil.name << " " << c.check; }

std::vector<Case> Cases() {
  std::vector<Case> v;
  for (const char *input : {"kaltor.in", "kaltor.asn"}) {
    const bool asn = std::string(input) == "kaltor.asn";
    for (const SpoilKind &s : Spoils()) {
      // A fit with an empty assignment file is refused by its count of
      // assignments (the fit's own tests).
      if (asn && s.spoil == Spoil::kEmpty) continue;
      v.push_back({input, s, 1, asn ? "is not a whole number" : "the file ends before"});
      if (SpoilIsChange(s.spoil)) v.push_back({input, s, 2, ""});
    }
  }
  return v;
}

// What the console says after the name.
std::string Cause(const Case &c) {
  if (!c.spoil.cause) return c.short_fault;
  if (SpoilIsChange(c.spoil.spoil)) return "CHANGED WHILE IT WAS READ";
  return c.spoil.spoil == Spoil::kFolder ? "IS A FOLDER" : "IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)";
}

bool NamedOnOneLine(const std::string &text, const std::string &name, const std::string &cause) {
  for (const std::string &line : OutputLines(text))
    if (line.find(name) != std::string::npos && line.find(cause) != std::string::npos) return true;
  return false;
}

class KaltorInputTable : public ::testing::TestWithParam<Case> {
protected:
  void TearDown() override { UnspoilInputs(); }
};

TEST_P(KaltorInputTable, ASpoiledInputIsRefusedAndNamed) {
  const Case &c = GetParam();
  KtWorkDir wd;
  fs::copy_file(fs::path(KALTOR_EXAMPLES) / "kaltor.in", "kaltor.in");
  fs::copy_file(fs::path(KALTOR_EXAMPLES) / "kaltor.asn", "kaltor.asn");
  ASSERT_EQ(RunProgram(KALTOR_EXE, {"kaltor.in"}, fs::current_path()).code, KT_EXIT_OK);
  SpoilInput(c.input, c.spoil.spoil, c.check);
  auto before = FolderSnapshot(fs::current_path());
  before.erase(c.input);
  std::string err;
  int code;
  if (SpoilIsChange(c.spoil.spoil)) {
    code = run_kaltor({"kaltor.in"}, &err);
  } else {
    ProgramRun r = RunProgram(KALTOR_EXE, {"kaltor.in"}, fs::current_path(), 20);
    code = r.code;
    err = r.err;
  }
  UnspoilInputs();
  EXPECT_EQ(code, KT_EXIT_INPUT) << err;
  const std::string name = c.short_fault[0] && !c.spoil.cause ? c.input : std::string("[") + c.input + "]";
  EXPECT_TRUE(NamedOnOneLine(err, name, Cause(c))) << err;
  EXPECT_NE(err.find("no output file was changed"), std::string::npos) << err;
  auto after = FolderSnapshot(fs::current_path());
  after.erase(c.input);
  EXPECT_EQ(SnapshotDiff(before, after), "");
  EXPECT_TRUE(NamesStartingWith(fs::current_path(), ".kaltor-").empty());
  EXPECT_EQ(count_scratch_folders(), 0);
}

INSTANTIATE_TEST_SUITE_P(Spoils, KaltorInputTable, ::testing::ValuesIn(Cases()), [](const auto &info) {
  const Case &c = info.param;
  return std::string(std::string(c.input) == "kaltor.in" ? "InputFile_" : "AssignmentFile_") + c.spoil.name +
         (c.check > 1 ? "BeforeTheOutputsArePutInPlace" : "");
});

}  // namespace kaltor_input_table
