// Alignment and co-adding commands and the worker pool: SEQCOADD in line and
// on a pool (the pool's files equal the in-line run's), SEQCCFILEFIX,
// SEQCC2FILE and COADD_FILE through their links.
#include "opseq_script.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>

#include "platform/file.h"
#include "vexa/core/threads.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/opseq_run.h"

namespace {

// Serialises FileFixStandIn's appends to g_calls, because SEQCCFILEFIX on a pool calls the fix
// link from several workers at once.
std::mutex g_mutex;
// Holds one line per link call, in call order. In-line runs are compared line for line; pool runs
// are compared only as sets, because the order between workers is not fixed.
std::vector<std::string> g_calls;
// Input name on which FileFixStandIn returns FALSE; SetUp clears it before each test.
std::wstring g_fail_on;

// Records the set, the copy flag, the four names and the five shorts as one space-separated line.
// For example, the in-line SEQCCFILEFIX below gives "fix 1 0 Scan out1 ccv num 2 0 9 0 9". It
// succeeds unless the input equals g_fail_on.
BOOL FileFixStandIn(short set, BOOL cpy, TCHAR *in, TCHAR *out, TCHAR *cci, TCHAR *num, short p, short b, short e,
                    short ba, short ea) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.push_back("fix " + std::to_string(set) + " " + std::to_string(cpy) + " " + WideToUtf8(in) + " " +
                    WideToUtf8(out) + " " + WideToUtf8(cci) + " " + WideToUtf8(num) + " " + std::to_string(p) + " " +
                    std::to_string(b) + " " + std::to_string(e) + " " + std::to_string(ba) + " " + std::to_string(ea));
  return g_fail_on != in;
}
// Records a SEQCC2FILE call as "cc2 <set> <a> <b> <shift>", with " msg" added when the message
// flag is set, and always succeeds.
BOOL TwoFilesStandIn(short set, TCHAR *a, TCHAR *b, TCHAR *shift, BOOL msg) {
  g_calls.push_back("cc2 " + std::to_string(set) + " " + WideToUtf8(a) + " " + WideToUtf8(b) + " " + WideToUtf8(shift) +
                    (msg ? " msg" : ""));
  return TRUE;
}
// Records a COADD_FILE call as "coadd <in> <out> <num> <b> <e>", plus " msg" when asked; the test
// below expects "coadd Scan1 avg1 counts1 2 7 msg".
BOOL CoaddStandIn(TCHAR *in, TCHAR *out, TCHAR *num, short b, short e, BOOL msg) {
  g_calls.push_back("coadd " + WideToUtf8(in) + " " + WideToUtf8(out) + " " + WideToUtf8(num) + " " + std::to_string(b) +
                    " " + std::to_string(e) + (msg ? " msg" : ""));
  return TRUE;
}

// Points the alignment and co-adding links at the recording functions above, so each test can
// check the arguments the commands pass on. The OpseqTest destructor puts the slots back.
class CmdPool : public OpseqScriptTest {
protected:
  void SetUp() override {
    OpseqScriptTest::SetUp();
    // The record and the failure name are globals that outlive a test, so they are reset before
    // the links are pointed at them.
    g_calls.clear();
    g_fail_on.clear();
    // The file and array variants of the fix link go to one recorder, so whichever path the
    // command takes, the call lands in g_calls.
    OpsLinks.CrossCorrSeqFileFix = FileFixStandIn;
    OpsLinks.CrossCorrSeqAryFix = FileFixStandIn;
    OpsLinks.CrossCorr2Files = TwoFilesStandIn;
    OpsLinks.ManBinFileCoadd = CoaddStandIn;
  }
  // Runs the script under another name (its digits the substitution string).
  bool RunAs(const std::string &name, const std::string &script) {
    // Truncates and rewrites the file, so a name reused across cases holds only this script.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << script;
    const std::wstring w = PlatformFromUtf8(name);
    wcscpy(Cnv.OpSeq_TFlnm, w.c_str());
    wcscpy(Cnv.OpSeq_Sub_TFlnm, L"001");
    // Queues one cancel answer for a box with more than one button. TearDown fails the test if
    // that answer is left unused.
    answers_.assign(1, IDCANCEL);
    // The function-thread flag of slot 1 is raised before the run. The run counts as ended only if
    // CnvOperationSequence lowers it again, and that is the result returned.
    Mti.FuncThread_Stat[1] = TRUE;
    CnvOperationSequence();
    return Mti.FuncThread_Stat[1] == FALSE;
  }
  // Scan000 .. Scan009: 6 sequences of 8 points each, different per scan.
  static void Scans() {
    for (int n = 0; n < 10; ++n) {
      std::vector<float> v(48);
      // Each value is (n*31 + i*7) mod 23, less 5 except at the first point of each 8-point
      // sequence. For example, scan 1, point 1 gives (31+7)%23 - 5 = 15 - 5 = 10.
      for (int i = 0; i < 48; ++i) v[(size_t)i] = (float)((n * 31 + i * 7) % 23) - (i % 8 == 0 ? 0.0f : 5.0f);
      char name[20];
      std::snprintf(name, sizeof name, "Scan%03d", n);
      WriteFloats(name, v);
    }
  }
};

TEST_F(CmdPool, SeqCoaddInLineEqualsTheEngineCall) {
  const std::map<std::string, std::string> fixtures = {{"in.bin", Floats(Ramp(96, 1.0f, 0.5f))},
                                                       {"segs.txt", "1 2\n1 4\n1 6\n"}};
  ExpectSameAsDirect("SEQCOADD\n0 in.bin out.bin 8 3\n", fixtures, [] {
    // The direct call sets what the script line must set: sequence size 8, total 3, window 0..24
    // (8 × 3) and no segment file.
    Cnv.Seq_Sz[1] = 8; Cnv.Seq_Tot[1] = 3; Cnv.Win_Lo[1] = 0; Cnv.Win_Hi[1] = 24; Cnv.Seg_TFlnm[0] = 0;
    OSIFile(1, 0, OSI_SEQCOADD, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE);
  });
  ExpectSameAsDirect("SEQCOADD\n0 in.bin out.bin 8 segs.txt\n", fixtures, [] {
    // For this three-line segment file the expected settings are a total of 2 and a window of 16
    // (8 × 2), with the file's name in Seg_TFlnm.
    Cnv.Seq_Sz[1] = 8; Cnv.Seq_Tot[1] = 2; Cnv.Win_Lo[1] = 0; Cnv.Win_Hi[1] = 16; wcscpy(Cnv.Seg_TFlnm, L"segs.txt");
    OSIFile(1, 0, OSI_SEQCOADD, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE);
  });
  WriteFloats("in.bin", Ramp(96));
  // The limits 16..80 span 64 points, that is eight 8-point sequences. Co-added three at a time,
  // they make three output sequences of 8 values each, which is 24 values.
  ASSERT_TRUE(Run("SEQCOADD\n0 in.bin out.bin 8 3 0 24 16 80\n"));
  EXPECT_EQ(ReadFloats("out.bin").size(), 24u); // 64 points from 16: groups of 3, 3 and 2
  // After the run, the command must have left the limit switch of set 1 off, although the line
  // used limits.
  EXPECT_FALSE(Cnv.Limit_Stat[1]);
}

TEST_F(CmdPool, APoolOfFourGivesTheFilesOfTheInLineRun) {
  Scans();
  // In line, one numbered file after the other.
  for (int n = 0; n < 10; ++n) {
    char line[100];
    std::snprintf(line, sizeof line, "SEQCOADD\n0 Scan%03d line%03d 8 2\n", n, n);
    ASSERT_TRUE(Run(line));
  }
  // A negative first field asks for a pool of that many workers. With only the stem given, the
  // inputs Scan000 onward are taken and written as pool000 onward.
  ASSERT_TRUE(Run("SEQCOADD\n-4 Scan pool 8 2\n"));
  EXPECT_EQ(Mti.Proc_Use, 4);
  for (int n = 0; n < 10; ++n) {
    char a[20], b[20];
    std::snprintf(a, sizeof a, "line%03d", n);
    std::snprintf(b, sizeof b, "pool%03d", n);
    // Byte equality with the in-line outputs shows that splitting the scans over workers changes
    // no result.
    EXPECT_EQ(ReadBytes(b), ReadBytes(a)) << n;
    EXPECT_EQ(ReadFloats(b).size(), 24u);
  }
  // The numbered inputs stop at Scan009, so no output for a tenth index may appear.
  EXPECT_FALSE(std::filesystem::exists("pool010"));
  // Every worker handle is joined and closed.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Mti.MPIThread_Hwnd[i], nullptr);
  EXPECT_TRUE(Warnings().empty());
  // The workers' sets received the job's values.
  for (int s = 2; s <= 4; ++s) EXPECT_EQ(Cnv.Seq_Sz[s], 8) << s;
}

TEST_F(CmdPool, AFailingWorkerOrAFailedPoolFailsTheCommand) {
  Scans();
  // A negative sequence total is refused by every worker.
  ASSERT_TRUE(Run("SEQCOADD\n-3 Scan pool 8 -1\nCALIB\n1 1 0 0\n"));
  EXPECT_EQ(Warnings().back(), L"SEQCOADD\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING");
  const std::vector<std::string> log = Log();
  // No CALIB entry in the log shows that the failure aborted the rest of the script.
  EXPECT_EQ(std::count(log.begin(), log.end(), "   OPSEQ CMD=[CALIB] CMD_ID=[27]"), 0);
}

// Thread creator that returns no handle for any request, so no worker of the pool can start.
HANDLE NoThreads(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE, LPVOID, DWORD, DWORD *) { return nullptr; }

TEST_F(CmdPool, APoolThatCannotStartFailsTheCommand) {
  Scans();
  ThreadLayerSetCreator(NoThreads);
  const bool ended = Run("SEQCOADD\n-2 Scan pool 8 2\n");
  // The default creator is restored right after the run, before any check, so later tests get
  // working threads.
  ThreadLayerSetCreator(nullptr);
  EXPECT_TRUE(ended);
  EXPECT_EQ(Warnings().front(), L"MTI THREAD NOT CREATED");
  EXPECT_EQ(Warnings().back(), L"SEQCOADD\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING");
  // Nothing is written when the pool cannot start.
  EXPECT_FALSE(std::filesystem::exists("pool000"));
}

TEST_F(CmdPool, DriftCorrectionInLineAndOnThePool) {
  Scans();
  // The ? in the out name takes the substitution digit and gives out1. The recorded call shows set
  // 1, copy flag 0 and the shorts 2 0 9 0 9 from the line's tail.
  ASSERT_TRUE(Run("SEQCCFILEFIX\n0 Scan out? ccv num 48 8 5 0.01 1 0 8 -3 2 0 9 0 9 1\n"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fix 1 0 Scan out1 ccv num 2 0 9 0 9"}));
  // The resize value -3 on the line shows up as the resize switches turned on with an output size
  // of 3.
  EXPECT_TRUE(Cnv.RSzScale_Stat[1]);
  EXPECT_EQ(Cnv.RSzOut_ULAry[1], 3u);
  EXPECT_TRUE(Cnv.RSz_Stat[1]);
  EXPECT_TRUE(Cnv.DelNumFile_Stat[1]);
  g_calls.clear();
  // Switched off by hand, so the next run shows whether the command turns it on again.
  Cnv.RSz_Stat[1] = FALSE;
  ASSERT_TRUE(Run("SEQCCFILEFIX\n-3 Scan fixed ccv num 48 8 5 0.01 1 0 8 1 2 0 9 0 9 0\n"));
  EXPECT_FALSE(Cnv.RSz_Stat[1]); // a resize value of 1 leaves the switch
  std::set<std::string> sets, ins;
  for (auto &c : g_calls) {
    // In "fix S C ScanNNN ...", position 4 holds the one-digit set and positions 8..14 hold the
    // 7-character input name. This collects which sets worked and which scans reached them.
    sets.insert(c.substr(4, 1));
    ins.insert(c.substr(8, 7));
  }
  // A pool of 3 uses sets 1, 2 and 3, and every one of the ten scans reached some worker.
  EXPECT_EQ(sets, (std::set<std::string>{"1", "2", "3"}));
  EXPECT_EQ(ins.size(), 10u);
  EXPECT_EQ(Cnv.CCRad_LAry[3], 5); // copied into the workers' sets
  g_calls.clear();
  // A positive first field runs the command in line on set 1, and that field reaches the link as
  // the copy flag 2.
  ASSERT_TRUE(Run("SEQCCFILEFIX\n2 Scan fixed ccv num 48 8 5 0.01 1 0 8 1 2 0 9 0 9 0\n"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fix 1 2 Scan fixed ccv num 2 0 9 0 9"}));
  // Only eight numbers follow the names, so the line is refused with a wrong-number warning.
  ASSERT_TRUE(Run("SEQCCFILEFIX\n2 Scan fixed ccv num 48 8 5\n"));
  EXPECT_TRUE(Begins(Warnings().back(), L"SEQCCFILEFIX\n\n[SEQCCFILEFIX] WRONG NUMBER [NE")) << WideToUtf8(Warnings().back().c_str());
}

TEST_F(CmdPool, TwoFileCorrelationAndCoadding) {
  // The ? of each name becomes 1. The first fields 3 and 4 are the display slots that receive b1
  // and avg1, as checked below.
  ASSERT_TRUE(Run("SEQCC2FILE\n3 a? b? shift? 64 5 0.01 1 0 0 64 0 0\nCOADD_FILE\n4 Scan? avg? counts? 2 7\n"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"cc2 1 a1 b1 shift1", "coadd Scan1 avg1 counts1 2 7 msg"}));
  EXPECT_EQ(std::wstring(Dsp.TFlnm[3]), L"b1");
  EXPECT_EQ(std::wstring(Dsp.TFlnm[4]), L"avg1");
  // One number fewer than the first SEQCC2FILE line, so it is refused.
  ASSERT_TRUE(Run("SEQCC2FILE\n3 a b s 64 5 0.01 1 0 0 64 0\n"));
  EXPECT_TRUE(Begins(Warnings().back(), L"SEQCC2FILE\n\n[SEQCC2FILE] WRONG NUMBER [")) << WideToUtf8(Warnings().back().c_str());
  // With the coadd link empty, the command fails and the sequence aborts.
  OpsLinks.ManBinFileCoadd = nullptr;
  ASSERT_TRUE(Run("COADD_FILE\n4 Scan avg counts 2 7\n"));
  EXPECT_EQ(Warnings().back(), L"COADD_FILE\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING");
}

TEST_F(CmdPool, APoolWithoutNumberedInputsWarnsAndFails) {
  Scans();
  struct Case {
    std::string script;
    const wchar_t *warning;
  };
  const std::vector<Case> cases = {
      {"SEQCOADD\n-2 None pool 8 2\nCALIB\n1 1 0 0\n",
       L"SEQCOADD\n\nNO NUMBERED INPUT FILE: [None000] DOES NOT EXIST\n\nNOTHING DONE\n\nABORTING"},
      {"SEQCCFILEFIX\n-3 None fixed ccv num 48 8 5 0.01 1 0 8 1 2 0 9 0 9 0\nCALIB\n1 1 0 0\n",
       L"SEQCCFILEFIX\n\nNO NUMBERED INPUT FILE: [None000] DOES NOT EXIST\n\nNOTHING DONE\n\nABORTING"},
      {"SEQCOADD\n-2 Scan Run 8 2\n", L"SEQCOADD\n\nFILE NAME [Run] NAMES [Run001.dat]"},
  };
  const auto before = Files();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    boxes_.clear();
    g_calls.clear();
    // The case whose output stem is Run is run from a script file named Run001.dat, so the command
    // meets a file name that is the script itself and warns about it.
    ASSERT_TRUE(c.script.find("Run ") == std::string::npos ? Run(c.script) : RunAs("Run001.dat", c.script));
    ASSERT_FALSE(Warnings().empty());
    EXPECT_TRUE(Begins(Warnings().back(), c.warning)) << WideToUtf8(Warnings().back().c_str());
    // No link was called, because the check stops the command before any work.
    EXPECT_TRUE(g_calls.empty());
    const std::vector<std::string> log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "   OPSEQ CMD=[CALIB] CMD_ID=[27]"), 0);
  }
}

// A window of sequence size times sequences beyond the range of a point
// index is refused before anything runs (found by fuzzing).
TEST_F(CmdPool, SeqCoaddWindowsBeyondThePointRangeAreRefused) {
  Scans();
  std::ofstream("segs.txt") << "1 2\n";
  // Each line asks for a window of size times total beyond a point index. The cases are a huge
  // negative or positive size, a total past 32 bits, and a total too long even for 64 bits.
  for (const char *args : {"0 Scan000 c1 -2000000000 4", "0 Scan000 c1 2000000000 2", "0 Scan000 c1 2000000000 segs.txt",
                           "0 Scan000 c1 8 99999999999", "0 Scan000 c1 2000000000 99999999999999999999"}) {
    SCOPED_TRACE(args);
    boxes_.clear();
    ASSERT_TRUE(Run(std::string("SEQCOADD\n") + args + "\nCALIB\n1 1 0 0\n"));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_TRUE(Begins(Warnings()[0], L"SEQCOADD\n\nSEQUENCE SIZE [")) << WideToUtf8(Warnings()[0].c_str());
    EXPECT_NE(Warnings()[0].find(L"OUT OF THE RANGE OF A POINT INDEX"), std::wstring::npos);
    // The refusal comes before the output file is created.
    EXPECT_FALSE(std::filesystem::exists("c1"));
    const std::vector<std::string> log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "   OPSEQ CMD=[CALIB] CMD_ID=[27]"), 0);
  }
}

} // namespace
