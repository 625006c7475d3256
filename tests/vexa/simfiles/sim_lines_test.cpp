// Line arrays of a set: emptying, adding and deleting lines, sorting with every
// parallel array and the line numbers kept elsewhere, counting and clearing
// assignments.
#include <cmath>
#include <random>

#include "tests/support/heapsort_reference.h"
#include "tests/vexa/simfiles/sim_fixture.h"
#include "tests/vexa/simfiles/sim_test_util.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/records/dsp.h"

namespace {

class SimLinesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSets(); }
  void TearDown() override { ResetSets(); }
};

TEST_F(SimLinesTest, EmptyingKeepsSettings) {
  BuildSet(1, 5, OPT_ALL, L"Full");
  Sim.Dsp_Stat[1] = 1;
  Sim.Dsp_Scalar[1] = 2.5;
  Sim.HT_Air_Temp[1] = 250.0;
  Sim.Jkk_QN_Stat[1] = 1;
  static std::vector<std::wstring> texts;
  texts.clear();
  auto old = ShellGui.StatusText;
  ShellGui.StatusText = [](int part, const TCHAR *t) { texts.push_back(std::to_wstring(part) + L":" + t); };
  EXPECT_TRUE(SimFIFreeVXS(1, &Sim, TRUE));
  ShellGui.StatusText = old;
  EXPECT_EQ(Sim.FI_Lines[1], 0);
  EXPECT_EQ(Sim.FI_Sim_Erg[1], nullptr);
  EXPECT_EQ(Sim.FI_Dev[1], nullptr);
  EXPECT_EQ(Sim.HT_Mol_Lbl[1], nullptr);
  EXPECT_EQ(Sim.FI_AreaPeak_FAry[1], nullptr);
  EXPECT_EQ(Sim.Dsp_Stat[1], 0);
  EXPECT_EQ(Sim.HT_Global_Stat[1], 0);
  EXPECT_EQ(Sim.Dsp_Scalar[1], 2.5);
  EXPECT_EQ(Sim.HT_Air_Temp[1], 250.0);
  EXPECT_EQ(Sim.Jkk_QN_Stat[1], 1);
  EXPECT_STREQ(Sim.Dsp_TFlnm[1], L"Full");
  EXPECT_NE(Sim.FI_CovMat[1], nullptr);  // kept
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], L"3:[B] SIM [Full] RESOURCES FREED");
}

TEST_F(SimLinesTest, AddingTheFirstLineStartsASetBuiltByHand) {
  Dsp.Init_FrqAbs = 12345.5;
  EXPECT_TRUE(SimFIAddDelLineVXS(TRUE, TRUE, 0, &Sim, FALSE));
  EXPECT_EQ(Sim.FI_Lines[0], 1);
  EXPECT_STREQ(Sim.Version_TStr[0], L"VIB");
  EXPECT_EQ(Sim.Dsp_Intercept[0], 12345.5);
  EXPECT_EQ(Sim.FI_BT_Lbl[0][0], 'N');
  for (int k = 0; k < 6; k++) EXPECT_EQ(Sim.FI_Jkk_Lbl[0][k], 0);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][0], 0.0);
  EXPECT_EQ(Sim.FI_Exp_Unc[0][0], 0.0f);
  EXPECT_EQ(Sim.FI_AreaPeak_FAry[0][1][0], 0.0f);
}

// Every array a set carries grows with an added line, so that a sort after it
// keeps each value with its line.
TEST_F(SimLinesTest, AddedLineGrowsEveryArrayAndSortsWithThem) {
  BuildSet(2, 4, OPT_ALL & ~OPT_ONESTATE, L"Grow");
  ASSERT_TRUE(SimFIAddDelLineVXS(TRUE, TRUE, 2, &Sim, FALSE));
  LONG n = Sim.FI_Lines[2];
  ASSERT_EQ(n, 5);
  LONG dvs = SimFIDvsNo(2, &Sim);
  // The new line is last and cleared; give it the lowest frequency and sort.
  EXPECT_EQ(Sim.FI_Dev[2][dvs * 4], 0.0);
  EXPECT_EQ(Sim.FI_Erg_Idx[2][0][4], 0);
  EXPECT_EQ(Sim.HT_Air_Gamma[2][4], 0.0f);
  EXPECT_EQ(Sim.FI_Gau_FWHM[2][4], 0.1f);
  EXPECT_EQ(Sim.FI_LS_VarStat[2][5 * 4 + 4], 0);
  Sim.FI_Sim_Erg[2][4] = 1.0;
  Sim.FI_Dev[2][dvs * 4 + 1] = -7.0;
  Sim.HT_Mol_Lbl[2][4] = 99;
  Sim.FI_Erg_Idx[2][0][4] = 6;
  ASSERT_TRUE(SimFISort(2, &Sim));
  EXPECT_EQ(Sim.FI_Sim_Erg[2][0], 1.0);
  EXPECT_EQ(Sim.FI_BT_Lbl[2][0], 'N');
  EXPECT_EQ(Sim.FI_Dev[2][1], -7.0);
  EXPECT_EQ(Sim.HT_Mol_Lbl[2][0], 99);
  EXPECT_EQ(Sim.FI_Erg_Idx[2][0][0], 6);
  // The old lines follow in their order.
  for (LONG i = 1; i < n; i++) {
    EXPECT_EQ(Sim.FI_Sim_Erg[2][i], LineFrq(i - 1));
    EXPECT_EQ(Sim.FI_Jkk_Lbl[2][6 * i], (short)(i - 1));
    EXPECT_EQ(Sim.FI_Dev[2][dvs * i], 0.001 * (double)(dvs * (i - 1)) + 1.0);
  }
}

// Reverses a built set and sorts it back: every array, grouped ones included,
// must come back to the built order; fix-set members and saved intensities
// follow their lines.
TEST_F(SimLinesTest, SortKeepsEveryArrayWithItsLine) {
  const LONG n = 6;
  BuildSet(3, n, OPT_ALL, L"Sort");
  DAlloc1Dim(&Sim.FI_Sim_ItnSave[3], n);
  Sim.FI_Sim_ItnSave_Sz[3] = n;
  for (LONG i = 0; i < n; i++) Sim.FI_Sim_ItnSave[3][i] = 100.0 + (double)i;
  SetImage sorted = Snap(3);
  // Reverse every per-line array by hand.
  auto rev = [&](auto *p, LONG w) {
    if (!p) return;
    for (LONG i = 0; i < n / 2; i++)
      for (LONG k = 0; k < w; k++) std::swap(p[i * w + k], p[(n - 1 - i) * w + k]);
  };
  short s = 3;
  rev(Sim.FI_Sim_Erg[s], 1); rev(Sim.FI_Exp_Erg[s], 1); rev(Sim.FI_Exp_Unc[s], 1); rev(Sim.FI_Sim_Itn[s], 1);
  rev(Sim.FI_ABC_RealAmp[s], 3); rev(Sim.FI_ABC_ImagAmp[s], 3); rev(Sim.FI_BT_Lbl[s], 1);
  rev(Sim.FI_Jkk_Lbl[s], 6); rev(Sim.FI_FM_Lbl[s], 2); rev(Sim.FI_Dev[s], SimFIDvsNo(s, &Sim));
  rev(Sim.FI_Erg_Idx[s][0], 1); rev(Sim.FI_Erg_Idx[s][1], 1); rev(Sim.FI_Gau_FWHM[s], 1);
  rev(Sim.FI_Lor_FWHM[s], 1); rev(Sim.FI_LS_VarStat[s], 5); rev(Sim.FI_LS_StdDev[s], 5);
  rev(Sim.HT_Air_Gamma[s], 1); rev(Sim.HT_Self_Gamma[s], 1); rev(Sim.HT_Air_Delta[s], 1);
  rev(Sim.HT_Temp_Gamma[s], 1); rev(Sim.HT_Mol_Lbl[s], 1); rev(Sim.FI_Sim_ItnSave[s], 1);
  for (LONG i = 0; i < n; i++) Sim.HT_Mol_Lbl[s][i] = (short)(n - 1 - i);  // tell lines apart
  // A fix set over the lines now at positions 0 and 2 (built lines 5 and 3).
  OneFixSet(s, {0, 2});

  ASSERT_TRUE(SimFISort(s, &Sim));
  SetImage back = Snap(s);
  sorted.mol = back.mol;
  ExpectSameSet(sorted, back);
  for (LONG i = 0; i < n; i++) {
    EXPECT_EQ(Sim.HT_Mol_Lbl[s][i], i);
    EXPECT_EQ(Sim.FI_Sim_ItnSave[s][i], 100.0 + (double)i);
    EXPECT_EQ(Sim.FI_SortIdx[s][i], n - i);  // 1-based old line of each position
  }
  EXPECT_EQ(Sim.FI_CD_FixSet_Idx[s][0][0], 5);
  EXPECT_EQ(Sim.FI_CD_FixSet_Idx[s][0][1], 3);
}

// Records of `width` elements moved as the reference order says: position j
// takes old line order[j] - 1.
template <typename T>
std::vector<T> Reordered(const std::vector<T> &v, LONG width, const std::vector<LONG> &order) {
  if (v.empty()) return v;
  std::vector<T> out(v.size());
  for (size_t j = 0; j < order.size(); j++)
    for (LONG k = 0; k < width; k++) out[j * width + k] = v[(size_t)(order[j] - 1) * width + k];
  return out;
}

// Frequency tables a re-sort meets: a small step from sorted (local swaps, all
// distinct), random, few values shared by many lines, sorted with ties, and a
// nearly sorted table with a few exact ties.
struct FrqKind {
  const char *name;
  double (*frq)(LONG i, std::mt19937 &gen);
};

const FrqKind kFrqKinds[] = {
    {"SmallStep", [](LONG i, std::mt19937 &g) { return LineFrq(i) + 25.0 * std::uniform_real_distribution<double>(0, 1)(g); }},
    {"Random", [](LONG, std::mt19937 &g) { return std::uniform_real_distribution<double>(0, 1e5)(g); }},
    {"FewValues", [](LONG, std::mt19937 &g) { return 1000.0 + (double)(g() % 5); }},
    {"SortedWithTies", [](LONG i, std::mt19937 &) { return 1000.0 + (double)(i / 4); }},
    {"SmallStepSomeTies",
     [](LONG i, std::mt19937 &g) { return i % 97 == 5 ? LineFrq(i - 1) : LineFrq(i) + 15.0 * std::uniform_real_distribution<double>(0, 1)(g); }},
};

// The re-sort against the heapsort order of the index library as first
// written, applied to every array by hand: every array, the index table, the
// fix-set members and the quadrupole assignments' line numbers must come out
// the same, equal frequencies included.
TEST_F(SimLinesTest, SortEqualsTheHeapsortOrderOnRandomSetsWithTies) {
  std::mt19937 gen(5);
  const short s = 6;
  for (unsigned opt : {(unsigned)OPT_ALL, OPT_ALL & ~OPT_ONESTATE, (unsigned)OPT_DVS})
    for (const FrqKind &kind : kFrqKinds)
      for (LONG n : {2, 16, 17, 300, 4000}) {
        SCOPED_TRACE(std::string(kind.name) + " n=" + std::to_string(n) + " opt=" + std::to_string(opt));
        ResetSets();
        BuildSet(s, n, opt, L"Ref");
        for (LONG i = 0; i < n; i++) Sim.FI_Sim_Erg[s][i] = kind.frq(i, gen);
        DAlloc1Dim(&Sim.FI_Sim_ItnSave[s], n);
        Sim.FI_Sim_ItnSave_Sz[s] = n;
        for (LONG i = 0; i < n; i++) Sim.FI_Sim_ItnSave[s][i] = 0.5 * (double)i;
        if (Sim.HT_Global_Stat[s])
          for (LONG i = 0; i < n; i++) {
            Sim.FI_Sim_HTFrq[s][i] = 2.0 * i;
            Sim.FI_Sim_HTItn[s][i] = 3.0f * (float)i;
            Sim.HT_Mol_Lbl[s][i] = (short)i;
          }
        // A fix set of three lines and two quadrupole assignments.
        const LONG fixed[3] = {0, n / 2, n - 1};
        OneFixSet(s, {fixed[0], fixed[1], fixed[2]});
        DAlloc1Dim(&Quad.Asn_TList[s], 10);
        Quad.Asn_Lns[s] = 2;
        Quad.Asn_TList[s][3] = (double)(n - 1);
        Quad.Asn_TList[s][8] = 1.0;

        SetImage before = Snap(s);
        std::vector<double> save(Sim.FI_Sim_ItnSave[s], Sim.FI_Sim_ItnSave[s] + n);
        std::vector<double> htfrq = Grab(Sim.FI_Sim_HTFrq[s], n);
        std::vector<float> htitn = Grab(Sim.FI_Sim_HTItn[s], n);
        std::vector<float> peak = Grab(Sim.FI_AreaPeak_FAry[s][0], n);
        const std::vector<LONG> order = ReferenceHeapOrder(before.erg);
        std::vector<LONG> new_pos(n);
        for (LONG j = 0; j < n; j++) new_pos[order[j] - 1] = j;

        SetImage want = before;
        want.erg = Reordered(before.erg, 1, order);
        want.exp = Reordered(before.exp, 1, order);
        want.unc = Reordered(before.unc, 1, order);
        want.itn = Reordered(before.itn, 1, order);
        want.re = Reordered(before.re, 3, order);
        want.im = Reordered(before.im, 3, order);
        want.bt = Reordered(before.bt, 1, order);
        want.jkk = Reordered(before.jkk, 6, order);
        want.fm = Reordered(before.fm, 2, order);
        want.dev = Reordered(before.dev, SimFIDvsNo(s, &Sim), order);
        want.idx0 = Reordered(before.idx0, 1, order);
        want.idx1 = Reordered(before.idx1, 1, order);
        want.gau = Reordered(before.gau, 1, order);
        want.lor = Reordered(before.lor, 1, order);
        want.var = Reordered(before.var, 5, order);
        want.sd = Reordered(before.sd, 5, order);
        want.air = Reordered(before.air, 1, order);
        want.self = Reordered(before.self, 1, order);
        want.delta = Reordered(before.delta, 1, order);
        want.temp = Reordered(before.temp, 1, order);
        want.mol = Reordered(before.mol, 1, order);

        ASSERT_TRUE(SimFISort(s, &Sim));
        ExpectSameSet(want, Snap(s));
        EXPECT_EQ(std::vector<LONG>(Sim.FI_SortIdx[s], Sim.FI_SortIdx[s] + n), order);
        EXPECT_EQ(std::vector<double>(Sim.FI_Sim_ItnSave[s], Sim.FI_Sim_ItnSave[s] + n), Reordered(save, 1, order));
        EXPECT_EQ(Grab(Sim.FI_Sim_HTFrq[s], n), Reordered(htfrq, 1, order));
        EXPECT_EQ(Grab(Sim.FI_Sim_HTItn[s], n), Reordered(htitn, 1, order));
        EXPECT_EQ(Grab(Sim.FI_AreaPeak_FAry[s][0], n), peak);  // not a sorted array
        for (int m = 0; m < 3; m++) EXPECT_EQ(Sim.FI_CD_FixSet_Idx[s][0][m], new_pos[fixed[m]]);
        EXPECT_EQ(Quad.Asn_TList[s][3], (double)new_pos[n - 1]);
        EXPECT_EQ(Quad.Asn_TList[s][8], (double)new_pos[1]);
        Quad.Asn_Lns[s] = 0;
        DFree1Dim(&Quad.Asn_TList[s]);
        if (HasFatalFailure() || HasFailure()) return;
      }
}

TEST_F(SimLinesTest, RepeatedSortsKeepTheHeapsortOrderOfEqualFrequencies) {
  // Steps of a trackbar: every line's frequency is a function of its group
  // and the step, written into the set in its present order; after each sort
  // the index table and the lines' order must be the heapsort's of the keys
  // as they stood. Steps alternate between the same two values (the order of
  // equal keys then repeats), move the groups without passing one another, or
  // make groups cross, tie or come apart; some tables hold NaNs.
  struct Pattern {
    const char *what;
    LONG n, groups;  // line i belongs to group (i * 7919) % groups
    int nan_every;   // 0: no NaN
    double cross;    // how far a step moves the groups relative to their spacing
  } patterns[] = {
      {"1,000 lines a frequency", 6000, 6, 0, 0.1},   {"groups of 30", 3000, 100, 0, 0.1},
      {"all equal", 500, 1, 0, 0.1},                   {"pairs", 1000, 500, 0, 0.1},
      {"groups that cross", 2000, 40, 0, 3.0},         {"groups of 3 with NaNs", 900, 300, 97, 0.1},
      {"distinct frequencies", 800, 800, 0, 0.1},      {"few lines", 17, 5, 0, 1.5},
  };
  std::mt19937 gen(9);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (const Pattern &p : patterns) {
    SCOPED_TRACE(p.what);
    ResetSets();
    BuildSet(3, p.n, 0);
    std::vector<double> base((size_t)p.groups), speed((size_t)p.groups);
    for (LONG g = 0; g < p.groups; g++) {
      base[(size_t)g] = 1000.0 + 10.0 * (double)g;
      speed[(size_t)g] = 10.0 * p.cross * (u(gen) - 0.5);
    }
    // The line's number travels with it in its intensity.
    for (LONG i = 0; i < p.n; i++) Sim.FI_Sim_Itn[3][i] = (float)i;
    for (int step = 0; step < 12; step++) {
      const double t = step < 6 ? (double)(step % 2) : (double)step;
      std::vector<double> key((size_t)p.n);
      std::vector<float> line_before(Sim.FI_Sim_Itn[3], Sim.FI_Sim_Itn[3] + p.n);
      for (LONG k = 0; k < p.n; k++) {
        const LONG i = (LONG)line_before[(size_t)k];
        const LONG g = (LONG)(((long long)i * 7919) % p.groups);
        double v = base[(size_t)g] + t * speed[(size_t)g];
        if (p.groups > 2 && step == 9) v = base[0];  // everything tied at once
        if (p.nan_every && i % p.nan_every == 0) v = std::nan("");
        key[(size_t)k] = v;
        Sim.FI_Sim_Erg[3][k] = v;
      }
      const std::vector<LONG> order = ReferenceHeapOrder(key);
      ASSERT_TRUE(SimFISort(3, &Sim)) << "step " << step;
      ASSERT_EQ(std::vector<LONG>(Sim.FI_SortIdx[3], Sim.FI_SortIdx[3] + p.n), order) << "step " << step;
      for (LONG k = 0; k < p.n; k++)
        ASSERT_EQ(Sim.FI_Sim_Itn[3][k], line_before[(size_t)order[(size_t)k] - 1]) << "step " << step << " at " << k;
    }
  }
}

TEST_F(SimLinesTest, SortOfFewerThanTwoLinesChangesNothing) {
  BuildSet(0, 1, 0);
  EXPECT_TRUE(SimFISort(0, &Sim));
  EXPECT_EQ(Sim.FI_SortIdx[0], nullptr);
}

TEST_F(SimLinesTest, DeletingTheSelectedLine) {
  BuildSet(4, 4, OPT_DVS | OPT_WIDTH, L"Del");
  LAlloc1Dim(&Sim.FI_QN_List_Ary[4], 5);
  Sim.FI_QN_List_Tot[4] = 3;
  Sim.FI_QN_List_Ary[4][1] = 2;
  Sim.FI_QN_List_Ary[4][2] = 1;

  Sim.FI_QN_List_Sel[4] = 0;  // row 0 stands for a new line
  EXPECT_TRUE(SimFIAddDelLineVXS(FALSE, FALSE, 4, &Sim, FALSE));
  EXPECT_EQ(Sim.FI_Lines[4], 4);

  Sim.FI_QN_List_Sel[4] = 2;  // line 1
  EXPECT_TRUE(SimFIAddDelLineVXS(FALSE, FALSE, 4, &Sim, FALSE));
  ASSERT_EQ(Sim.FI_Lines[4], 3);
  LONG dvs = SimFIDvsNo(4, &Sim);
  LONG kept[3] = {0, 2, 3};
  for (LONG i = 0; i < 3; i++) {
    EXPECT_EQ(Sim.FI_Sim_Erg[4][i], LineFrq(kept[i]));
    EXPECT_EQ(Sim.FI_Lor_FWHM[4][i], 0.2f * (float)(kept[i] + 1));
    EXPECT_EQ(Sim.FI_Dev[4][dvs * i], 0.001 * (double)(dvs * kept[i]) + 1.0);
  }
}

TEST_F(SimLinesTest, DeletingTheOnlyLineEmptiesTheSet) {
  BuildSet(5, 1, 0, L"One");
  LAlloc1Dim(&Sim.FI_QN_List_Ary[5], 5);
  Sim.FI_QN_List_Tot[5] = 2;
  Sim.FI_QN_List_Ary[5][1] = 0;
  Sim.FI_QN_List_Sel[5] = 1;
  EXPECT_TRUE(SimFIAddDelLineVXS(FALSE, FALSE, 5, &Sim, TRUE));
  EXPECT_EQ(Sim.FI_Lines[5], 0);
  EXPECT_EQ(Sim.FI_Sim_Erg[5], nullptr);
  EXPECT_TRUE(SimFIAddDelLineVXS(FALSE, FALSE, 5, &Sim, TRUE));  // empty set: nothing
}

TEST_F(SimLinesTest, AllocationFailureEmptiesTheSetWithAMessage) {
  BuildSet(6, 3, 0, L"Big");
  BoxRecorder boxes;
  TypedArraySetFailLimit(1);
  BOOL ok = SimFIAddDelLineVXS(TRUE, TRUE, 6, &Sim, FALSE);
  TypedArraySetFailLimit(0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Sim.FI_Lines[6], 0);
  EXPECT_TRUE(boxes.Saw(L"SimFIAddDelLineVXS()/FI_Sim_Erg/FI_Exp_Erg/FI_Exp_Unc/FI_Sim_Itn/FI_BT_Lbl/FI_Jkk_Lbl/...\n\n"
                        L"CORE ALLOCATION ERROR"));
}

TEST_F(SimLinesTest, CountingAssignments) {
  BuildSet(0, 4, 0);
  for (LONG i = 0; i < 4; i++) Sim.FI_Exp_Erg[0][i] = 0.0;
  Sim.FI_AsnMod_Stat[0] = 0;
  EXPECT_TRUE(SimFIAsnCalc(0, FALSE, FALSE));
  EXPECT_EQ(Sim.FI_AsnLns[0], 0);
  EXPECT_EQ(Sim.FI_OmC[0], 0.0f);
  EXPECT_EQ(Sim.FI_AsnMod_Stat[0], 1);
  Sim.FI_Exp_Erg[0][1] = Sim.FI_Sim_Erg[0][1] + 0.3;
  Sim.FI_Exp_Erg[0][3] = Sim.FI_Sim_Erg[0][3] - 0.4;
  EXPECT_TRUE(SimFIAsnCalc(0, FALSE, FALSE));
  EXPECT_EQ(Sim.FI_AsnLns[0], 2);
  EXPECT_NEAR(Sim.FI_OmC[0], std::sqrt((0.09 + 0.16) / 2.0), 1e-6);
}

TEST_F(SimLinesTest, ClearingAssignments) {
  struct Case {
    BOOL prompt, modified;
    int answer;
    BOOL result, cleared;
    const wchar_t *question;
  } cases[] = {
      {TRUE, FALSE, IDNO, TRUE, FALSE, L"[A] SIM [Clr]\n\nCLEAR JKK ASNs IN MEMORY [YES] | ABORT [NO]?"},
      {TRUE, TRUE, IDYES, TRUE, TRUE, L"[A] SIM [Clr]\n\nCLEAR JKK ASNs IN MEMORY [YES] | ABORT [NO]?"},
      {FALSE, TRUE, IDNO, FALSE, FALSE, L"[A] SIM [Clr]\n\nSIM HAS MODIFIED JKK ASNs\n\nOVERWRITE [YES] | ABORT [NO]?"},
      {FALSE, TRUE, IDYES, TRUE, TRUE, L"[A] SIM [Clr]\n\nSIM HAS MODIFIED JKK ASNs\n\nOVERWRITE [YES] | ABORT [NO]?"},
      {FALSE, FALSE, IDNO, TRUE, TRUE, nullptr},
  };
  for (const Case &c : cases) {
    ResetSets();
    BuildSet(0, 4, 0, L"Clr");
    Sim.FI_AsnMod_Stat[0] = c.modified;
    BoxRecorder boxes;
    boxes.Answer(c.answer);
    EXPECT_EQ(SimFIAsnCalc(0, TRUE, c.prompt), c.result);
    if (c.question) {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text, c.question);
    } else {
      EXPECT_TRUE(boxes.Boxes().empty());
    }
    EXPECT_EQ(Sim.FI_AsnLns[0], c.cleared ? 0 : 2);
    EXPECT_EQ(Sim.FI_Exp_Erg[0][1] == 0.0, (bool)c.cleared);
  }
}

}  // namespace
