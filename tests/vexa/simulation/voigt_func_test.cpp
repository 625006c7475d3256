// The Voigt fit's line function against libcerf's Voigt profile, its limits
// and normalisations, and the precomputed rows of a mountain-averaged set,
// which belong to the fitted lines by their position in the fit.
#include "vexa/simulation/voigt_func.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/msgbox.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/simulation/cerf_reference.h"
#include "vexa/simulation/line_shape.h"

namespace {

constexpr double kLn2 = 0.69314718055994530942;
constexpr double kPi = 3.14159265358979323846;
constexpr short S = 3;

double RefVoigt(double d, double g, double l) { return voigt(d, g / (2.0 * std::sqrt(2.0 * kLn2)), l / 2.0); }

int AnswerOk(HWND, const TCHAR *, const TCHAR *, UINT) { return IDOK; }

class VoigtFunc : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHandler(AnswerOk);
    Lsf.Nrm_Stat[S] = 1;
    Sim.FI_LS_MtnAve_Stat[S] = 0;
    Lsf.CtrFrq_Stat[S] = 0;
    Lsf.CtrFrq_Shift[S] = 0.0f;
  }
  void TearDown() override {
    SetMessageBoxHandler(nullptr);
    SimHTLineCalcHook = nullptr;
    Sim.FI_LS_MtnAve_Stat[S] = 0;
    // The halves the stand-in calculation made (fixtures of later tests put
    // the record back to its start value).
    for (int v = 0; v < 4; v++) {
      DFree1Dim(&Sim.LS_Lo_DAry[S][v]);
      DFree1Dim(&Sim.LS_Hi_DAry[S][v]);
      Sim.LS_LoHi_DAry_1DSz_Old[S][v] = Sim.LS_FPts[S][v] = 0;
    }
  }
};

TEST_F(VoigtFunc, PeakNormalisedAndAreaNormalisedAgainstLibcerf) {
  double prm[5] = {2.0, 100.0, 0.8, 0.3, 0.0};
  EXPECT_NEAR(VoigtFuncCalc(S, 0, 0, nullptr, prm, 100.0), 2.0, 2e-7);
  for (double d : {-1.7, -0.2, 0.05, 0.6, 3.0}) {
    const double peak = RefVoigt(0.0, 0.8, 0.3);
    EXPECT_NEAR(VoigtFuncCalc(S, 0, 0, nullptr, prm, 100.0 + d), 2.0 * RefVoigt(d, 0.8, 0.3) / peak, 2e-7);
  }
  Lsf.Nrm_Stat[S] = 0;
  double sum = 0.0;
  for (double x = 60.0; x <= 140.0; x += 0.005) sum += VoigtFuncCalc(S, 0, 0, nullptr, prm, x);
  // The sampled 80 units hold all of the area but the Lorentzian tails, 2 L / (2 pi 40) of it.
  EXPECT_NEAR(sum * 0.005, 2.0 * (1.0 - 0.3 / (kPi * 40.0)), 1e-5);
}

TEST_F(VoigtFunc, WidthsOfZeroAreTheGaussianAndLorentzianLimits) {
  double gauss[5] = {1.0, 0.0, 0.5, 0.0, 0.0}, lorentz[5] = {1.0, 0.0, 0.0, 0.5, 0.0};
  for (double x : {0.0, 0.1, 0.25, 0.7}) {
    EXPECT_NEAR(VoigtFuncCalc(S, 0, 0, nullptr, gauss, x), std::exp(-4.0 * kLn2 * x * x / 0.25), 1e-7);
    EXPECT_NEAR(VoigtFuncCalc(S, 0, 0, nullptr, lorentz, x), 1.0 / (1.0 + 4.0 * x * x / 0.25), 1e-7);
  }
  // Negative widths act as their magnitude, as a Ridders step across 0 asks.
  double negative[5] = {1.0, 0.0, -0.5, -0.2, 0.0}, positive[5] = {1.0, 0.0, 0.5, 0.2, 0.0};
  EXPECT_EQ(VoigtFuncCalc(S, 0, 0, nullptr, negative, 0.3), VoigtFuncCalc(S, 0, 0, nullptr, positive, 0.3));
}

TEST_F(VoigtFunc, PrecomputedRowOutsideTheIntervalGivesZero) {
  Sim.FI_LS_MtnAve_Stat[S] = 1;
  Lsf.Fit_USz = 4;
  double row[6] = {0.1, 0.2, 0.3, 0.4, 9.0, 9.0}, prm[5] = {3.0, 0.0, 1.0, 1.0, 0.0};
  EXPECT_NEAR(VoigtFuncCalc(S, 0, 2, row, prm, 0.0), 0.9, 1e-15);
  EXPECT_EQ(VoigtFuncCalc(S, 0, 4, row, prm, 0.0), 0.0);
  EXPECT_EQ(VoigtFuncCalc(S, 0, -1, row, prm, 0.0), 0.0);
  // A moving centre needs the HITRAN calculation; without it the value is 0.
  Lsf.CtrFrq_Stat[S] = 1;
  EXPECT_EQ(VoigtFuncCalc(S, 0, 2, row, prm, 0.0), 0.0);
}

// Stand-in for the HITRAN line calculation: a Gaussian of FWHM 1 on the view
// grid, or its single value at the offset, in the halves it is given.
BOOL StandInMountain(BOOL, HT2SIMDEF *ht, LINESHAPEBUF *buf) {
  const short v = ht->Win_View;
  const LONG n = 50;
  DReAlloc1Dim(&buf->Lo, n);
  DReAlloc1Dim(&buf->Hi, n);
  buf->Sz_Old = n;
  buf->FPts = n;
  auto g = [](double d) { return std::exp(-4.0 * kLn2 * d * d); };
  if (ht->SFrq_Stat) {
    buf->Hi[0] = g(ht->SFrq_DVal);
    return TRUE;
  }
  for (LONG k = 0; k < n; k++) {
    buf->Lo[k] = g(ht->FrqCorr_DVal + k * Dsp.Frq_Stp[v]);
    buf->Hi[k] = g(k * Dsp.Frq_Stp[v] - ht->FrqCorr_DVal);
  }
  return TRUE;
}

TEST_F(VoigtFunc, MountainRowsBelongToTheFittedLinesByPosition) {
  SimHTLineCalcHook = StandInMountain;
  Sim.FI_LS_MtnAve_Stat[S] = 1;
  Sim.LS_Gau_FWHM[S] = 1.0;
  Sim.LS_Lor_FWHM[S] = 0.5;
  Dsp.Frq_Stp[3] = 0.1;
  Dsp.Pts_Pxl[3] = 1.0;
  Dsp.Init_FrqAbs = 0.0;
  // Lines 4 and 5 of the set are fitted; the rows are 0 and 1.
  double frq[6] = {0.5, 1.0, 1.5, 2.0, 3.05, 6.0};
  double *keep = Sim.FI_Sim_Erg[S];
  Sim.FI_Sim_Erg[S] = frq;
  Lsf.Idx_Beg[S] = 4;
  Lsf.Idx_End[S] = 5;
  Lsf.Fit_Beg[0] = 20;
  Lsf.Fit_USz = 60;
  std::vector<double> r0(62, -1.0), r1(62, -1.0);
  double *rows[2] = {r0.data(), r1.data()};
  ASSERT_TRUE(VoigtFuncInit(S, rows, nullptr));
  Sim.FI_Sim_Erg[S] = keep;
  // Row 0: the line at 3.05, column 10.5 of the interval (from 2.0), on the
  // grid with its half-step correction.
  for (LONG k = 0; k < 60; k++) {
    const double x = 2.0 + k * 0.1;
    EXPECT_NEAR(r0[k], std::exp(-4.0 * kLn2 * (x - 3.05) * (x - 3.05)), 1e-12) << k;
    EXPECT_NEAR(r1[k], std::exp(-4.0 * kLn2 * (x - 6.0) * (x - 6.0)), 1e-12) << k;
  }
  EXPECT_EQ(r0[60], -1.0);  // nothing beyond the interval's points
  // A moving centre: one value from the calculation at the offset.
  Lsf.CtrFrq_Stat[S] = 1;
  double prm[5] = {2.0, 3.0, 1.0, 0.5, 0.0};
  EXPECT_NEAR(VoigtFuncCalc(S, 4, 0, nullptr, prm, 3.25), 2.0 * std::exp(-4.0 * kLn2 * 0.0625), 1e-12);
}

}  // namespace
