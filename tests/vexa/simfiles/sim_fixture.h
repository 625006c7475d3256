// Builds simulation sets in Sim for the tests: every line carries values
// derived from its number, so that a test can tell after a sort, a write or a
// load whether each array still belongs to its line.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/thread.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/lsf.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/comb_diff.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"
#include "support/sim_read_lock.h"

// Optional content of a built set.
enum SetOpt : unsigned {
  // Each bit switches on one optional part of a built set. OPT_IMAG has an effect only together
  // with OPT_AMP.
  OPT_AMP = 1u << 0,
  OPT_IMAG = 1u << 1,
  OPT_FM = 1u << 2,
  OPT_DVS = 1u << 3,
  OPT_RTEMP = 1u << 4,
  OPT_ONESTATE = 1u << 5,
  OPT_COV = 1u << 6,
  OPT_WIDTH = 1u << 7,
  OPT_NLLSF = 1u << 8,
  OPT_HT = 1u << 9,
  // This is all ten bits, 1023.
  OPT_ALL = (1u << 10) - 1
};

// The flagged constants sit at parameter indices 0, 1 and 11 of each state. The same count becomes
// FI_Dvs_No.
constexpr LONG kDvsPerState = 3;  // flagged constants per state: A, B and DJ
// This is the length of each energy vector. The line indices (i + st) % 7 always stay inside it.
constexpr LONG kErgSz = 7;

// Empties every set and brings its per-set members back to start values.
inline void ResetSets() {
  TestSimReadLock();
  SimHooks = SIMHOOKS{};
  for (short s = 0; s < SIM_SETS; s++) {
    // Freeing the set leaves the covariance matrix in place, so it and the other side arrays are
    // freed one by one below.
    SimFIFreeVXS(s, &Sim, FALSE);
    DFree1Dim(&Sim.FI_CovMat[s]);
    DFree1Dim(&Sim.FI_Sim_ItnSave[s]);
    Sim.FI_Sim_ItnSave_Sz[s] = 0;
    LFree1Dim(&Sim.FI_SortIdx[s]);
    CombDiffFixFree(s);
    // These are the four combination-difference lists of each set.
    for (int k = 0; k < 4; k++) {
      LFree1Dim(&Sim.FI_CD_List_Ary[s][k]);
      Sim.FI_CD_List_Tot[s][k] = 0;
    }
    Sim.FI_CovSz[s] = 0;
    Sim.FI_Erg_Sz[s] = 0;
    Sim.Dvs_Stat[s] = Sim.OneState_Stat[s] = Sim.FI_Amp_Stat[s] = Sim.FI_Imag_Stat[s] = Sim.FI_FM_Stat[s] = 0;
    Sim.TDM_Global_Stat[s] = 0;
    for (double &pc : Sim.FI_TDM_Pc[s]) pc = 100.0;  // the record's default weights
    Sim.Quad_Global_Stat[s] = 0;
    Sim.FI_Dvs_No[0][s] = Sim.FI_Dvs_No[1][s] = 0;
    std::memset(Sim.FI_DevStat[s], 0, sizeof Sim.FI_DevStat[s]);
    std::memset(Sim.FI_Prm[s], 0, sizeof Sim.FI_Prm[s]);
    std::memset(Sim.FI_SD[s], 0, sizeof Sim.FI_SD[s]);
    Sim.Busy_Stat[s] = 0;
    Sim.FI_QN_Match_Stat[s] = Sim.FI_DJ_Match_Stat[s] = 0;
    Sim.FI_QN_ItnOrder_Stat[s] = 1;
    Sim.FI_CD_Match_Stat[s][0] = 0;
    Sim.FI_CD_Match_Stat[s][1] = 1;
    Sim.FI_CD_Loop_Stat[s] = 0;
    Sim.Vib_Stat[s] = 0;
    Sim.Fit_State[s] = 1;  // the record's default (a catalog import sets it)
    Lsf.VoigtDialog_Stat[s] = Lsf.ItnUnity_Stat[s] = 0;
    Lsf.FI_Lines_Save[s] = 0;
    Quad.AsnMod_Stat[s] = 0;
    Quad.Asn_Lns[s] = 0;
    // The names are per set letter: QuadA.asn, QuadB.asn, and so on.
    swprintf(Quad.Asn_TFlnm[s], 200, L"Quad%lc.asn", (wchar_t)(L'A' + s));
    Quad.NSpin_1st[s] = 1.5;
    for (int st = 0; st < 2; st++) {
      Quad.eQq_1st[s][st][0] = -70.0;
      Quad.eQq_1st[s][st][1] = Quad.eQq_1st[s][st][2] = 35.0;
    }
    Sim.FI_Shift_New[s] = 0.0;
    Sim.Dsp_Slope[s] = Sim.Dsp_Intercept[s] = 0.0;
    wcscpy(Sim.Dsp_TFlnm[s], L"NoName");
    wcscpy(Sim.SimType_TStr[s], L"QOR v5.1");
    wcscpy(Sim.Version_TStr[s], L"VXS 6.0");
  }
  // Control_Stat is global, not per set, so it is reset once after the loop.
  Sim.Control_Stat = 0;
}

// Line values: frequency 1000 + 10 i (+ a small per-line fraction), everything
// else a function of i so that a moved array shows.
inline double LineFrq(LONG i) { return 1000.0 + 10.0 * i + 0.125 * (i % 3); }

// Fills set s with n lines in ascending frequency, with the given options.
inline void BuildSet(short s, LONG n, unsigned opt, const wchar_t *name = L"Test") {
  // The tests call this after ResetSets. Start values that differ from ResetSets (slope 0.5,
  // Fit_State 2, TDM weights 10/20/70) show in a Snap comparison if a load or copy drops them.
  Sim.FI_Lines[s] = n;
  wcscpy(Sim.Dsp_TFlnm[s], name);
  wcscpy(Sim.SimType_TStr[s], L"QOR v5.6");
  Sim.FI_Amp_Stat[s] = (opt & OPT_AMP) != 0;
  Sim.FI_Imag_Stat[s] = (opt & OPT_AMP) && (opt & OPT_IMAG);
  Sim.FI_FM_Stat[s] = (opt & OPT_FM) != 0;
  Sim.Dvs_Stat[s] = (opt & OPT_DVS) != 0;
  Sim.RTemp_Global_Stat[s] = (opt & OPT_RTEMP) != 0;
  Sim.OneState_Stat[s] = (opt & OPT_ONESTATE) != 0;
  Sim.FI_LS_IdvWidth_Stat[s] = (opt & OPT_WIDTH) != 0;
  Sim.FI_LS_NLLsf_Stat[s] = (opt & OPT_NLLSF) != 0;
  Sim.HT_Global_Stat[s] = (opt & OPT_HT) != 0;
  Sim.LS_Nrm_Stat[s] = Sim.HT_Global_Stat[s];
  Sim.Dsp_Slope[s] = 0.5;
  Sim.Dsp_Intercept[s] = 123.25;
  Sim.Fit_State[s] = 2;
  Sim.TDM_Global_Stat[s] = 1;
  Sim.FI_TDM_Pc[s][0] = 10.0;
  Sim.FI_TDM_Pc[s][1] = 20.0;
  Sim.FI_TDM_Pc[s][2] = 70.0;
  // Constants: A, B of both states, the band origin, with three flagged per state.
  for (int st = 0; st < 2; st++) {
    // With OPT_ONESTATE, only state 0 gets constants.
    if (st == 1 && Sim.OneState_Stat[s]) break;
    // For example, k = 11 in state 1 gives the value 12001.0 and the deviation 0.012. The flags
    // are set only when OPT_DVS is on.
    int flagged[kDvsPerState] = {0, 1, 11};
    for (int k : flagged) {
      Sim.FI_Prm[s][st][k] = 1000.0 * (k + 1) + st;
      Sim.FI_SD[s][st][k] = 0.001 * (k + 1);
      Sim.FI_DevStat[s][st][k] = Sim.Dvs_Stat[s];
    }
    Sim.FI_Dvs_No[st][s] = Sim.Dvs_Stat[s] ? kDvsPerState : 0;
  }
  // Index 22 of state 1 is set only when both states are in use.
  if (!Sim.OneState_Stat[s]) Sim.FI_Prm[s][1][22] = 5000.5;
  DAlloc1Dim(&Sim.FI_Sim_Erg[s], n);
  DAlloc1Dim(&Sim.FI_Exp_Erg[s], n);
  FAlloc1Dim(&Sim.FI_Exp_Unc[s], n);
  FAlloc1Dim(&Sim.FI_Sim_Itn[s], n);
  FReAlloc2Dim(&Sim.FI_AreaPeak_FAry[s], Sim.FI_AreaPeak_FAry[s] ? 2 : 0, 2, n);  // two rows once made
  CAlloc1Dim(&Sim.FI_BT_Lbl[s], n);
  SAlloc1Dim(&Sim.FI_Jkk_Lbl[s], 6 * n);
  for (LONG i = 0; i < n; i++) {
    Sim.FI_Sim_Erg[s][i] = LineFrq(i);
    // Only odd lines get an experimental frequency, so n = 4 gives two assigned lines, 1 and 3,
    // with offsets 0.01 and 0.03.
    Sim.FI_Exp_Erg[s][i] = i % 2 ? LineFrq(i) + 0.01 * i : 0.0;
    Sim.FI_Exp_Unc[s][i] = i % 2 ? 0.005f * (float)i : 0.0f;
    Sim.FI_Sim_Itn[s][i] = 1.0f + (float)i;
    Sim.FI_AreaPeak_FAry[s][0][i] = Sim.FI_AreaPeak_FAry[s][1][i] = 0.0f;
    // The types cycle A, B, C with the line number.
    Sim.FI_BT_Lbl[s][i] = "ABC"[i % 3];
    for (int k = 0; k < 6; k++) Sim.FI_Jkk_Lbl[s][6 * i + k] = (short)(i + k);
  }
  if (Sim.FI_Amp_Stat[s]) {
    // There are three amplitudes per line, stored line after line.
    FAlloc1Dim(&Sim.FI_ABC_RealAmp[s], 3 * n);
    for (LONG j = 0; j < 3 * n; j++) Sim.FI_ABC_RealAmp[s][j] = 0.5f * (float)j;
  }
  if (Sim.FI_Imag_Stat[s]) {
    FAlloc1Dim(&Sim.FI_ABC_ImagAmp[s], 3 * n);
    for (LONG j = 0; j < 3 * n; j++) Sim.FI_ABC_ImagAmp[s][j] = -0.25f * (float)j;
  }
  if (Sim.FI_FM_Stat[s]) {
    FAlloc1Dim(&Sim.FI_FM_Lbl[s], 2 * n);
    for (LONG j = 0; j < 2 * n; j++) Sim.FI_FM_Lbl[s][j] = 0.5f * (float)j;
  }
  // This is read after the per-state counts are set, because it sizes FI_Dev per line.
  LONG dvs = SimFIDvsNo(s, &Sim);
  if (Sim.Dvs_Stat[s]) {
    DAlloc1Dim(&Sim.FI_Dev[s], dvs * n);
    for (LONG j = 0; j < dvs * n; j++) Sim.FI_Dev[s][j] = 0.001 * (double)j + 1.0;
  }
  if (Sim.RTemp_Global_Stat[s]) {
    Sim.FI_Erg_Sz[s] = kErgSz;
    int states = Sim.OneState_Stat[s] ? 2 : 1;
    for (int st = 0; st < states; st++) {
      DAlloc1Dim(&Sim.FI_HamErg_Vector[s][st], kErgSz);
      LAlloc1Dim(&Sim.FI_Erg_Idx[s][st], n);
      for (LONG e = 0; e < kErgSz; e++) Sim.FI_HamErg_Vector[s][st][e] = 3.5 * e + st;
      for (LONG i = 0; i < n; i++) Sim.FI_Erg_Idx[s][st][i] = (i + st) % kErgSz;
    }
  }
  // Nine values 0.0 to 0.8, kept apart from the lines, so a sort must leave them unchanged.
  if (opt & OPT_COV) {
    Sim.FI_CovSz[s] = 9;
    DAlloc1Dim(&Sim.FI_CovMat[s], 9);
    for (LONG j = 0; j < 9; j++) Sim.FI_CovMat[s][j] = 0.1 * j;
  }
  if (Sim.FI_LS_IdvWidth_Stat[s]) {
    FAlloc1Dim(&Sim.FI_Gau_FWHM[s], n);
    FAlloc1Dim(&Sim.FI_Lor_FWHM[s], n);
    for (LONG i = 0; i < n; i++) {
      // With OPT_HT, the Gaussian widths are zero.
      Sim.FI_Gau_FWHM[s][i] = Sim.HT_Global_Stat[s] ? 0.0f : 0.1f * (float)(i + 1);
      Sim.FI_Lor_FWHM[s][i] = 0.2f * (float)(i + 1);
    }
  }
  if (Sim.FI_LS_NLLsf_Stat[s]) {
    // There are five fit flags and five deviations per line. The flags alternate 0 and 1.
    BAlloc1Dim(&Sim.FI_LS_VarStat[s], 5 * n);
    FAlloc1Dim(&Sim.FI_LS_StdDev[s], 5 * n);
    for (LONG j = 0; j < 5 * n; j++) {
      Sim.FI_LS_VarStat[s][j] = j % 2;
      Sim.FI_LS_StdDev[s][j] = 0.01f * (float)j;
    }
  }
  if (Sim.HT_Global_Stat[s]) {
    FAlloc1Dim(&Sim.HT_Air_Gamma[s], n);
    FAlloc1Dim(&Sim.HT_Self_Gamma[s], n);
    FAlloc1Dim(&Sim.HT_Air_Delta[s], n);
    FAlloc1Dim(&Sim.HT_Temp_Gamma[s], n);
    SAlloc1Dim(&Sim.HT_Mol_Lbl[s], n);
    DAlloc1Dim(&Sim.FI_Sim_HTFrq[s], n);
    FAlloc1Dim(&Sim.FI_Sim_HTItn[s], n);
    for (LONG i = 0; i < n; i++) {
      Sim.HT_Air_Gamma[s][i] = 0.07f + 0.001f * (float)i;
      Sim.HT_Self_Gamma[s][i] = i == 0 ? 0.0f : 0.3f;
      Sim.HT_Air_Delta[s][i] = -0.002f * (float)i;
      Sim.HT_Temp_Gamma[s][i] = 0.75f;
      Sim.HT_Mol_Lbl[s][i] = 21;  // molecule 2, isotopologue 1
    }
  }
  // Counting the assignments sets the modified flag, so it is cleared after the count. A built set
  // then counts as unmodified.
  SimFIAsnCalc(s, FALSE, FALSE);
  Sim.FI_AsnMod_Stat[s] = 0;
}

// Snapshot of everything a set carries, compared member by member.
struct SetImage {
  // This holds counts as Sim holds them. An array that is absent gives an empty vector.
  LONG n = 0, erg_sz = 0, cov_sz = 0, asn = 0;
  std::vector<double> erg, exp, dev, ham0, ham1, cov;
  std::vector<float> unc, itn, re, im, fm, gau, lor, sd, air, self, delta, temp;
  std::vector<char> bt;
  std::vector<short> jkk, mol;
  std::vector<LONG> idx0, idx1;
  std::vector<BOOL> var;
  // The flags are in the order that Snap copies them.
  BOOL flags[10] = {};
  // These are the two states with 23 constants each, the same extent as BuildSet's indices 0 to
  // 22.
  double prm[2][23], sd_prm[2][23];
  BOOL devstat[2][23];
  LONG dvs_no[2];
  double slope, intercept, tdm[3];
  short fit_state;
};

// A null pointer or a count of 0 gives an empty vector. An absent array therefore equals another
// absent one but differs from any filled array.
template <typename T>
inline std::vector<T> Grab(const T *p, LONG count) {
  return p ? std::vector<T>(p, p + count) : std::vector<T>();
}

// One combination-difference fix set over the given lines of set s, its
// energies 0 and its selection off.
inline void OneFixSet(short s, const std::vector<LONG> &lines) {
  // This sets up one fix set with its selection off. A sort must rewrite FI_CD_FixSet_Idx to the
  // lines' new positions.
  const LONG m = (LONG)lines.size();
  Sim.FI_CD_Fix_Stat[s] = 1;
  Sim.FI_CD_Fix_Tot[s] = 1;
  LAlloc1Dim(&Sim.FI_CD_FixSet_Tot[s], 1);
  BAlloc1Dim(&Sim.FI_CD_FixSel_Stat[s], 1);
  // The 2-D array grows from 0 rows to 1 row of m indices.
  LReAlloc2Dim(&Sim.FI_CD_FixSet_Idx[s], 0, 1, m);
  DReAlloc2Dim(&Sim.FI_CD_FixSet_Erg[s], 0, 1, m);
  Sim.FI_CD_FixSet_Tot[s][0] = m;
  for (LONG k = 0; k < m; k++) {
    Sim.FI_CD_FixSet_Idx[s][0][k] = lines[(size_t)k];
    Sim.FI_CD_FixSet_Erg[s][0][k] = 0.0;
  }
}

// Sizes come from the set's current counts. The energy vectors are read only when RTemp is on, so
// vectors left allocated without it are not compared.
inline SetImage Snap(short s) {
  SetImage m;
  LONG n = m.n = Sim.FI_Lines[s];
  m.erg = Grab(Sim.FI_Sim_Erg[s], n);
  m.exp = Grab(Sim.FI_Exp_Erg[s], n);
  m.unc = Grab(Sim.FI_Exp_Unc[s], n);
  m.itn = Grab(Sim.FI_Sim_Itn[s], n);
  m.re = Grab(Sim.FI_ABC_RealAmp[s], 3 * n);
  m.im = Grab(Sim.FI_ABC_ImagAmp[s], 3 * n);
  m.bt = Grab(Sim.FI_BT_Lbl[s], n);
  m.jkk = Grab(Sim.FI_Jkk_Lbl[s], 6 * n);
  m.fm = Grab(Sim.FI_FM_Lbl[s], 2 * n);
  // The deviation count is recomputed from the set's present flags, not taken from BuildSet.
  m.dev = Grab(Sim.FI_Dev[s], SimFIDvsNo(s, &Sim) * n);
  m.erg_sz = Sim.FI_Erg_Sz[s];
  m.ham0 = Grab(Sim.FI_HamErg_Vector[s][0], Sim.RTemp_Global_Stat[s] ? m.erg_sz : 0);
  m.ham1 = Grab(Sim.FI_HamErg_Vector[s][1], Sim.RTemp_Global_Stat[s] ? m.erg_sz : 0);
  m.idx0 = Grab(Sim.FI_Erg_Idx[s][0], n);
  m.idx1 = Grab(Sim.FI_Erg_Idx[s][1], n);
  m.cov_sz = Sim.FI_CovSz[s];
  m.cov = Grab(Sim.FI_CovMat[s], m.cov_sz);
  m.gau = Grab(Sim.FI_Gau_FWHM[s], n);
  m.lor = Grab(Sim.FI_Lor_FWHM[s], n);
  m.var = Grab(Sim.FI_LS_VarStat[s], 5 * n);
  m.sd = Grab(Sim.FI_LS_StdDev[s], 5 * n);
  m.air = Grab(Sim.HT_Air_Gamma[s], n);
  m.self = Grab(Sim.HT_Self_Gamma[s], n);
  m.delta = Grab(Sim.HT_Air_Delta[s], n);
  m.temp = Grab(Sim.HT_Temp_Gamma[s], n);
  m.mol = Grab(Sim.HT_Mol_Lbl[s], n);
  m.asn = Sim.FI_AsnLns[s];
  BOOL f[10] = {Sim.FI_Amp_Stat[s], Sim.FI_Imag_Stat[s], Sim.FI_FM_Stat[s], Sim.Dvs_Stat[s],
                Sim.RTemp_Global_Stat[s], Sim.OneState_Stat[s], Sim.FI_LS_IdvWidth_Stat[s],
                Sim.FI_LS_NLLsf_Stat[s], Sim.HT_Global_Stat[s], Sim.TDM_Global_Stat[s]};
  std::memcpy(m.flags, f, sizeof f);
  // The copy takes sizeof m.prm, so Sim.FI_Prm[s] must hold at least 2 × 23 doubles. The same
  // holds for FI_SD and FI_DevStat.
  std::memcpy(m.prm, Sim.FI_Prm[s], sizeof m.prm);
  std::memcpy(m.sd_prm, Sim.FI_SD[s], sizeof m.sd_prm);
  std::memcpy(m.devstat, Sim.FI_DevStat[s], sizeof m.devstat);
  m.dvs_no[0] = Sim.FI_Dvs_No[0][s];
  m.dvs_no[1] = Sim.FI_Dvs_No[1][s];
  m.slope = Sim.Dsp_Slope[s];
  m.intercept = Sim.Dsp_Intercept[s];
  std::memcpy(m.tdm, Sim.FI_TDM_Pc[s], sizeof m.tdm);
  m.fit_state = Sim.Fit_State[s];
  return m;
}

// Every check uses EXPECT, so one call reports all mismatching members, not just the first. Vector
// comparison includes the lengths.
inline void ExpectSameSet(const SetImage &a, const SetImage &b) {
  EXPECT_EQ(a.n, b.n);
  EXPECT_EQ(a.erg, b.erg);
  EXPECT_EQ(a.exp, b.exp);
  EXPECT_EQ(a.unc, b.unc);
  EXPECT_EQ(a.itn, b.itn);
  EXPECT_EQ(a.re, b.re);
  EXPECT_EQ(a.im, b.im);
  EXPECT_EQ(a.bt, b.bt);
  EXPECT_EQ(a.jkk, b.jkk);
  EXPECT_EQ(a.fm, b.fm);
  EXPECT_EQ(a.dev, b.dev);
  EXPECT_EQ(a.erg_sz, b.erg_sz);
  EXPECT_EQ(a.ham0, b.ham0);
  EXPECT_EQ(a.ham1, b.ham1);
  EXPECT_EQ(a.idx0, b.idx0);
  EXPECT_EQ(a.idx1, b.idx1);
  EXPECT_EQ(a.cov_sz, b.cov_sz);
  EXPECT_EQ(a.cov, b.cov);
  EXPECT_EQ(a.gau, b.gau);
  EXPECT_EQ(a.lor, b.lor);
  EXPECT_EQ(a.var, b.var);
  EXPECT_EQ(a.sd, b.sd);
  EXPECT_EQ(a.air, b.air);
  EXPECT_EQ(a.self, b.self);
  EXPECT_EQ(a.delta, b.delta);
  EXPECT_EQ(a.temp, b.temp);
  EXPECT_EQ(a.mol, b.mol);
  EXPECT_EQ(a.asn, b.asn);
  for (int k = 0; k < 10; k++) EXPECT_EQ(a.flags[k], b.flags[k]) << "flag " << k;
  // memcmp compares bits: 0.0 and -0.0 differ, while two NaNs with the same bits match.
  EXPECT_EQ(std::memcmp(a.prm, b.prm, sizeof a.prm), 0);
  EXPECT_EQ(std::memcmp(a.sd_prm, b.sd_prm, sizeof a.sd_prm), 0);
  EXPECT_EQ(std::memcmp(a.devstat, b.devstat, sizeof a.devstat), 0);
  EXPECT_EQ(a.dvs_no[0], b.dvs_no[0]);
  EXPECT_EQ(a.dvs_no[1], b.dvs_no[1]);
  EXPECT_EQ(a.slope, b.slope);
  EXPECT_EQ(a.intercept, b.intercept);
  // Only the three TDM weights that BuildSet sets are compared.
  EXPECT_EQ(std::memcmp(a.tdm, b.tdm, sizeof a.tdm), 0);
  EXPECT_EQ(a.fit_state, b.fit_state);
}
