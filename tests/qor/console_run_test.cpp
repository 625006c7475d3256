// qor run as a user runs it, against bad input, results that cannot be
// written, stop signals, kills inside its moves and commits and a second run
// at once: the exit code, the message naming the line and the value, and
// every file of the folder afterwards. qor keeps its rule that no earlier
// result stands under a result name while a new run has not succeeded, but
// loses none: the earlier results wait as "<name>.previous", always the last
// set a run completed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "qor/run.h"
#include "qor_fixture.h"
#include "support/console_program.h"
#include "support/file_size_limit.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "vexa/core/console_journal.h"

namespace fs = std::filesystem;

namespace {

const char *const kResults[] = {"ExampleOut.VXS", "ExampleOut.asc", "ExampleOut.in", "ExampleOut.log"};

// The example input and one good run of it in the current folder.
void ExampleRun()
{
  for (const char *f : {"Example.in", "Example.asn"}) fs::copy_file(fs::path(QOR_EXAMPLES) / f, f);
  ProgramRun r = RunProgram(QOR_EXE, {"Example.in"}, fs::current_path());
  ASSERT_EQ(r.code, QOR_EXIT_OK) << r.out;
  for (const char *f : kResults) ASSERT_TRUE(fs::exists(f)) << f;
}

// Example.in with line `line` (1-based) set to `text`.
void SetLine(int line, const std::string &text) { SetFileLine("Example.in", line, text); }

bool NoTemporaries() { return NamesStartingWith(fs::current_path(), ".qor-").empty(); }

// Nothing of a run left beside the results: no temporary, journal or lock.
bool NothingLeft()
{
  return NoTemporaries() && NamesStartingWith(fs::current_path(), ".ExampleOut.").empty();
}

// The results in the current folder, by name (missing ones left out).
std::map<std::string, std::string> Results(const char *suffix = "")
{
  std::map<std::string, std::string> r;
  for (const char *f : kResults)
    if (fs::exists(std::string(f) + suffix)) r[f] = TestFiles::ReadText(std::string(f) + suffix);
  return r;
}

// The results of the earlier run: moved aside whole, nothing under the
// result names, every backup byte for byte the earlier result.
void ExpectResultsMovedAside(const std::map<std::string, std::string> &before)
{
  auto after = FolderSnapshot(fs::current_path());
  for (const char *f : kResults) {
    if (std::strcmp(f, "ExampleOut.log") != 0) {
      EXPECT_FALSE(after.count(f)) << f;
    }
    EXPECT_EQ(after[std::string(f) + ".previous"], before.at(f)) << f;
  }
}

int16_t HeaderShort(const std::string &file, size_t at)
{
  std::string b = TestFiles::ReadText(file);
  int16_t v = -1;
  if (b.size() >= at + 2) std::memcpy(&v, b.data() + at, 2);
  return v;
}

} // namespace

TEST(QorConsole, ARefusedValueNamesItsLineAndValueAndChangesNothing)
{
  struct Case {
    const char *name;
    int line;
    const char *text;
    const char *message;
  } cases[] = {
      {"word_for_a_constant", 13, "  abc  1500.0  1200.0",
       "QOR INPUT FILE [Example.in] LINE 13, VALUE 1 OF [GROUND STATE A, B AND C ROTATIONAL CONSTANTS]: [abc] IS NOT "
       "A NUMBER IN DECIMAL NOTATION"},
      {"nan_constant", 13, "  5000.0  nan  1200.0", "LINE 13, VALUE 2 OF [GROUND STATE A, B AND C ROTATIONAL CONSTANTS]: [nan]"},
      {"fraction_for_a_flag", 17, "  1  1.5  1", "LINE 17, VALUE 2 OF [GROUND STATE FIT INDICATORS: 0|1=OFF|ON]: [1.5]"},
      {"j_max_above_limit", 133, "  201  2  0.01",
       "LINE 133, VALUE 1 OF [MAX J & DELTA K ORDER & ITN CUTOFF: 35 & 0|1|2 & 0.01]: [201] REFUSED: MAX J [201] OUT OF "
       "RANGE [0 TO 200]"},
      // Values are read by count: one missing on the last row ends the file early.
      {"value_missing", 164, "  0  0  0  0  0",
       "LINE 164, VALUE 6 OF [DEBUG STATUS FOR PHASE ALL & 0 & I & II & III & IV: 0|1=OFF|ON]: IS MISSING"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    ExampleRun();
    SetLine(c.line, c.text);
    auto before = FolderSnapshot(fs::current_path());
    ProgramRun r = RunProgram(QOR_EXE, {"Example.in"}, fs::current_path());
    EXPECT_EQ(r.code, QOR_EXIT_INPUT);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ERROR ON INPUT FILE [Example.in]!"), std::string::npos) << r.out;
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    EXPECT_TRUE(NoTemporaries());
  }
}

TEST(QorConsole, AResultThatCannotBeWrittenIsRefusedOrLeavesTheEarlierOnesAside)
{
  struct Case {
    const char *name;
    std::function<void()> spoil;
    long fsize;         // file size limit of the run (0: none)
    bool computed;      // the refusal comes only after the calculation
    const char *message;
  } cases[] = {
      // A folder where a result belongs: refused before anything is computed.
      {"folder_for_the_table", [] { fs::remove("ExampleOut.asc"); fs::create_directory("ExampleOut.asc"); }, 0, false,
       "RESULT [ExampleOut.asc] IS A FOLDER - NOT REPLACED"},
      {"folder_for_the_log", [] { fs::remove("ExampleOut.log"); fs::create_directory("ExampleOut.log"); }, 0, false,
       "RESULT [ExampleOut.log] IS A FOLDER - NOT REPLACED"},
      // A disk that fills up while the simulation file is written.
      {"full_disk", [] {}, 100000, true, "FAILED TO WRITE [ExampleOut.VXS]: File too large"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    ExampleRun();
    c.spoil();
    auto before = FolderSnapshot(fs::current_path());
    ProgramRun r = RunProgramLimited(QOR_EXE, {"Example.in"}, fs::current_path(), c.fsize);
    EXPECT_EQ(r.code, QOR_EXIT_OUTPUT);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("PHASE    I") != std::string::npos, c.computed) << r.out;
    if (c.computed) {
      ExpectResultsMovedAside(before);
      // Every exit 4 after the calculation keeps the run's log.
      EXPECT_NE(TestFiles::ReadText("ExampleOut.log.failed").find("PHASE"), std::string::npos);
      EXPECT_NE(r.out.find("THE PREVIOUS RESULTS ARE KEPT AS [ExampleOut.VXS.previous] [ExampleOut.asc.previous] "
                           "[ExampleOut.in.previous] [ExampleOut.log.previous]"),
                std::string::npos)
          << r.out;
    } else {
      EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    }
    EXPECT_TRUE(NoTemporaries());
    // The next good run puts a complete set in place and drops the backups.
    if (c.computed) {
      ProgramRun again = RunProgram(QOR_EXE, {"Example.in"}, fs::current_path());
      EXPECT_EQ(again.code, QOR_EXIT_OK);
      auto after = FolderSnapshot(fs::current_path());
      for (const char *f : kResults) {
        EXPECT_EQ(after[f], before.at(f)) << f;
        EXPECT_FALSE(after.count(std::string(f) + ".previous")) << f;
      }
      EXPECT_FALSE(after.count("ExampleOut.log.failed"));
    }
  }
}

TEST(QorConsole, AFolderThatTakesNoFilesIsRefusedBeforeTheRun)
{
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a folder without write permission";
  TempFolder dir;
  ExampleRun();
  auto before = FolderSnapshot(fs::current_path());
  ProgramRun r = RunInReadOnlyFolder(QOR_EXE, {"Example.in"});
  EXPECT_EQ(r.code, QOR_EXIT_OUTPUT);
  EXPECT_NE(r.out.find("THE RESULTS [ExampleOut.*] CANNOT BE WRITTEN: FOLDER [.] TAKES NO NEW FILES"),
            std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("SEE LOG FILE"), std::string::npos) << r.out;
  EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
}

TEST(QorConsole, ASignalStopsTheRunAndTellsWhereTheEarlierResultsAre)
{
  for (const StopSignal &c : kStopSignals) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    ExampleRun();
    SetLine(133, "  200  2  0.01");  // a run of several seconds
    auto before = FolderSnapshot(fs::current_path());
    StartedProgram p(QOR_EXE, {"Example.in"}, fs::current_path());
    ASSERT_TRUE(p.WaitUntil([&] { return p.Out().find("PHASE    I") != std::string::npos; }));
    p.Signal(c.sig);
    EXPECT_EQ(p.Wait(), c.code);
    EXPECT_NE(p.Err().find(std::string("qor: stopped by ") + c.name), std::string::npos) << p.Err();
    EXPECT_NE(p.Out().find("QOR RUN STOPPED - NO RESULT WRITTEN"), std::string::npos) << p.Out();
    EXPECT_NE(p.Out().find("THE PREVIOUS RESULTS ARE KEPT AS [ExampleOut.VXS.previous]"), std::string::npos)
        << p.Out();
    p.RemoveCapture();
    ExpectResultsMovedAside(before);
    EXPECT_FALSE(fs::exists("ExampleOut.log")) << "a partial log";
    EXPECT_TRUE(NoTemporaries());
  }
}

// The temporaries that a run killed before its commit left (its new
// results written) and those of a writer of no set are removed by the next
// run; those of a run still going, of another base and of a form this build
// does not write (which carry no set's name) stay.
TEST(QorConsole, TemporariesOfAKilledRunAreRemovedByTheNextRun)
{
  TempFolder dir;
  ExampleRun();
  ASSERT_TRUE(RunKilledInCommit(QOR_EXE, {"Example.in"}, "2:0"));
  const std::vector<std::string> killed = NamesStartingWith(fs::current_path(), ".qor-");
  ASSERT_FALSE(killed.empty());
  const std::string dead = std::to_string(DeadPid());
  const std::string no_set = ".qor-" + dead + "-0-aBcDeF.tmp", earlier = ".qor-" + dead + "-aBcDeF.tmp";
  const std::string alive = ".qor-" + std::to_string((long)getpid()) + "-0-aBcDeF.tmp";
  const std::string other_base = ".qor-" + dead + ".OtherOut-aBcDeF.tmp";
  for (const std::string &n : {no_set, earlier, alive, other_base}) TestFiles::WriteText(n, "x");
  ProgramRun r = RunProgram(QOR_EXE, {"Example.in"}, fs::current_path());
  ASSERT_EQ(r.code, QOR_EXIT_OK) << r.out;
  for (const std::string &n : killed) EXPECT_FALSE(fs::exists(n)) << n;
  EXPECT_FALSE(fs::exists(no_set));
  EXPECT_TRUE(fs::exists(earlier));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(other_base));
}

// The fit state of the run goes into the simulation file's header (int16 at
// 5420 of the packed header, the one-state switch BOOL at 2964), where vexa
// takes it from when it picks up the result.
TEST(QorConsole, TheSimulationFileCarriesTheFitStateOfTheRun)
{
  struct Case {
    const char *state;
    int16_t fit;
    int16_t one_state;
  } cases[] = {{"1", 1, 0}, {"2", 2, 0}, {"0", 0, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.state);
    TempFolder dir;
    for (const char *f : {"Example.in", "Example.asn"}) fs::copy_file(fs::path(QOR_EXAMPLES) / f, f);
    SetLine(130, std::string("  ") + c.state + "                  1");
    SetLine(148, "  0  1  500.0");  // a prediction: every fit state runs
    ProgramRun r = RunProgram(QOR_EXE, {"Example.in"}, fs::current_path());
    ASSERT_EQ(r.code, QOR_EXIT_OK) << r.out;
    EXPECT_EQ(HeaderShort("ExampleOut.VXS", 5420), c.fit);
    EXPECT_EQ(HeaderShort("ExampleOut.VXS", 2964), c.one_state);
  }
}

// An input that would never end (a FIFO, a link to /dev/zero), one that is a
// result or a backup of the run (the log as the assignment file made the
// run read its own growing log), an assignment file without an acceptable
// line and one with a value of another spelling: refused with exit 3, at
// once, before anything is moved or written.
TEST(QorConsole, InputsAreReadAndCheckedBeforeAnythingMoves)
{
  struct Case {
    const char *name;
    const char *input;  // the input file run
    const char *asn;    // the assignment file named in it
    const char *message;
  } cases[] = {
      {"log_as_assignments", "Example.in", "ExampleOut.log",
       "ASSIGNMENT FILE [ExampleOut.log] IS A FILE THAT THIS RUN WRITES OR MOVES ASIDE - REFUSED, NOTHING CHANGED"},
      {"table_as_assignments", "Example.in", "ExampleOut.asc",
       "ASSIGNMENT FILE [ExampleOut.asc] IS A FILE THAT THIS RUN WRITES OR MOVES ASIDE"},
      {"backup_as_assignments", "Example.in", "ExampleOut.log.previous",
       "ASSIGNMENT FILE [ExampleOut.log.previous] IS A FILE THAT THIS RUN WRITES OR MOVES ASIDE"},
      {"hard_link_to_the_log", "Example.in", "linked.asn",
       "ASSIGNMENT FILE [linked.asn] IS THE SAME FILE AS [ExampleOut.log], WHICH THIS RUN WRITES OR MOVES ASIDE"},
      {"fifo_assignments", "Example.in", "fifo.asn",
       "ASSIGNMENT FILE [fifo.asn] IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)"},
      {"dev_zero_assignments", "Example.in", "zero.asn",
       "ASSIGNMENT FILE [zero.asn] IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)"},
      // A fit without its assignment file: refused, not failed after the move.
      {"missing_assignments", "Example.in", "missing.asn",
       "ASSIGNMENT FILE [missing.asn] DOES NOT EXIST - A FIT NEEDS ASSIGNED LINES\nASSIGNMENT FILE [missing.asn] "
       "REFUSED - NOTHING CHANGED"},
      {"no_acceptable_assignment", "Example.in", "bad.asn",
       "ASSIGNMENT FILE [bad.asn] EXISTS BUT ZERO LINES ACCEPTED!\nASSIGNMENT FILE [bad.asn] REFUSED - NOTHING CHANGED"},
      {"hexadecimal_assigned_frequency", "Example.in", "hex.asn",
       "ASSIGNMENT FILE [hex.asn] LINE 2, FIELD 8 (FREQUENCY): [0x1p12] IS NOT A NUMBER IN DECIMAL NOTATION\n"
       "ASSIGNMENT FILE [hex.asn] REFUSED - NOTHING CHANGED"},
      // Larger than qor uses: refused by the size alone (sparse files, through
      // links that the folder's snapshot does not follow).
      {"assignments_larger_than_qor_uses", "Example.in", "big.asn",
       "ASSIGNMENT FILE [big.asn] HOLDS 3221225472 BYTES, MORE THAN qor USES OF SUCH A FILE (AT MOST 134217728 BYTES)\n"
       "ASSIGNMENT FILE [big.asn] REFUSED - NOTHING CHANGED"},
      {"input_larger_than_qor_uses", "big.in", "Example.asn",
       "QOR INPUT FILE [big.in] HOLDS 2097152 BYTES, MORE THAN qor USES OF SUCH A FILE (AT MOST 1048576 BYTES)"},
      {"fifo_input", "fifo.in", "Example.asn", "QOR INPUT FILE [fifo.in] IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)"},
      {"dev_zero_input", "zero.in", "Example.asn", "QOR INPUT FILE [zero.in] IS NO REGULAR FILE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    ExampleRun();
    TestFiles::WriteText("ExampleOut.log.previous", "an earlier log");
    fs::create_hard_link("ExampleOut.log", "linked.asn");
    ASSERT_EQ(mkfifo("fifo.asn", 0600), 0);
    ASSERT_EQ(mkfifo("fifo.in", 0600), 0);
    fs::create_symlink("/dev/zero", "zero.asn");
    fs::create_symlink("/dev/zero", "zero.in");
    ScratchDir sparse;
    TestFiles::WriteText(sparse.Path() / "big.asn", "");
    fs::resize_file(sparse.Path() / "big.asn", 3ull << 30);
    TestFiles::WriteText(sparse.Path() / "big.in", "");
    fs::resize_file(sparse.Path() / "big.in", 2ull << 20);
    fs::create_symlink(sparse.Path() / "big.asn", "big.asn");
    fs::create_symlink(sparse.Path() / "big.in", "big.in");
    TestFiles::WriteText("bad.asn", "A 1 0 1\n");
    TestFiles::WriteText("hex.asn", "A 7 0 7 6 0 6 917329.2515 0.05\nA 6 0 6 5 0 5 0x1p12 0.05\n");
    SetLine(9, std::string("  ExampleOut        ") + c.asn + "       NextInput.in");
    auto before = FolderSnapshot(fs::current_path());
    ProgramRun r = RunProgram(QOR_EXE, {c.input}, fs::current_path(), 20);
    EXPECT_EQ(r.code, QOR_EXIT_INPUT) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("PHASE    0"), std::string::npos) << r.out;
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
  }
}

// A UTF-8 byte-order mark that an editor put before the first line is no
// part of the file: the run reads the file as it reads it without one, and
// a refused value is named by its own line.
TEST(QorConsole, AByteOrderMarkIsPassedOver)
{
  TempFolder dir;
  ExampleRun();
  const auto plain = Results();
  for (const char *f : kResults) fs::remove(f);
  TestFiles::WriteText("Example.in", "\xEF\xBB\xBF" + TestFiles::ReadText("Example.in"));
  ProgramRun r = RunProgram(QOR_EXE, {"Example.in"}, fs::current_path());
  ASSERT_EQ(r.code, QOR_EXIT_OK) << r.out;
  auto marked = Results();
  EXPECT_EQ(marked.at("ExampleOut.VXS"), plain.at("ExampleOut.VXS"));
  EXPECT_EQ(marked.at("ExampleOut.asc"), plain.at("ExampleOut.asc"));
  EXPECT_EQ(marked.at("ExampleOut.in"), plain.at("ExampleOut.in"));
  SetLine(13, "  5000.0  abc  1200.0");
  r = RunProgram(QOR_EXE, {"Example.in"}, fs::current_path());
  EXPECT_EQ(r.code, QOR_EXIT_INPUT);
  EXPECT_NE(r.out.find("QOR INPUT FILE [Example.in] LINE 13, VALUE 2 OF [GROUND STATE A, B AND C ROTATIONAL CONSTANTS]"),
            std::string::npos)
      << r.out;
}

// Two failed runs after a good one: the backups stay the good set, each
// failed run's log is kept as <base>.log.failed (never over a backup), and
// the next good run puts a whole new set in place and drops the backups.
TEST(QorConsole, FailedRunsKeepTheLastCompletedSetAndTheirOwnLog)
{
  TempFolder dir;
  ExampleRun();
  const auto good = Results();
  SetLine(158, "  y                  E                  O");  // fails after the input was read
  for (int run = 1; run <= 2; run++) {
    SCOPED_TRACE("failed run " + std::to_string(run));
    ProgramRun r = RunProgram(QOR_EXE, {"Example.in"}, fs::current_path());
    EXPECT_EQ(r.code, QOR_EXIT_FAILED);
    EXPECT_NE(r.out.find("QOR RUN FAILED - SEE LOG FILE [ExampleOut.log.failed]"), std::string::npos) << r.out;
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(Results(".previous"), good);
    EXPECT_NE(TestFiles::ReadText("ExampleOut.log.failed").find("PARITY SELECTION STATUS 'y' INCORRECT"),
              std::string::npos);
    EXPECT_TRUE(NothingLeft());
  }
  SetLine(158, "  N                  E                  O");
  ProgramRun r = RunProgram(QOR_EXE, {"Example.in"}, fs::current_path());
  EXPECT_EQ(r.code, QOR_EXIT_OK) << r.out;
  EXPECT_EQ(Results(), good);
  EXPECT_TRUE(Results(".previous").empty());
  EXPECT_FALSE(fs::exists("ExampleOut.log.failed"));
}

// A second run with the same results while the first one runs: refused at
// once with exit 4, naming the process of the first, which finishes alone.
TEST(QorConsole, ASecondRunWithTheSameResultsIsRefused)
{
  TempFolder dir;
  ExampleRun();
  SetLine(133, "  120  2  0.01");  // a run of a few seconds
  StartedProgram first(QOR_EXE, {"Example.in"}, fs::current_path());
  ASSERT_TRUE(first.WaitUntil([&] { return first.Out().find("PHASE    I") != std::string::npos; }));
  ProgramRun second = RunProgram(QOR_EXE, {"Example.in"}, fs::current_path());
  EXPECT_EQ(second.code, QOR_EXIT_OUTPUT);
  EXPECT_NE(second.out.find("THE RESULTS [ExampleOut.*] CANNOT BE WRITTEN: THE OUTPUTS [ExampleOut*] ARE BEING "
                            "WRITTEN BY ANOTHER RUN (PROCESS " + std::to_string((long)first.Pid()) + ", qor OF THE USER " +
                            console_journal::UserName(geteuid()) +
                            "): WAIT FOR IT TO END, THEN RUN AGAIN - NOTHING CHANGED"),
            std::string::npos)
      << second.out;
  EXPECT_EQ(first.Wait(), QOR_EXIT_OK) << first.Out();
  first.RemoveCapture();
  EXPECT_EQ(Results().size(), 4u);
  EXPECT_TRUE(Results(".previous").empty());
  EXPECT_TRUE(NothingLeft());
}

// A run killed (SIGKILL, by the commit's test hook) at every point of its
// two journaled steps: moving the earlier results aside (step 1), and
// putting the new set in place with the backups removed (step 2). The next
// run (refused after it has taken the lock: its assignment file is a folder)
// finds the old results in place, the old results aside, or the new results
// in place; never a mix, and nothing of the killed run left.
TEST(QorConsole, AKillInsideAMoveOrACommitLeavesAWholeSet)
{
  std::map<std::string, std::string> old_set, new_set;
  {
    TempFolder ref;
    ExampleRun();
    old_set = Results();
    SetLine(13, "  5001.0  1500.0  1200.0");
    ASSERT_EQ(RunProgram(QOR_EXE, {"Example.in"}, fs::current_path()).code, QOR_EXIT_OK);
    new_set = Results();
  }
  ExpectEveryFileDiffers(old_set, new_set, 4);
  struct Point {
    int step, points;  // the journaled step and its kill points 0 .. points
    const char *before, *after;  // the state after the next run for point 0 and for the others
  } steps[] = {{1, 5, "old in place", "old aside"}, {2, 9, "old aside", "new"}};
  for (const Point &s : steps) {
    for (int k = 0; k <= s.points; k++) {
      SCOPED_TRACE("step " + std::to_string(s.step) + ", killed before point " + std::to_string(k));
      TempFolder dir;
      ExampleRun();
      SetLine(13, "  5001.0  1500.0  1200.0");
      EXPECT_TRUE(RunKilledInCommit(QOR_EXE, {"Example.in"}, std::to_string(s.step) + ":" + std::to_string(k)));
      fs::create_directory("asn.dir");
      TestFiles::WriteText("Next.in", TestFiles::ReadText("Example.in"));
      SetFileLine("Next.in", 9, "  ExampleOut        asn.dir       NextInput.in");
      ProgramRun next = RunProgram(QOR_EXE, {"Next.in"}, fs::current_path());
      EXPECT_EQ(next.code, QOR_EXIT_INPUT) << next.out;
      EXPECT_EQ(next.err.empty(), k == 0) << next.err;
      const auto in_place = Results(), aside = Results(".previous");
      std::string state = in_place == old_set && aside.empty()   ? "old in place"
                          : in_place.empty() && aside == old_set ? "old aside"
                          : in_place == new_set && aside.empty() ? "new"
                                                                 : "a mix";
      EXPECT_EQ(state, k == 0 ? s.before : s.after);
      EXPECT_FALSE(fs::exists("ExampleOut.log.failed"));
      EXPECT_TRUE(NothingLeft());
    }
  }
}

namespace {

// The state of the results after a run that followed a killed one: the old
// results in place or aside, or the new results in place; else "a mix".
std::string ResultState(const std::map<std::string, std::string> &old_set, const std::map<std::string, std::string> &new_set)
{
  const auto in_place = Results(), aside = Results(".previous");
  return in_place == old_set && aside.empty()   ? "old in place"
         : in_place.empty() && aside == old_set ? "old aside"
         : in_place == new_set && aside.empty() ? "new"
                                                : "a mix";
}

// A run that takes the lock of the results (and so finishes what a killed
// run left) and is then refused: its assignment file is a folder.
ProgramRun RefusedRun(const std::vector<std::string> &env = {})
{
  fs::create_directories("asn.dir");
  TestFiles::WriteText("Next.in", TestFiles::ReadText("Example.in"));
  SetFileLine("Next.in", 9, "  ExampleOut        asn.dir       NextInput.in");
  StartedProgram p(QOR_EXE, {"Next.in"}, fs::current_path(), env);
  ProgramRun r;
  r.code = p.Wait();
  r.out = p.Out();
  r.err = p.Err();
  p.RemoveCapture();
  return r;
}

// The results of the example before and after its rotational constants change.
void OldAndNewSets(std::map<std::string, std::string> *old_set, std::map<std::string, std::string> *new_set)
{
  TempFolder ref;
  ExampleRun();
  *old_set = Results();
  SetLine(13, "  5001.0  1500.0  1200.0");
  ASSERT_EQ(RunProgram(QOR_EXE, {"Example.in"}, fs::current_path()).code, QOR_EXIT_OK);
  *new_set = Results();
}

} // namespace

// A run killed inside its commit, then the next run killed at every point of
// its recovery (each rename, the journal's removal, each removal after it):
// one more run finds the whole new set, never a mix, and nothing left.
TEST(QorConsole, AKillInsideTheRecoveryIsFinishedByTheNextRun)
{
  std::map<std::string, std::string> old_set, new_set;
  OldAndNewSets(&old_set, &new_set);
  int points = 0;
  for (int j = 1;; j++) {
    SCOPED_TRACE("recovery killed before point " + std::to_string(j));
    TempFolder dir;
    ExampleRun();
    SetLine(13, "  5001.0  1500.0  1200.0");
    ASSERT_TRUE(RunKilledInCommit(QOR_EXE, {"Example.in"}, "2:3"));
    ProgramRun second = RefusedRun({std::string(CONSOLE_TEST_KILL_ENV) + "=1:" + std::to_string(j)});
    ProgramRun third = RefusedRun();
    EXPECT_EQ(third.code, QOR_EXIT_INPUT) << third.out;
    EXPECT_EQ(ResultState(old_set, new_set), "new");
    EXPECT_FALSE(fs::exists("ExampleOut.log.failed"));
    EXPECT_TRUE(NothingLeft());
    if (second.code != -1) break;
    points++;
  }
  EXPECT_GE(points, 6);
}

// Results that are links: a symbolic link to a file in another folder and a
// file with a second hard link there. A run writes through them (the link
// stays a link, the other hard link sees the new result), also when it was
// killed at any point of its commit and the next run finished it; a failed
// run leaves them aside as the backups, as they were.
TEST(QorConsole, ResultsThatAreLinksStayLinksAndSeeTheNewResults)
{
  std::map<std::string, std::string> old_set, new_set;
  OldAndNewSets(&old_set, &new_set);
  for (int k = 0;; k++) {
    SCOPED_TRACE("killed before point " + std::to_string(k));
    TempFolder dir;
    ExampleRun();
    fs::create_directory("elsewhere");
    fs::rename("ExampleOut.VXS", "elsewhere/sim.VXS");
    fs::create_symlink("elsewhere/sim.VXS", "ExampleOut.VXS");
    fs::create_hard_link("ExampleOut.asc", "elsewhere/table.asc");
    SetLine(13, "  5001.0  1500.0  1200.0");
    const bool killed = RunKilledInCommit(QOR_EXE, {"Example.in"}, "2:" + std::to_string(k));
    RefusedRun();
    EXPECT_EQ(ResultState(old_set, new_set), k == 0 && killed ? "old aside" : "new");
    const bool aside = fs::exists("ExampleOut.VXS.previous");
    EXPECT_TRUE(fs::is_symlink(aside ? "ExampleOut.VXS.previous" : "ExampleOut.VXS"));
    EXPECT_TRUE(fs::equivalent(aside ? "ExampleOut.asc.previous" : "ExampleOut.asc", "elsewhere/table.asc"));
    EXPECT_EQ(TestFiles::ReadText("elsewhere/sim.VXS"), (aside ? old_set : new_set).at("ExampleOut.VXS"));
    EXPECT_EQ(TestFiles::ReadText("elsewhere/table.asc"), (aside ? old_set : new_set).at("ExampleOut.asc"));
    EXPECT_TRUE(NothingLeft());
    EXPECT_TRUE(NamesStartingWith("elsewhere", ".qor-").empty());
    if (!killed) break;
  }
}
