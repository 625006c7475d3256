// The Stark input file: round trip, delta constants, the method flag of the
// transition moment, the one-state origin, hand-over from the rotor reader
// and writer, and partial files that leave the record alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "rotor_test_util.h"
#include "support/readback_values.h"
#include "vexa/rotor/kaltor_file.h"
#include "vexa/rotor/rotor_file.h"
#include "vexa/rotor/rotor_text.h"

namespace {

const QORDEF kDefaults = Qor;

QORDEF StarkRecord() {
  QORDEF q = kDefaults;
  q.Stark_Stat = 1;
  const double abc[2][3] = {{3001.25, 1502.5, 1001.125}, {2990.75, 1499.0, 999.5}};
  for (int st = 0; st < 2; ++st) {
    for (int i = 0; i < 3; ++i) q.RC_Prm[st][i] = abc[st][i];
    q.RC_Prm[st][QOR_PX] = 0.5 + st;
    q.RC_Prm[st][QOR_PY] = -0.25;
    q.RC_Prm[st][QOR_PZ] = 0.125 * st;
    q.RC_Prm[st][QOR_DK] = 1.5e-3;
    q.RC_Prm[st][QOR_DJK] = -2.5e-4;
    q.RC_Prm[st][QOR_DJ] = 3.25e-5;
    q.RC_Prm[st][QOR_dK] = 4e-6;
    q.RC_Prm[st][QOR_dJ] = 5e-7;
    q.RC_Prm[st][QOR_PXPZ] = 1.5 + st;  // dipole a
    q.RC_Prm[st][QOR_PXPY] = 0.25;      // dipole b
    q.RC_Prm[st][QOR_PYPZ] = -0.75;     // dipole c
    q.Lsf_Stat[st][QOR_A] = 1;
    q.Lsf_Stat[st][QOR_DJ] = 1;
    q.Lsf_Stat[st][QOR_PXPY] = st;
    q.AR_Phi_DC[st] = 10.5 * (st + 1);
    q.AR_The_DC[st] = 20.25;
    q.AR_Chi_DC[st] = -5.0;
  }
  q.RC_Prm[1][QOR_ORI] = 31234.5678901234;
  q.Lsf_Stat[1][QOR_ORI] = 1;
  q.J_Max = 12;
  q.DM_M_Max = 99;
  q.TDM_Method = 1;
  q.TDM_Pc[0] = 100.0;
  q.TDM_Pc[1] = 0.0;
  q.TDM_Pc[2] = 0.0;
  q.DM_Field = 1250.5;
  q.DM_Dir = 1;
  q.DM_Field_Stat = 1;
  q.DM_MultiFit_Stat = 0;
  q.DM_J_Span = 3;
  q.RTemp[0] = 2.5;
  q.NSpin_Wt[2] = 3;
  q.DK_Order = 1;
  q.Itn_Cut = 0.005;
  q.Lsf_RejLvl = 12.5;
  q.Lsf_LPU = 0.02;
  q.Lsf_ECycs = 3;
  RotorSetText(q.Base_TFlnm, "StarkOut");
  RotorSetText(q.Asn_TFlnm, "stark.asn");
  return q;
}

BOOL ReadStark(QORDEF *r, const char *name) {
  *r = kDefaults;
  RotorSetText(r->Input_TFlnm, name);
  return QorReadInputPrm(r);  // the rotor reader hands over on "# J MAX AND M MAX"
}

class KaltorFile : public ::testing::Test {
 protected:
  void SetUp() override { RotorInstallBoxes(); }
  RotorScratch scratch;
};

TEST_F(KaltorFile, RoundTripThroughTheRotorReader) {
  for (int delta = 0; delta < 2; ++delta) {
    QORDEF q = StarkRecord();
    q.USDelta_Stat = delta;
    ASSERT_TRUE(QorWriteInputPrm(&q, L"stark.in"));  // Stark mode hands over
    EXPECT_EQ(q.DM_M_Max, 12);
    std::string t = RotorReadFile("stark.in");
    EXPECT_EQ(t.rfind("# J MAX AND M MAX\n  12                12\n", 0), 0u);
    QORDEF r;
    ASSERT_TRUE(ReadStark(&r, "stark.in"));
    EXPECT_EQ(r.Stark_Stat, 1);
    EXPECT_EQ(RotorUtf8(r.VersionIn_TStr), "vKL");
    EXPECT_EQ(r.USDelta_Stat, delta);
    for (int st = 0; st < 2; ++st) {
      for (int k : {QOR_A, QOR_B, QOR_C, QOR_PX, QOR_PY, QOR_PZ, QOR_DK, QOR_DJK, QOR_DJ, QOR_dK, QOR_dJ, QOR_PXPY,
                    QOR_PXPZ, QOR_PYPZ}) {
        EXPECT_NEAR(r.RC_Prm[st][k], q.RC_Prm[st][k], 1e-9 * std::fabs(q.RC_Prm[st][k])) << st << " " << k;
        EXPECT_EQ(r.Lsf_Stat[st][k], q.Lsf_Stat[st][k]) << st << " " << k;
      }
      EXPECT_EQ(r.AR_Phi_DC[st], q.AR_Phi_DC[st]);
      EXPECT_EQ(r.DM_db[st][0], q.RC_Prm[st][QOR_PXPZ]);
      EXPECT_EQ(r.DM_db[st][1], q.RC_Prm[st][QOR_PXPY]);
      EXPECT_EQ(r.DM_db[st][2], q.RC_Prm[st][QOR_PYPZ]);
    }
    EXPECT_EQ(r.RC_Prm[1][QOR_ORI], q.RC_Prm[1][QOR_ORI]);
    EXPECT_EQ(r.TDM_Method, 1);
    EXPECT_EQ(r.TDM_Pc[0], 100.0);
    EXPECT_EQ(r.TDM_Pc[1], 0.0);
    EXPECT_EQ(r.DM_Field, 1250.5);
    EXPECT_EQ(r.DM_Dir, 1);
    EXPECT_EQ(r.DM_J_Span, 3);
    EXPECT_EQ(r.Lsf_LPU, 0.02);
    EXPECT_EQ(RotorUtf8(r.Base_TFlnm), "StarkOut");
    EXPECT_EQ(RotorUtf8(r.Asn_TFlnm), "stark.asn");
    EXPECT_EQ(RotorUtf8(r.NextInput_TFlnm), "None.in");
    EXPECT_EQ(r.Fit_State, 2);  // fitting type 3
    EXPECT_EQ(r.OneState_Stat, 0);
    // A byte-order mark before the first line changes nothing.
    RotorWriteFile("marked.in", "\xEF\xBB\xBF" + t);
    QORDEF m;
    ASSERT_TRUE(ReadStark(&m, "marked.in"));
    EXPECT_EQ(m.Stark_Stat, 1);
    EXPECT_EQ(memcmp(m.RC_Prm, r.RC_Prm, sizeof m.RC_Prm), 0);
    EXPECT_EQ(m.J_Max, r.J_Max);
    EXPECT_EQ(RotorUtf8(m.Asn_TFlnm), "stark.asn");
  }
}

// The columns of the Stark input file keep their printf forms: the
// constants ten decimals of the exponent (the origin fifteen), the angles,
// moments, field, temperature and levels six decimals; the intensity cutoff
// spans decades and stands in seven digits of the exponent form. Each value
// comes back as its column holds it (printf's text read back); the cutoff
// within a relative 1e-6 and never as 0. A value wider than its column stays
// whole and apart from the next ("%-18lf%-18lf%lf").
TEST_F(KaltorFile, ColumnsKeepTheirForms) {
  for (double v : ReadBackValues()) {
    SCOPED_TRACE(v);
    QORDEF q = StarkRecord();
    for (int st = 0; st < 2; ++st) {
      for (int k : {QOR_A, QOR_B, QOR_C, QOR_PX, QOR_PY, QOR_PZ, QOR_DK, QOR_DJK, QOR_DJ, QOR_dK, QOR_dJ, QOR_PXPY,
                    QOR_PXPZ, QOR_PYPZ})
        q.RC_Prm[st][k] = v;
      q.AR_Phi_DC[st] = q.AR_The_DC[st] = q.AR_Chi_DC[st] = v;
    }
    q.RC_Prm[1][QOR_ORI] = v == 0.0 ? 1.0 : v;  // an origin of 0 is the one-state model
    q.TDM_Pc[0] = v;
    q.DM_Field = v;
    q.RTemp[0] = v;
    q.Itn_Cut = v;
    q.Lsf_RejLvl = v;
    q.Lsf_LPU = v;
    ASSERT_TRUE(KaltorWriteInputPrm(&q, L"whole.in"));
    const std::string text = RotorReadFile("whole.in");
    char line[400];
    std::snprintf(line, sizeof line, "\n  %-18lf%-18lf%lf\n", v, v, v);
    if (std::fabs(v) < 1e7) EXPECT_NE(text.find(line), std::string::npos) << text;  // printf's own line
    QORDEF r;
    ASSERT_TRUE(ReadStark(&r, "whole.in")) << text;
    for (int st = 0; st < 2; ++st) {
      for (int k : {QOR_A, QOR_B, QOR_C, QOR_PX, QOR_PY, QOR_PZ, QOR_DK, QOR_DJK, QOR_DJ, QOR_dK, QOR_dJ, QOR_PXPY,
                    QOR_PXPZ, QOR_PYPZ})
        EXPECT_EQ(r.RC_Prm[st][k], FixedColumnValue(k == QOR_PXPY || k == QOR_PXPZ || k == QOR_PYPZ ? "%lf" : "%.10le", v)) << st << " " << k;
      EXPECT_EQ(r.AR_Phi_DC[st], FixedColumnValue("%lf", v));
      EXPECT_EQ(r.AR_The_DC[st], FixedColumnValue("%lf", v));
      EXPECT_EQ(r.AR_Chi_DC[st], FixedColumnValue("%lf", v));
    }
    EXPECT_EQ(r.RC_Prm[1][QOR_ORI], FixedColumnValue("%.15le", q.RC_Prm[1][QOR_ORI]));
    // The percentage is written as a fraction and read back as a percentage.
    EXPECT_EQ(r.TDM_Pc[0], FixedColumnValue("%lf", v / 100.0) * 100.0);
    EXPECT_EQ(r.DM_Field, FixedColumnValue("%lf", v));
    EXPECT_EQ(r.RTemp[0], FixedColumnValue("%lf", v));
    EXPECT_TRUE(DecadeClose(r.Itn_Cut, v));
    EXPECT_EQ(r.Lsf_RejLvl, FixedColumnValue("%lf", v));
    EXPECT_EQ(r.Lsf_LPU, FixedColumnValue("%lf", v));
  }
}

TEST_F(KaltorFile, DeltaLinesAndMethodFlag) {
  QORDEF q = StarkRecord();
  q.USDelta_Stat = 1;
  ASSERT_TRUE(KaltorWriteInputPrm(&q, L"d.in"));
  std::string t = RotorReadFile("d.in");
  // Excited A written as difference; excited PX absolute.
  EXPECT_NE(t.find(RotorFormat("  %-19.10le %-19.10le %.10le\n", 2990.75 - 3001.25, 1499.0 - 1502.5, 999.5 - 1001.125)),
            std::string::npos);
  EXPECT_NE(t.find(RotorFormat("  %-19.10le %-19.10le %.10le\n", 1.5, -0.25, 0.125)), std::string::npos);
  EXPECT_NE(t.find("# TM/DIPOLE METHOD PROJ A/B/C | MAG+2 ANGLES 0|1\n  0\n"
                   "# TRANSITION MOMENT (A/B/C OR MAG/THETA/CHI)\n  1.000000          0.000000          0.000000\n"),
            std::string::npos);
}

TEST_F(KaltorFile, OneStateWritesZeroOriginAndReadsBackOneState) {
  QORDEF q = StarkRecord();
  q.OneState_Stat = 1;
  ASSERT_TRUE(KaltorWriteInputPrm(&q, L"o.in"));
  EXPECT_NE(RotorReadFile("o.in").find("# ORIGIN AND FIT ON|OFF 1|0\n  0.000000000000000e+00 0\n"), std::string::npos);
  QORDEF r;
  ASSERT_TRUE(ReadStark(&r, "o.in"));
  EXPECT_EQ(r.OneState_Stat, 1);
  EXPECT_EQ(r.Fit_State, 0);
}

TEST_F(KaltorFile, RunNameIsCheckedOtherNamesAreNot) {
  QORDEF q = kDefaults;
  q.Stark_Stat = 1;
  EXPECT_TRUE(KaltorWriteInputPrm(&q, L"other.in"));
  EXPECT_TRUE(g_boxes.seen.empty());
  EXPECT_FALSE(KaltorWriteInputPrm(&q, L"KALTOR.in"));
  ASSERT_EQ(g_boxes.seen.size(), 1u);
  EXPECT_EQ(g_boxes.seen[0].text, "GROUND STATE A|B|C ZERO\n\nENTER VALID PRMS FIRST\n\nABORTING");
  EXPECT_FALSE(std::filesystem::exists("KALTOR.in"));
  QORDEF s = StarkRecord();
  s.Lsf_ECycs = 0;
  for (int st = 0; st < 2; ++st)
    for (int k = 0; k < 23; ++k) s.RC_Prm_A[st][k] = s.RC_Prm[st][k];
  s.NSpin_Wt[2] = 1;
  ASSERT_TRUE(KaltorWriteInputPrm(&s, L"KALTOR.in"));
  EXPECT_NE(RotorReadFile("KALTOR.in").find("# OUTPUT FILE NAME (WITHOUT EXTENSIONS)\n  KALTOR\n"), std::string::npos);
}

TEST_F(KaltorFile, PartialFileLeavesRecordUnchanged) {
  QORDEF q = StarkRecord();
  ASSERT_TRUE(KaltorWriteInputPrm(&q, L"full.in"));
  std::string t = RotorReadFile("full.in");
  RotorWriteFile("part.in", t.substr(0, t.find("# FIT FIELD STRENGTH")));
  QORDEF before = kDefaults;
  RotorSetText(before.Input_TFlnm, "part.in");
  QORDEF r = before;
  EXPECT_FALSE(QorReadInputPrm(&r));
  EXPECT_EQ(memcmp(&r, &before, sizeof r), 0);
}

}  // namespace
