// GA set and rotor record: B+C / B-C, deltas, the split origin and the
// temperature ratio, both ways; and the real qor run from a GA set against
// the run from the same constants given absolutely.
#include <cmath>
#include <filesystem>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/vexa/ga/ga_fixture.h"
#include "vexa/ga/ga_rotor_copy.h"
#include "vexa/rotor/frames.h"
#include "vexa/rotor/rotor_file.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"

namespace {

// A rotor record with distinct absolute constants in every slot the copy moves.
void FillRotor(void) {
  for (int s = 0; s < 2; s++) {
    for (int k = 0; k < 15; k++) Qor.RC_Prm_A[s][k] = 100.0 * (k + 1) + 7.25 * s + 0.125 * k * s;
    Qor.AR_Phi_DC[s] = 1.5 + s;
    Qor.AR_The_DC[s] = 2.5 + s;
    Qor.AR_Chi_DC[s] = 3.5 + s;
    Qor.DeltaI_A[s] = 0.25 + 0.5 * s;
  }
  Qor.RC_Prm_A[1][22] = 31000.5;
  Qor.Fit_State = 2;
  Qor.J_Max = 33;
  Qor.DK_Order = 3;
  Qor.Itn_Cut = 0.02;
  Qor.AReduction_Stat = 2;
  for (int i = 0; i < 4; i++) Qor.NSpin_Wt[i] = 2 + i;
  Qor.RTemp[0] = 4.0;
  Qor.RTemp[1] = 12.0;
  Qor.RTemp_Wt = 0.3;
  wcscpy(Qor.Erg_Units_TStr, L"CM-1");
  Qor.TDM_Pc[0] = 50.0;
  Qor.TDM_Pc[1] = 30.0;
  Qor.TDM_Pc[2] = 20.0;
}

struct Line {
  double frq;
  float itn;
};

// Runs qor on "QOR.in" in the current folder and returns the lines of the
// simulation file it wrote.
std::vector<Line> RunQor(void) {
  EXPECT_TRUE(QorWriteInputPrm(&Qor, L"QOR.in"));
  ProgramRun run = RunProgram(QOR_EXE, {"QOR.in"}, std::filesystem::current_path());
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  wcscpy(Sim.Dsp_TFlnm[8], L"QOR");
  std::vector<Line> lines;
  if (!SimFIReadVXS(8, &Sim, TRUE, FALSE)) return lines;
  for (LONG i = 0; i < Sim.FI_Lines[8]; i++) lines.push_back({Sim.FI_Sim_Erg[8][i], Sim.FI_Sim_Itn[8][i]});
  SimFIFreeVXS(8, &Sim, FALSE);
  return lines;
}

}  // namespace

class GaRotorCopyTest : public GaTest {};

TEST_F(GaRotorCopyTest, SumAndDifferenceGiveBAndC) {
  GADEF &g = Ga[1];
  g.BpCBmC_Stat = 1;
  g.OneState_Stat = 0;
  g.RC_Prm[0][1] = 3000.0;
  g.RC_Prm[0][2] = 1000.0;
  g.RC_Prm[1][1] = -6.0;  // excited B+C and B-C deltas
  g.RC_Prm[1][2] = 2.0;
  EXPECT_TRUE(Ga2QorPrmCopy(&g, TRUE));
  EXPECT_DOUBLE_EQ(Qor.RC_Prm_A[0][1], 2000.0);
  EXPECT_DOUBLE_EQ(Qor.RC_Prm_A[0][2], 1000.0);
  EXPECT_DOUBLE_EQ(Qor.RC_Prm_A[1][1], 1998.0);
  EXPECT_DOUBLE_EQ(Qor.RC_Prm_A[1][2], 996.0);
  EXPECT_EQ(Qor.Fit_State, 2);
}

// Rotor -> GA -> rotor gives every moved value back, in both forms of B and
// C; the origin comes back whole in Origin with the origin gene at 0.
TEST_F(GaRotorCopyTest, RotorToGaAndBackIsTheIdentity) {
  for (BOOL sum_form : {FALSE, TRUE}) {
    FillRotor();
    const QORDEF want = Qor;
    GADEF &g = Ga[2];
    g.BpCBmC_Stat = sum_form;
    g.RC_Prm[1][15] = 77.0;
    const GADEF before = g;
    Ga2QorPrmCopy(&g, FALSE);
    EXPECT_DOUBLE_EQ(g.Origin, 31000.5);
    EXPECT_DOUBLE_EQ(g.RC_Prm[1][15], 0.0);
    EXPECT_DOUBLE_EQ(g.RTemp[1], 3.0);
    EXPECT_DOUBLE_EQ(g.DeltaI[1], 0.5);
    EXPECT_NEAR(g.TDM_Pc[0], 50.0, 1e-12);
    EXPECT_DOUBLE_EQ(g.RC_Prm[1][0], want.RC_Prm_A[1][0] - want.RC_Prm_A[0][0]);
    if (sum_form) {
      EXPECT_DOUBLE_EQ(g.RC_Prm[0][1], want.RC_Prm_A[0][1] + want.RC_Prm_A[0][2]);
    }
    // Status and bounds never move.
    EXPECT_EQ(std::memcmp(g.RC_Stat, before.RC_Stat, sizeof g.RC_Stat), 0);
    EXPECT_EQ(std::memcmp(g.RC_Prm_Lo, before.RC_Prm_Lo, sizeof g.RC_Prm_Lo), 0);
    for (int s = 0; s < 2; s++)
      for (int k = 0; k < 15; k++) Qor.RC_Prm_A[s][k] = -1.0;
    Qor.RC_Prm_A[1][22] = -1.0;
    Qor.RTemp[1] = -1.0;
    Ga2QorPrmCopy(&g, TRUE);
    for (int s = 0; s < 2; s++) {
      for (int k = 0; k < 15; k++)
        EXPECT_NEAR(Qor.RC_Prm_A[s][k], want.RC_Prm_A[s][k], 1e-12 * std::fabs(want.RC_Prm_A[s][k]))
            << sum_form << " " << s << " " << k;
      EXPECT_DOUBLE_EQ(Qor.AR_Phi_DC[s], want.AR_Phi_DC[s]);
      EXPECT_DOUBLE_EQ(Qor.AR_Chi_DC[s], want.AR_Chi_DC[s]);
    }
    EXPECT_DOUBLE_EQ(Qor.RC_Prm_A[1][22], 31000.5);
    EXPECT_DOUBLE_EQ(Qor.RTemp[0], 4.0);
    EXPECT_DOUBLE_EQ(Qor.RTemp[1], 12.0);
    EXPECT_DOUBLE_EQ(Qor.RTemp_Wt, 0.3);
    EXPECT_EQ(Qor.J_Max, 33);
    EXPECT_EQ(Qor.NSpin_Wt[3], 5);
    EXPECT_STREQ(Qor.Erg_Units_TStr, L"CM-1");
    EXPECT_NEAR(Qor.TDM_Pc[1], 30.0, 1e-5);  // the angle form keeps chi to 1e-6 degrees
    // The inertial defect stays as the rotor record holds it.
    EXPECT_DOUBLE_EQ(Qor.DeltaI_A[1], want.DeltaI_A[1]);
  }
}

// Ground state only: the excited constants and angles of both records are
// 0, the origin too, and a zero temperature gives a ratio of 0.
TEST_F(GaRotorCopyTest, GroundStateOnlyAndZeroTemperature) {
  FillRotor();
  Qor.Fit_State = 0;
  Qor.RTemp[0] = 0.0;
  GADEF &g = Ga[1];
  g.RC_Prm[1][4] = 9.0;
  Ga2QorPrmCopy(&g, FALSE);
  EXPECT_EQ(g.OneState_Stat, 1);
  EXPECT_EQ(Qor.OneState_Stat, 1);
  EXPECT_DOUBLE_EQ(g.RC_Prm[1][4], 0.0);
  EXPECT_DOUBLE_EQ(g.AR_The_DC[1], 0.0);
  EXPECT_DOUBLE_EQ(g.DeltaI[1], 0.0);
  EXPECT_DOUBLE_EQ(g.Origin, 0.0);
  EXPECT_DOUBLE_EQ(g.RTemp[1], 0.0);
  g.RC_Prm[1][0] = 5.0;
  g.AR_Phi_DC[1] = 8.0;
  g.RC_Prm[1][15] = 40.0;
  Qor.Fit_State = 2;
  Ga2QorPrmCopy(&g, TRUE);
  EXPECT_EQ(Qor.Fit_State, 0);
  for (int k = 0; k < 15; k++) EXPECT_DOUBLE_EQ(Qor.RC_Prm_A[1][k], 0.0) << k;
  EXPECT_DOUBLE_EQ(Qor.AR_Phi_DC[1], 0.0);
  EXPECT_DOUBLE_EQ(Qor.RC_Prm_A[1][22], 0.0);
}

// qor run from a GA set (B+C and B-C, excited deltas, the origin as gene
// plus offset) gives the lines of the run from the absolute constants.
TEST_F(GaRotorCopyTest, RealQorFromGaSetMatchesAbsoluteInput) {
  ASSERT_TRUE(ga_test::LoadExampleRotor(12));
  Qor.TDM_Method = 0;
  TransMomentConvert(0, Qor.TDM_Ang, Qor.TDM_Pc);
  ASSERT_DOUBLE_EQ(Qor.RC_Prm_A[0][0], 5000.0);
  ASSERT_DOUBLE_EQ(Qor.RC_Prm_A[1][1], 1480.0);
  const std::vector<Line> absolute = RunQor();
  ASSERT_GT(absolute.size(), 20u);
  // The same molecule as a GA set, worked out by hand from the example's
  // constants: ground 5000, 1500, 1200; excited 4950, 1480, 1190; origin 9e5.
  GADEF &g = Ga[1];
  g.OneState_Stat = 0;
  g.BpCBmC_Stat = 1;
  g.J_Max = Qor.J_Max;
  g.DK_Order = Qor.DK_Order;
  g.Itn_Cut = Qor.Itn_Cut;
  g.AReduction_Stat = Qor.AReduction_Stat;
  for (int i = 0; i < 4; i++) g.NSpin_Wt[i] = Qor.NSpin_Wt[i];
  const double ground[3] = {5000.0, 2700.0, 300.0}, delta[3] = {-50.0, -30.0, -10.0};
  for (int s = 0; s < 2; s++)
    for (int k = 0; k < 15; k++) g.RC_Prm[s][k] = k < 3 ? (s == 0 ? ground[k] : delta[k]) : (s == 0 ? Qor.RC_Prm_A[0][k] : 0.0);
  for (int k = 3; k < 15; k++) g.RC_Prm[1][k] = Qor.RC_Prm_A[1][k] - Qor.RC_Prm_A[0][k];
  g.RC_Prm[1][15] = 50000.0;
  g.Origin = 850000.0;
  for (int s = 0; s < 2; s++) {
    g.AR_Phi_DC[s] = Qor.AR_Phi_DC[s];
    g.AR_The_DC[s] = Qor.AR_The_DC[s];
    g.AR_Chi_DC[s] = Qor.AR_Chi_DC[s];
  }
  g.RTemp[0] = Qor.RTemp[0];
  g.RTemp[1] = Qor.RTemp[0] != 0.0 ? Qor.RTemp[1] / Qor.RTemp[0] : 0.0;
  g.RTemp_Wt = Qor.RTemp_Wt;
  wcscpy(g.Erg_Units_TStr, Qor.Erg_Units_TStr);
  for (int i = 0; i < 3; i++) g.TDM_Ang[i] = Qor.TDM_Ang[i];
  // The slots the copy fills start out wrong; slots 15 to 21 are not the
  // GA set's and stay.
  for (int s = 0; s < 2; s++)
    for (int k = 0; k < 15; k++) Qor.RC_Prm_A[s][k] = 1.0;
  Qor.RC_Prm_A[1][22] = 1.0;
  Ga2QorPrmCopy(&g, TRUE);
  const std::vector<Line> from_ga = RunQor();
  ASSERT_EQ(from_ga.size(), absolute.size());
  for (size_t i = 0; i < absolute.size(); i++) {
    EXPECT_NEAR(from_ga[i].frq, absolute[i].frq, 1e-6) << i;
    EXPECT_NEAR(from_ga[i].itn, absolute[i].itn, 1e-5 * std::fabs(absolute[i].itn) + 1e-12) << i;
  }
}
