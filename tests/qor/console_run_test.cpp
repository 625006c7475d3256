// qor run as a user runs it, against bad input, results that cannot be
// written and stop signals: the exit code, the message naming the line and
// the value, and every file of the folder afterwards. qor keeps its rule
// that no earlier result stands under a result name while a new run has not
// succeeded, but loses none: the earlier results wait as "<name>.previous".
#include <gtest/gtest.h>
#include <signal.h>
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
       "A NUMBER OF ITS TYPE OR NOT FINITE"},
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

TEST(QorConsole, TemporariesOfAKilledRunAreRemovedByTheNextRun)
{
  TempFolder dir;
  std::string dead = ".qor-" + std::to_string(DeadPid()) + "-aBcDeF.tmp";
  std::string alive = ".qor-" + std::to_string((long)getpid()) + "-aBcDeF.tmp";
  TestFiles::WriteText(dead, "left by a killed run");
  TestFiles::WriteText(alive, "a run still going");
  ExampleRun();
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));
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
