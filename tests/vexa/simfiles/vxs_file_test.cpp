// Writing and reading simulation files: round trips over every optional block,
// files built by hand from the format, older versions, truncated and corrupted
// files, the busy and kept outcomes, and the save step before the work is saved.
#include <filesystem>

#include "tests/vexa/simfiles/sim_fixture.h"
#include "tests/vexa/simfiles/sim_test_util.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/simfiles/vxs_header.h"

namespace {

namespace fs = std::filesystem;

// Each test runs inside a fresh TempWorkDir, so files read and written by bare name, such as
// "Size.VXS", land in its "work" folder. The member is built before SetUp and torn down after
// TearDown, which puts the old current folder back.
class VxsFileTest : public ::testing::Test {
 protected:
  // ResetSets runs on both sides, so no set left over from the previous test or its failure
  // reaches the next one.
  void SetUp() override { ResetSets(); }
  void TearDown() override { ResetSets(); }
  TempWorkDir dir;
};

// Options that make sense together: imaginary amplitudes only with real ones,
// one-state level energies only with level energies.
bool ValidCombination(unsigned opt) {
  // An imaginary-amplitude block is refused unless the real-amplitude bit is also set.
  if ((opt & OPT_IMAG) && !(opt & OPT_AMP)) return false;
  // The one-state bit passes when either OPT_RTEMP or OPT_DVS is set; with neither, the
  // combination is skipped.
  if ((opt & OPT_ONESTATE) && !(opt & (OPT_RTEMP | OPT_DVS))) return false;
  return true;
}

// Walks every bit pattern from 0 to OPT_ALL, skipping the ones ValidCombination refuses. For each
// it builds set 2 with 6 lines, writes, frees and reads it back, then compares the result against
// the snapshot taken before writing.
TEST_F(VxsFileTest, RoundTripOverEveryBlockCombination) {
  BoxRecorder boxes;
  int tried = 0;
  for (unsigned opt = 0; opt <= OPT_ALL; opt++) {
    if (!ValidCombination(opt)) continue;
    SCOPED_TRACE(testing::Message() << "options " << opt);
    ResetSets();
    BuildSet(2, 6, opt, L"Round");
    SetImage before = Snap(2);
    // A successful write must clear the set's modified flag, checked on the next line.
    ASSERT_TRUE(SimFIWriteVXS(2, &Sim));
    EXPECT_EQ(Sim.FI_VXSMod_Stat[2], 0);
    SimFIFreeVXS(2, &Sim, FALSE);
    // The covariance matrix is released by its own call, so the read has to recreate it from the
    // file for ExpectSameSet to pass.
    DFree1Dim(&Sim.FI_CovMat[2]);
    // Starting from SIM_READ_FAILED means the LOADED check below only passes if the read itself
    // set the outcome.
    SimReadOutcome outcome = SIM_READ_FAILED;
    ASSERT_TRUE(SimFIReadVXSEx(2, &Sim, FALSE, TRUE, &outcome));
    EXPECT_EQ(outcome, SIM_READ_LOADED);
    ExpectSameSet(before, Snap(2));
    EXPECT_STREQ(Sim.Version_TStr[2], L"VXS v6.0");
    EXPECT_STREQ(Sim.SimType_TStr[2], L"QOR v5.6");
    EXPECT_EQ(Sim.FI_AsnMod_Stat[2], 0);
    EXPECT_EQ(Sim.Busy_Stat[2], 0);
    // Stops at the first combination that failed, so one broken block gives one trace rather than
    // dozens.
    if (testing::Test::HasFailure()) break;
    tried++;
  }
  // The recorder spans the whole loop, so this checks that no combination raised any message box.
  EXPECT_TRUE(boxes.Boxes().empty());
  // Guards against OPT_ALL or ValidCombination shrinking the loop to a handful of patterns
  // unnoticed.
  EXPECT_GT(tried, 100);
}

// Every file has a 13344-byte header plus 37 bytes per line: frequency 8, experimental frequency
// 8, uncertainty 4, intensity 4, one label byte and 12 label bytes. With 4 lines that is 13492.
// Each option adds its own block: amplitudes 12 per line each, derivatives 6 doubles per line, and
// level energies kErgSz doubles plus a 4-byte index per line (twice with one-state). Covariance is
// a fixed 9 doubles; widths and line fits are per line, and HITRAN adds 26 per line.
TEST_F(VxsFileTest, FileSizeFollowsTheBlocksPresent) {
  struct Case {
    unsigned opt;
    long long bytes;  // for 4 lines
  } cases[] = {
      {0, 13344 + 37 * 4},
      {OPT_AMP, 13344 + 37 * 4 + 12 * 4},
      {OPT_AMP | OPT_IMAG, 13344 + 37 * 4 + 24 * 4},
      {OPT_FM, 13344 + 37 * 4 + 8 * 4},
      {OPT_DVS, 13344 + 37 * 4 + 8 * 6 * 4},
      {OPT_RTEMP, 13344 + 37 * 4 + 8 * kErgSz + 4 * 4},
      {OPT_RTEMP | OPT_ONESTATE, 13344 + 37 * 4 + 2 * (8 * kErgSz + 4 * 4)},
      {OPT_COV, 13344 + 37 * 4 + 8 * 9},
      {OPT_WIDTH, 13344 + 37 * 4 + 8 * 4},
      {OPT_NLLSF, 13344 + 37 * 4 + 40 * 4},
      {OPT_HT, 13344 + 37 * 4 + 26 * 4},  // with the exact strengths
  };
  for (const Case &c : cases) {
    ResetSets();
    BuildSet(0, 4, c.opt, L"Size");
    ASSERT_TRUE(SimFIWriteVXS(0, &Sim));
    // The file is the set's name plus ".VXS" in the working folder; streaming c.opt names the
    // failing case.
    EXPECT_EQ((long long)fs::file_size(dir.Work() / "Size.VXS"), c.bytes) << c.opt;
  }
}

// A file written byte by byte from the format loads with the values put in.
TEST_F(VxsFileTest, HandBuiltCurrentFileLoads) {
  // Starts from an all-zero header of 13344 bytes and fills only the fields this test checks, at
  // their byte offsets; every other header byte stays zero.
  std::vector<unsigned char> f(13344, 0);
  PutText(f, 0, "VXS v6.0");
  PutText(f, 916, "Hand.asn");
  PutLE<int32_t>(f, 1316 + 4 * 1, 1);          // Dev_Stat[0][1]
  PutLE<double>(f, 3680 + 8 * 1, 3.25);        // RC_Prm_A[0][1]
  PutLE<double>(f, 3680 + 8 * (50 + 22), 77.0);  // RC_Prm_A[1][22]: band origin
  PutLE<double>(f, 4480 + 8 * 1, 0.5);         // RC_StdDev[0][1]
  PutLE<int32_t>(f, 3172, 22);                 // Qor_NoPrm
  // Three lines follow the header. There is one derivative per line, since a single constant is
  // flagged and Dvs_No is 1.
  PutLE<int32_t>(f, 5284, 3);                  // Trs_NoLvls
  PutLE<int32_t>(f, 5304, 1);                  // Dvs_Stat
  PutLE<int32_t>(f, 5316, 1);                  // Dvs_No
  PutLE<int32_t>(f, 5312, 1);                  // FM_Stat
  PutLE<double>(f, 5376, 2.0);                 // Slope
  PutLE<double>(f, 5384, 9.0);                 // Intercept
  PutText(f, 5392, "QOR v5.6");
  PutLE<int16_t>(f, 5448, 3);                  // Fit_State
  // Percentages 30, 30 and 40 go into the three slots after the method; the last is checked as
  // FI_TDM_Pc[4][2].
  PutLE<int32_t>(f, 5340, 1);                  // TDM_Global_Stat
  PutLE<int16_t>(f, 3008, 1);                  // TDM_Method: percentages
  PutLE<double>(f, 3016, 30.0);
  PutLE<double>(f, 3024, 30.0);
  PutLE<double>(f, 3032, 40.0);
  // Appends its argument's bytes little-endian at the end, so the argument's type sets the width:
  // double 8, float 4, int16_t 2.
  auto add = [&](auto v) {
    size_t at = f.size();
    f.resize(at + sizeof v);
    PutLE(f, at, v);
  };
  // Frequencies are stored as 300, 100, 200, and every later block follows that same order. The
  // checks below expect lines sorted to 100, 200, 300 with each block moved along, e.g.
  // intensities 3,1,2 become 1,2,3 and labels C,A,B become A,B,C.
  double frq[3] = {300.0, 100.0, 200.0};  // stored unsorted
  for (double v : frq) add(v);
  for (double v : {0.0, 100.25, 0.0}) add(v);
  for (float v : {0.0f, 0.02f, 0.0f}) add(v);
  for (float v : {3.0f, 1.0f, 2.0f}) add(v);
  for (char c : {'C', 'A', 'B'}) f.push_back((unsigned char)c);
  for (int i : {3, 1, 2})
    for (int k = 0; k < 6; k++) add((int16_t)(10 * i + k));
  for (int i : {3, 1, 2}) {
    add((float)i);
    add((float)-i);
  }
  // One derivative per line, matching Dvs_No of 1; sorted they become 0.1, 0.2, 0.3.
  for (double v : {0.3, 0.1, 0.2}) add(v);
  WriteAll("Hand.VXS", f);

  // The set is named without an extension; the file was written as "Hand.VXS" and the read finds
  // it from this name.
  wcscpy(Sim.Dsp_TFlnm[4], L"Hand");
  BoxRecorder boxes;
  ASSERT_TRUE(SimFIReadVXS(4, &Sim, FALSE, TRUE));
  EXPECT_TRUE(boxes.Boxes().empty());
  ASSERT_EQ(Sim.FI_Lines[4], 3);
  for (LONG i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Sim.FI_Sim_Erg[4][i], 100.0 * (i + 1));
    EXPECT_EQ(Sim.FI_Sim_Itn[4][i], (float)(i + 1));
    EXPECT_EQ(Sim.FI_BT_Lbl[4][i], "ABC"[i]);
    EXPECT_EQ(Sim.FI_Jkk_Lbl[4][6 * i + 4], 10 * (i + 1) + 4);
    EXPECT_EQ(Sim.FI_FM_Lbl[4][2 * i + 1], -(float)(i + 1));
    EXPECT_DOUBLE_EQ(Sim.FI_Dev[4][i], 0.1 * (i + 1));
  }
  EXPECT_EQ(Sim.FI_Exp_Erg[4][0], 100.25);
  EXPECT_EQ(Sim.FI_Exp_Unc[4][0], 0.02f);
  EXPECT_EQ(Sim.FI_AsnLns[4], 1);
  EXPECT_FLOAT_EQ(Sim.FI_OmC[4], 0.25f);
  EXPECT_STREQ(Sim.Asn_TFlnm[4], L"Hand.asn");
  EXPECT_STREQ(Sim.SimType_TStr[4], L"QOR v5.6");
  EXPECT_EQ(Sim.FI_Prm[4][0][1], 3.25);
  EXPECT_EQ(Sim.FI_SD[4][0][1], 0.5);
  EXPECT_EQ(Sim.FI_Prm[4][1][22], 77.0);
  EXPECT_EQ(Sim.FI_Dvs_No[0][4], 1);
  EXPECT_EQ(Sim.Dsp_Slope[4], 2.0);
  EXPECT_EQ(Sim.Dsp_Intercept[4], 9.0);
  EXPECT_EQ(Sim.Fit_State[4], 3);
  EXPECT_EQ(Sim.FI_TDM_Pc[4][2], 40.0);
  EXPECT_EQ(Sim.Jkk_QN_Stat[4], 0);
}

// Builds a packed file of the given version with n lines (no options) whose
// frequencies are 10, 20, ...; with_unc and with_mol choose blocks 3 and 24.
std::vector<unsigned char> PackedFile(const char *version, int n, bool with_unc, bool hitran, bool with_mol) {
  // Builds the header through QorSimInit and the packed encoder, then overrides the version, type,
  // line count and flags, so only the block layout varies between versions.
  QORSIMDEF h{};
  QorSimInit(&h, &QorSim);
  // Both text fields are zeroed over their full width before copying, so no bytes of the
  // initialised text remain behind a shorter string.
  std::memset(h.Version_CStr, 0, 16);
  std::strcpy(h.Version_CStr, version);
  std::memset(h.SimType_CStr, 0, 50);
  std::strcpy(h.SimType_CStr, hitran ? "HITRAN" : "QOR v5.6");
  h.Trs_NoLvls = n;
  h.HT_Global_Stat = hitran;
  h.LS_Nrm_Stat = 1;
  h.Tmp7_Stat = 1;
  // The header is VXS_HDR_PACKED_SIZE bytes, encoded in place by VxsHeaderEncode with its packed
  // flag TRUE.
  std::vector<unsigned char> f(VXS_HDR_PACKED_SIZE);
  VxsHeaderEncode(&h, TRUE, f.data());
  auto add = [&](auto v) {
    size_t at = f.size();
    f.resize(at + sizeof v);
    PutLE(f, at, v);
  };
  // Frequencies are 10, 20, 30 for three lines; experimental frequencies are all zero.
  for (int i = 0; i < n; i++) add(10.0 * (i + 1));
  for (int i = 0; i < n; i++) add(0.0);
  // The uncertainty block (0.5 each) is only present when with_unc is set; the version table sets
  // it from v1.4 on.
  if (with_unc)
    for (int i = 0; i < n; i++) add(0.5f);
  for (int i = 0; i < n; i++) add(1.0f);
  for (int i = 0; i < n; i++) f.push_back('A');
  for (int i = 0; i < 6 * n; i++) add((int16_t)i);
  if (hitran) {
    // Four float blocks follow, block b holding 0.1*(b+1) for every line. The last one is 0.4,
    // which the test expects in HT_Temp_Gamma.
    for (int b = 0; b < 4; b++)
      for (int i = 0; i < n; i++) add(0.1f * (b + 1));
    // Molecule labels (131) only follow when with_mol is set, which the table does for the HITRAN
    // files of v1.8 and v1.9.
    if (with_mol)
      for (int i = 0; i < n; i++) add((int16_t)131);
  }
  return f;
}

TEST_F(VxsFileTest, OlderVersionsLoad) {
  struct Case {
    const char *version;
    bool with_unc, hitran, with_mol;
    float unc;
    short mol;
    BOOL ls_nrm;
  } cases[] = {
      {"VXS v1.0", false, false, false, 0.0f, 0, 1},
      {"VXS v1.1", false, false, false, 0.0f, 0, 1},
      {"VXS v1.2", false, false, false, 0.0f, 0, 1},
      {"VXS v1.3", false, true, false, 0.0f, 0, 1},
      {"VXS v1.4", true, false, false, 0.5f, 0, 1},
      {"VXS v1.5", true, false, false, 0.5f, 0, 1},
      {"VXS v1.6", true, false, false, 0.5f, 0, 1},
      {"VXS v1.7", true, true, false, 0.5f, 0, 1},  // HITRAN sets force normalisation
      {"VXS v1.7", true, false, false, 0.5f, 0, 0},
      {"VXS v1.8", true, false, false, 0.5f, 0, 0},
      {"VXS v1.8", true, true, true, 0.5f, 131, 1},
      {"VXS v1.9", true, true, true, 0.5f, 131, 1},
      {"VXS v1.9", true, false, false, 0.5f, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << (c.hitran ? " HITRAN" : ""));
    ResetSets();
    WriteAll("Old.VXS", PackedFile(c.version, 3, c.with_unc, c.hitran, c.with_mol));
    wcscpy(Sim.Dsp_TFlnm[1], L"Old");
    BoxRecorder boxes;
    ASSERT_TRUE(SimFIReadVXS(1, &Sim, FALSE, TRUE));
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_EQ(Sim.FI_Lines[1], 3);
    EXPECT_EQ(Sim.FI_Sim_Erg[1][2], 30.0);
    // Files without the uncertainty block must give 0.0, not the 1.0 intensities that follow the
    // experimental frequencies.
    EXPECT_EQ(Sim.FI_Exp_Unc[1][1], c.unc);
    EXPECT_EQ(Sim.FI_Jkk_Lbl[1][6 * 2 + 5], 17);
    EXPECT_EQ(Sim.LS_Nrm_Stat[1], c.ls_nrm);
    TCHAR v[16];
    swprintf(v, 16, L"%s", c.version);
    EXPECT_STREQ(Sim.Version_TStr[1], v);
    // HITRAN files also leave HT_TrackBar_Stat set after the read.
    if (c.hitran) {
      EXPECT_EQ(Sim.HT_Mol_Lbl[1][0], c.mol);
      EXPECT_EQ(Sim.HT_Temp_Gamma[1][2], 0.4f);
      EXPECT_EQ(Sim.HT_TrackBar_Stat[1], 1);
    }
  }
}

// Takes a current 3-line file, cuts out its uncertainty block and replaces the version with
// "v5.1". It expects the file read as VXS v1.0, with the text kept as the simulation type "QOR
// v5.1".
TEST_F(VxsFileTest, HeaderWithoutVxsVersionIsTakenAsVersionOne) {
  BuildSet(0, 3, 0, L"Ancient");
  ASSERT_TRUE(SimFIWriteVXS(0, &Sim));
  std::vector<unsigned char> f = ReadAll("Ancient.VXS");
  // Drop block 3 (uncertainties) and write the old version text.
  f.erase(f.begin() + 13344 + 48, f.begin() + 13344 + 48 + 12);
  // The version field is the first 16 bytes; zeroing them leaves no tail of "VXS v6.0" behind the
  // shorter text. The cut above removes 12 bytes (3 floats) at 13344 + 48, just past the two
  // 24-byte frequency blocks.
  std::fill(f.begin(), f.begin() + 16, 0);
  PutText(f, 0, "v5.1");
  WriteAll("Ancient.VXS", f);
  ResetSets();
  wcscpy(Sim.Dsp_TFlnm[0], L"Ancient");
  ASSERT_TRUE(SimFIReadVXS(0, &Sim, FALSE, TRUE));
  EXPECT_STREQ(Sim.SimType_TStr[0], L"QOR v5.1");
  EXPECT_STREQ(Sim.Version_TStr[0], L"VXS v1.0");
  // Fields that version lacks come back as defaults: percentages of 100, slope 0, no individual
  // widths, zero uncertainties.
  EXPECT_EQ(Sim.FI_TDM_Pc[0][0], 100.0);
  EXPECT_EQ(Sim.FI_TDM_Pc[0][2], 100.0);
  EXPECT_EQ(Sim.Dsp_Slope[0], 0.0);
  EXPECT_EQ(Sim.FI_LS_IdvWidth_Stat[0], 0);
  EXPECT_EQ(Sim.FI_Sim_Itn[0][2], 3.0f);
  EXPECT_EQ(Sim.FI_Exp_Unc[0][1], 0.0f);
}

// Cutting a full file inside each block, or spoiling a header count, refuses
// the file with a message, empties the set and leaves the file as it was.
TEST_F(VxsFileTest, TruncatedOrCorruptFilesAreRefused) {
  // The full file of set 3 has every block and 4 lines. next() returns each block's start and
  // moves past its size, walking the blocks in the order they are written, so b_erg is 13344,
  // b_exp 13376, b_unc 13408 and b_itn 13424.
  const LONG n = 4;
  BuildSet(3, n, OPT_ALL, L"Full");
  ASSERT_TRUE(SimFIWriteVXS(3, &Sim));
  const std::vector<unsigned char> good = ReadAll("Full.VXS");
  // Block starts of the full file, in order.
  size_t at = 13344;
  auto next = [&](size_t bytes) {
    size_t here = at;
    at += bytes;
    return here;
  };
  size_t b_erg = next(8 * n), b_exp = next(8 * n), b_unc = next(4 * n), b_itn = next(4 * n);
  size_t b_re = next(12 * n), b_im = next(12 * n), b_bt = next(n), b_jkk = next(12 * n), b_fm = next(8 * n);
  size_t b_dev = next(8 * 6 * n), b_ham0 = next(8 * kErgSz), b_idx0 = next(4 * n), b_ham1 = next(8 * kErgSz),
         b_idx1 = next(4 * n), b_cov = next(8 * 9), b_gau = next(4 * n), b_lor = next(4 * n);
  size_t b_var = next(20 * n), b_sd = next(20 * n), b_ht = next(16 * n), b_mol = next(2 * n), b_s296 = next(8 * n);
  // The walk must end exactly at the file's size, which shows the layout above matches what the
  // writer produced.
  ASSERT_EQ(at, good.size());
  (void)b_erg;
  (void)b_exp;

  struct Cut {
    size_t len;
    const wchar_t *msg;
  } cuts[] = {
      {100, L"QORSIM STRUCTURE CORRUPTED"},
      {13344, L"SIM LINE DATA CORRUPTED"},  // cut before the first line block
      {b_unc + 2, L"SIM LINE DATA CORRUPTED"},
      {b_itn + 4, L"SIM LINE DATA CORRUPTED"},
      {b_re + 4, L"SIM LINE DATA CORRUPTED"},
      {b_im + 4, L"SIM LINE DATA CORRUPTED"},
      {b_bt + 1, L"SIM LINE DATA CORRUPTED"},
      {b_jkk + 2, L"SIM LINE DATA CORRUPTED"},
      {b_fm + 4, L"SIM LINE DATA CORRUPTED"},
      {b_dev + 8, L"INCORRECT NUMBER OF DERIVATIVES"},
      {b_ham0 + 8, L"INCORRECT NUMBER OF GND STATE"},
      {b_idx0 + 4, L"INCORRECT NUMBER OF GND STATE"},
      {b_ham1 + 8, L"INCORRECT NUMBER OF EXC STATE"},
      {b_idx1 + 4, L"INCORRECT NUMBER OF EXC STATE"},
      {b_cov + 8, L"COVARIANCE MATRIX WRONG SIZE"},
      {b_gau + 4, L"VOIGT WIDTH PRMS CORRUPTED"},
      {b_lor + 4, L"VOIGT WIDTH PRMS CORRUPTED"},
      {b_var + 4, L"LINE FIT PRMS CORRUPTED"},
      {b_sd + 4, L"LINE FIT PRMS CORRUPTED"},
      {b_ht + 4, L"HITRAN COEFFICIENTS CORRUPTED"},
      {b_ht + 12 * n + 4, L"HITRAN COEFFICIENTS CORRUPTED"},
      {b_mol + 2, L"HITRAN MOLECULE LABELS CORRUPTED"},
      {b_s296 + 8, L"HITRAN LINE STRENGTHS CORRUPTED"},
  };
  for (const Cut &c : cuts) {
    SCOPED_TRACE(testing::Message() << "cut at " << c.len);
    // Keeps only the first len bytes and reads them into a set that already holds 2 lines under
    // the same name, so the checks show that a failed read empties it.
    std::vector<unsigned char> bad(good.begin(), good.begin() + c.len);
    WriteAll("Full.VXS", bad);
    ResetSets();
    BuildSet(3, 2, 0, L"Full");  // something to be replaced
    BoxRecorder boxes;
    SimReadOutcome outcome = SIM_READ_LOADED;
    EXPECT_FALSE(SimFIReadVXSEx(3, &Sim, FALSE, TRUE, &outcome));
    EXPECT_EQ(outcome, SIM_READ_FAILED);
    // A file too short for the blocks every line has is refused before any is read.
    bool whole_lines = c.len >= 13344 + 37 * n;
    // whole_lines compares the cut length with the bytes every line needs, 13344 + 37*4 = 13492.
    // Cuts inside the header check their own message. Cuts from 13344 to 13491 (here 13344, 13410,
    // 13428 and 13444) check the short-file message instead of the listed one.
    EXPECT_TRUE(boxes.Saw(c.len < 13344 || whole_lines ? c.msg : L"FILE SHORTER THAN ITS LINE COUNT"));
    EXPECT_EQ(Sim.FI_Lines[3], 0);
    // The frequency array must be released, not just the line count cleared.
    EXPECT_EQ(Sim.FI_Sim_Erg[3], nullptr);
    EXPECT_EQ(Sim.Busy_Stat[3], 0);
    // The damaged file is left exactly as it was written.
    EXPECT_EQ(ReadAll("Full.VXS"), bad);
  }

  // Each spoil writes one 32-bit value at a header offset or into a level index in the first or
  // second index block, leaving the rest of the good file intact.
  struct Spoil {
    size_t offset;
    int32_t value;
    const wchar_t *msg;
  } spoils[] = {
      {5284, -5, L"NEGATIVE LINE COUNT"},
      {5284, 1000000, L"FILE SHORTER THAN ITS LINE COUNT"},
      {5284, 0, L"SIM HAS ZERO LINES"},
      {5328, 200000000, L"INCORRECT NUMBER OF GND STATE"},
      {3172, 30, L"CONSTANT COUNT OUT OF RANGE"},
      {5328, -1, L"LEVEL ENERGY COUNT OUT OF RANGE"},
      {5328, 0, L"LEVEL ENERGY COUNT OUT OF RANGE"},
      {5324, -9, L"COVARIANCE SIZE OUT OF RANGE"},
      {5316, 999, L"DERIVATIVE COUNT OUT OF RANGE"},
      {b_idx0, kErgSz, L"LEVEL INDEX OUT OF RANGE"},
      {b_idx1 + 4, -1, L"LEVEL INDEX OUT OF RANGE"},
  };
  // At offset 5284, the line count, a negative count, zero and a count far beyond the file's size
  // each draw their own message. The index entries show the accepted range ends below kErgSz:
  // kErgSz and -1 are both refused.
  for (const Spoil &c : spoils) {
    SCOPED_TRACE(testing::Message() << "spoil at " << c.offset);
    std::vector<unsigned char> bad = good;
    PutLE<int32_t>(bad, c.offset, c.value);
    WriteAll("Full.VXS", bad);
    ResetSets();
    wcscpy(Sim.Dsp_TFlnm[3], L"Full");
    BoxRecorder boxes;
    EXPECT_FALSE(SimFIReadVXS(3, &Sim, FALSE, TRUE));
    EXPECT_TRUE(boxes.Saw(c.msg));
    EXPECT_EQ(Sim.FI_Lines[3], 0);
    EXPECT_EQ(ReadAll("Full.VXS"), bad);
  }

  // A fit state other than the five fits ("GND ONLY" .. "EXC CD", 0 to 4),
  // which no run writes, loads nothing; 0 and 4 load.
  for (int16_t fit_state : {-1, 5, 7, 32767, 0, 4}) {
    // The 16-bit fit state at 5448 is overwritten. The values -1, 5, 7 and 32767 are refused with
    // a box naming the value, while 0 and 4 load all n lines and keep the state.
    SCOPED_TRACE(testing::Message() << "fit state " << fit_state);
    std::vector<unsigned char> file = good;
    PutLE<int16_t>(file, 5448, fit_state);
    WriteAll("Full.VXS", file);
    ResetSets();
    wcscpy(Sim.Dsp_TFlnm[3], L"Full");
    BoxRecorder boxes;
    bool known = fit_state >= 0 && fit_state <= 4;
    EXPECT_EQ(SimFIReadVXS(3, &Sim, FALSE, TRUE), known ? TRUE : FALSE);
    EXPECT_EQ(boxes.Saw(L"FIT STATE [" + std::to_wstring(fit_state) + L"] OUT OF RANGE [0 TO 4]"), !known);
    EXPECT_EQ(Sim.FI_Lines[3], known ? n : 0);
    if (known) {
      EXPECT_EQ(Sim.Fit_State[3], fit_state);
    }
  }
}

// Global because ShellGui.StatusText takes a plain function; RecordStatus stores each call as
// "part|text", e.g. "3|..." for part 3.
std::vector<std::wstring> status_texts;
void RecordStatus(int part, const TCHAR *text) { status_texts.push_back(std::to_wstring(part) + L"|" + text); }

// Partition sums at 296 K for every isotopologue of each molecule among the
// set's lines: the set has sums when any of them has; the first line's
// molecule is the set's own, whose reference sums are kept. An isotopologue
// without sums keeps a reference sum of 0 (its lines get no ratio) and is
// named in the status bar with its molecule; a first line outside the tables
// is warned about, and the other molecules keep their sums.
TEST_F(VxsFileTest, HitranPartitionSums) {
  // Labels hold molecule*10 + isotopologue, as HT_Tip_MolNum is expected to be label/10: 131 is
  // molecule 13, isotopologue 1.
  struct Case {
    short label[3];
    BOOL tip;
    const wchar_t *warning;
    const wchar_t *status;
  } cases[] = {
      {{131, 131, 131}, TRUE, nullptr, nullptr},  // OH: three isotopologues, all answer
      {{121, 121, 121}, TRUE, nullptr,
       L"3|[A] SIM [Ht] - SIM=[0] HT NUM=[12] ISO=[2] - TIP(Q) FUNCTION NOT FOUND | INVALID: NO QT RATIO"},
      {{261, 261, 261}, FALSE, L"[A] SIM [Ht]\n\nSIM=[0] HT NUM=[26] ISO=[1]\n\nTIP(Q) FUNCTION NOT FOUND | INVALID", nullptr},
      {{261, 51, 51}, TRUE, L"[A] SIM [Ht]\n\nSIM=[0] HT NUM=[26] ISO=[1]\n\nTIP(Q) FUNCTION NOT FOUND | INVALID", nullptr},
      {{131, 141, 121}, TRUE, nullptr,
       L"3|[A] SIM [Ht] - SIM=[0] HT NUM=[12] ISO=[2] HT NUM=[14] ISO=[2] - TIP(Q) FUNCTION NOT FOUND | INVALID: NO "
       L"QT RATIO"},
  };
  ShellGui.StatusText = RecordStatus;
  // The hook answers only at 296 K and, for molecules 12 and 14, fails above isotopologue 1. Its
  // answer of 100*mol+iso shows where each stored sum came from, e.g. 1303 for molecule 13,
  // isotopologue 3.
  SimHooks.HTTipFunc = [](short mol, double temp, short iso, double *qt) -> BOOL {
    if (temp != 296.0 || ((mol == 12 || mol == 14) && iso > 1)) return FALSE;
    *qt = 100.0 * mol + iso;
    return TRUE;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.label[0] << " " << c.label[1] << " " << c.label[2]);
    // The hook is kept across ResetSets and put back, so every case reads with it installed.
    auto hook = SimHooks.HTTipFunc;
    ResetSets();
    SimHooks.HTTipFunc = hook;
    BuildSet(0, 3, OPT_HT, L"Ht");
    for (LONG i = 0; i < 3; i++) Sim.HT_Mol_Lbl[0][i] = c.label[i];
    ASSERT_TRUE(SimFIWriteVXS(0, &Sim));
    BoxRecorder boxes;
    status_texts.clear();
    ASSERT_TRUE(SimFIReadVXS(0, &Sim, FALSE, TRUE));
    ASSERT_EQ(Sim.HT_Mol_Lbl[0][0], c.label[0]);
    // All-131 and mixed sets get sums, and all-121 still has sums from isotopologue 1 though
    // isotopologue 2 fails. With 261 first and nothing else there are none, but with 51 lines
    // after it the set still has sums.
    EXPECT_EQ(Sim.HT_Tip_Stat[0], c.tip);
    bool named = false;
    // When a case has no status text, named stays false, so any recorded text is allowed only if
    // it differs from every expected one.
    for (const std::wstring &t : status_texts) named = named || (c.status && t == c.status);
    EXPECT_EQ(named, c.status != nullptr);
    // The set's molecule number comes from the first line even when, as with 261, its sums cannot
    // be found.
    EXPECT_EQ(Sim.HT_Tip_MolNum[0], c.label[0] / 10);
    EXPECT_EQ(Sim.HT_SelfFixLines[0], 1);
    if (c.warning) {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text, c.warning);
    } else {
      EXPECT_TRUE(boxes.Boxes().empty());
    }
    // Molecule 13's third isotopologue gives 1303. For molecule 12, isotopologue 1 gives 1201 and
    // the failing isotopologue 2 keeps 0.
    if (c.label[0] == 131) { EXPECT_EQ(Sim.HT_Tip_QTRef[0][2], 1303.0); }  // the set's own molecule
    if (c.label[0] == 121) {
      EXPECT_EQ(Sim.HT_Tip_QTRef[0][0], 1201.0);
      EXPECT_EQ(Sim.HT_Tip_QTRef[0][1], 0.0);
    }
  }
  // Unhooked so later tests do not append to status_texts.
  ShellGui.StatusText = nullptr;
}

// The set is written with 6 derivatives per line; flagging one more constant makes the header
// claim 7. The read then loads the rest with one Info box instead of refusing the file.
TEST_F(VxsFileTest, WrongDerivativeCountLoadsWithoutDerivatives) {
  BuildSet(0, 3, OPT_DVS | OPT_WIDTH, L"Dvs");
  SetImage before = Snap(0);
  ASSERT_TRUE(SimFIWriteVXS(0, &Sim));
  std::vector<unsigned char> f = ReadAll("Dvs.VXS");
  PutLE<int32_t>(f, 1316 + 4 * 2, 1);  // one more flagged constant than derivatives stored
  WriteAll("Dvs.VXS", f);
  ResetSets();
  // The set is first filled with 2 lines of derivatives, so the nullptr check shows the read drops
  // them rather than keeping the earlier array.
  BuildSet(0, 2, OPT_DVS, L"Dvs");  // derivatives of an earlier set must not stay
  BoxRecorder boxes;
  ASSERT_TRUE(SimFIReadVXS(0, &Sim, FALSE, TRUE));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, L"Info");
  EXPECT_EQ(boxes.Boxes()[0].text, L"[A] SIM [Dvs]\n\nNUMBER OF DERIVATIVES INCORRECT - [6]!=[7]\n\nCONTINUING");
  EXPECT_EQ(Sim.Dvs_Stat[0], 0);
  EXPECT_EQ(Sim.FI_Dev[0], nullptr);
  // The blocks behind the derivatives are read from the right place.
  EXPECT_EQ(Snap(0).lor, before.lor);
  // Matching width blocks show the read still steps over the stored derivative bytes when it
  // discards them.
  EXPECT_EQ(Snap(0).gau, before.gau);
}

// A set with no file name and a name with no file both fail without any box.
TEST_F(VxsFileTest, MissingFilesAndTheParentFolder) {
  {
    BoxRecorder boxes;
    EXPECT_FALSE(SimFIReadVXS(0, &Sim, FALSE, TRUE));  // "NoName": silent
    EXPECT_TRUE(boxes.Boxes().empty());
    wcscpy(Sim.Dsp_TFlnm[0], L"Nowhere");
    EXPECT_FALSE(SimFIReadVXS(0, &Sim, FALSE, TRUE));
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  // A file moved to the folder above work is still found by name and loaded.
  BuildSet(5, 3, 0, L"Above");
  ASSERT_TRUE(SimFIWriteVXS(5, &Sim));
  fs::rename(dir.Work() / "Above.VXS", dir.Parent() / "Above.VXS");
  ResetSets();
  wcscpy(Sim.Dsp_TFlnm[5], L"Above");
  ASSERT_TRUE(SimFIReadVXS(5, &Sim, FALSE, TRUE));
  EXPECT_EQ(Sim.FI_Lines[5], 3);
  // Written back to the working folder, not above.
  Sim.FI_Sim_Itn[5][0] = 42.0f;
  ASSERT_TRUE(SimFIWriteVXS(5, &Sim));
  // The write lands in the working folder, and both copies have the same size because the line
  // count did not change.
  EXPECT_TRUE(fs::exists(dir.Work() / "Above.VXS"));
  EXPECT_EQ(fs::file_size(dir.Parent() / "Above.VXS"), fs::file_size(dir.Work() / "Above.VXS"));
}

TEST_F(VxsFileTest, BusyAndKeptAssignmentsAreToldApart) {
  BuildSet(6, 3, 0, L"Keep");
  ASSERT_TRUE(SimFIWriteVXS(6, &Sim));
  SetImage before = Snap(6);
  SimReadOutcome outcome = SIM_READ_LOADED;

  // A busy set still returns TRUE; only the outcome tells it apart from a load.
  Sim.Busy_Stat[6] = 1;
  EXPECT_TRUE(SimFIReadVXSEx(6, &Sim, FALSE, TRUE, &outcome));
  EXPECT_EQ(outcome, SIM_READ_BUSY);
  Sim.Busy_Stat[6] = 0;

  // Marking the assignments modified and editing an experimental frequency makes the read ask
  // first; 999.0 shows whether memory was replaced.
  Sim.FI_AsnMod_Stat[6] = 1;
  Sim.FI_Exp_Erg[6][0] = 999.0;
  {
    BoxRecorder boxes;
    // IDNO answers the first box; the second, the notice, gets the default IDOK.
    boxes.Answer(IDNO);  // PRESERVE
    EXPECT_TRUE(SimFIReadVXSEx(6, &Sim, FALSE, TRUE, &outcome));
    EXPECT_EQ(outcome, SIM_READ_KEPT);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"[G] SIM [Keep]\n\nSIM HAS MODIFIED JKK ASNs\n\nREMOVE [YES] | PRESERVE [NO]?");
    EXPECT_EQ(boxes.Boxes()[1].text, L"[G] SIM [Keep] NOT OVERWRITTEN & ASN PRESERVED");
    // Preserving keeps the edited value and still clears the busy flag.
    EXPECT_EQ(Sim.FI_Exp_Erg[6][0], 999.0);
    EXPECT_EQ(Sim.Busy_Stat[6], 0);
  }
  {
    BoxRecorder boxes;
    // Removing reloads the file, so the experimental block matches the snapshot again.
    boxes.Answer(IDYES);  // REMOVE
    EXPECT_TRUE(SimFIReadVXSEx(6, &Sim, FALSE, TRUE, &outcome));
    EXPECT_EQ(outcome, SIM_READ_LOADED);
    EXPECT_EQ(Snap(6).exp, before.exp);
  }
}

TEST_F(VxsFileTest, FailedWriteKeepsTheOldFile) {
  BuildSet(0, 3, 0, L"Stay");
  ASSERT_TRUE(SimFIWriteVXS(0, &Sim));
  std::vector<unsigned char> old = ReadAll("Stay.VXS");
  // Counted before the blocking folder is made, so afterwards exactly one more entry, that folder,
  // may exist.
  size_t files_before = std::distance(fs::directory_iterator(dir.Work()), fs::directory_iterator());
  // A folder in place of the target cannot be replaced by the new file.
  fs::create_directory(dir.Work() / "Blocked.VXS");
  wcscpy(Sim.Dsp_TFlnm[0], L"Blocked");
  // The modified flag is set first, so the check below shows a failed write leaves it set for a
  // later save.
  Sim.FI_VXSMod_Stat[0] = 1;
  BoxRecorder boxes;
  EXPECT_FALSE(SimFIWriteVXS(0, &Sim));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"[A] SIM [Blocked]\n\nFAILED TO WRITE VXS FILE\n\nABORTING");
  EXPECT_EQ(Sim.FI_VXSMod_Stat[0], 1);
  EXPECT_TRUE(fs::is_directory(dir.Work() / "Blocked.VXS"));
  // The earlier file is untouched byte for byte.
  EXPECT_EQ(ReadAll("Stay.VXS"), old);
  // No temporary file is left behind.
  EXPECT_EQ((size_t)std::distance(fs::directory_iterator(dir.Work()), fs::directory_iterator()), files_before + 1);
  // A name with folder parts is not written at all.
  wcscpy(Sim.Dsp_TFlnm[0], L"../Escape");
  EXPECT_FALSE(SimFIWriteVXS(0, &Sim));
  EXPECT_FALSE(fs::exists(dir.Parent() / "Escape.VXS"));
}

// The header's file names are taken only as bare names.
TEST_F(VxsFileTest, HeaderFileNamesWithFoldersAreRefused) {
  // Both assignment names with folder parts are written into the header. After a reset, the read
  // must ignore them, keeping the set's "SimA.asn" and leaving the quadrupole name at "QuadA.asn".
  BuildSet(0, 3, 0, L"Names");
  wcscpy(Sim.Asn_TFlnm[0], L"../../etc/evil.asn");
  wcscpy(Quad.Asn_TFlnm[0], L"../../etc/evil.qasn");
  ASSERT_TRUE(SimFIWriteVXS(0, &Sim));
  ResetSets();
  wcscpy(Sim.Dsp_TFlnm[0], L"Names");
  wcscpy(Sim.Asn_TFlnm[0], L"SimA.asn");
  ASSERT_TRUE(SimFIReadVXS(0, &Sim, FALSE, TRUE));
  EXPECT_STREQ(Sim.Asn_TFlnm[0], L"SimA.asn");
  EXPECT_STREQ(Quad.Asn_TFlnm[0], L"QuadA.asn");
}

// The set's quadrupole file name, spin and couplings travel in the header; a
// load records the per-line fit values for the fit record, takes its Voigt
// dialog switch from the file and ends the unity-intensity mode.
TEST_F(VxsFileTest, QuadrupoleAndFitRecordsFollowTheFile) {
  // Writes set 1 with line-fit blocks and quadrupole values: a spin of 2.5 and couplings for two
  // states of three values each.
  BuildSet(1, 4, OPT_NLLSF, L"Hyper");
  wcscpy(Quad.Asn_TFlnm[1], L"HyperB.asn");
  Quad.NSpin_1st[1] = 2.5;
  const double eqq[2][3] = {{-1.5, 0.25, 1.25}, {-2.0, 0.5, 1.5}};
  std::memcpy(Quad.eQq_1st[1], eqq, sizeof eqq);
  ASSERT_TRUE(SimFIWriteVXS(1, &Sim));
  ResetSets();
  wcscpy(Sim.Dsp_TFlnm[1], L"Hyper");
  // Unity mode is switched on before reading, so the 0 afterwards shows the read ends it.
  Lsf.ItnUnity_Stat[1] = 1;
  ASSERT_TRUE(SimFIReadVXS(1, &Sim, FALSE, TRUE));
  EXPECT_STREQ(Quad.Asn_TFlnm[1], L"HyperB.asn");
  EXPECT_EQ(Quad.NSpin_1st[1], 2.5);
  for (int st = 0; st < 2; st++)
    for (int k = 0; k < 3; k++) EXPECT_EQ(Quad.eQq_1st[1][st][k], eqq[st][k]) << st << " " << k;
  EXPECT_EQ(Lsf.VoigtDialog_Stat[1], 1);
  // FI_Lines_Save records the 4 lines loaded.
  EXPECT_EQ(Lsf.FI_Lines_Save[1], 4);
  EXPECT_EQ(Lsf.ItnUnity_Stat[1], 0);
  // Read by the rotor road (qor_stat), the header's quadrupole values are not taken.
  Quad.NSpin_1st[1] = 1.0;
  // TRUE as the third argument reads by the rotor road; the spin of 1.0 set beforehand survives
  // it.
  ASSERT_TRUE(SimFIReadVXS(1, &Sim, TRUE, TRUE));
  EXPECT_EQ(Quad.NSpin_1st[1], 1.0);
}

TEST_F(VxsFileTest, FixSetsAreWrittenUnshiftedAndHitranInCm) {
  // Static so the capture-free lambda given to SimHooks.SimHTUnitsChange can record into it.
  static std::vector<std::pair<short, BOOL>> unit_calls;
  unit_calls.clear();
  BuildSet(0, 4, OPT_HT, L"Fix");
  SimHooks.SimHTUnitsChange = [](short set, BOOL cm) { unit_calls.push_back({set, cm}); };
  // One applied fix set over lines 1 and 3 (both assigned).
  OneFixSet(0, {1, 3});
  Sim.FI_CD_FixSel_Stat[0][0] = 1;
  CombDiffFixRestore(0, 0);
  std::vector<double> shifted = Snap(0).erg;
  ASSERT_NE(shifted[1], LineFrq(1));
  ASSERT_TRUE(SimFIWriteVXS(0, &Sim));
  EXPECT_EQ(Snap(0).erg, shifted);
  std::vector<unsigned char> f = ReadAll("Fix.VXS");
  double stored;
  std::memcpy(&stored, &f[13344 + 8], 8);
  EXPECT_EQ(stored, LineFrq(1));
  // Exactly two unit changes: to cm (TRUE) before writing and back (FALSE) after.
  ASSERT_EQ(unit_calls.size(), 2u);
  EXPECT_EQ(unit_calls[0], std::make_pair((short)0, (BOOL)TRUE));
  EXPECT_EQ(unit_calls[1], std::make_pair((short)0, (BOOL)FALSE));
}

// With nothing modified, the save step returns TRUE without asking.
TEST_F(VxsFileTest, SaveStepBeforeTheWorkIsSaved) {
  {
    BoxRecorder boxes;
    EXPECT_TRUE(SimFIUpdateVXS());
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  BuildSet(1, 3, 0, L"Upd");
  Sim.FI_VXSMod_Stat[1] = 1;
  Sim.FI_VXSMod_Stat[2] = 1;  // no lines: unmarked, not listed
  {
    BoxRecorder boxes;
    // Cancel returns FALSE, back to the program. The box lists only set B, and set 2's flag, which
    // had no lines, is cleared.
    boxes.Answer(IDCANCEL);
    EXPECT_FALSE(SimFIUpdateVXS());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              L"SIMS MODIFIED\n   [B] SIM [Upd]\n\n\nUPDATE ALL [YES] | UPDATE NONE [NO] | RETURN TO PROGRAM [CANCEL]?");
    EXPECT_EQ(Sim.FI_VXSMod_Stat[2], 0);
  }
  {
    BoxRecorder boxes;
    // NO goes on without writing: the flag stays and no file appears.
    boxes.Answer(IDNO);
    EXPECT_TRUE(SimFIUpdateVXS());
    EXPECT_EQ(Sim.FI_VXSMod_Stat[1], 1);
    EXPECT_FALSE(fs::exists(dir.Work() / "Upd.VXS"));
  }
  {
    BoxRecorder boxes;
    // YES writes Upd.VXS and clears the flag.
    boxes.Answer(IDYES);
    EXPECT_TRUE(SimFIUpdateVXS());
    EXPECT_EQ(Sim.FI_VXSMod_Stat[1], 0);
    EXPECT_TRUE(fs::exists(dir.Work() / "Upd.VXS"));
  }
  // A cancelled assignment save does not let the exit go on silently.
  static int asn_saves;
  // Static for the capture-free hook, which counts each call and returns FALSE as a cancelled save
  // would.
  asn_saves = 0;
  SimHooks.AsnFileWin95 = [](short, short, const TCHAR *, TCHAR *, HWND) -> BOOL {
    asn_saves++;
    return FALSE;
  };
  Sim.FI_AsnMod_Stat[1] = 1;
  {
    BoxRecorder boxes;
    // YES to the first box updates all assignment files, and the hook fails. The second box,
    // holding "ASN FILE NOT SAVED", gets NO, which returns to the program, so the step returns
    // FALSE and the flag stays.
    boxes.Answer(IDYES);
    boxes.Answer(IDNO);  // return to the program
    EXPECT_FALSE(SimFIUpdateVXS());
    EXPECT_EQ(asn_saves, 1);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              L"ASN FILES MODIFIED\n   [B] SIM [Upd]\n\n\nUPDATE ALL [YES] | UPDATE NONE [NO] | RETURN TO PROGRAM [CANCEL]?");
    EXPECT_NE(boxes.Boxes()[1].text.find(L"ASN FILE NOT SAVED"), std::wstring::npos);
    EXPECT_EQ(Sim.FI_AsnMod_Stat[1], 1);
  }
}

}  // namespace
