// kiv's program frame through the program: the command line and its
// options, the folder of the input file, every refusal of the input with its
// message and exit code, the keystroke file, and a missing outside program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kiv/kiv.h"
#include "vexa/core/console_args.h"
#include "kiv_test_util.h"
#include "support/console_program.h"
#include "support/file_size_limit.h"
#include "support/run_as_user.h"
#include "vexa/core/console_run.h"

namespace fs = std::filesystem;

namespace {

std::string Ch3fInput(const std::string &rotors, const std::string &prms, long nobs = 3)
{
  double a, b;
  Ch3fConstants(1.383, 1.086, 108.8, &a, &b);
  std::vector<double> obs = {a, b, b}, sig = {10, 1, 1};
  for (long i = 3; i < nobs; i++) {
    obs.push_back(45);
    sig.push_back(1);
  }
  return KivInput("user.zmt", 20, 1e-8, obs, sig, rotors, prms);
}

} // namespace

class KivCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(KivCommandLine, AnswersAsEveryProgramDoes)
{
  KivDir dir;
  ExpectCommandLine(KIV_EXE, GetParam(), dir.Path());
  EXPECT_FALSE(Exists("kiv.out"));
}

INSTANTIATE_TEST_SUITE_P(
    Words, KivCommandLine,
    ::testing::Values(
        CommandLineCase{"help", {"--help"}, 0, "Usage: kiv [--timeout SECONDS] kiv.in\n", ""},
        CommandLineCase{"help_names_the_exit_codes", {"-h"}, 0, "Exit codes: 0 done, 1 fit or scan failed", ""},
        CommandLineCase{"version", {"--version"}, 0, std::string("kiv ") + VexaVersionText() + "\n", ""},
        CommandLineCase{"unknown_option", {"-x", "kiv.in"}, CONSOLE_EXIT_USAGE, "", "kiv: unknown option '-x'\n"},
        CommandLineCase{"timeout_without_number", {"--timeout", "soon", "kiv.in"}, CONSOLE_EXIT_USAGE, "",
                        "kiv: option '--timeout' needs a whole number from 0 to 100000000, not 'soon'\n"},
        CommandLineCase{"negative_timeout", {"--timeout=-1", "kiv.in"}, CONSOLE_EXIT_USAGE, "",
                        "kiv: option '--timeout' needs a whole number"},
        CommandLineCase{"no_input_file", {}, KIV_EXIT_USAGE, "", "USAGE: kiv 'kiv.in'\nUsage: kiv [--timeout SECONDS] kiv.in\n"},
        CommandLineCase{"missing_input_file", {"none.in"}, KIV_EXIT_INPUT, "", "FAILED TO OPEN INPUT FILE [none.in]\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KivProgram, TheFolderOfTheInputFileBecomesCurrent)
{
  KivDir dir;
  dir.LinkStandIn("run");
  WriteFile("run/user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
  WriteFile("run/kiv.in", Ch3fInput("0", "1\n1 HCF"));
  // Only the first word of the argument counts, and "\" separates folders too.
  std::string full = (dir.Path() / "run").string();
  KivRun r = RunKiv({full + "\\kiv.in more words"});
  ASSERT_EQ(r.code, KIV_EXIT_OK) << r.err;
  EXPECT_TRUE(Exists("run/kiv.out"));
  EXPECT_TRUE(Exists("run/Opt.gjf"));
  EXPECT_FALSE(Exists("kiv.out"));
  // A relative name with a folder is opened from the new folder, where it is not.
  fs::create_directories("sub");
  WriteFile("sub/kiv.in", Ch3fInput("0", "1\n1 HCF"));
  r = RunKiv({"sub/kiv.in"});
  EXPECT_EQ(r.code, KIV_EXIT_INPUT);
  EXPECT_EQ(r.err, "FAILED TO OPEN INPUT FILE [sub/kiv.in]\nNO FILE OF THE FOLDER WAS CHANGED\n");
  // A folder that cannot be made current.
  r = RunKiv({"no/such/folder/kiv.in extra words"});
  EXPECT_EQ(r.code, KIV_EXIT_FOLDER);
  EXPECT_EQ(r.err, "FAILED TO SET DIRECTORY PATH TO [no/such/folder]!\nNO FILE OF THE FOLDER WAS CHANGED\n");
}

// Files saved by an editor that writes a UTF-8 byte-order mark and CRLF line
// ends: the input file, the Z-matrix file or both give the same results as
// the plain files.
TEST(KivProgram, AByteOrderMarkAndCrlfLineEndsAreNoPartOfTheFiles)
{
  KivDir dir;
  auto dos = [](const std::string &text) {
    std::string out = "\xEF\xBB\xBF";
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  const std::string zmat = Ch3fZMatrix(1.383, 1.086, 105.0), input = Ch3fInput("0", "1\n1 HCF");
  dir.LinkStandIn("plain");
  WriteFile("plain/user.zmt", zmat);
  WriteFile("plain/kiv.in", input);
  KivRun plain = RunKiv({(dir.Path() / "plain/kiv.in").string()});
  ASSERT_EQ(plain.code, KIV_EXIT_OK) << plain.err;
  const std::string expect = ReadFile("plain/Opt.gjf");
  struct Case {
    const char *name;
    bool input, zmat;
  } cases[] = {{"input", true, false}, {"zmat", false, true}, {"both", true, true}};
  for (const Case &c : cases) {
    dir.LinkStandIn(c.name);
    WriteFile(std::string(c.name) + "/user.zmt", c.zmat ? dos(zmat) : zmat);
    WriteFile(std::string(c.name) + "/kiv.in", c.input ? dos(input) : input);
    KivRun r = RunKiv({(dir.Path() / c.name / "kiv.in").string()});
    ASSERT_EQ(r.code, KIV_EXIT_OK) << c.name << "\n" << r.err;
    EXPECT_EQ(ReadFile(std::string(c.name) + "/Opt.gjf"), expect) << c.name;
  }
}

TEST(KivProgram, EveryInputRefusalHasItsMessageAndExitCode)
{
  // The lines of an input file from KivInput: 1 Z-matrix, 2 cycles and
  // threshold, 3 observable count, 4 values, 5 uncertainties, 6 rotors, then
  // the parameters (one line per line of the text given).
  const std::string long_name(256, 'n');
  const std::string at = "INPUT FILE [kiv.in] LINE ";
  struct Case {
    const char *name;
    std::string input;
    std::string message;
  } cases[] = {
      {"ten_observables", KivInput("user.zmt", 20, 1e-8, std::vector<double>(10, 1.0), std::vector<double>(10, 1.0),
                                   "0", "1\n1 HCF"),
       at + "3: MAX OBSERVABLES EXCEEDED (INCREASE IN PROGRAM) - MAX=9\n\nABORTING\n"},
      {"six_rotor_atoms", Ch3fInput("6 1 2 3 4 5 6 0", "1\n1 HCF"),
       at + "6: MAX OF 5 ATOMS NEEDED IN DEFINITION OF ROTOR AXIS ANGLE\n\nABORTING\n"},
      {"eleven_parameters", Ch3fInput("0", "11\n1 HCF", 9),
       at + "7: MAX NUMBER OF PARAMETERS EXCEEDED (ADJUST IN PROGRAM) - MAX=10\n\nABORTING\n"},
      {"more_parameters_than_observables", Ch3fInput("0", "4\n1 HCF\n1 CF\n1 CH\n1 D1"),
       at + "7: NUMBER OF PARAMETERS=[4] EXCEED NUMBER OF OBSERVED VALUES=[3]\n\nABORTING\n"},
      {"method_needs_five_atoms", Ch3fInput("3 1 2 3 1", "1\n1 HCF"),
       at + "6: MUST BE 5 ATOMS FOR ROTOR ANGLE AND DEFINITION - 3\n\nABORTING\n"},
      {"rotor_of_one_atom", Ch3fInput("1 1 0", "1\n1 HCF"), at + "6: A ROTOR AXIS NEEDS AT LEAST 2 ATOMS - 1\n\nABORTING\n"},
      {"axis_method_outside_0_to_2", Ch3fInput("2 1 2 3", "1\n1 HCF"),
       at + "6: ROTOR AXIS METHOD MUST BE 0, 1 OR 2 - 3\n\nABORTING\n"},
      {"rotor_atom_zero", Ch3fInput("2 0 2 0", "1\n1 HCF"), at + "6: ROTOR ATOM NUMBER [0] MUST BE 1 OR MORE\n\nABORTING\n"},
      {"parameter_name_too_long", Ch3fInput("0", "1\n1 " + long_name),
       at + "8: A PARAMETER NAME [nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...] LONGER THAN 255 "
            "CHARACTERS\n\nABORTING\n"},
      {"zmatrix_name_too_long", long_name + "\n",
       at + "1: THE Z-MATRIX FILE NAME [nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...] LONGER THAN 255 "
            "CHARACTERS\n\nABORTING\n"},
      {"zmatrix_missing", "none.zmt 20 1e-8\n",
       "FAILED TO OPEN JOB FILE [none.zmt]\nFAILED TO COPY Z-MATRIX TO WQ FORMAT [wq.job]\n\nABORTING\n"},
      {"input_ends_early", "user.zmt 20 1e-8 3 1 2\n",
       "INPUT FILE [kiv.in] ENDS AFTER LINE 1 BEFORE AN OBSERVED ROTATIONAL CONSTANT\n\nABORTING\n"},
      {"not_a_number", "user.zmt\ntwenty 1e-8\n", at + "2: [twenty] IS NOT A WHOLE NUMBER FOR THE CYCLE LIMIT\n\nABORTING\n"},
      {"not_finite", "user.zmt\n20\n\nnan\n",
       at + "4: [nan] IS NOT A FINITE NUMBER FOR THE CONVERGENCE THRESHOLD\n\nABORTING\n"},
      {"infinite_constant", "user.zmt 20 1e-8\n3\n1 inf 3\n",
       at + "3: [inf] IS NOT A FINITE NUMBER FOR AN OBSERVED ROTATIONAL CONSTANT\n\nABORTING\n"},
      {"zero_uncertainty", KivInput("user.zmt", 20, 1e-8, {1, 2, 3}, {1, 0, 1}, "0", "1\n1 HCF"),
       at + "5: UNCERTAINTY OF OBSERVED VALUE [2] IS ZERO\n\nABORTING\n"},
      {"negative_uncertainty", KivInput("user.zmt", 20, 1e-8, {1, 2, 3}, {1, -2, 1}, "0", "1\n1 HCF"),
       at + "5: UNCERTAINTY OF OBSERVED VALUE [2] IS NEGATIVE [-2]\n\nABORTING\n"},
      {"negative_threshold", "user.zmt\n20 -1e-8\n",
       at + "2: THE CONVERGENCE THRESHOLD MUST NOT BE NEGATIVE - -1e-08\n\nABORTING\n"},
      {"hexadecimal_cycles", "user.zmt\n0x14 1e-8\n", at + "2: [0x14] IS NOT A WHOLE NUMBER FOR THE CYCLE LIMIT\n\nABORTING\n"},
      {"threshold_that_becomes_0", "user.zmt\n20 1e-400\n",
       at + "2: [1e-400] IS NOT 0 BUT BELOW THE SMALLEST DOUBLE (IT WOULD BE READ AS 0) FOR THE CONVERGENCE "
            "THRESHOLD\n\nABORTING\n"},
      {"zero_constant", KivInput("user.zmt", 20, 1e-8, {1, 0, 3}, {1, 1, 1}, "0", "1\n1 HCF"),
       at + "4: OBSERVED ROTATIONAL CONSTANT [2] IS ZERO\n\nABORTING\n"},
      {"negative_constant", KivInput("user.zmt", 20, 1e-8, {1, 2, -3}, {1, 1, 1}, "0", "1\n1 HCF"),
       at + "4: OBSERVED ROTATIONAL CONSTANT [3] IS NEGATIVE [-3]\n\nABORTING\n"},
      {"no_scan_points", Ch3fInput("0", "1\n-1 HCF 100 110 0"),
       at + "8: SCAN OF [HCF] NEEDS 1 POINT OR MORE - 0\n\nABORTING\n"},
      {"fit_without_cycles", KivInput("user.zmt", 0, 1e-8, {1, 2, 3}, {1, 1, 1}, "0", "1\n1 HCF"),
       at + "2: CYCLE LIMIT MUST BE 1 OR MORE FOR A FIT - 0\n\nABORTING\n"},
      // Larger than kiv uses of such a file: refused by the size alone.
      {"input_larger_than_kiv_uses", std::string(2 << 20, ' '),
       "INPUT FILE [kiv.in] HOLDS 2097152 BYTES, MORE THAN kiv USES OF SUCH A FILE (AT MOST 1048576 BYTES)\n"},
      {"zmatrix_larger_than_kiv_uses", "big.zmt 20 1e-8\n",
       "JOB FILE [big.zmt] HOLDS 3221225472 BYTES, MORE THAN kiv USES OF SUCH A FILE (AT MOST 1048576 BYTES)\n"
       "FAILED TO COPY Z-MATRIX TO WQ FORMAT [wq.job]\n\nABORTING\n"},
  };
  for (const Case &c : cases) {
    KivDir dir;
    WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
    WriteFile("big.zmt", "");
    std::filesystem::resize_file("big.zmt", 3ull << 30);
    WriteFile("kiv.in", c.input);
    WriteFile("kiv.out", "the report of an earlier run\n");
    KivRun r = RunKiv({"kiv.in"});
    EXPECT_EQ(r.code, KIV_EXIT_INPUT) << c.name;
    EXPECT_EQ(r.err, c.message + "NO FILE OF THE FOLDER WAS CHANGED\n") << c.name;
    EXPECT_EQ(StandInRuns(), 0) << c.name;
    // A refusal changes no file of the folder and leaves no work file.
    EXPECT_EQ(ReadFile("kiv.out"), "the report of an earlier run\n") << c.name;
    for (const char *f : {"wq.in", "wq.job", "t1.job", "Opt.gjf", "coord.out"}) EXPECT_FALSE(Exists(f)) << c.name << f;
  }
}

TEST(KivProgram, AnUnreadableVariableValueIsAScanError)
{
  KivDir dir;
  WriteFile("user.zmt", "C\nF 1 CF\nH 1 CH 2 HCF\nH 1 CH 2 HCF 3 D1\nH 1 CH 2 HCF 3 D2\n\nCF 1.383\nCH 1.086\n"
                        "HCF 1.0.8\nD1 120\nD2 -120\n");
  WriteFile("kiv.in", Ch3fInput("0", "1\n1 HCF"));
  KivRun r = RunKiv({"kiv.in"});
  EXPECT_EQ(r.code, KIV_EXIT_INPUT);
  EXPECT_EQ(r.err, "SCAN ERROR!\nHCF              1.0.8\nNO FILE OF THE FOLDER WAS CHANGED\n");
}

TEST(KivProgram, OneRotorAndAParameterNotInTheZMatrix)
{
  KivDir dir;
  WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
  WriteFile("kiv.in", Ch3fInput("2 2 1 0\n0", "2\n1 HCF\n0 XYZ", 6));
  KivRun r = RunKiv({"kiv.in"});
  ASSERT_EQ(r.code, KIV_EXIT_OK) << r.err;
  EXPECT_NE(r.out.find("NO METHYL ROTORS\n\nCONTINUUING\n"), std::string::npos);
  EXPECT_NE(r.out.find("*** WARNING - PARAMETER [XYZ] NOT IN THE Z-MATRIX FILE [user.zmt] - IT STAYS 0 ***"),
            std::string::npos);
  // The conversion is echoed on the console.
  EXPECT_NE(r.out.find("H5    1     CH    2     HCF   3     D2    \n"), std::string::npos);
  std::string out = ReadFile("kiv.out");
  EXPECT_NE(out.find("[0] ROTOR ANGLE DEFINITION=[0]=[C1-C2 AXIS]\n\nINITIAL OBS VALUES - 6\n"), std::string::npos);
  EXPECT_NE(out.find("   [4] =     45.0000000000 (1.0000000000) \n"), std::string::npos) << out;
  EXPECT_NE(out.find("   [2] XYZ=      0.0000000000 VAR=NO\n"), std::string::npos);
  EXPECT_EQ(ValuesAfter(out, "FIT TA=").size(), 1u);
  EXPECT_EQ(ReadFile("t1.job").find("XYZ"), std::string::npos);
}

TEST(KivProgram, AMissingOutsideProgramFailsTheFitWithItsMessage)
{
  KivDir dir(false);
  WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
  WriteFile("kiv.in", Ch3fInput("0", "1\n1 HCF"));
  KivRun r = RunKiv({"kiv.in"}, (dir.Path() / "empty").string());
  EXPECT_EQ(r.code, KIV_EXIT_FAILED);
  EXPECT_NE(r.err.find("Z-MATRIX PROGRAM [wq95] NOT FOUND IN THE CURRENT FOLDER OR ON THE PATH!\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("mrqmin() - NLLSF ABORTED ON CYCLE=[1]\n"), std::string::npos);
  std::vector<double> hcf = ValuesAfter(r.err, "HCF=");
  ASSERT_EQ(hcf.size(), 1u);
  EXPECT_EQ(hcf[0], 105.0);
  EXPECT_FALSE(Exists("Opt.gjf"));
  EXPECT_FALSE(Exists("kiv.out"));
}

TEST(KivProgram, AFolderWhereAResultBelongsIsRefusedBeforeTheRun)
{
  for (const char *name : {"kiv.out", "t1.job", "coord.out", "Opt.gjf"}) {
    KivDir dir;
    WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
    WriteFile("kiv.in", Ch3fInput("0", "1\n1 HCF"));
    fs::create_directories(name);
    KivRun r = RunKiv({"kiv.in"});
    EXPECT_EQ(r.code, KIV_EXIT_OUTPUT) << name;
    EXPECT_EQ(r.err, std::string("RESULT [") + name + "] IS A FOLDER - NOT REPLACED\nNO FILE OF THE FOLDER WAS CHANGED\n");
    EXPECT_EQ(StandInRuns(), 0) << name;
    EXPECT_TRUE(fs::is_directory(name)) << name;
  }
  // The keystroke file lives in the run's own work folder: a folder of that
  // name in the user's folder is nothing to the run.
  KivDir dir;
  WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
  WriteFile("kiv.in", Ch3fInput("0", "1\n1 HCF"));
  fs::create_directories("wq.in");
  KivRun r = RunKiv({"kiv.in"});
  EXPECT_EQ(r.code, KIV_EXIT_OK) << r.err;
  EXPECT_TRUE(fs::is_directory("wq.in"));
}

namespace {

// Whether process `pid` still runs (a zombie that nobody reaped has ended).
bool Running(long pid)
{
  if (!ProcessAlive(pid)) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// A run whose outside program never ends and starts one more that never
// ends (its id goes to `pid_file`), in a folder with an earlier report.
void EndlessRun(const std::string &pid_file)
{
  WriteFakeWq("sleep 600 &\necho $! > " + pid_file + "\nsleep 600\n");
  WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
  WriteFile("kiv.in", Ch3fInput("0", "1\n1 HCF"));
  WriteFile("kiv.out", "the report of an earlier run\n");
}

long ReadPid(const std::string &pid_file)
{
  std::ifstream in(pid_file);
  long pid = 0;
  in >> pid;
  return pid;
}

} // namespace

TEST(KivProgram, AnOutsideProgramThatNeverEndsIsEndedAfterTheTimeOut)
{
  ScratchDir aside;  // what the test keeps outside the run's folder
  KivDir dir(false);
  const std::string pid_file = (aside.Path() / "child.pid").string();
  EndlessRun(pid_file);
  auto before = FolderSnapshot(dir.Path());
  auto begin = std::chrono::steady_clock::now();
  KivRun r = RunKiv({"--timeout", "1", "kiv.in"});
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(60));
  EXPECT_EQ(r.code, KIV_EXIT_FAILED);
  EXPECT_NE(r.err.find("] DID NOT END WITHIN 1 S - ENDED (SEE --timeout)\n"), std::string::npos) << r.err;
  long child = ReadPid(pid_file);
  ASSERT_GT(child, 0);
  for (int i = 0; i < 100 && Running(child); i++) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(Running(child)) << "a program the outside program started still runs";
  EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(dir.Path())), "");
}

TEST(KivProgram, ASignalEndsTheOutsideProgramAndChangesNothing)
{
  for (const StopSignal &c : kStopSignals) {
    SCOPED_TRACE(c.name);
    ScratchDir aside;  // the run's TMPDIR (its work folder) and the child's id
    KivDir dir(false);
    const std::string pid_file = (aside.Path() / "child.pid").string();
    EndlessRun(pid_file);
    auto before = FolderSnapshot(dir.Path());
    StartedProgram p(KIV_EXE, {"kiv.in"}, dir.Path(), {"TMPDIR=" + aside.Path().string()});
    ASSERT_TRUE(p.WaitUntil([&] { return ReadPid(pid_file) > 0; }));
    EXPECT_EQ(NamesStartingWith(aside.Path(), "kiv-").size(), 1u);
    p.Signal(c.sig);
    EXPECT_EQ(p.Wait(), c.code);
    EXPECT_NE(p.Err().find(std::string("kiv: stopped by ") + c.name), std::string::npos) << p.Err();
    p.RemoveCapture();
    long child = ReadPid(pid_file);
    for (int i = 0; i < 100 && Running(child); i++) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(Running(child)) << "a program the outside program started still runs";
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(dir.Path())), "");
    EXPECT_TRUE(NamesStartingWith(aside.Path(), "kiv-").empty()) << "the work folder stays";
  }
}

// An input file or Z-matrix file that would never end (a FIFO, a link to
// /dev/zero) or that is a result of the run, and a run while another holds
// the folder's results: refused at once, before the outside program runs,
// with no file of the folder changed.
TEST(KivProgram, InputsThatWouldBlockOrAreResultsAndResultsInUseAreRefused)
{
  struct Case {
    const char *name;
    const char *input;  // the input file run
    const char *zmat;   // the Z-matrix file it names
    int code;
    const char *message;
  } cases[] = {
      {"fifo_input", "fifo.in", "user.zmt", KIV_EXIT_INPUT,
       "INPUT FILE [fifo.in] IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)\n"},
      {"dev_zero_input", "zero.in", "user.zmt", KIV_EXIT_INPUT,
       "INPUT FILE [zero.in] IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)\n"},
      {"fifo_zmatrix", "kiv.in", "fifo.zmt", KIV_EXIT_INPUT, "JOB FILE [fifo.zmt] IS NO REGULAR FILE"},
      {"result_as_zmatrix", "kiv.in", "t1.job", KIV_EXIT_INPUT, "THE Z-MATRIX FILE [t1.job] IS THE RESULT ["},
      {"results_in_use", "kiv.in", "user.zmt", KIV_EXIT_OUTPUT,
       "THE RESULTS CANNOT BE WRITTEN: THE OUTPUTS ["},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    KivDir dir;
    WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
    WriteFile("t1.job", Ch3fZMatrix(1.383, 1.086, 105.0));
    WriteFile("kiv.in", KivInput(c.zmat, 20, 1e-8, {1, 2, 3}, {1, 1, 1}, "0", "1\n1 HCF"));
    ASSERT_EQ(mkfifo("fifo.in", 0600), 0);
    ASSERT_EQ(mkfifo("fifo.zmt", 0600), 0);
    fs::create_symlink("/dev/zero", "zero.in");
    ConsoleLock held;
    std::string why;
    if (c.code == KIV_EXIT_OUTPUT) { ASSERT_TRUE(held.Take(fs::current_path().string(), "kiv", &why)) << why; }
    auto before = FolderSnapshot(fs::current_path());
    KivRun r = RunKiv({c.input});
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NO FILE OF THE FOLDER WAS CHANGED\n"), std::string::npos) << r.err;
    EXPECT_EQ(StandInRuns(), 0);
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
  }
}

// A result this user may not replace the way the run puts its results in
// place: another user's in a group folder with the sticky bit (as root, the
// run made by setpriv as a second user of the group, from copies of kiv and
// of the stand-in, found on its PATH), or, for a normal user, a read-only
// result of its own with a second hard link (written in place).
// The run is refused after its input checks and before the first call of
// the outside program, whose calls can take hours: no call, exit code 4,
// the owner and the step that works named, nothing changed. A scan writes
// no final job, so a final job it may not replace does not stop it.
TEST(KivProgram, AResultThisUserMayNotReplaceIsRefusedBeforeTheOutsideProgram)
{
  const bool root = geteuid() == 0;
  if (root && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv to run as a second user";
  const uid_t owner = 61001, runner = 61002;
  const gid_t group = 61000;
  struct Case {
    const char *name;
    const char *prms;    // a fit of HCF, or a scan of it
    const char *result;  // the result there before the run
    bool refused;
  } cases[] = {
      {"a fit, the report", "1\n1 HCF", "kiv.out", true},
      {"a fit, the final job", "1\n1 HCF", "Opt.gjf", true},
      {"a scan, the last job", "1\n-1 HCF 107 109 3", "t1.job", true},
      {"a scan, a final job it does not write", "1\n-1 HCF 107 109 3", "Opt.gjf", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    KivDir dir;
    ASSERT_EQ(chmod(".", 0755), 0);
    fs::create_directory("log");  // (where the stand-in counts its calls)
    ASSERT_EQ(chmod("log", 0777), 0);
    fs::create_directory("shared");
    if (!root) fs::create_symlink(WQ95_STANDIN, "shared/wq95");
    fs::current_path("shared");
    const std::string home = fs::current_path().string();
    WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
    WriteFile("kiv.in", Ch3fInput("0", c.prms));
    WriteFile(c.result, "an earlier result\n");
    std::string why;
    if (root) {
      for (const char *n : {"user.zmt", "kiv.in", c.result}) ASSERT_EQ(lchown(n, owner, group), 0);
      ASSERT_EQ(chown(".", 0, group), 0);
      ASSERT_EQ(chmod(".", 03775), 0);
      why = "AND [" + home + "/" + c.result + "] BELONGS TO " + std::to_string(owner) + ": RUN kiv AS THE USER " +
            std::to_string(owner) + " OR CHOOSE ANOTHER OUTPUT NAME";
    } else {
      ASSERT_EQ(chmod(c.result, 0444), 0);
      fs::create_hard_link(c.result, "../kept");
      why = "[" + home + "/" + c.result + "] MAY NOT BE WRITTEN BY THE USER ";
    }
    const auto before = FolderSnapshot(home);
    setenv("WQ95_LOG", (dir.Path() / "log" / "wq95.log").c_str(), 1);
    KivRun r = root ? RunAsUser({runner, group}, dir.Path(), KIV_EXE, {"kiv.in"}, home, {WQ95_STANDIN})
                    : RunProgram(KIV_EXE, {"kiv.in"}, home);
    unsetenv("WQ95_LOG");
    fs::current_path(dir.Path());
    const long calls = [] {
      fs::current_path("log");
      const long n = StandInRuns();
      fs::current_path("..");
      return n;
    }();
    if (c.refused) {
      EXPECT_EQ(r.code, KIV_EXIT_OUTPUT) << r.err;
      EXPECT_EQ(r.err.rfind("THE RESULTS CANNOT BE WRITTEN: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("\nNO FILE OF THE FOLDER WAS CHANGED\n"), std::string::npos) << r.err;
      EXPECT_EQ(calls, 0);
      EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(home)), "");
    } else {
      EXPECT_EQ(r.code, KIV_EXIT_OK) << r.err;
      EXPECT_EQ(calls, 3);
      EXPECT_EQ(ReadFile("shared/Opt.gjf"), "an earlier result\n");
    }
  }
}

// A work folder (under TMPDIR) that fills up while the Z-matrix is copied
// into it: the cause is named, with the exit code of files not written, not
// that of a refused input.
TEST(KivProgram, AFullWorkFolderIsAFileNotWritten)
{
  KivDir dir;
  std::string zmat = Ch3fZMatrix(1.383, 1.086, 105.0);
  for (int i = 0; i < 100; i++) zmat += "a note line that the job file carries along, number " + std::to_string(i) + "\n";
  WriteFile("user.zmt", zmat);
  WriteFile("kiv.in", Ch3fInput("0", "1\n1 HCF"));
  auto before = FolderSnapshot(fs::current_path());
  KivRun r;
  {
    FileSizeLimit limit(1024);
    r = RunKiv({"kiv.in"});
  }
  EXPECT_EQ(r.code, KIV_EXIT_OUTPUT);
  EXPECT_EQ(r.err, "FAILED TO WRITE FILE wq.job: File too large\nFAILED TO COPY Z-MATRIX TO WQ FORMAT [wq.job]\n\n"
                   "ABORTING\nNO FILE OF THE FOLDER WAS CHANGED\n");
  EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
}
