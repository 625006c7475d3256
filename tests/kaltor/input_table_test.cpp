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
#include "support/console_input_table.h"

namespace kaltor_input_table {

namespace fs = std::filesystem;

// A fit with an empty assignment file is refused by its count of assignments
// (the fit's own tests).
std::vector<ConsoleInputCase> Cases() {
  return ConsoleInputCases({{"kaltor.in", "InputFile"}, {"kaltor.asn", "AssignmentFile"}},
                           [](const ConsoleInputCase &c) { return !(c.input == "kaltor.asn" && c.spoil.spoil == Spoil::kEmpty); });
}

// What kaltor says of an empty or three-byte file, which it names without
// brackets.
std::string ShortFault(const ConsoleInputCase &c) {
  return c.input == "kaltor.asn" ? "is not a whole number" : "the file ends before";
}

class KaltorInputTable : public ConsoleInputTable {};

TEST_P(KaltorInputTable, ASpoiledInputIsRefusedAndNamed) {
  const ConsoleInputCase &c = GetParam();
  KtWorkDir wd;
  fs::copy_file(fs::path(KALTOR_EXAMPLES) / "kaltor.in", "kaltor.in");
  fs::copy_file(fs::path(KALTOR_EXAMPLES) / "kaltor.asn", "kaltor.asn");
  ASSERT_EQ(RunProgram(KALTOR_EXE, {"kaltor.in"}, fs::current_path()).code, KT_EXIT_OK);
  SpoiledConsoleRun run = RunSpoiledConsole(
      c,
      [] {
        ConsoleAnswer a;
        a.code = run_kaltor({"kaltor.in"}, &a.text);
        return a;
      },
      [] {
        ProgramRun r = RunProgram(KALTOR_EXE, {"kaltor.in"}, fs::current_path(), 20);
        return ConsoleAnswer{r.code, r.err};
      });
  const ConsoleAnswer &a = run.answer;
  EXPECT_EQ(a.code, KT_EXIT_INPUT) << a.text;
  const std::string name = c.spoil.cause ? "[" + c.input + "]" : c.input;
  EXPECT_TRUE(NamedOnOneLine(a.text, name, ConsoleSpoilCause(c.spoil, ShortFault(c)))) << a.text;
  EXPECT_NE(a.text.find("no output file was changed"), std::string::npos) << a.text;
  EXPECT_EQ(SnapshotDiff(run.before, run.after), "");
  EXPECT_TRUE(NamesStartingWith(fs::current_path(), ".kaltor-").empty());
  EXPECT_EQ(count_scratch_folders(), 0);
}

INSTANTIATE_TEST_SUITE_P(Spoils, KaltorInputTable, ::testing::ValuesIn(Cases()), ConsoleInputCaseName("Outputs"));

}  // namespace kaltor_input_table
