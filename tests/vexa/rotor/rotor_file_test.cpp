// The rotor input file: round trips of many hand-made records, CRLF files,
// the run checks and questions of the writer, version rules of the reader,
// and the refusals that keep the record and the file consistent.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/file.h"
#include "rotor_test_util.h"
#include "support/readback_values.h"
#include "support/sync_recorder.h"
#include "vexa/rotor/rotor_file.h"
#include "vexa/rotor/rotor_text.h"

namespace {

// A copy of the global record taken before any test; TearDown puts it back into Qor.
const QORDEF kDefaults = Qor;

// A number as the nearest double of a short decimal, so that printing it
// with enough digits and reading it back gives the same double.
double Dec(std::mt19937 &g, int digits, int exp_lo, int exp_hi) {
  // The mantissa lies within ±9·10^(digits-1), so it has at most `digits` significant digits;
  // digits 3 gives ±900.
  std::uniform_int_distribution<long long> m(-(long long)std::pow(10, digits - 1) * 9, (long long)std::pow(10, digits - 1) * 9);
  std::uniform_int_distribution<int> e(exp_lo, exp_hi);
  // Drawn one after the other: the same record from every compiler.
  long long mantissa = m(g);
  int exponent = e(g);
  // For example, mantissa -123 and exponent -5 give "-123e-5", which is read as the double nearest
  // -0.00123.
  std::string s = std::to_string(mantissa) + "e" + std::to_string(exponent);
  return strtod(s.c_str(), nullptr);
}
// A uniform draw in ±range, rounded to `decimals` decimals through printf; 12.3456789 with 6
// decimals becomes 12.345679.
double Fixed(std::mt19937 &g, int decimals, double range) {
  std::uniform_real_distribution<double> u(-range, range);
  return std::stod(RotorFormat("%.*f", decimals, u(g)));
}

// A hand-made record: every member the file carries set to a value of its own.
QORDEF MakeRecord(unsigned seed) {
  // The fixed seed gives the same record on every run, so a failing seed can be run again.
  std::mt19937 g(seed);
  QORDEF q = kDefaults;
  auto flag = [&]() { return (int)(g() % 2); };
  for (int st = 0; st < 2; ++st) {
    for (int k = 0; k < 23; ++k) {
      // About a quarter of the constants and a third of the calc values are 0, so zero columns are
      // covered too.
      q.RC_Prm[st][k] = (g() % 4 == 0) ? 0.0 : Dec(g, 10, -12, 5);
      q.RC_Prm_A[st][k] = (g() % 3 == 0) ? 0.0 : Dec(g, 8, -9, 4);
      q.Lsf_Stat[st][k] = flag();
      q.RC_Stat[st][k] = flag();
    }
    q.AR_Phi_DC[st] = Fixed(g, 6, 180);
    q.AR_The_DC[st] = Fixed(g, 6, 180);
    q.AR_Chi_DC[st] = Fixed(g, 6, 180);
  }
  q.RC_Prm[1][QOR_ORI] = Dec(g, 15, -3, 3);
  // The double spaces and the '#' check that the comment comes back word for word.
  RotorSetText(q.Comment_TStr, "Run " + std::to_string(seed) + " of  the  band  # with hash\n");
  RotorSetText(q.Base_TFlnm, "Base" + std::to_string(seed));
  RotorSetText(q.Asn_TFlnm, "asn_" + std::to_string(seed % 7) + ".asn");
  RotorSetText(q.NextInput_TFlnm, "Next" + std::to_string(seed) + ".in");
  q.Fit_State = (short)(g() % 5);
  // Kept in step with Fit_State: one state exactly when the fit state is 0.
  q.OneState_Stat = q.Fit_State == 0;
  q.AReduction_Stat = (int)(g() % 4);
  q.J_Max = (int)(g() % 120);
  q.DK_Order = (int)(g() % 3);
  q.Itn_Cut = Fixed(g, 6, 1);
  for (auto &w : q.NSpin_Wt) w = (int)(g() % 9);
  q.TDM_Method = 1;
  q.TDM_Frame = (short)(g() % 2);
  for (auto &p : q.TDM_Pc) p = Fixed(g, 6, 100);
  q.RTemp[0] = std::fabs(Fixed(g, 6, 300));
  q.RTemp[1] = std::fabs(Fixed(g, 6, 300));
  q.RTemp_Wt = std::fabs(Fixed(g, 6, 1));
  RotorSetText(q.Erg_Units_TStr, g() % 2 ? "MHz" : "CM-1");
  // Ranges from -1 to 18, so negative cycle counts are written too.
  q.Lsf_ECycs = (short)(g() % 20 - 1);
  q.Lsf_Nrm_Stat = flag();
  q.Lsf_RejLvl = std::fabs(Fixed(g, 6, 1000));
  // Ranges from -1 to 28, which includes -1.
  q.Asn_Ka_Max = (int)(g() % 30) - 1;
  q.Asn_Kc_Max = (int)(g() % 30) - 1;
  q.Prt_EigErg[0] = (int)(g() % 10);
  q.Prt_EigErg[1] = (int)(g() % 10) - 1;
  q.Prt_EigVec[0] = (int)(g() % 10);
  q.Prt_EigVec[1] = (int)(g() % 10) - 1;
  RotorSetText(q.Parity_TStr, g() % 2 ? "Y" : "N");
  RotorSetText(q.ParKa_TStr, g() % 2 ? "E" : "O");
  RotorSetText(q.ParKc_TStr, g() % 2 ? "E" : "O");
  q.MC_Stat = flag();
  q.MC_ErgFactor = Fixed(g, 2, 100);
  q.MC_ItnFactor = Fixed(g, 2, 100);
  q.MC_Fsr = Fixed(g, 6, 1000);
  q.Debug_Stat = flag();
  q.Debug0_Stat = flag();
  q.Debug1_Stat = flag();
  q.Debug2_Stat = flag();
  q.Debug3_Stat = flag();
  q.Debug4_Stat = flag();
  return q;
}

// Every member a saved (non-run) file carries must come back.
void ExpectSameFileMembers(const QORDEF &a, const QORDEF &b, const std::string &what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(RotorUtf8(a.Comment_TStr), RotorUtf8(b.Comment_TStr));
  EXPECT_EQ(RotorUtf8(a.Base_TFlnm), RotorUtf8(b.Base_TFlnm));
  EXPECT_EQ(RotorUtf8(a.Asn_TFlnm), RotorUtf8(b.Asn_TFlnm));
  EXPECT_EQ(RotorUtf8(a.NextInput_TFlnm), RotorUtf8(b.NextInput_TFlnm));
  for (int st = 0; st < 2; ++st) {
    // Entries 0 to 21 of both states; the state-1 origin is compared by name below.
    for (int k = 0; k < 22; ++k) {
      EXPECT_EQ(a.RC_Prm[st][k], b.RC_Prm[st][k]) << st << " " << k;
      EXPECT_EQ(a.Lsf_Stat[st][k], b.Lsf_Stat[st][k]) << st << " " << k;
      // Status flags are compared only from QOR_PX on.
      if (k >= QOR_PX) {
        EXPECT_EQ(a.RC_Stat[st][k], b.RC_Stat[st][k]) << st << " " << k;
      }
    }
    EXPECT_EQ(a.AR_Phi_DC[st], b.AR_Phi_DC[st]);
    EXPECT_EQ(a.AR_The_DC[st], b.AR_The_DC[st]);
    EXPECT_EQ(a.AR_Chi_DC[st], b.AR_Chi_DC[st]);
  }
  EXPECT_EQ(a.RC_Prm[1][QOR_ORI], b.RC_Prm[1][QOR_ORI]);
  EXPECT_EQ(a.Lsf_Stat[1][QOR_ORI], b.Lsf_Stat[1][QOR_ORI]);
  EXPECT_EQ(a.Fit_State, b.Fit_State);
  EXPECT_EQ(a.OneState_Stat, b.OneState_Stat);
  EXPECT_EQ(a.AReduction_Stat, b.AReduction_Stat);
  EXPECT_EQ(a.J_Max, b.J_Max);
  EXPECT_EQ(a.DK_Order, b.DK_Order);
  EXPECT_EQ(a.Itn_Cut, b.Itn_Cut);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.NSpin_Wt[i], b.NSpin_Wt[i]);
  EXPECT_EQ(a.TDM_Method, b.TDM_Method);
  EXPECT_EQ(a.TDM_Frame, b.TDM_Frame);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.TDM_Pc[i], b.TDM_Pc[i]);
  EXPECT_EQ(a.RTemp[0], b.RTemp[0]);
  EXPECT_EQ(a.RTemp[1], b.RTemp[1]);
  EXPECT_EQ(a.RTemp_Wt, b.RTemp_Wt);
  EXPECT_EQ(RotorUtf8(a.Erg_Units_TStr), RotorUtf8(b.Erg_Units_TStr));
  EXPECT_EQ(a.Lsf_ECycs, b.Lsf_ECycs);
  EXPECT_EQ(a.Lsf_Nrm_Stat, b.Lsf_Nrm_Stat);
  EXPECT_EQ(a.Lsf_RejLvl, b.Lsf_RejLvl);
  EXPECT_EQ(a.Asn_Ka_Max, b.Asn_Ka_Max);
  EXPECT_EQ(a.Asn_Kc_Max, b.Asn_Kc_Max);
  EXPECT_EQ(a.Prt_EigErg[0], b.Prt_EigErg[0]);
  EXPECT_EQ(a.Prt_EigErg[1], b.Prt_EigErg[1]);
  EXPECT_EQ(a.Prt_EigVec[0], b.Prt_EigVec[0]);
  EXPECT_EQ(a.Prt_EigVec[1], b.Prt_EigVec[1]);
  EXPECT_EQ(RotorUtf8(a.Parity_TStr), RotorUtf8(b.Parity_TStr));
  EXPECT_EQ(RotorUtf8(a.ParKa_TStr), RotorUtf8(b.ParKa_TStr));
  EXPECT_EQ(RotorUtf8(a.ParKc_TStr), RotorUtf8(b.ParKc_TStr));
  EXPECT_EQ(a.MC_Stat, b.MC_Stat);
  EXPECT_EQ(a.MC_ErgFactor, b.MC_ErgFactor);
  EXPECT_EQ(a.MC_ItnFactor, b.MC_ItnFactor);
  EXPECT_EQ(a.MC_Fsr, b.MC_Fsr);
  EXPECT_EQ(a.Debug_Stat, b.Debug_Stat);
  EXPECT_EQ(a.Debug0_Stat, b.Debug0_Stat);
  EXPECT_EQ(a.Debug4_Stat, b.Debug4_Stat);
}

// Reads `name` into a record that starts from the defaults.
BOOL ReadInto(QORDEF *q, const std::string &name) {
  *q = kDefaults;
  RotorSetText(q->Input_TFlnm, name);
  return QorReadInputPrm(q);
}

// Puts '\r' before each '\n'; a text that already has "\r\n" would get two.
std::string ToCrlf(const std::string &s) {
  std::string o;
  for (char c : s) {
    if (c == '\n') o += '\r';
    o += c;
  }
  return o;
}

// Replaces only the first match; when there is no match the failure is recorded and s stays as it
// was.
void Replace(std::string &s, const std::string &a, const std::string &b) {
  size_t p = s.find(a);
  ASSERT_NE(p, std::string::npos) << a;
  s.replace(p, a.size(), b);
}

class RotorFile : public ::testing::Test {
 protected:
  void SetUp() override { RotorInstallBoxes(); }
  // Restores the global record after each test, so one test's changes to Qor can't reach the next.
  void TearDown() override { Qor = kDefaults; }
  RotorScratch scratch;
};

TEST_F(RotorFile, DefaultsOfTheRecord) {
  for (int st = 0; st < 2; ++st)
    for (int k = 0; k < 23; ++k) {
      // In both states, only the entries up to QOR_C, plus the state-1 origin, start with status
      // 1.
      int want = (k <= QOR_C) || (st == 1 && k == QOR_ORI);
      EXPECT_EQ(kDefaults.RC_Stat[st][k], want) << st << " " << k;
    }
  EXPECT_EQ(RotorUtf8(kDefaults.Major_Revision_TStr[2]), "2");
  EXPECT_EQ(RotorUtf8(kDefaults.Fit_State_TList[5]), "EOL");
  EXPECT_EQ(RotorUtf8(kDefaults.RC_TStr[QOR_PZ2PX]), "PZ2PX");
  EXPECT_EQ(RotorUtf8(kDefaults.Sim_TFlnm), "NO_SIM");
}

TEST_F(RotorFile, FreshRecordWritesAssignmentLimitsMinusTwo) {
  QORDEF q = kDefaults;
  // The name is not QOR.in, so no run checks run and no box appears.
  ASSERT_TRUE(QorWriteInputPrm(&q, L"fresh.in"));
  std::string t = RotorReadFile("fresh.in");
  // A fresh record writes -2 for both limits under the "-1=ALL" label.
  EXPECT_NE(t.find("# ASN Ka MAX & ASN Kc MAX: -1=ALL & -1=ALL\n  -2                 -2\n"), std::string::npos);
  EXPECT_NE(t.find("#                         QOR INPUT FILE : VERSION v5.6                        #\n"), std::string::npos);
  EXPECT_TRUE(g_boxes.seen.empty());
}

TEST_F(RotorFile, FailedWriteKeepsTheOldInputFile) {
  QORDEF q = kDefaults;
  ASSERT_TRUE(QorWriteInputPrm(&q, L"kept.in"));
  const std::string before = RotorReadFile("kept.in");
  // A file-size limit far below the text makes the write fail part-way.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with the signal
  // ignored, the write fails with an error instead.
  void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // 512 bytes is less than the file text, so the write stops part-way.
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  q.RC_Prm[0][QOR_A] = 1234.5;
  BOOL ok = QorWriteInputPrm(&q, L"kept.in");
  // The limit and handler are restored before any check, so a failed expectation can't leave later
  // writes capped.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, saved_handler);
  EXPECT_FALSE(ok);
  // The old file is still whole, so the failed write did not change it in place.
  EXPECT_EQ(RotorReadFile("kept.in"), before);
  ASSERT_FALSE(g_boxes.seen.empty());
  EXPECT_NE(g_boxes.seen.back().text.find("FAILED TO WRITE ASCII OUTPUT FILE [kept.in]"), std::string::npos);
  // No temporary with ".qorin" in its name remains after the failure.
  for (const auto &e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".qorin"), std::string::npos) << "temporary file left";
}

TEST_F(RotorFile, ManyHandMadeRecordsRoundTrip) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    QORDEF q = MakeRecord(seed);
    ASSERT_TRUE(QorWriteInputPrm(&q, L"saved.in")) << seed;
    QORDEF r;
    ASSERT_TRUE(ReadInto(&r, "saved.in")) << seed;
    ExpectSameFileMembers(q, r, "seed " + std::to_string(seed));
    EXPECT_EQ(RotorUtf8(r.VersionIn_TStr), "v5.6");
    // Written again (with the same calc/fit values, from which the status
    // flags are recomputed), the read record gives the same file.
    memcpy(r.RC_Prm_A, q.RC_Prm_A, sizeof r.RC_Prm_A);
    ASSERT_TRUE(QorWriteInputPrm(&r, L"again.in"));
    // The second write gives a byte-identical file.
    EXPECT_TRUE(RotorReadFile("saved.in") == RotorReadFile("again.in")) << seed;
  }
  EXPECT_TRUE(g_boxes.seen.empty());
}

// The columns of a saved file keep their printf forms: the constants ten
// decimals of the exponent (the origin fifteen), the angles, moments,
// temperatures and levels six decimals. The intensity cutoff and the two
// scale factors span decades and stand in seven digits of the exponent
// form. Each value comes back as its column holds it (printf's text read
// back); a decade column's within a relative 1e-6 and never as 0. A value
// wider than its column stays whole and apart from the next.
TEST_F(RotorFile, ColumnsKeepTheirForms) {
  // ReadBackValues supplies the values that every column is checked with.
  for (double v : ReadBackValues()) {
    SCOPED_TRACE(v);
    QORDEF q = MakeRecord(3);
    for (int st = 0; st < 2; ++st) {
      // Every constant of both states, up to and including the origin, gets v.
      for (int k = 0; k <= QOR_ORI; ++k) q.RC_Prm[st][k] = v;
      q.AR_Phi_DC[st] = q.AR_The_DC[st] = q.AR_Chi_DC[st] = v;
    }
    q.Itn_Cut = v;
    for (double &p : q.TDM_Pc) p = v;
    q.RTemp[0] = q.RTemp[1] = q.RTemp_Wt = v;
    q.Lsf_RejLvl = v;
    q.MC_ErgFactor = q.MC_ItnFactor = q.MC_Fsr = v;
    ASSERT_TRUE(QorWriteInputPrm(&q, L"saved.in"));
    const std::string text = RotorReadFile("saved.in");
    char line[400];
    // The constants line: two left-aligned 19-wide columns and a third, each with ten decimals in
    // exponent form.
    std::snprintf(line, sizeof line, "\n  %-19.10le %-19.10le %.10le\n", v, v, v);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    QORDEF r;
    ASSERT_TRUE(ReadInto(&r, "saved.in")) << text;
    for (int st = 0; st < 2; ++st) {
      // Compared with v as printed in "%.10le" and read back, not with v itself.
      for (int k = 0; k < QOR_ORI; ++k) EXPECT_EQ(r.RC_Prm[st][k], FixedColumnValue("%.10le", v)) << st << " " << k;
      EXPECT_EQ(r.AR_Phi_DC[st], FixedColumnValue("%lf", v));
      EXPECT_EQ(r.AR_The_DC[st], FixedColumnValue("%lf", v));
      EXPECT_EQ(r.AR_Chi_DC[st], FixedColumnValue("%lf", v));
    }
    EXPECT_EQ(r.RC_Prm[1][QOR_ORI], FixedColumnValue("%.15le", v));
    for (double p : r.TDM_Pc) EXPECT_EQ(p, FixedColumnValue("%lf", v));
    EXPECT_EQ(r.RTemp[0], FixedColumnValue("%.6lf", v));
    EXPECT_EQ(r.RTemp[1], FixedColumnValue("%.6lf", v));
    EXPECT_EQ(r.RTemp_Wt, FixedColumnValue("%.6lf", v));
    EXPECT_EQ(r.Lsf_RejLvl, FixedColumnValue("%lf", v));
    EXPECT_EQ(r.MC_Fsr, FixedColumnValue("%lf", v));
    EXPECT_TRUE(DecadeClose(r.Itn_Cut, v));
    EXPECT_TRUE(DecadeClose(r.MC_ErgFactor, v));
    EXPECT_TRUE(DecadeClose(r.MC_ItnFactor, v));
  }
  EXPECT_TRUE(g_boxes.seen.empty());
}

// Windows line ends, and a UTF-8 byte-order mark that an editor put before
// the first line, read as the plain file does (the mark is no part of the
// comment or of the version line).
TEST_F(RotorFile, WindowsLineEndsAndAByteOrderMarkReadTheSame) {
  QORDEF q = MakeRecord(77);
  ASSERT_TRUE(QorWriteInputPrm(&q, L"unix.in"));
  RotorWriteFile("dos.in", ToCrlf(RotorReadFile("unix.in")));
  // EF BB BF is the UTF-8 byte-order mark, placed before the CRLF text.
  RotorWriteFile("mark.in", "\xEF\xBB\xBF" + ToCrlf(RotorReadFile("unix.in")));
  QORDEF a, b, c;
  ASSERT_TRUE(ReadInto(&a, "unix.in"));
  ASSERT_TRUE(ReadInto(&b, "dos.in"));
  ExpectSameFileMembers(a, b, "crlf");
  ASSERT_TRUE(ReadInto(&c, "mark.in"));
  ExpectSameFileMembers(a, c, "byte-order mark");
  // The mark does not end up in the version.
  EXPECT_EQ(RotorUtf8(c.VersionIn_TStr), "v5.6");
  EXPECT_EQ(RotorUtf8(c.Comment_TStr), RotorUtf8(a.Comment_TStr));
  EXPECT_TRUE(g_boxes.seen.empty());
}

TEST_F(RotorFile, RunFileUsesCalcValuesAndRecomputesStatus) {
  QORDEF q = kDefaults;
  for (int st = 0; st < 2; ++st) {
    // Calc values, which a run file writes in place of RC_Prm; RC_Prm itself stays 0.
    q.RC_Prm_A[st][QOR_A] = 3000.0;
    q.RC_Prm_A[st][QOR_B] = 2000.0;
    q.RC_Prm_A[st][QOR_C] = 1000.0;
    // Every status from QOR_PX on is set to 1, so the test can see the writer recompute them.
    for (int k = QOR_PX; k <= QOR_PZ5; ++k) q.RC_Stat[st][k] = 1;
  }
  q.RC_Prm_A[1][QOR_DJ] = 0.0;
  q.Lsf_Stat[1][QOR_DJ] = 1;  // a fit flag alone keeps the status
  ASSERT_TRUE(QorWriteInputPrm(&q, L"QOR.in"));
  EXPECT_TRUE(g_boxes.seen.empty());
  for (int st = 0; st < 2; ++st)
    for (int k = QOR_PX; k <= QOR_PZ5; ++k) EXPECT_EQ(q.RC_Stat[st][k], (st == 1 && k == QOR_DJ) ? 1 : 0);
  QORDEF r;
  ASSERT_TRUE(ReadInto(&r, "QOR.in"));
  // A run file's base name reads back as "QOR".
  EXPECT_EQ(RotorUtf8(r.Base_TFlnm), "QOR");
  // The calc value 3000 was written as the constant.
  EXPECT_EQ(r.RC_Prm[0][QOR_A], 3000.0);
  EXPECT_EQ(r.RC_Stat[1][QOR_DJ], 1);
}

// One run-check case: a setup applied to a default record, the answers queued for the boxes, the
// expected result, the start of the first box text, and a check of the record afterwards.
struct CheckCase {
  const char *name;
  void (*setup)(QORDEF *);
  std::deque<int> answers;
  BOOL result;
  const char *first_box;  // start of the first box text, null: none
  // Checks the record after the write; null means no check.
  void (*after)(const QORDEF &);
};

// Nonzero calc A, B and C for both states, which pass the zero checks; each case changes one thing
// from here.
void Valid(QORDEF *q) {
  for (int st = 0; st < 2; ++st) {
    q->RC_Prm_A[st][QOR_A] = 3.0;
    q->RC_Prm_A[st][QOR_B] = 2.0;
    q->RC_Prm_A[st][QOR_C] = 1.0;
  }
}

// An input file the user keeps is synced with its folder before it replaces
// the old one; the run file "QOR.in", which the pick-up of the result deletes,
// is written plainly.
TEST_F(RotorFile, KeptInputIsDurableRunFileIsPlain) {
  QORDEF q = kDefaults;
  Valid(&q);
  for (const char *name : {"mine.in", "QOR.in"}) {
    ASSERT_TRUE(QorWriteInputPrm(&q, PlatformFromUtf8(name).c_str()));  // an older file of the name
    // Cleared so that only the second write's sync events are counted.
    SyncRecorder::Get().Clear();
    ASSERT_TRUE(QorWriteInputPrm(&q, PlatformFromUtf8(name).c_str()));
    EXPECT_EQ(SyncKindOf(SyncRecorder::Get().Events(), name), std::string(name) == "QOR.in" ? "plain" : "durable")
        << name;
    QORDEF r;
    // The file reads back whichever way it was written.
    EXPECT_TRUE(ReadInto(&r, name)) << name;
  }
}

TEST_F(RotorFile, RunChecksAndQuestions) {
  // A zero ground constant is refused without asking. A zero excited constant offers one state.
  // One state with excited constants offers both. Fit cycles without assigned lines offer a
  // prediction or an abort. A tilt with spin weights asks only with two states.
  const CheckCase cases[] = {
      {"zero ground constant", [](QORDEF *q) { Valid(q); q->RC_Prm_A[0][QOR_B] = 0; }, {}, FALSE,
       "GROUND STATE A|B|C ZERO", nullptr},
      {"zero excited, yes: one state", [](QORDEF *q) { Valid(q); q->RC_Prm_A[1][QOR_C] = 0; }, {IDYES}, TRUE,
       "EXCITED STATE A|B|C ZERO",
       [](const QORDEF &q) { EXPECT_EQ(q.OneState_Stat, 1); EXPECT_EQ(q.Fit_State, 0); }},
      {"one state with excited constants, yes: both", [](QORDEF *q) { Valid(q); q->OneState_Stat = 1; q->Fit_State = 0; },
       {IDYES}, TRUE, "EXCITED STATE A|B|C NON-ZERO",
       [](const QORDEF &q) { EXPECT_EQ(q.OneState_Stat, 0); EXPECT_EQ(q.Fit_State, 1); }},
      {"cycles without assignments, yes: predict", [](QORDEF *q) { Valid(q); q->Lsf_ECycs = 5; q->Asn_Lns = 0; },
       {IDYES}, TRUE, "NO ASSIGNED LINES IN [Qor.asn]", [](const QORDEF &q) { EXPECT_EQ(q.Lsf_ECycs, 0); }},
      {"cycles without assignments, no: abort", [](QORDEF *q) { Valid(q); q->Lsf_ECycs = 5; }, {IDNO}, FALSE,
       "NO ASSIGNED LINES", nullptr},
      {"tilt with spin weights, no: abort",
       [](QORDEF *q) { Valid(q); q->AR_The_DC[1] = 5; q->NSpin_Wt[3] = 3; }, {IDNO}, FALSE, "NUCLEAR SPIN WTS", nullptr},
      {"tilt with spin weights, one state: no question",
       [](QORDEF *q) { Valid(q); q->AR_The_DC[0] = 5; q->NSpin_Wt[3] = 3; q->OneState_Stat = 1; q->RC_Prm_A[1][QOR_A] = 0; },
       {}, TRUE, nullptr, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The file is removed first, so its presence afterwards shows only this case's result.
    std::filesystem::remove("QOR.in");
    RotorInstallBoxes();
    g_boxes.answers = c.answers;
    QORDEF q = kDefaults;
    c.setup(&q);
    EXPECT_EQ(QorWriteInputPrm(&q, L"QOR.in"), c.result);
    // The file exists exactly when the write returns TRUE; a refused or aborted write leaves none.
    EXPECT_EQ(std::filesystem::exists("QOR.in"), c.result == TRUE);
    if (c.first_box) {
      ASSERT_FALSE(g_boxes.seen.empty());
      // rfind at position 0 returns 0 only when the text starts with first_box.
      EXPECT_EQ(g_boxes.seen[0].text.rfind(c.first_box, 0), 0u) << g_boxes.seen[0].text;
    } else {
      EXPECT_TRUE(g_boxes.seen.empty());
    }
    if (c.after) c.after(q);
  }
}

// The yes answer puts 0 cycles into the written file, not only into q.
TEST_F(RotorFile, PredictAnswerWritesZeroCycles) {
  QORDEF q = kDefaults;
  Valid(&q);
  q.Lsf_ECycs = 5;
  g_boxes.answers = {IDYES};
  ASSERT_TRUE(QorWriteInputPrm(&q, L"QOR.in"));
  QORDEF r;
  ASSERT_TRUE(ReadInto(&r, "QOR.in"));
  EXPECT_EQ(r.Lsf_ECycs, 0);
}

TEST_F(RotorFile, OtherNamesAreNotCheckedEvenInOtherCase) {
  QORDEF q = kDefaults;  // all constants zero
  // Lowercase qor.in is not QOR.in, so the all-zero constants pass unchecked.
  EXPECT_TRUE(QorWriteInputPrm(&q, L"qor.in"));
  EXPECT_TRUE(g_boxes.seen.empty());
  std::string t = RotorReadFile("qor.in");
  // The default base, assignment and next-input names in 18-wide columns.
  EXPECT_NE(t.find("  Qor               Qor.asn           NextInput.in\n"), std::string::npos);
}

TEST_F(RotorFile, CommentsThatWouldShiftValuesAreWrittenSafely) {
  // Empty, a newline alone, spaces, a line starting with '#', and two lines: none may move the
  // values that follow.
  const char *comments[] = {"", "\n", "   \n", "# starts like a comment line\n", "two\nlines\n"};
  for (const char *c : comments) {
    QORDEF q = MakeRecord(5);
    RotorSetText(q.Comment_TStr, c);
    ASSERT_TRUE(QorWriteInputPrm(&q, L"c.in"));
    QORDEF r;
    ASSERT_TRUE(ReadInto(&r, "c.in")) << c;
    EXPECT_EQ(std::string(RotorUtf8(r.Base_TFlnm)), "Base5") << c;
    EXPECT_EQ(r.RC_Prm[0][QOR_A], q.RC_Prm[0][QOR_A]) << c;
  }
}

TEST_F(RotorFile, TextsThatCannotBeOneValueAreRefused) {
  // A space, an empty text and a leading '#' can't stand as one value; each is refused before any
  // file is made.
  const char *names[] = {"my file.asn", "", "#asn"};
  for (const char *n : names) {
    RotorInstallBoxes();
    std::filesystem::remove("n.in");
    QORDEF q = kDefaults;
    RotorSetText(q.Asn_TFlnm, n);
    EXPECT_FALSE(QorWriteInputPrm(&q, L"n.in")) << n;
    EXPECT_FALSE(std::filesystem::exists("n.in"));
    ASSERT_EQ(g_boxes.seen.size(), 1u);
    // Exactly one box is shown, with the caption "Warning".
    EXPECT_EQ(g_boxes.seen[0].caption, "Warning");
  }
}

TEST_F(RotorFile, WriteFailuresAreReported) {
  QORDEF q = kDefaults;
  // The folder doesn't exist, so the open fails.
  EXPECT_FALSE(QorWriteInputPrm(&q, L"no_such_folder/x.in"));
  ASSERT_EQ(g_boxes.seen.size(), 1u);
  EXPECT_NE(g_boxes.seen[0].text.find("FAILED TO OPEN ASCII OUTPUT FILE [no_such_folder/x.in]"), std::string::npos);
}

TEST_F(RotorFile, FailedReadLeavesRecordUnchanged) {
  QORDEF q = MakeRecord(9);
  ASSERT_TRUE(QorWriteInputPrm(&q, L"full.in"));
  std::string text = RotorReadFile("full.in");
  // Cut just before the transition moment section, so the read runs out of values.
  size_t cut = text.find("# TRANSITION MOMENT METHOD");
  RotorWriteFile("short.in", text.substr(0, cut));
  std::string bad = text;
  // The parity text made longer than its member.
  Replace(bad, "  " + RotorUtf8(q.Parity_TStr) + "  ", "  YESPLEASEX  ");
  RotorWriteFile("long.in", bad);
  struct {
    const char *file;
    bool message;
  } cases[] = {{"short.in", false}, {"long.in", true}, {"missing.in", false}};
  for (auto &c : cases) {
    RotorInstallBoxes();
    // The start record differs from the file's (seed 11 against 9), so any member written before
    // the refusal would show in the byte compare.
    QORDEF before = MakeRecord(11);
    RotorSetText(before.Input_TFlnm, c.file);
    QORDEF r = before;
    EXPECT_FALSE(QorReadInputPrm(&r)) << c.file;
    EXPECT_EQ(memcmp(&r, &before, sizeof r), 0) << c.file;
    // Only the overlong text gives a box; the short and missing files fail without one.
    EXPECT_EQ(!g_boxes.seen.empty(), c.message) << c.file;
    if (c.message) {
      EXPECT_NE(g_boxes.seen[0].text.find("LONGER THAN 9 CHARACTERS"), std::string::npos);
    }
  }
}

// Counts that size qor's arrays and loops are refused outside their limits,
// with a message naming the value; the record stays as it was.
TEST_F(RotorFile, CountsOutsideTheirLimitsAreRefused) {
  // The limits are J max 0 to 200, DK order 0 up to at least 200, and LS fit cycles -100 to 100.
  struct Case {
    const char *what;
    void (*set)(QORDEF &);
    const char *message;
  } cases[] = {
      {"J max 2^31-1", [](QORDEF &q) { q.J_Max = 2147483647; }, "MAX J [2147483647] OUT OF RANGE [0 TO 200]"},
      {"J max 201", [](QORDEF &q) { q.J_Max = 201; }, "MAX J [201] OUT OF RANGE [0 TO 200]"},
      {"J max -1", [](QORDEF &q) { q.J_Max = -1; }, "MAX J [-1] OUT OF RANGE"},
      {"Delta K order 2^31-1", [](QORDEF &q) { q.DK_Order = 2147483647; }, "DELTA K ORDER [2147483647] OUT OF RANGE"},
      {"Delta K order -1", [](QORDEF &q) { q.DK_Order = -1; }, "DELTA K ORDER [-1] OUT OF RANGE"},
      {"1000 fit cycles", [](QORDEF &q) { q.Lsf_ECycs = 1000; }, "LS FIT CYCLES [1000] OUT OF RANGE [-100 TO 100]"},
      {"-101 scan cycles", [](QORDEF &q) { q.Lsf_ECycs = -101; }, "LS FIT CYCLES [-101] OUT OF RANGE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QORDEF q = MakeRecord(9);
    c.set(q);
    // The writer writes an out-of-range count without objection; only the reader refuses it.
    ASSERT_TRUE(QorWriteInputPrm(&q, L"limits.in"));
    RotorInstallBoxes();
    QORDEF before = MakeRecord(11);
    RotorSetText(before.Input_TFlnm, "limits.in");
    QORDEF r = before;
    EXPECT_FALSE(QorReadInputPrm(&r));
    EXPECT_EQ(memcmp(&r, &before, sizeof r), 0);
    ASSERT_EQ(g_boxes.seen.size(), 1u);
    EXPECT_NE(g_boxes.seen[0].text.find(c.message), std::string::npos) << g_boxes.seen[0].text;
  }
  // The limits themselves are accepted.
  QORDEF q = MakeRecord(9);
  // The upper limits and the lowest cycle count are accepted.
  q.J_Max = 200;
  q.DK_Order = 200;
  q.Lsf_ECycs = -100;
  ASSERT_TRUE(QorWriteInputPrm(&q, L"limits.in"));
  RotorInstallBoxes();
  QORDEF r = MakeRecord(11);
  RotorSetText(r.Input_TFlnm, "limits.in");
  EXPECT_TRUE(QorReadInputPrm(&r));
  EXPECT_EQ(r.J_Max, 200);
}

// Constants that are NaN, infinite or too large for a double are refused.
TEST_F(RotorFile, NonFiniteNumbersAreRefused) {
  QORDEF q = MakeRecord(9);
  ASSERT_TRUE(QorWriteInputPrm(&q, L"num.in"));
  const std::string text = RotorReadFile("num.in");
  size_t at = text.find("ROTATIONAL CONSTANTS:\n");
  ASSERT_NE(at, std::string::npos);
  // at is the first character of the line after the "ROTATIONAL CONSTANTS:" label; end is the
  // space or newline after that first number.
  at = text.find_first_not_of(' ', text.find('\n', at) + 1);
  size_t end = text.find_first_of(" \n", at);
  // 1e999 is beyond the range of a double.
  for (const char *bad : {"nan", "inf", "-infinity", "1e999"}) {
    SCOPED_TRACE(bad);
    std::string t = text;
    t.replace(at, end - at, bad);
    RotorWriteFile("bad.in", t);
    RotorInstallBoxes();
    QORDEF r = MakeRecord(11);
    RotorSetText(r.Input_TFlnm, "bad.in");
    EXPECT_FALSE(QorReadInputPrm(&r));
  }
}

TEST_F(RotorFile, VersionRules) {
  QORDEF q = MakeRecord(21);
  // With fit state 0 and one state, the fit line below starts with 0.
  q.Fit_State = 0;
  q.OneState_Stat = 1;
  ASSERT_TRUE(QorWriteInputPrm(&q, L"cur.in"));
  const std::string cur = RotorReadFile("cur.in");
  // The fit line as the writer prints it: fit state, then reduction, in 18-wide columns, followed
  // by a blank line.
  const std::string fit_line = RotorFormat("  %-18hd %-18hd\n\n", (short)0, (short)q.AReduction_Stat);
  const std::string asn_line = RotorFormat("# ASN Ka MAX & ASN Kc MAX: -1=ALL & -1=ALL\n  %-18ld %ld\n\n",
                                           (long)q.Asn_Ka_Max, (long)q.Asn_Kc_Max);
  // v5.3: the first fit value is the one-state flag; the limits are read.
  std::string v53 = cur;
  Replace(v53, "VERSION v5.6", "VERSION v5.3");
  // A 1 in the fit-state slot: a v5.3 file reads it as the one-state flag and sets Fit_State to 0.
  Replace(v53, fit_line, RotorFormat("  %-18hd %-18hd\n\n", (short)1, (short)q.AReduction_Stat));
  RotorWriteFile("v53.in", v53);
  QORDEF r;
  ASSERT_TRUE(ReadInto(&r, "v53.in"));
  EXPECT_EQ(r.OneState_Stat, 1);
  EXPECT_EQ(r.Fit_State, 0);
  EXPECT_EQ(r.Asn_Ka_Max, q.Asn_Ka_Max);
  // v5.0 and v4.x: no limit line, both limits become -1.
  for (const char *v : {"v5.0", "v4.2"}) {
    std::string t = v53;
    Replace(t, "VERSION v5.3", std::string("VERSION ") + v);
    // Without the limit line, the later values such as Prt_EigErg must still line up.
    Replace(t, asn_line, "");
    RotorWriteFile("old5.in", t);
    ASSERT_TRUE(ReadInto(&r, "old5.in")) << v;
    EXPECT_EQ(r.Asn_Ka_Max, -1);
    EXPECT_EQ(r.Asn_Kc_Max, -1);
    EXPECT_EQ(r.Prt_EigErg[0], q.Prt_EigErg[0]);
    EXPECT_EQ(RotorUtf8(r.VersionIn_TStr), v);
  }
  // A major part "v2" matches no entry and is refused; a bare word has no ".".
  struct {
    const char *ver;
    const char *msg;
  } bad[] = {{"v2.1", "FORMAT OF QOR INPUT FILE [bad.in] UNKNOWN\n\nVERSION STRING=[v2.1] MAJOR: [v5]!=[v2]"},
             {"WORD", "QOR INPUT FILE [bad.in] HAS INCORRECT VERSION NUMBER"}};
  for (auto &b : bad) {
    RotorInstallBoxes();
    std::string t = cur;
    Replace(t, "VERSION v5.6", std::string("VERSION ") + b.ver);
    RotorWriteFile("bad.in", t);
    EXPECT_FALSE(ReadInto(&r, "bad.in"));
    ASSERT_EQ(g_boxes.seen.size(), 1u) << b.ver;
    EXPECT_EQ(g_boxes.seen[0].text.rfind(b.msg, 0), 0u) << g_boxes.seen[0].text;
  }
}

TEST_F(RotorFile, EnergyUnitsSetTemperatureFactor) {
  struct {
    const char *unit;
    double factor;
  } cases[] = {{"MHz", 20836.7381265}, {"CM-1", 0.695038770005}, {"GHz", 1.5}};
  for (auto &c : cases) {
    QORDEF q = MakeRecord(3);
    RotorSetText(q.Erg_Units_TStr, c.unit);
    ASSERT_TRUE(QorWriteInputPrm(&q, L"u.in"));
    QORDEF r = kDefaults;
    // Preset to 1.5: an unknown unit such as GHz leaves the factor as it was, so it still reads
    // 1.5.
    r.T2Erg_Factor = 1.5;
    RotorSetText(r.Input_TFlnm, "u.in");
    ASSERT_TRUE(QorReadInputPrm(&r));
    EXPECT_EQ(r.T2Erg_Factor, c.factor) << c.unit;
  }
}

}  // namespace
