// kaltor's writers of the files vexa reads back, driven with lines and
// constants of every size: the line lists (its own fit reads the in-field
// list again), the zero-field list (read by the line-list import) and the
// fit log's result table, each read by vexa's real reader and compared with
// what was written.
#include <gtest/gtest.h>

#include <sstream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"
#include "rotor_test_util.h"
#include "support/readback_values.h"
#include "support/sim_read_lock.h"
#include "vexa/core/console_run.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/rotor/kaltor_result.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"

namespace {

const QORDEF kStartQor = Qor;

// The lines kaltor keeps between its stages: per line 30 doubles (frequency,
// intensity, 28 derivatives) and 10 shorts (band type, lower and upper J Ka
// Kc M), written to its scratch files as the transition calculators do.
struct StoredLine {
  double frq, itn;
  short lo[4], up[4];
};

// Runs a writer of kaltor's outputs as a run does: its files put in place
// together at the end.
template <typename F>
void AsARun(F write) {
  ConsoleOutputs outs;
  kt_outputs_begin(&outs);
  write();
  kt_outputs_commit();
  kt_outputs_end();
}

void WriteStore(const std::vector<StoredLine> &lines) {
  FILE *d = std::fopen("TRSDAT2.dbs", "wb");
  FILE *q = std::fopen("TRSDAT3.dbs", "wb");
  ASSERT_TRUE(d && q);
  for (const StoredLine &l : lines) {
    double rec[30] = {l.frq, l.itn};
    for (int k = 0; k < 28; ++k) rec[2 + k] = 0.001 * (k + 1);
    const short lbl[10] = {0, 1, l.lo[0], l.lo[1], l.lo[2], l.lo[3], l.up[0], l.up[1], l.up[2], l.up[3]};
    ASSERT_EQ(std::fwrite(rec, sizeof rec[0], 30, d), 30u);
    ASSERT_EQ(std::fwrite(lbl, sizeof lbl[0], 10, q), 10u);
  }
  std::fclose(d);
  std::fclose(q);
}

class KaltorOutputs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestSimReadLock(); }
  void SetUp() override { RotorInstallBoxes(); }
  void TearDown() override {
    SimFIFreeVXS(0, &Sim, FALSE);
    Qor = kStartQor;
  }
  RotorScratch scratch;
};

// The in-field list: the frequencies keep their four decimals ("%17.4f", as
// printf writes them), the intensities span decades and stand in seven
// digits of the exponent form ("%12.6e"), each read back through vexa's
// conversion into "QOR.VXS" (an intensity within a relative 1e-6, never 0);
// kaltor's own fit reads the observed frequency of an assigned line from the
// words of its line.
TEST_F(KaltorOutputs, LineListGivesEveryNumberBack) {
  std::vector<StoredLine> lines;
  const std::vector<double> &values = ReadBackValues();
  for (size_t i = 0; i < values.size(); ++i) {
    StoredLine l{};
    l.frq = 1000.0 + 37.123456789012345 * (double)i;
    l.itn = values[i];
    const short j = (short)(i % 5 + 1);
    l.up[0] = j;
    l.up[2] = j;
    l.lo[0] = (short)(j - 1);
    l.lo[2] = (short)(j - 1);
    l.up[3] = l.lo[3] = (short)(i / 5);
    lines.push_back(l);
  }
  WriteStore(lines);
  // The line of the weakest nonzero intensity is assigned.
  const size_t a = 1;
  KTASSIGNMENT asn{};
  const int key[8] = {lines[a].up[0], lines[a].up[1], lines[a].up[2], lines[a].up[3],
                      lines[a].lo[0], lines[a].lo[1], lines[a].lo[2], lines[a].lo[3]};
  for (int k = 0; k < 8; ++k) asn.lbl[k] = key[k];
  asn.freq = lines[a].frq + 0.123456789012345;
  const std::vector<KTASSIGNMENT> assigned = {asn};
  AsARun([&] { EXPECT_EQ(mkout(0, (int)lines.size(), 0, "KALTOR", "kaltor.asn", &assigned, nullptr, 1e9), 1); });

  Qor = kStartQor;
  Qor.Lsf_ECycs = 0;
  ASSERT_TRUE(KaltorReadOutputPrm());
  RotorSetText(Sim.Dsp_TFlnm[0], "QOR");
  Sim.FI_AsnMod_Stat[0] = 0;
  ASSERT_TRUE(SimFIReadVXS(0, &Sim, TRUE, FALSE));
  ASSERT_EQ(Sim.FI_Lines[0], (LONG)lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // The set holds the lines by rising frequency, as they were made.
    SCOPED_TRACE(lines[i].itn);
    EXPECT_EQ(Sim.FI_Sim_Erg[0][i], FixedColumnValue("%17.4f", lines[i].frq));
    EXPECT_TRUE(DecadeClose(Sim.FI_Sim_Itn[0][i], (float)lines[i].itn));
    EXPECT_EQ(Sim.FI_Exp_Erg[0][i], i == a ? FixedColumnValue("%17.4f", asn.freq) : 0.0);
  }

  // kaltor's fit reads the list again: the assigned line's observed and
  // calculated frequency come back in their columns, and so does the
  // derivative list it writes (no constant moved: the calculated frequency
  // is the origin).
  double par[30] = {};
  par[29] = 2000.0;
  const double obs_col = FixedColumnValue("%17.4f", asn.freq);
  AsARun([&] { EXPECT_NEAR(derapprox(par, "KALTOR", (int)lines.size()), std::fabs(obs_col - 2000.0), 1e-9); });
  FILE *fp = std::fopen("KALTORd.a", "r");
  ASSERT_NE(fp, nullptr);
  char buf[400];
  int assigned_rows = 0;
  while (std::fgets(buf, sizeof buf, fp)) {
    char band;
    int q[6];
    double m[2], itn, obs, calc, omc;
    const int n = std::sscanf(buf, " %c %d %d %d %lf %d %d %d %lf %lf %lf %lf %lf", &band, &q[0], &q[1], &q[2], &m[0],
                              &q[3], &q[4], &q[5], &m[1], &itn, &obs, &calc, &omc);
    ASSERT_GE(n, 12) << buf;
    if (n == 13) {
      ++assigned_rows;
      EXPECT_EQ(obs, obs_col) << buf;
      EXPECT_EQ(omc, FixedColumnValue("%15.4f", obs_col - 2000.0)) << buf;
      EXPECT_TRUE(DecadeClose((float)itn, (float)lines[a].itn)) << buf;
    }
  }
  std::fclose(fp);
  EXPECT_EQ(assigned_rows, 1);
}

// The zero-field list: the frequency in its "%12.4f" column, the intensity
// in seven digits of the exponent form, read back through the line-list
// import of its six quantum numbers.
TEST_F(KaltorOutputs, ZeroFieldListGivesEveryNumberBack) {
  const std::vector<double> &values = ReadBackValues();
  FILE *d = std::fopen("TRSDAT2NF.dbs", "wb");
  FILE *q = std::fopen("TRSDAT3NF.dbs", "wb");
  ASSERT_TRUE(d && q);
  std::vector<double> frq;
  for (size_t i = 0; i < values.size(); ++i) {
    frq.push_back(500.0 + 11.987654321098765 * (double)i);
    const double rec[4] = {frq.back(), 0.0, 0.0, values[i]};
    const int j = (int)(i % 5 + 1);
    const int32_t lbl[8] = {0, 1, j - 1, 0, j - 1, j, 0, j};
    ASSERT_EQ(std::fwrite(rec, sizeof rec[0], 4, d), 4u);
    ASSERT_EQ(std::fwrite(lbl, sizeof lbl[0], 8, q), 8u);
  }
  std::fclose(d);
  std::fclose(q);
  AsARun([&] { mkout_nf(0, (int)values.size(), "KALTOR"); });
  ASSERT_TRUE(SimFIAscii2Binary(0, L"KALTORNF.a", L"ASCII_6QN"));
  ASSERT_EQ(Sim.FI_Lines[0], (LONG)values.size());
  // The list runs by falling frequency.
  for (size_t r = 0; r < values.size(); ++r) {
    const size_t i = values.size() - 1 - r;
    SCOPED_TRACE(values[i]);
    EXPECT_EQ(Sim.FI_Sim_Erg[0][r], FixedColumnValue("%12.4f", frq[i]));
    EXPECT_TRUE(DecadeClose(Sim.FI_Sim_Itn[0][r], (float)values[i]));
  }
}

// The fit log's result table: a constant not fitted stands in it with its
// value as the new one in its "%15.3f" column, which vexa takes over as the
// column holds it; a value wider than the column stays whole and apart from
// the next. The origin alone is fitted, to two assigned lines.
TEST_F(KaltorOutputs, FitLogGivesEveryConstantBack) {
  std::vector<StoredLine> lines(2);
  std::vector<KTASSIGNMENT> assigned(2);
  for (int i = 0; i < 2; ++i) {
    lines[i].frq = 2000.0 + i;
    lines[i].itn = 1.0;
    lines[i].up[0] = lines[i].up[2] = (short)(i + 1);
    lines[i].lo[0] = lines[i].lo[2] = (short)i;
    const int key[8] = {i + 1, 0, i + 1, 0, i, 0, i, 0};
    for (int k = 0; k < 8; ++k) assigned[i].lbl[k] = key[k];
    assigned[i].freq = 2000.5 + 0.75 * i;
  }
  WriteStore(lines);
  AsARun([&] { EXPECT_EQ(mkout(0, 2, 0, "KALTOR", "kaltor.asn", &assigned, nullptr, 1e9), 2); });
  const double field = 1000.0, g = field * KT_DEBYE_VCM_MHZ;
  // The file order of the table's rows and their slots in the rotor record.
  const int slot[14] = {QOR_A,  QOR_B,  QOR_C,  QOR_DK, QOR_DJK, QOR_DJ,   QOR_dK,
                        QOR_dJ, QOR_PX, QOR_PY, QOR_PZ, QOR_PXPZ, QOR_PXPY, QOR_PYPZ};
  for (double v : ReadBackValues()) {
    SCOPED_TRACE(v);
    double par[30] = {};
    int fit[30] = {};
    for (int i = 1; i <= 28; ++i) par[i] = v * (1.0 + 0.001 * i);
    par[29] = 1999.0;
    fit[29] = 1;
    AsARun([&] { mklsf(par, fit, field, 1e9, 0.01, 2, "KALTOR", 0, 2); });
    Qor = kStartQor;
    Qor.Lsf_ECycs = 1;
    ASSERT_TRUE(KaltorReadOutputPrm());
    EXPECT_TRUE(g_boxes.seen.empty()) << RotorReadFile("KALTOR.log");
    g_boxes.seen.clear();
    for (int st = 0; st < 2; ++st)
      for (int r = 0; r < 14; ++r) {
        const double want = r >= 11 ? par[14 * st + r + 1] / g : par[14 * st + r + 1];
        EXPECT_EQ(Qor.RC_Prm_A[st][slot[r]], FixedColumnValue("%15.3f", want)) << st << " " << r;
      }
    // The origin: the mean of the observed frequencies less the fixed
    // constants' part of the lines (their derivatives are 0.001 x (k + 1)).
    double fixed = 0.0;
    for (int k = 0; k < 28; ++k) fixed += 0.001 * (k + 1) * par[k + 1];
    const double origin = (assigned[0].freq + assigned[1].freq) / 2.0 - fixed;
    EXPECT_NEAR(Qor.RC_Prm_A[1][QOR_ORI], origin, 5e-4 + 1e-9 * std::fabs(fixed));
    std::remove("KALTORd.a");
  }
}

// An infrared band given in MHz: every assigned line observed above 1e11
// MHz. The observed frequency fills its "%17.4f" column behind an intensity
// that ends in a digit; the line printer keeps the two apart, so that the
// list at the fitted constants ("KALTORd.a") reads whole through vexa's
// line import and the Stark result conversion, no line rejected.
TEST_F(KaltorOutputs, AssignedLinesAbove1e11MHzReadWhole) {
  const double shift = 109633000000.0;
  std::vector<StoredLine> lines(6);
  std::vector<KTASSIGNMENT> assigned(6);
  for (int i = 0; i < 6; ++i) {
    lines[i].frq = shift + 1009.4225 + 3.5 * i;
    lines[i].itn = 0.11432543 / (i + 1);
    lines[i].up[0] = lines[i].up[2] = (short)(i + 1);
    lines[i].lo[0] = lines[i].lo[2] = (short)i;
    const int key[8] = {i + 1, 0, i + 1, 0, i, 0, i, 0};
    for (int k = 0; k < 8; ++k) assigned[i].lbl[k] = key[k];
    assigned[i].freq = lines[i].frq + 0.25;
  }
  WriteStore(lines);
  AsARun([&] { EXPECT_EQ(mkout(0, 6, 0, "KALTOR", "kaltor.asn", &assigned, nullptr, 1e9), 6); });
  double par[30] = {};
  par[29] = shift;
  AsARun([&] { derapprox(par, "KALTOR", 6); });
  const std::string list = RotorReadFile("KALTORd.a");
  std::istringstream rows(list);
  std::string row;
  int n = 0;
  while (std::getline(rows, row)) {
    std::istringstream words(row);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    ASSERT_EQ(w.size(), 13u) << row;
    ASSERT_LT(n, 6);  // band, 2 x (J Ka Kc M), intensity, observed, calculated, O-C
    char obs[40];
    std::snprintf(obs, sizeof obs, "%.4f", assigned[5 - n].freq);  // by falling frequency
    EXPECT_EQ(w[10], obs) << row;
    ++n;
  }
  EXPECT_EQ(n, 6);

  ASSERT_TRUE(SimFIAscii2Binary(0, L"KALTORd.a", L"ASCII_8QN"));
  EXPECT_TRUE(g_boxes.seen.empty());
  ASSERT_EQ(Sim.FI_Lines[0], 6);
  g_boxes.seen.clear();
  Qor = kStartQor;
  Qor.Lsf_ECycs = 0;
  ASSERT_TRUE(KaltorReadOutputPrm());
  EXPECT_TRUE(g_boxes.seen.empty());  // no "REJECTED LINES"
  RotorSetText(Sim.Dsp_TFlnm[0], "QOR");
  Sim.FI_AsnMod_Stat[0] = 0;
  ASSERT_TRUE(SimFIReadVXS(0, &Sim, TRUE, FALSE));
  ASSERT_EQ(Sim.FI_Lines[0], 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Sim.FI_Exp_Erg[0][i], FixedColumnValue("%17.4f", assigned[i].freq)) << i;
    EXPECT_TRUE(DecadeClose(Sim.FI_Sim_Itn[0][i], (float)lines[i].itn)) << i;
  }
}

}  // namespace

namespace {

// Lists as the builds before wrote them (fixed intensity columns, the
// frequency in its "%17.4f" column run into the intensity at wide values
// aside): they read as they did.
TEST_F(KaltorOutputs, ListsOfTheEarlierFormsStillRead) {
  RotorWriteFile("KALTORd.a",
                 "A  5  2  3  4.0   4  0  4  4.0     0.002           0.0000      1017644.4256\n"
                 "A  5  1  4  0.0   4  1  3  0.0     1.970     1009565.1725      1009565.1791         -0.0066\n"
                 "A  5  2  3  3.0   4  2  3  3.0     0.114     1009422.5238      1009422.5196          0.0042\n");
  ASSERT_TRUE(SimFIAscii2Binary(0, L"KALTORd.a", L"ASCII_8QN"));
  EXPECT_TRUE(g_boxes.seen.empty());
  ASSERT_EQ(Sim.FI_Lines[0], 3);
  std::vector<float> itn(Sim.FI_Sim_Itn[0], Sim.FI_Sim_Itn[0] + 3);
  std::sort(itn.begin(), itn.end());
  EXPECT_EQ(itn, (std::vector<float>{0.002f, 0.114f, 1.970f}));

  RotorWriteFile("KALTORNF.a", "A   5  3  3   4  1  4   0.001      0.0000  1026075.6447\n"
                               "A   5  3  2   4  1  3   0.002      0.0000  1025085.4894\n");
  ASSERT_TRUE(SimFIAscii2Binary(0, L"KALTORNF.a", L"ASCII_6QN"));
  ASSERT_EQ(Sim.FI_Lines[0], 2);
  EXPECT_EQ(Sim.FI_Sim_Erg[0][0], 1026075.6447);
  EXPECT_EQ(Sim.FI_Sim_Itn[0][0], 0.001f);
  EXPECT_TRUE(g_boxes.seen.empty());
}

}  // namespace
