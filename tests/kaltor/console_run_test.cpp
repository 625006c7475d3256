// kaltor run as a user runs it, against bad input, inputs that would block
// or are outputs, failing disks, stop signals, kills inside its commit and a
// second run at once: the exit code, the message naming the line and the
// field, and every file of the folder byte for byte as it was before a run
// that did not succeed (or the whole new set), with no temporary left behind.
#include "kaltor/kaltor.h"
#include "kaltor_test_util.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/console_program.h"
#include "support/file_size_limit.h"
#include "support/run_program.h"
#include "vexa/core/console_journal.h"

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

// Nothing of a run left beside the outputs: no temporary, journal or lock
// (a killed run's scratch folder goes with the next run that computes).
bool NothingLeft()
{
    return NamesStartingWith(fs::current_path(), ".kaltor-").empty() &&
           NamesStartingWith(fs::current_path(), ".KALTOR.").empty();
}

const char *const kOutputs[] = {"KALTORNF.a", "KALTOR.a", "KALTOR.d", "KALTOR.log", "KALTORd.a", "KALTOR.in"};

std::map<std::string, std::string> Outputs()
{
    std::map<std::string, std::string> r;
    for (const char *f : kOutputs)
        if (fs::exists(f)) r[f] = read_text(f);
    return r;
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
        // A word where the lower-state A belongs.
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
        // A comment token that ends its line counts that line once.
        {"after_a_comment_of_one_word", 4, "#note\n abc 1000.2 902.7",
         "kaltor.in line 5: LOWER STATE RIGID ROTOR CONSTANTS (A/B/C), field A: the value abc is not a number"},
        // Names whose line is a comment or empty: refused under their own item.
        {"output_name_a_comment", 65, " #x", "kaltor.in line 65: OUTPUT FILE NAME: the output file name [#x] begins "
                                             "with #, which makes its line a comment: the name is missing (a name "
                                             "cannot begin with #)"},
        {"output_name_line_empty", 65, " ", "kaltor.in line 65: OUTPUT FILE NAME: the line of the output file name is "
                                            "empty: the name is missing"},
        {"assignment_name_a_comment", 67, "#lines.asn", "kaltor.in line 67: ASSIGNMENT FILE NAME: the assignment file "
                                                        "name [#lines.asn] begins with #"},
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

// The temporaries that a run killed before its commit left (its outputs
// written) and those of a writer of no set are removed by the next run, and
// so is a killed run's scratch folder; those of a run still going, of
// another base and of a form this build does not write (which carry no
// set's name) stay.
TEST(KaltorConsole, TemporariesOfAKilledRunAreRemovedByTheNextRun)
{
    KtWorkDir wd;
    ExampleRun();
    ASSERT_TRUE(RunKilledInCommit(KALTOR_EXE, {"kaltor.in"}, "1:0"));
    const std::vector<std::string> killed = NamesStartingWith(fs::current_path(), ".kaltor-");
    ASSERT_FALSE(killed.empty());
    const std::string pid = std::to_string(DeadPid());
    const std::string no_set = ".kaltor-" + pid + "-0-aBcDeF.tmp", earlier = ".kaltor-" + pid + "-aBcDeF.tmp";
    const std::string alive = ".kaltor-" + std::to_string((long)getpid()) + "-0-aBcDeF.tmp";
    const std::string other_base = ".kaltor-" + pid + ".OTHER-aBcDeF.tmp";
    std::string scratch = "kaltor-" + pid + "-aBcDeF";
    for (const std::string &n : {no_set, earlier, alive, other_base}) std::ofstream(n) << "x";
    fs::create_directories(fs::temp_directory_path() / scratch / "x");
    ProgramRun r = RunProgram(KALTOR_EXE, {"kaltor.in"}, fs::current_path());
    ASSERT_EQ(r.code, KT_EXIT_OK) << r.err;
    for (const std::string &n : killed) EXPECT_FALSE(fs::exists(n)) << n;
    EXPECT_FALSE(fs::exists(no_set));
    EXPECT_TRUE(fs::exists(earlier));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(other_base));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / scratch));
}

// Inputs that would never end (a FIFO, a link to /dev/zero), inputs that are
// outputs of the run (a hard link counts), a fit whose
// assignment file does not exist and a transition-moment method outside 0
// to 2: refused with exit 3 and the line or file, at once, before anything
// is computed or written.
TEST(KaltorConsole, InputsAreReadAndCheckedBeforeAnythingIsWritten)
{
    struct Case {
        const char *name;
        const char *input;  // the input file run
        const char *asn;    // the assignment file named in it
        int line;           // a line of the input set to `text` (0: none)
        const char *text;
        const char *message;
    } cases[] = {
        {"fifo_input", "fifo.in", "kaltor.asn", 0, "", "the input file [fifo.in] IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)"},
        {"dev_zero_input", "zero.in", "kaltor.asn", 0, "", "the input file [zero.in] IS NO REGULAR FILE"},
        {"fifo_assignments", "kaltor.in", "fifo.asn", 0, "", "assignment file [fifo.asn] IS NO REGULAR FILE"},
        {"dev_zero_assignments", "kaltor.in", "zero.asn", 0, "", "assignment file [zero.asn] IS NO REGULAR FILE"},
        {"log_as_assignments", "kaltor.in", "KALTOR.log", 0, "",
         "the assignment file KALTOR.log is the output file KALTOR.log of this run"},
        {"hard_link_to_the_derivatives", "kaltor.in", "linked.asn", 0, "",
         "the assignment file linked.asn is the output file KALTOR.d of this run"},
        // Larger than kaltor uses: refused by the size alone (sparse files,
        // through links that the folder's snapshot does not follow).
        {"assignments_larger_than_kaltor_uses", "kaltor.in", "big.asn", 0, "",
         "assignment file [big.asn] HOLDS 3221225472 BYTES, MORE THAN kaltor USES OF SUCH A FILE (AT MOST 134217728 "
         "BYTES)"},
        {"input_larger_than_kaltor_uses", "big.in", "kaltor.asn", 0, "",
         "the input file [big.in] HOLDS 2097152 BYTES, MORE THAN kaltor USES OF SUCH A FILE (AT MOST 1048576 BYTES)"},
        {"fit_without_its_assignment_file", "kaltor.in", "missing.asn", 0, "",
         "the assignment file missing.asn does not exist: a fit (fitting type 2) needs assigned lines"},
        {"transition_moment_method_4", "kaltor.in", "kaltor.asn", 36, " 4",
         "kaltor.in line 36: TM/DIPOLE METHOD PROJ A/B/C | MAG+2 ANGLES 0|1, field METHOD: the method must be 0, 1 "
         "or 2, not 4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KtWorkDir wd;
        ExampleRun();
        ASSERT_EQ(mkfifo("fifo.in", 0600), 0);
        ASSERT_EQ(mkfifo("fifo.asn", 0600), 0);
        fs::create_symlink("/dev/zero", "zero.in");
        fs::create_symlink("/dev/zero", "zero.asn");
        fs::create_hard_link("KALTOR.d", "linked.asn");
        ScratchDir sparse;
        TestFiles::WriteText(sparse.Path() / "big.asn", "");
        fs::resize_file(sparse.Path() / "big.asn", 3ull << 30);
        TestFiles::WriteText(sparse.Path() / "big.in", "");
        fs::resize_file(sparse.Path() / "big.in", 2ull << 20);
        fs::create_symlink(sparse.Path() / "big.asn", "big.asn");
        fs::create_symlink(sparse.Path() / "big.in", "big.in");
        SetLine(67, std::string(" ") + c.asn);
        if (c.line) SetLine(c.line, c.text);
        auto before = FolderSnapshot(fs::current_path());
        ProgramRun r = RunProgram(KALTOR_EXE, {c.input}, fs::current_path(), 20);
        EXPECT_EQ(r.code, KT_EXIT_INPUT);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("no output file was changed"), std::string::npos) << r.err;
        EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
        EXPECT_TRUE(NoTemporaries());
        EXPECT_TRUE(NothingLeft());
    }
}

// A second run with the same outputs while the first one computes: refused
// at once with exit 4, naming the process, program and user of the first.
TEST(KaltorConsole, ASecondRunWithTheSameOutputsIsRefused)
{
    KtWorkDir wd;
    ExampleRun();
    SetLine(2, " 30 30");
    SetLine(52, " 2");
    StartedProgram first(KALTOR_EXE, {"kaltor.in"}, fs::current_path());
    ASSERT_TRUE(first.WaitUntil([] { return count_scratch_folders() == 1; }));
    ProgramRun second = RunProgram(KALTOR_EXE, {"kaltor.in"}, fs::current_path());
    EXPECT_EQ(second.code, KT_EXIT_OUTPUT);
    EXPECT_NE(second.err.find("the output files cannot be written: THE OUTPUTS [KALTOR*] ARE BEING WRITTEN BY ANOTHER "
                              "RUN (PROCESS " + std::to_string((long)first.Pid()) + ", kaltor OF THE USER " +
                              console_journal::UserName(geteuid()) + "): WAIT FOR IT TO END, THEN RUN AGAIN"),
              std::string::npos)
        << second.err;
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 143);
    first.RemoveCapture();
    EXPECT_TRUE(NoTemporaries());
    EXPECT_TRUE(NothingLeft());
}

// A run killed (SIGKILL, by the commit's test hook) at every point of its
// commit of six files: the next run (refused after it has taken the lock:
// its assignment file is a folder) finds the old set (killed before the
// journal was written) or the whole new one; never a mix.
TEST(KaltorConsole, AKillInsideTheCommitLeavesTheOldOrTheNewSet)
{
    std::map<std::string, std::string> old_set, new_set;
    {
        KtWorkDir wd;
        ExampleRun();
        old_set = Outputs();
        SetLine(4, " 3001.0 1000.2 902.7");
        ASSERT_EQ(RunProgram(KALTOR_EXE, {"kaltor.in"}, fs::current_path()).code, KT_EXIT_OK);
        new_set = Outputs();
    }
    ExpectEveryFileDiffers(old_set, new_set, 6);
    for (int k = 0; k <= 7; k++) {
        SCOPED_TRACE("killed before point " + std::to_string(k));
        KtWorkDir wd;
        ExampleRun();
        SetLine(4, " 3001.0 1000.2 902.7");
        EXPECT_TRUE(RunKilledInCommit(KALTOR_EXE, {"kaltor.in"}, std::to_string(k)));
        fs::create_directory("asn.dir");
        SetLine(67, " asn.dir");
        ProgramRun next = RunProgram(KALTOR_EXE, {"kaltor.in"}, fs::current_path());
        EXPECT_EQ(next.code, KT_EXIT_INPUT) << next.err;
        EXPECT_EQ(Outputs(), k == 0 ? old_set : new_set);
        EXPECT_TRUE(NothingLeft());
    }
}

// KALTOR.d with a second hard link in another folder (so that the commit
// writes it in place): a run killed inside its commit, then the next run
// killed at every point of its recovery, then one more run: the whole new
// set, the other link showing the new KALTOR.d, and nothing left.
TEST(KaltorConsole, AKillInsideTheRecoveryIsFinishedByTheNextRun)
{
    std::map<std::string, std::string> new_set;
    {
        KtWorkDir wd;
        ExampleRun();
        SetLine(4, " 3001.0 1000.2 902.7");
        ASSERT_EQ(RunProgram(KALTOR_EXE, {"kaltor.in"}, fs::current_path()).code, KT_EXIT_OK);
        new_set = Outputs();
    }
    int points = 0;
    for (int j = 1;; j++) {
        SCOPED_TRACE("recovery killed before point " + std::to_string(j));
        KtWorkDir wd;
        ExampleRun();
        fs::create_directory("elsewhere");
        fs::create_hard_link("KALTOR.d", "elsewhere/KALTOR.d");
        SetLine(4, " 3001.0 1000.2 902.7");
        ASSERT_TRUE(RunKilledInCommit(KALTOR_EXE, {"kaltor.in"}, "4"));
        fs::create_directory("asn.dir");
        SetLine(67, " asn.dir");
        const bool killed = RunKilledInCommit(KALTOR_EXE, {"kaltor.in"}, "1:" + std::to_string(j));
        ProgramRun next = RunProgram(KALTOR_EXE, {"kaltor.in"}, fs::current_path());
        EXPECT_EQ(next.code, KT_EXIT_INPUT) << next.err;
        EXPECT_EQ(Outputs(), new_set);
        EXPECT_TRUE(fs::equivalent("KALTOR.d", "elsewhere/KALTOR.d"));
        EXPECT_TRUE(NothingLeft());
        if (!killed) break;
        points++;
    }
    EXPECT_GE(points, 6);
}
