// The whole Stark road with the real Stark program: the run file written
// from the rotor record, the program run on it in a scratch folder, its
// outputs converted into "QOR.VXS" and loaded as a simulation set, and the
// next input file of a fit read back into the rotor record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/process.h"
#include "platform/thread.h"
#include "rotor_test_util.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/rotor/backend.h"
#include "vexa/rotor/kaltor_file.h"
#include "vexa/rotor/kaltor_result.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"
#include "support/sim_read_lock.h"

namespace fs = std::filesystem;

namespace {

const QORDEF kQor = Qor;
const double kDebyeVcmToMHz = 0.50341125;  // dipole (D) x field (V/cm) in MHz
const double kOrigin = 10000.0;
const double kAbc[2][3] = {{3000.0, 2000.0, 1000.0}, {2950.0, 1980.0, 990.0}};
// Dipole a, b, c per state (Debye), all different so that a mix-up shows.
const double kDip[2][3] = {{1.0, 2.0, 0.5}, {1.5, 0.75, 2.5}};
const int kDipSlot[3] = {QOR_PXPZ, QOR_PXPY, QOR_PYPZ};

// A two-state rigid rotor in a field along delta M 0, lines up to J 2.
void StarkRecord(double field, short cycles) {
  Qor = kQor;
  Qor.Stark_Stat = 1;
  Qor.OneState_Stat = 0;
  for (int st = 0; st < 2; ++st) {
    for (int i = 0; i < 3; ++i) {
      Qor.RC_Prm_A[st][i] = kAbc[st][i];
      Qor.RC_Prm_A[st][kDipSlot[i]] = kDip[st][i];
    }
    for (int k = 0; k < 23; ++k) Qor.Lsf_Stat[st][k] = 0;
    Qor.AR_Phi_DC[st] = Qor.AR_The_DC[st] = Qor.AR_Chi_DC[st] = 0.0;
  }
  Qor.RC_Prm_A[1][QOR_ORI] = kOrigin;
  Qor.J_Max = 2;
  Qor.TDM_Method = 1;
  Qor.TDM_Pc[0] = 100.0;
  Qor.TDM_Pc[1] = 50.0;
  Qor.TDM_Pc[2] = 25.0;
  Qor.DM_Field = field;
  Qor.DM_Dir = 0;
  Qor.DM_J_Span = 1;
  Qor.RTemp[0] = 5.0;
  Qor.Itn_Cut = 0.0;
  Qor.DK_Order = 2;
  for (int i = 0; i < 4; ++i) Qor.NSpin_Wt[i] = 2 + i;  // carried through, used by nothing
  Qor.Lsf_RejLvl = 5.0;
  Qor.Lsf_LPU = 0.01;
  Qor.Lsf_ECycs = cycles;
  RotorSetText(Qor.Asn_TFlnm, "KALTOR.asn");
}

// Runs the Stark program on "KALTOR.in" in the current folder; its exit code.
DWORD RunKaltor() {
  std::vector<std::wstring> argv = {RotorWide(KALTOR_EXE), L"KALTOR.in"};
  HANDLE proc = PlatformStartProgram(argv, fs::current_path().wstring());
  if (!proc) return (DWORD)-1;
  DWORD code = (DWORD)-1;
  if (WaitForSingleObject(proc, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(proc, &code);
  else TerminateProcess(proc, 1);
  CloseHandle(proc);
  return code;
}

// Zero-field term values of an asymmetric rotor up to J 2 by J, Ka, Kc.
std::map<std::tuple<int, int, int>, double> Terms(const double *abc) {
  double A = abc[0], B = abc[1], C = abc[2];
  double root = 2.0 * sqrt((B - C) * (B - C) + (A - C) * (A - B));
  return {{{0, 0, 0}, 0.0},
          {{1, 0, 1}, B + C},
          {{1, 1, 1}, A + C},
          {{1, 1, 0}, A + B},
          {{2, 0, 2}, 2.0 * (A + B + C) - root},
          {{2, 1, 2}, A + B + 4.0 * C},
          {{2, 1, 1}, A + 4.0 * B + C},
          {{2, 2, 1}, 4.0 * A + B + C},
          {{2, 2, 0}, 2.0 * (A + B + C) + root}};
}

// The labels of line i of a loaded set: upper J Ka Kc, lower J Ka Kc, M's.
struct Label {
  int q[6];
  int m[2];
  bool operator<(const Label &o) const {
    return std::tie(q[0], q[1], q[2], q[3], q[4], q[5], m[0], m[1]) <
           std::tie(o.q[0], o.q[1], o.q[2], o.q[3], o.q[4], o.q[5], o.m[0], o.m[1]);
  }
};
Label LineLabel(short set, long i) {
  Label l;
  for (int k = 0; k < 6; ++k) l.q[k] = Sim.FI_Jkk_Lbl[set][i * 6 + k];
  for (int k = 0; k < 2; ++k) l.m[k] = (int)lround(Sim.FI_FM_Lbl[set][i * 2 + k]);
  return l;
}

class KaltorLink : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestSimReadLock(); }
  void SetUp() override { RotorInstallBoxes(); }
  void TearDown() override {
    SimFIFreeVXS(0, &Sim, FALSE);
    Qor = kQor;
  }
  // Writes the run file, runs the program, converts its outputs and loads
  // "QOR.VXS" into set A.
  void RunAndLoad() {
    ASSERT_TRUE(KaltorWriteInputPrm(&Qor, L"KALTOR.in"));
    ASSERT_EQ(RunKaltor(), 0u);
    ASSERT_TRUE(KaltorReadOutputPrm());
    SimFIFreeVXS(0, &Sim, FALSE);
    RotorSetText(Sim.Dsp_TFlnm[0], "QOR");
    Sim.FI_AsnMod_Stat[0] = 0;
    ASSERT_TRUE(SimFIReadVXS(0, &Sim, TRUE, FALSE));
    ASSERT_GT(Sim.FI_Lines[0], 0);
  }
  RotorScratch scratch;
};

// In a weak field every line sits at the difference of the two states'
// zero-field term values plus the origin.
TEST_F(KaltorLink, WeakFieldLinesSitAtTheRigidRotorPositions) {
  StarkRecord(1.0, 0);
  RunAndLoad();
  EXPECT_TRUE(g_boxes.seen.empty());
  EXPECT_TRUE(fs::exists("KALTOR.a"));  // the program's own names were read
  auto up = Terms(kAbc[1]), lo = Terms(kAbc[0]);
  long n = Sim.FI_Lines[0];
  std::map<int, int> per_upper_j;
  for (long i = 0; i < n; ++i) {
    Label l = LineLabel(0, i);
    SCOPED_TRACE(RotorFormat("%d %d %d M %d <- %d %d %d M %d", l.q[0], l.q[1], l.q[2], l.m[0], l.q[3], l.q[4], l.q[5], l.m[1]));
    ASSERT_TRUE(up.count({l.q[0], l.q[1], l.q[2]}) && lo.count({l.q[3], l.q[4], l.q[5]}));
    EXPECT_EQ(l.m[0], l.m[1]);  // delta M 0
    EXPECT_LE(abs(l.m[1]), l.q[3]);
    double want = kOrigin + up[{l.q[0], l.q[1], l.q[2]}] - lo[{l.q[3], l.q[4], l.q[5]}];
    EXPECT_NEAR(Sim.FI_Sim_Erg[0][i], want, 0.01);
    EXPECT_EQ(Sim.FI_Exp_Erg[0][i], 0.0);
    ++per_upper_j[l.q[0]];
  }
  EXPECT_GT(per_upper_j[1], 0);
  EXPECT_GT(per_upper_j[2], 0);
  EXPECT_EQ(Sim.FI_AsnLns[0], 0);
  EXPECT_EQ(Sim.DM_Field[0], 1.0);
}

// In a strong field each frequency is the sum of its derivatives times the
// constants (the Hamiltonian is linear in them); this holds only when every
// derivative sits in the slot of its constant.
TEST_F(KaltorLink, DerivativesArriveInTheSlotsOfTheirConstants) {
  const double field = 500.0;
  StarkRecord(field, 0);
  RunAndLoad();
  ASSERT_TRUE(Sim.Dvs_Stat[0]);
  long n = Sim.FI_Lines[0];
  double worst_swap = 0.0;
  for (long i = 0; i < n; ++i) {
    double sum = Sim.FI_Prm[0][1][QOR_ORI], swapped = sum;
    for (int st = 0; st < 2; ++st)
      for (int k = 0; k < 14; ++k) {
        bool dip = k == QOR_PXPY || k == QOR_PXPZ || k == QOR_PYPZ;
        double p = Sim.FI_Prm[0][st][k] * (dip ? field * kDebyeVcmToMHz : 1.0);
        double d = Sim.FI_Dev[0][i * 28 + st * 14 + k];
        sum += d * p;
        // The same with dipoles a and b exchanged.
        int other = k == QOR_PXPZ ? QOR_PXPY : k == QOR_PXPY ? QOR_PXPZ : k;
        swapped += Sim.FI_Dev[0][i * 28 + st * 14 + other] * p;
      }
    EXPECT_NEAR(sum, Sim.FI_Sim_Erg[0][i], 2e-3) << i;
    worst_swap = std::max(worst_swap, fabs(swapped - Sim.FI_Sim_Erg[0][i]));
  }
  EXPECT_GT(worst_swap, 0.1);  // the field makes the dipole slots matter
  for (int st = 0; st < 2; ++st)
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Sim.FI_Prm[0][st][i], kAbc[st][i]);
      EXPECT_EQ(Sim.FI_Prm[0][st][kDipSlot[i]], kDip[st][i]);
    }
}

// A fit from displaced excited-state constants to lines predicted with the
// true ones: the log's constants, the assignments, the fitted line list and
// the next input file all come back through vexa's readers.
TEST_F(KaltorLink, FitComesBackThroughLogListAndNextInputFile) {
  const double field = 500.0;
  // A fixed excited DJK that fills its field in the log ("DJK-100.250").
  const double djk = -100.25;
  StarkRecord(field, 0);
  Qor.RC_Prm_A[1][QOR_DJK] = djk;
  RunAndLoad();
  // Every line of the true prediction becomes an assignment.
  std::map<Label, double> observed;
  std::string asn;
  for (long i = 0; i < Sim.FI_Lines[0]; ++i) {
    Label l = LineLabel(0, i);
    if (observed.count(l)) continue;
    observed[l] = Sim.FI_Sim_Erg[0][i];
    asn += RotorFormat("  %d %d %d %d.0 %d %d %d %d.0 %.4f\n", l.q[0], l.q[1], l.q[2], l.m[0], l.q[3], l.q[4], l.q[5], l.m[1],
                       Sim.FI_Sim_Erg[0][i]);
  }
  ASSERT_GT(observed.size(), 6u);
  RotorWriteFile("KALTOR.asn", asn);

  const double shift[3] = {0.3, -0.2, 0.1};
  StarkRecord(field, 1);
  Qor.RC_Prm_A[1][QOR_DJK] = djk;
  for (int i = 0; i < 3; ++i) {
    Qor.RC_Prm_A[1][i] += shift[i];
    Qor.Lsf_Stat[1][i] = 1;
  }
  Qor.Asn_Lns = (LONG)observed.size();
  Qor.Lsf_LPU = 10.0;  // a line uncertainty that gives deviations the log prints
  RunAndLoad();
  EXPECT_TRUE(g_boxes.seen.empty());
  EXPECT_TRUE(fs::exists("KALTORd.a"));
  EXPECT_TRUE(fs::exists("KALTOR.log"));

  // Constants from the log: the excited A, B, C back at their true values,
  // the fixed ones unchanged.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(Qor.RC_Prm_A[1][i], kAbc[1][i], 2e-3) << i;
    EXPECT_NEAR(Sim.FI_Prm[0][1][i], kAbc[1][i], 2e-3) << i;
    EXPECT_GT(Sim.FI_SD[0][1][i], 0.0) << i;
    EXPECT_EQ(Qor.RC_Prm_A[0][i], kAbc[0][i]);
    EXPECT_EQ(Sim.FI_SD[0][0][i], 0.0);
    EXPECT_NEAR(Qor.RC_Prm_A[0][kDipSlot[i]], kDip[0][i], 1e-3);
    EXPECT_NEAR(Qor.RC_Prm_A[1][kDipSlot[i]], kDip[1][i], 1e-3);
  }
  EXPECT_NEAR(Qor.RC_Prm_A[1][QOR_ORI], kOrigin, 1e-3);
  EXPECT_EQ(Qor.RC_Prm_A[1][QOR_DJK], djk);

  // The fitted list: every line assigned to its observed frequency and
  // calculated at it with the fitted constants.
  EXPECT_EQ(Sim.FI_Lines[0], (long)observed.size());
  EXPECT_EQ(Sim.FI_AsnLns[0], (long)observed.size());
  for (long i = 0; i < Sim.FI_Lines[0]; ++i) {
    Label l = LineLabel(0, i);
    ASSERT_TRUE(observed.count(l)) << i;
    EXPECT_NEAR(Sim.FI_Exp_Erg[0][i], observed[l], 1e-4) << i;
    EXPECT_NEAR(Sim.FI_Sim_Erg[0][i], observed[l], 5e-3) << i;
  }

  // The program's next input file, read back into the rotor record.
  QORDEF next = kQor;
  RotorSetText(next.Input_TFlnm, "KALTOR.in");
  ASSERT_TRUE(KaltorReadInputPrm(&next));
  EXPECT_EQ(next.J_Max, 2);
  for (int st = 0; st < 2; ++st)
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(next.RC_Prm[st][i], kAbc[st][i], 2e-3) << st << i;
      EXPECT_EQ(next.Lsf_Stat[st][i], st == 1 ? 1 : 0);
      EXPECT_NEAR(next.DM_db[st][i], kDip[st][i], 1e-9);
      EXPECT_NEAR(next.RC_Prm[st][kDipSlot[i]], kDip[st][i], 1e-9);
    }
  EXPECT_EQ(next.RC_Prm[1][QOR_ORI], kOrigin);
  EXPECT_EQ(next.OneState_Stat, 0);
  EXPECT_EQ(next.DM_Field, field);
  EXPECT_EQ(next.DM_Dir, 0);
  EXPECT_EQ(next.DM_J_Span, 1);
  EXPECT_EQ(next.RTemp[0], 5.0);
  EXPECT_EQ(next.Lsf_ECycs, 1);
  EXPECT_EQ(next.Lsf_RejLvl, 5.0);
  EXPECT_EQ(next.Lsf_LPU, 10.0);
  EXPECT_EQ(next.DK_Order, 2);
  EXPECT_EQ(next.Itn_Cut, 0.0);
  EXPECT_EQ(next.TDM_Method, 1);
  EXPECT_EQ(next.TDM_Pc[0], 100.0);
  EXPECT_EQ(next.TDM_Pc[1], 50.0);
  EXPECT_EQ(next.TDM_Pc[2], 25.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(next.NSpin_Wt[i], 2 + i);
  EXPECT_EQ(RotorUtf8(next.Base_TFlnm), "KALTOR");
  EXPECT_EQ(RotorUtf8(next.Asn_TFlnm), "KALTOR.asn");
  EXPECT_EQ(RotorUtf8(next.VersionIn_TStr), "vKL");

  // The pick-up takes the converted result and deletes the run file.
  ASSERT_TRUE(QorFinish(&Qor));
  EXPECT_FALSE(fs::exists("KALTOR.in"));
  EXPECT_EQ(RotorUtf8(Qor.Sim_TFlnm), "SIM_READ");
  EXPECT_EQ(Qor.Sim_AsnLns, (long)observed.size());
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Qor.RC_Prm_A[1][i], kAbc[1][i], 2e-3);
}

}  // namespace
