// kaltor run as a user runs it, against bad input, failing disks and stop
// signals: the exit code, the message naming the line and the field, and
// every file of the folder byte for byte as it was before a run that did not
// succeed, with no temporary left behind.
#include "kaltor/kaltor.h"
#include "kaltor_test_util.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/console_program.h"
#include "support/file_size_limit.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// The example input with its assignments, and the outputs of one good run
// of it in the current folder (a fit: every kind of output file).
void ExampleRun()
{
    fs::copy_file(fs::path(KALTOR_EXAMPLES) / "kaltor.in", "kaltor.in");
    fs::copy_file(fs::path(KALTOR_EXAMPLES) / "kaltor.asn", "kaltor.asn");
    ProgramRun r = RunProgram(KALTOR_EXE, {"kaltor.in"}, fs::current_path());
    ASSERT_EQ(r.code, KT_EXIT_OK) << r.err;
    for (const char *f : {"KALTORNF.a", "KALTOR.a", "KALTOR.d", "KALTOR.log", "KALTORd.a", "KALTOR.in"})
        ASSERT_TRUE(fs::exists(f)) << f;
}

// kaltor.in with the value line `line` (1-based) set to `text`.
void SetLine(int line, const std::string &text) { SetFileLine("kaltor.in", line, text); }

bool NoTemporaries()
{
    return NamesStartingWith(fs::current_path(), ".kaltor-").empty() && count_scratch_folders() == 0;
}

} // namespace

TEST(KaltorConsole, ARefusedValueNamesItsLineAndFieldAndChangesNothing)
{
    struct Case {
        const char *name;
        int line;
        const char *text;
        const char *message;
    } cases[] = {
        // The failure of the issue: a word where the lower-state A belongs.
        {"word_for_a_constant", 4, " abc 1000.2 902.7", "kaltor.in line 4: LOWER STATE RIGID ROTOR CONSTANTS (A/B/C), "
                                                       "field A: the value abc is not a number"},
        {"fraction_for_j_max", 2, " 5.5 5", "kaltor.in line 2: J MAX AND M MAX, field J MAX: the value 5.5 is not a "
                                            "whole number"},
        {"number_and_word", 6, " 1 1x 1", "kaltor.in line 6: FIT ON|OFF 1|0, field B: the value 1x is not a whole number"},
        {"nan_origin", 34, " nan 1", "kaltor.in line 34: ORIGIN AND FIT ON|OFF 1|0, field ORIGIN: the value nan is not "
                                     "finite"},
        {"infinite_field", 44, " -inf 0", "field FIELD STRENGTH: the value -inf is not finite"},
        {"basis_above_limit", 52, " 11", "kaltor.in line 52: BASIS SET SIZE TO USE (+/- J TO INCLUDE): max J must not "
                                         "be above 100 and the basis set size not above 10"},
        {"m_above_j", 2, " 5 6", "kaltor.in line 2: J MAX AND M MAX, field M MAX: Max M must not be greater than max J"},
        {"file_ends", 69, "", "trouble reading input file, check format: kaltor.in line 68: the file ends before "
                              "FITTING TYPE, field FITTING TYPE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KtWorkDir wd;
        ExampleRun();
        std::string good = read_text("kaltor.in");
        SetLine(c.line, c.text);
        if (c.text[0] == 0) {
            // the file cut after line 68, before the last value
            std::string in = read_text("kaltor.in");
            size_t at = 0;
            for (int n = 0; n < 68; n++) at = in.find('\n', at) + 1;
            std::ofstream("kaltor.in") << in.substr(0, at);
        }
        auto before = FolderSnapshot(fs::current_path());
        ProgramRun r = RunProgram(KALTOR_EXE, {"kaltor.in"}, fs::current_path());
        EXPECT_EQ(r.code, KT_EXIT_INPUT);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
        EXPECT_TRUE(NoTemporaries());
    }
}

TEST(KaltorConsole, OutputsAreReplacedAllOrNothing)
{
    struct Case {
        const char *name;
        std::function<void()> spoil;  // makes one output impossible
        long fsize;                   // file size limit of the run (0: none)
        int code;
        const char *message;
    } cases[] = {
        // A later output whose name is taken by a folder.
        {"folder_for_the_log", [] { fs::remove("KALTOR.log"); fs::create_directory("KALTOR.log"); }, 0, KT_EXIT_OUTPUT,
         "[KALTOR.log] IS A FOLDER - NOT REPLACED"},
        {"folder_for_the_next_input", [] { fs::remove("KALTOR.in"); fs::create_directory("KALTOR.in"); }, 0,
         KT_EXIT_OUTPUT, "[KALTOR.in] IS A FOLDER - NOT REPLACED"},
        // A disk (here the TMPDIR of the scratch folder) that fills up while
        // the run writes its line files (they outgrow every output, so the
        // disk is full before the outputs): the message names the file and
        // the cause, and the code is that of files not written.
        {"full_disk", [] {}, 60000, KT_EXIT_OUTPUT, "TRSDAT1.dbs cannot be written: File too large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KtWorkDir wd;
        ExampleRun();
        c.spoil();
        auto before = FolderSnapshot(fs::current_path());
        ProgramRun r = RunProgramLimited(KALTOR_EXE, {"kaltor.in"}, fs::current_path(), c.fsize);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("no output file was changed"), std::string::npos) << r.err;
        EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
        EXPECT_TRUE(NoTemporaries());
    }
}

TEST(KaltorConsole, AFolderThatTakesNoFilesIsRefusedBeforeTheRun)
{
    if (geteuid() == 0) GTEST_SKIP() << "root writes into a folder without write permission";
    KtWorkDir wd;
    ExampleRun();
    auto before = FolderSnapshot(fs::current_path());
    ProgramRun r = RunInReadOnlyFolder(KALTOR_EXE, {"kaltor.in"});
    EXPECT_EQ(r.code, KT_EXIT_OUTPUT);
    EXPECT_NE(r.err.find("the output files cannot be written: FOLDER [.] TAKES NO NEW FILES"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("starting m"), std::string::npos) << "computed before refusing";
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
}

TEST(KaltorConsole, ASignalStopsTheRunAndLeavesTheFolderAsItWas)
{
    for (const StopSignal &c : kStopSignals) {
        SCOPED_TRACE(c.name);
        KtWorkDir wd;
        ExampleRun();
        // A run long enough to be stopped while it computes.
        SetLine(2, " 40 40");
        SetLine(52, " 2");
        auto before = FolderSnapshot(fs::current_path());
        StartedProgram p(KALTOR_EXE, {"kaltor.in"}, fs::current_path());
        ASSERT_TRUE(p.WaitUntil([] { return count_scratch_folders() == 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        p.Signal(c.sig);
        EXPECT_EQ(p.Wait(), c.code);
        EXPECT_NE(p.Err().find(std::string("kaltor: stopped by ") + c.name), std::string::npos) << p.Err();
        p.RemoveCapture();
        EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
        EXPECT_TRUE(NoTemporaries());
    }
}

TEST(KaltorConsole, TemporariesOfAKilledRunAreRemovedByTheNextRun)
{
    KtWorkDir wd;
    std::string dead = ".kaltor-" + std::to_string(DeadPid()) + "-aBcDeF.tmp";
    std::string alive = ".kaltor-" + std::to_string((long)getpid()) + "-aBcDeF.tmp";
    std::string scratch = "kaltor-" + std::to_string(DeadPid()) + "-aBcDeF";
    std::ofstream(dead) << "left by a killed run";
    std::ofstream(alive) << "a run still going";
    fs::create_directories(fs::temp_directory_path() / scratch / "x");
    ExampleRun();
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / scratch));
}
