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
#include "qor_fixture.h"
#include "support/console_input_table.h"
#include "support/temp_dir.h"

namespace qor_input_table {

namespace fs = std::filesystem;

const char *const kResultNames[] = {"ExampleOut.VXS", "ExampleOut.asc", "ExampleOut.in", "ExampleOut.log"};

std::vector<ConsoleInputCase> Cases() {
  return ConsoleInputCases({{"Example.in", "InputFile"}, {"Example.asn", "AssignmentFile"}});
}

// What qor says of an empty or three-byte file besides its name.
std::string ShortFault(const ConsoleInputCase &c) {
  if (c.input == "Example.in") return "ERROR ON INPUT FILE";
  return c.spoil.spoil == Spoil::kEmpty ? "HOLDS NO ASSIGNMENT LINE" : "ZERO LINES ACCEPTED";
}

class QorInputTable : public ConsoleInputTable {
 protected:
  // The example and one good run of it: the earlier results.
  static void EarlierResults() {
    for (const char *f : {"Example.in", "Example.asn"}) fs::copy_file(fs::path(QOR_EXAMPLES) / f, f);
    ASSERT_EQ(RunProgram(QOR_EXE, {"Example.in"}, fs::current_path()).code, QOR_EXIT_OK);
  }
};

TEST_P(QorInputTable, ASpoiledInputIsRefusedAndNamed) {
  const ConsoleInputCase &c = GetParam();
  TempFolder dir;
  EarlierResults();
  std::map<std::string, std::string> results;
  for (const char *f : kResultNames) results[f] = TestFiles::ReadText(f);
  SpoiledConsoleRun run = RunSpoiledConsole(
      c,
      [] {
        CaughtRun r = RunCaught([] { return QorMain("Example.in"); });
        return ConsoleAnswer{r.code, r.out};
      },
      [] {
        ProgramRun r = RunProgram(QOR_EXE, {"Example.in"}, fs::current_path(), 20);
        return ConsoleAnswer{r.code, r.out};
      });
  const ConsoleAnswer &a = run.answer;
  EXPECT_EQ(a.code, QOR_EXIT_INPUT) << a.text;
  EXPECT_TRUE(NamedOnOneLine(a.text, "[" + c.input + "]", ConsoleSpoilCause(c.spoil, ShortFault(c)))) << a.text;
  EXPECT_TRUE(NamesStartingWith(fs::current_path(), ".qor-").empty());
  if (c.check == 1) {
    EXPECT_EQ(SnapshotDiff(run.before, run.after), "");
  } else {
    // Read and checked, then changed: the run did not succeed, and the
    // earlier results wait whole as its backups.
    for (const char *f : kResultNames) {
      if (std::string(f) != "ExampleOut.log") { EXPECT_FALSE(run.after.count(f)) << f; }
      EXPECT_EQ(run.after[std::string(f) + ".previous"], results[f]) << f;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Spoils, QorInputTable, ::testing::ValuesIn(Cases()), ConsoleInputCaseName("Results"));

}  // namespace qor_input_table
