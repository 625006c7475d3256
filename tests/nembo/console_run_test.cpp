// nembo run as a user runs it, against bad input, inputs that would block or
// are outputs, a mode letter it does not know, outputs that cannot be
// written, a second run at once, a stop signal and damaged matrix files: the
// exit code, the message naming the line and the field, and every file of
// the folder byte for byte as it was before a batch run that did not
// succeed, with no temporary left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "support/console_program.h"
#include "support/file_size_limit.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "vexa/core/console_run.h"

namespace fs = std::filesystem;

namespace {

// The example dimer and the outputs of one good batch run of it in the
// current folder. The run is made once per test program; later calls copy
// the files it left, byte for byte and with their permission bits (the
// cases need the files, not the run).
void ExampleRun() {
  static std::map<std::string, std::string> made;
  static std::map<std::string, fs::perms> modes;
  if (!made.empty()) {
    for (const auto &[name, bytes] : made) {
      if (bytes == "<folder>") {
        fs::create_directories(name);
        continue;
      }
      {
        std::ofstream out(name, std::ios::binary);
        out << bytes;
        ASSERT_TRUE(out.good()) << name;
      }
      fs::permissions(name, modes[name]);
    }
    return;
  }
  fs::copy_file(fs::path(NEMBO_EXAMPLES) / "FG.in", "FG.in");
  ProgramRun r = RunProgram(NEMBO_EXE, {"FG.in", "R"}, fs::current_path());
  ASSERT_EQ(r.code, 0) << r.out;
  for (const char *f : {"Dimer.out", "Dimer.txt", "Dimer.fgm"}) ASSERT_TRUE(fs::exists(f)) << f;
  made = FolderSnapshot(fs::current_path());
  for (const auto &[name, bytes] : made) modes[name] = fs::status(name).permissions();
}

// FG.in with line `line` (1-based) set to `text`.
void SetLine(int line, const std::string &text) { SetFileLine("FG.in", line, text); }

bool NoTemporaries() { return NamesStartingWith(fs::current_path(), ".nembo-").empty(); }

const char *const kSlot0 =
    "%s     0.900000  0.700000  0.400000     %s  90.000000     120.000000  110.000000     105.000000  95.000000";

std::string Slot0(const char *c, const char *qp) {
  char buf[300];
  snprintf(buf, sizeof buf, kSlot0, c, qp);
  return buf;
}

}  // namespace

TEST(NemboConsole, ARefusedValueNamesItsLineAndFieldAndChangesNothing) {
  struct Case {
    const char *name;
    int line;
    std::string text;
    const char *message;
    bool bom = false;  // the file begins with a UTF-8 byte-order mark (passed over)
  } cases[] = {
      {"nan_coupling", 29, Slot0("nan", "100.0"), "FG INPUT FILE [FG.in] LINE 29: VIB [0] C PRM [nan] IS NOT FINITE !"},
      {"after_a_byte_order_mark", 29, Slot0("nan", "100.0"),
       "FG INPUT FILE [FG.in] LINE 29: VIB [0] C PRM [nan] IS NOT FINITE !", true},
      {"word_for_a_coupling", 29, Slot0("abc", "100.0"), "LINE 29: VIB [0] C PRM [abc] IS NOT A NUMBER IN DECIMAL NOTATION !"},
      {"infinite_moment", 15, "inf   0.707000", "FG INPUT FILE [FG.in] LINE 15: M- TDM [inf] IS NOT FINITE !"},
      {"zero_frequency", 29, Slot0("0.8", "0.0"), "LINE 29: VIB [0] Q+ S1 FRQ [0] MUST BE ABOVE ZERO !"},
      {"negative_frequency", 29, Slot0("0.8", "-100"), "LINE 29: VIB [0] Q+ S1 FRQ [-100] MUST BE ABOVE ZERO !"},
      {"basis_above_limit", 27, "100000",
       "LINE 27: VIB [0] BASIS SET SIZE [100000] MAKES THE BASIS LARGER THAN THE LIMIT [152]"},
      {"basis_fraction", 27, "6.5", "LINE 27: VIB [0] BASIS SET SIZE [6.5] IS NOT A WHOLE NUMBER !"},
      {"emission_level_outside", 75, "1   1 1   1 0   999 -1",
       "LINE 75: S1 [-] EMISSION LEVEL [999] IS NOT A LEVEL OF THE MATRIX (0 TO 647) !"},
      {"negative_print_size", 79, "-40   40", "LINE 79: ENERGIES TO PRINT [-40] IS NEGATIVE !"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ExampleRun();
    SetLine(c.line, c.text);
    if (c.bom) TestFiles::WriteText("FG.in", "\xEF\xBB\xBF" + TestFiles::ReadText("FG.in"));
    auto before = FolderSnapshot(fs::current_path());
    ProgramRun r = RunProgram(NEMBO_EXE, {"FG.in", "R"}, fs::current_path());
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("NOTHING COMPUTED, NO FILE CHANGED"), std::string::npos) << r.out;
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    EXPECT_TRUE(NoTemporaries());
  }
}

// The layout of the input file is that of the version its banner names,
// wherever the banner stands among the blank and comment lines before the
// first value; a file without a banner, or with a version of no known
// layout, is refused, never read as the oldest layout (whose values stand
// a line earlier and would make another model). The flag switches and the
// emission levels are checked against their meaning.
TEST(NemboConsole, TheLayoutComesFromTheBanner) {
  const std::string banner = "#                         FG INPUT FILE : VERSION v2.0                         #";
  struct Case {
    const char *name;
    std::function<void()> edit;  // of the example's FG.in
    const char *refusal;         // null: the run succeeds with the example's listing
  } cases[] = {
      {"after_blank_and_comment_lines", [&] { SetLine(2, "#"); SetLine(1, "\n# the dimer of the example\n" + banner); },
       nullptr},
      {"banner_below_the_title_box", [&] { SetLine(2, "#"); SetLine(4, banner); }, nullptr},
      {"no_banner", [] { SetLine(2, "#                         THE DIMER OF THE EXAMPLE"); },
       "FG INPUT FILE [FG.in] LINE 6: NO BANNER \"# FG INPUT FILE : VERSION vX.Y\" BEFORE THE FIRST VALUE"},
      {"version_as_seventh_word_only", [] { SetLine(2, "# x x x x x v2.0"); }, "LINE 6: NO BANNER"},
      {"banner_after_the_first_value", [&] { SetLine(2, "#"); SetLine(7, banner); }, "LINE 6: NO BANNER"},
      {"unknown_version", [] { SetLine(2, "# FG INPUT FILE : VERSION v3.0"); },
       "FG INPUT FILE [FG.in] LINE 2: VERSION [v3.0] IS NONE OF THE LAYOUTS v1.x AND v2.x !"},
      {"flag_2", [] { SetLine(75, "1   1 2   1 0   -1 -1"); }, "LINE 75: S2 [+] ON|OFF [2] MUST BE 0 OR 1 !"},
      {"emission_level_below_minus_1", [] { SetLine(75, "1   1 1   1 0   -2 -1"); },
       "LINE 75: S1 [-] EMISSION LEVEL [-2] IS NEITHER A LEVEL NOR -1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ExampleRun();
    const std::string listing = TestFiles::ReadText("Dimer.out");
    c.edit();
    if (!c.refusal) {
      for (const char *f : {"Dimer.out", "Dimer.txt", "Dimer.fgm"}) fs::remove(f);
      ProgramRun r = RunProgram(NEMBO_EXE, {"FG.in", "R"}, fs::current_path());
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_EQ(TestFiles::ReadText("Dimer.out"), listing);
      continue;
    }
    auto before = FolderSnapshot(fs::current_path());
    ProgramRun r = RunProgram(NEMBO_EXE, {"FG.in", "R"}, fs::current_path());
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.out.find(c.refusal), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("NOTHING COMPUTED, NO FILE CHANGED"), std::string::npos) << r.out;
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
  }
  // A file of the oldest layout (no flag line) read under its own banner.
  TempDir dir;
  ExampleRun();
  SetLine(2, "# FG INPUT FILE : VERSION v1.0");
  SetLine(75, "");
  ProgramRun r = RunProgram(NEMBO_EXE, {"FG.in", "R"}, fs::current_path());
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("INPUT FILE [FG.in] HAS VERSION NUMBER [v1]"), std::string::npos) << r.out;
}

// The listing and the line table keep their columns: each spectrum row's
// frequency as "%15.6lf" writes it, its intensity in seven digits of the
// exponent form ("%15.6e"), the same text printf writes for the value read
// back; the intensity tables' heads label each product state by its two
// quantum numbers run together, one word each.
TEST(NemboConsole, TheListingKeepsItsColumns) {
  TempDir dir;
  ExampleRun();
  const std::string listing = TestFiles::ReadText("Dimer.out");
  EXPECT_NE(listing.find("\nS- INTENSITIES\n           00    01    02    03    10    11    12    13    20    21    22    "
                         "23    30    31    32    33\n"),
            std::string::npos);
  std::istringstream table(TestFiles::ReadText("Dimer.txt"));
  std::string line;
  int rows = 0;
  while (std::getline(table, line)) {
    double f = 0.0, itn = 0.0;
    if (line.size() != 31 || std::sscanf(line.c_str(), "%lf %lf", &f, &itn) != 2) continue;
    char want[64];
    std::snprintf(want, sizeof want, "%15.6lf %15.6e", f, itn);
    EXPECT_EQ(line, want);
    EXPECT_NE(line.find('e'), std::string::npos) << line;
    ++rows;
  }
  EXPECT_GT(rows, 100);
}

TEST(NemboConsole, OnlyTheListedModeRuns) {
  struct Case {
    const char *name;
    std::vector<std::string> args;
    const char *message;
  } cases[] = {
      {"mode_q", {"FG.in", "Q"}, "nembo: unknown mode 'Q' (the batch run is \"R\")"},
      {"mode_lower_r", {"FG.in", "r"}, "nembo: unknown mode 'r'"},
      {"words_after_the_mode", {"FG.in", "R", "x"}, "nembo: too many arguments"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::copy_file(fs::path(NEMBO_EXAMPLES) / "FG.in", "FG.in");
    auto before = FolderSnapshot(fs::current_path());
    ProgramRun r = RunProgram(NEMBO_EXE, c.args, fs::current_path());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage: nembo"), std::string::npos) << r.err;
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
  }
}

TEST(NemboConsole, OutputsAreReplacedAllOrNothing) {
  struct Case {
    const char *name;
    std::function<void()> spoil;
    long fsize;  // file size limit of the run (0: none)
    int code;
    const char *message;
  } cases[] = {
      {"folder_for_the_table", [] { fs::remove("Dimer.txt"); fs::create_directory("Dimer.txt"); }, 0, 4,
       "[Dimer.txt] IS A FOLDER - NOT REPLACED - NOTHING COMPUTED, NO FILE CHANGED"},
      // A disk that fills up while the matrix file is written: the cause is
      // named, and it is that of outputs not written.
      {"full_disk", [] {}, 1000000, 4, "FAILED TO WRITE FILE [Dimer.fgm]: File too large"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ExampleRun();
    c.spoil();
    auto before = FolderSnapshot(fs::current_path());
    ProgramRun r = RunProgramLimited(NEMBO_EXE, {"FG.in", "R"}, fs::current_path(), c.fsize);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    EXPECT_TRUE(NoTemporaries());
  }
}

TEST(NemboConsole, AFolderThatTakesNoFilesIsRefusedBeforeTheRun) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a folder without write permission";
  TempDir dir;
  ExampleRun();
  auto before = FolderSnapshot(fs::current_path());
  ProgramRun r = RunInReadOnlyFolder(NEMBO_EXE, {"FG.in", "R"});
  EXPECT_EQ(r.code, 4);
  EXPECT_NE(r.out.find("CANNOT BE WRITTEN: FOLDER [.] TAKES NO NEW FILES"), std::string::npos) << r.out;
  EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
}

TEST(NemboConsole, ASignalStopsTheBatchRunAndChangesNothing) {
  for (const StopSignal &c : kStopSignals) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ExampleRun();
    // One vibration of basis 30 under the same base name: seconds to diagonalise.
    SetLine(27, "30");
    SetLine(37, "0");
    auto before = FolderSnapshot(fs::current_path());
    StartedProgram p(NEMBO_EXE, {"FG.in", "R"}, fs::current_path());
    ASSERT_TRUE(p.WaitUntil([] { return !NoTemporaries(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    p.Signal(c.sig);
    EXPECT_EQ(p.Wait(), c.code);
    EXPECT_NE(p.Err().find(std::string("nembo: stopped by ") + c.name), std::string::npos) << p.Err();
    p.RemoveCapture();
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    EXPECT_TRUE(NoTemporaries());
  }
}

// The menu's "Z" reads a matrix file: one that is empty, cut short or whose
// sizes claim more than it holds is refused with a message, never read.
TEST(NemboConsole, DamagedMatrixFilesAreRefusedByTheMenu) {
  struct Case {
    const char *name;
    std::function<void(std::string &)> damage;
    const char *message;
  } cases[] = {
      {"empty", [](std::string &b) { b.clear(); }, "FG MATRIX WRONG SIZE!"},
      {"cut_short", [](std::string &b) { b.resize(b.size() - 8); }, "FG MATRIX WRONG SIZE!"},
      {"basis_beyond_the_limit",
       [](std::string &b) {
         int32_t v = 100000;
         std::memcpy(&b[36], &v, 4);
       },
       "FG MATRIX HAS BASIS SIZE [100000]!"},
      {"six_vibrations",
       [](std::string &b) {
         int32_t v = 6;
         std::memcpy(&b[16], &v, 4);
       },
       "FG MATRIX HAS [6] VIBRATIONS!"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ExampleRun();
    std::string bytes = TestFiles::ReadText("Dimer.fgm");
    c.damage(bytes);
    TestFiles::WriteText("fg.fgm", bytes);
    TestFiles::WriteText("keys", "Z\nQ\n");
    ProgramRun r = RunProgram(NEMBO_EXE, {}, fs::current_path(), 60, (fs::current_path() / "keys").string());
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // The file is there: the message names what is wrong with it, and only that.
    EXPECT_EQ(r.out.find("FG MATRIX NOT FOUND!"), std::string::npos) << r.out;
  }
}

// An input that would never end (a FIFO, a link to /dev/zero) or that is an
// output of the run: refused with exit 3, at once, before anything is
// written; and a run while another holds the outputs: refused with exit 4.
TEST(NemboConsole, InputsThatWouldBlockOrAreOutputsAndOutputsInUseAreRefused) {
  struct Case {
    const char *name;
    std::function<void()> make;
    const char *input;
    int code;
    const char *message;
  } cases[] = {
      {"fifo", [] { ASSERT_EQ(mkfifo("fifo.in", 0600), 0); }, "fifo.in", 3,
       "INPUT FILE [fifo.in] IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET) !"},
      {"dev_zero", [] { fs::create_symlink("/dev/zero", "zero.in"); }, "zero.in", 3,
       "INPUT FILE [zero.in] IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET) !"},
      {"input_linked_to_the_listing",
       [] {
         fs::remove("Dimer.out");
         fs::create_hard_link("FG.in", "Dimer.out");
       },
       "FG.in", 3, "INPUT FILE [FG.in] IS THE OUTPUT FILE [Dimer.out] OF THIS RUN - NOTHING COMPUTED, NO FILE CHANGED"},
      // Larger than nembo uses: refused by the size alone (a sparse file,
      // through a link that the folder's snapshot does not follow).
      {"larger_than_nembo_uses",
       [] {
         static ScratchDir sparse;
         TestFiles::WriteText(sparse.Path() / "big.in", "");
         fs::resize_file(sparse.Path() / "big.in", 3ull << 30);
         fs::create_symlink(sparse.Path() / "big.in", "big.in");
       },
       "big.in", 3, "INPUT FILE [big.in] HOLDS 3221225472 BYTES, MORE THAN nembo USES OF SUCH A FILE (AT MOST 1048576 "
       "BYTES) !"},
      {"outputs_in_use", [] {}, "FG.in", 4,
       "CANNOT BE WRITTEN: THE OUTPUTS [Dimer*] ARE BEING WRITTEN BY ANOTHER RUN (PROCESS "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ExampleRun();
    c.make();
    // The test holds the lock of the outputs for the last case.
    ConsoleLock held;
    std::string why;
    if (c.code == 4) { ASSERT_TRUE(held.Take("", "Dimer", &why)) << why; }
    auto before = FolderSnapshot(fs::current_path());
    ProgramRun r = RunProgram(NEMBO_EXE, {c.input, "R"}, fs::current_path(), 20);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    EXPECT_TRUE(NoTemporaries());
  }
}

// The menu's "Z" never reads from a FIFO.
TEST(NemboConsole, TheMenuRefusesAMatrixFileThatWouldBlock) {
  TempDir dir;
  ASSERT_EQ(mkfifo("fg.fgm", 0600), 0);
  TestFiles::WriteText("keys", "Z\nQ\n");
  ProgramRun r = RunProgram(NEMBO_EXE, {}, fs::current_path(), 20, (fs::current_path() / "keys").string());
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("FG MATRIX [fg.fgm] IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)!"), std::string::npos) << r.out;
}
