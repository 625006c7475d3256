// Stark result conversion: the line list, fit log and derivative file of the
// Stark program become "QOR.VXS"; checked by loading that file back as a
// simulation set.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/thread.h"
#include "rotor_test_util.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/rotor/kaltor_result.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"
#include "support/sim_read_lock.h"

namespace fs = std::filesystem;

namespace {

const QORDEF kQor = Qor;
const char *kNames[14] = {"A", "B", "C", "DK", "DJK", "DJ", "dK", "dJ", "PX", "PY", "PZ", "uA", "uB", "uC"};
const int kSlot[14] = {QOR_A,  QOR_B,  QOR_C,  QOR_DK, QOR_DJK, QOR_DJ,   QOR_dK,
                       QOR_dJ, QOR_PX, QOR_PY, QOR_PZ, QOR_PXPZ, QOR_PXPY, QOR_PYPZ};

std::string ListLine(char bt, int j, double exp, double calc) {
  return RotorFormat("%c %d 0 %d 1.0 %d 1 %d 0.0 0.5 %.4f %.4f\n", bt, j + 1, j + 1, j, j, exp, calc);
}

// A log whose new values are 100 * state + position + 0.5 and deviations
// 0.01 * (position + 1).
std::string Log() {
  std::string o = "KALTOR FIT\nOld New Change StdDev\n";
  for (int st = 0; st < 2; ++st) {
    o += RotorFormat("\n%s\n\n", st ? "Excited State" : "Ground State");
    for (int k = 0; k < 14; ++k)
      o += RotorFormat("%-5s %12.4f %12.4f %8.4f %8.4f\n", kNames[k], 1.0, 100.0 * st + k + 0.5, 0.1, 0.01 * (k + 1));
  }
  o += "\nOrigin\n  20000.0 20000.5 0.5 0.02\n";
  return o;
}

// Derivative rows: value 1000 * row + 100 * state + position.
void WriteDerivs(int rows, int drop = 0) {
  std::vector<double> d;
  for (int r = 0; r < rows; ++r)
    for (int st = 0; st < 2; ++st)
      for (int k = 0; k < 14; ++k) d.push_back(1000.0 * r + 100.0 * st + k);
  d.resize(d.size() - drop);
  FILE *fp = fopen("KALTOR.D", "wb");
  fwrite(d.data(), sizeof(double), d.size(), fp);
  fclose(fp);
}

class KaltorResult : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestSimReadLock(); }
  void SetUp() override {
    RotorInstallBoxes();
    Qor = kQor;
    Qor.Stark_Stat = 1;
    Qor.Lsf_ECycs = 1;
    Qor.DM_Field = 500.0;
    RotorSetText(Sim.Dsp_TFlnm[8], "UserSetI");
  }
  void TearDown() override {
    SimFIFreeVXS(0, &Sim, FALSE);
    Qor = kQor;
  }
  // Loads "QOR.VXS" into set A.
  bool Load() {
    RotorSetText(Sim.Dsp_TFlnm[0], "QOR");
    Sim.FI_AsnMod_Stat[0] = 0;
    return SimFIReadVXS(0, &Sim, TRUE, FALSE) == TRUE && Sim.FI_Lines[0] > 0;
  }
  RotorScratch scratch;
};

TEST_F(KaltorResult, FitResultWithLogAndDerivatives) {
  RotorWriteFile("KALTOR.A", ListLine('A', 9, 0, 9.0));
  RotorWriteFile("KALTORD.A", ListLine('A', 1, 0.0, 1111.5) + ListLine('B', 2, 2222.25, 2222.5) +
                                  ListLine('R', 3, 0.0, 3333.5));
  RotorWriteFile("KALTOR.LOG", Log());
  WriteDerivs(3);
  ASSERT_TRUE(KaltorReadOutputPrm());
  EXPECT_TRUE(g_boxes.seen.empty());
  EXPECT_EQ(RotorUtf8(Sim.Dsp_TFlnm[8]), "UserSetI");  // set I is not scratch
  for (int st = 0; st < 2; ++st)
    for (int k = 0; k < 14; ++k) EXPECT_EQ(Qor.RC_Prm_A[st][kSlot[k]], 100.0 * st + k + 0.5) << k;
  EXPECT_EQ(Qor.RC_Prm_A[1][QOR_ORI], 20000.5);

  ASSERT_TRUE(Load());
  EXPECT_EQ(Sim.FI_Lines[0], 3);
  EXPECT_EQ(Sim.FI_Sim_Erg[0][1], 2222.5);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][1], 2222.25);
  EXPECT_EQ(Sim.FI_BT_Lbl[0][2], 'R');
  EXPECT_EQ(Sim.FI_Jkk_Lbl[0][6], 3);  // upper J of the second line
  ASSERT_TRUE(Sim.FI_FM_Stat[0]);
  EXPECT_EQ(Sim.FI_FM_Lbl[0][2], 1.0f);
  EXPECT_EQ(Sim.DM_Global_Stat[0], 1);
  EXPECT_EQ(Sim.DM_Field[0], 500.0);
  ASSERT_TRUE(Sim.Dvs_Stat[0]);
  for (int st = 0; st < 2; ++st)
    for (int k = 0; k < 14; ++k) {
      EXPECT_EQ(Sim.FI_Prm[0][st][kSlot[k]], 100.0 * st + k + 0.5);
      EXPECT_EQ(Sim.FI_SD[0][st][kSlot[k]], 0.01 * (k + 1));
    }
  // Derivatives in slot order: dipole a in PXPZ (7), b in PXPY (6), c in PYPZ (8).
  for (int line = 0; line < 3; ++line)
    for (int st = 0; st < 2; ++st)
      for (int k = 0; k < 14; ++k)
        EXPECT_EQ(Sim.FI_Dev[0][line * 28 + st * 14 + kSlot[k]], 1000.0 * line + 100.0 * st + k);
}

TEST_F(KaltorResult, PredictionUsesTheFreshListAndDeletesOldFitFiles) {
  Qor.Lsf_ECycs = 0;
  Qor.RC_Prm_A[0][0] = 4321.0;
  RotorWriteFile("KALTOR.A", ListLine('A', 1, 0, 10.0) + ListLine('A', 2, 0, 20.0));
  RotorWriteFile("KALTORD.A", ListLine('A', 1, 0, 99.0));
  RotorWriteFile("KALTOR.LOG", Log());
  WriteDerivs(2);
  ASSERT_TRUE(KaltorReadOutputPrm());
  EXPECT_FALSE(fs::exists("KALTORD.A"));
  EXPECT_FALSE(fs::exists("KALTOR.LOG"));
  EXPECT_EQ(Qor.RC_Prm_A[0][0], 4321.0);
  ASSERT_TRUE(Load());
  EXPECT_EQ(Sim.FI_Lines[0], 2);
  EXPECT_EQ(Sim.FI_Sim_Erg[0][1], 20.0);
}

TEST_F(KaltorResult, RejectedLineKeepsLaterLinesOnTheirOwnDerivativeRows) {
  RotorWriteFile("KALTOR.A", ListLine('A', 1, 0, 10.0) + "\n" + ListLine('A', 2, 0, 20.0));
  WriteDerivs(3);
  Qor.Lsf_ECycs = 0;
  ASSERT_TRUE(KaltorReadOutputPrm());
  ASSERT_EQ(g_boxes.seen.size(), 1u);
  EXPECT_EQ(g_boxes.seen[0].caption, "Info");
  EXPECT_EQ(g_boxes.seen[0].text, "REJECTED LINES=[1]");
  ASSERT_TRUE(Load());
  ASSERT_EQ(Sim.FI_Lines[0], 2);
  EXPECT_EQ(Sim.FI_Dev[0][28 + 0], 2000.0);  // the third list line's row
}

TEST_F(KaltorResult, FailuresAndWarnings) {
  // No line list.
  EXPECT_FALSE(KaltorReadOutputPrm());
  ASSERT_EQ(g_boxes.seen.size(), 1u);
  EXPECT_EQ(g_boxes.seen[0].text, "FAILED TO OPEN ASCII FILE [KALTOR.a] FOR READING\n\nABORTING");
  // An empty list.
  RotorInstallBoxes();
  RotorWriteFile("KALTOR.A", "");
  EXPECT_FALSE(KaltorReadOutputPrm());
  EXPECT_EQ(g_boxes.seen.back().text, "ASCII FILE [KALTOR.A] CONTAINS NO LINES\n\nABORTING");
  // A short derivative file.
  RotorInstallBoxes();
  RotorWriteFile("KALTOR.A", ListLine('A', 1, 0, 10.0) + ListLine('A', 2, 0, 20.0));
  WriteDerivs(2, 1);
  EXPECT_FALSE(KaltorReadOutputPrm());
  EXPECT_FALSE(fs::exists("QOR.VXS"));
  EXPECT_EQ(g_boxes.seen.back().text,
            "[I] SIM [QOR]\n\nNUMBER OF DERIVATIVES INCORRECT\n\nACTUAL=[55] TARGET=[56]\n\nABORTING");
  // A log without its table and no derivative file: warnings, then written.
  RotorInstallBoxes();
  fs::remove("KALTOR.D");
  RotorWriteFile("KALTOR.LOG", "no table here\n");
  Qor.RC_Prm_A[0][0] = 4321.0;
  EXPECT_TRUE(KaltorReadOutputPrm());
  ASSERT_EQ(g_boxes.seen.size(), 2u);
  EXPECT_EQ(g_boxes.seen[0].text, "READ ERROR ON LOG FILE [KALTOR.log]\n\nCONTINUING");
  EXPECT_EQ(g_boxes.seen[1].text, "DERIVATIVE FILE [KALTOR.d] NOT FOUND\n\nCONTINUING");
  EXPECT_EQ(Qor.RC_Prm_A[0][0], 4321.0);
  ASSERT_TRUE(Load());
  EXPECT_FALSE(Sim.Dvs_Stat[0]);
  // A result that cannot be written is a failure, not a success.
  SimFIFreeVXS(0, &Sim, FALSE);
  fs::remove("QOR.VXS");
  fs::create_directory("QOR.VXS");
  RotorWriteFile("QOR.VXS/keep", "x");
  RotorInstallBoxes();
  EXPECT_FALSE(KaltorReadOutputPrm());
  ASSERT_FALSE(g_boxes.seen.empty());
  EXPECT_NE(g_boxes.seen.back().text.find("FAILED TO WRITE VXS FILE"), std::string::npos);
}

// The program writes "KALTOR.a", "KALTORd.a", "KALTOR.log" and "KALTOR.d";
// the upper-case spellings are read too, the program's own names first.
TEST_F(KaltorResult, FindsTheFilesUnderEitherSpelling) {
  struct Case {
    short cycles;
    std::vector<std::pair<const char *, double>> lists;  // list file, calculated frequency of its line
    double want;                                         // frequency of the list read
    std::vector<const char *> gone;                      // files deleted before reading
  } cases[] = {
      {1, {{"KALTOR.a", 10.0}}, 10.0, {}},
      {1, {{"KALTOR.a", 10.0}, {"KALTORd.a", 20.0}}, 20.0, {}},
      {1, {{"KALTORd.a", 20.0}, {"KALTORD.A", 30.0}}, 20.0, {}},
      {1, {{"KALTOR.a", 10.0}, {"KALTORD.A", 30.0}}, 30.0, {}},
      {1, {{"KALTOR.a", 10.0}, {"KALTOR.A", 40.0}}, 10.0, {}},
      {0, {{"KALTOR.a", 10.0}, {"KALTORd.a", 20.0}, {"KALTORD.A", 30.0}}, 10.0, {"KALTORd.a", "KALTORD.A"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lists.size() * 10 + c.cycles);
    for (const fs::directory_entry &e : fs::directory_iterator(scratch.dir)) fs::remove_all(e.path());
    RotorInstallBoxes();
    Qor = kQor;
    Qor.Stark_Stat = 1;
    Qor.Lsf_ECycs = c.cycles;
    for (const auto &l : c.lists) RotorWriteFile(l.first, ListLine('A', 1, 0, l.second));
    RotorWriteFile("KALTOR.log", Log());
    RotorWriteFile("KALTOR.LOG", "stale log without a table\n");
    WriteDerivs(1);
    fs::rename("KALTOR.D", "KALTOR.d");
    ASSERT_TRUE(KaltorReadOutputPrm());
    for (const char *f : c.gone) EXPECT_FALSE(fs::exists(f)) << f;
    if (c.cycles == 0) {
      EXPECT_FALSE(fs::exists("KALTOR.log"));
      EXPECT_FALSE(fs::exists("KALTOR.LOG"));
      EXPECT_EQ(Qor.RC_Prm_A[0][QOR_A], kQor.RC_Prm_A[0][QOR_A]);
    } else {
      EXPECT_EQ(Qor.RC_Prm_A[1][QOR_ORI], 20000.5);  // from "KALTOR.log"
    }
    EXPECT_TRUE(g_boxes.seen.empty());
    ASSERT_TRUE(Load());
    EXPECT_EQ(Sim.FI_Sim_Erg[0][0], c.want);
    EXPECT_TRUE(Sim.Dvs_Stat[0]);
    SimFIFreeVXS(0, &Sim, FALSE);
  }
}

// The result table as the program prints it: each name is followed by the
// old value in a fixed field, so a value that fills the field has no blank
// between them.
const char *kLogLabel[14] = {"A%10.3f", "B%10.3f", "C%10.3f", "DK%9.3f", "DJK%8.3f", "DJ%9.3f", "dK%9.3f",
                             "dJ%9.3f", "PX%9.3f", "PY%9.3f", "PZ%9.3f", "uA%9.3f", "uB%9.3f", "uC%9.3f"};

std::string ProgramLog(const double old_v[2][14], const char *bad_label = nullptr, int bad_row = -1) {
  std::string o = ">>>>>>>>> kaltor log file <<<<<<<<<<\n\nRESULTS OF FIT:\nfitting method:   Singular Value "
                  "Decomposition (abs) following matrix diagionalization\n\n";
  o += "Old Constant\tNew Constant\tNew - Old     Standard Deviation\n\n";
  for (int st = 0; st < 2; ++st) {
    o += st == 0 ? "Ground State\n\n" : "\nExcited State\n\n";
    for (int k = 0; k < 14; ++k) {
      int row = st * 14 + k;
      o += RotorFormat(row == bad_row ? bad_label : kLogLabel[k], old_v[st][k]);
      if (k % 4 == 3)  // a fixed constant
        o += RotorFormat("%15.3f%15.3f%15.3f\t(not fit)\n", old_v[st][k], 0.0, 0.0);
      else
        o += RotorFormat("%15.3f%15.3f%15.3f\n", old_v[st][k] + 0.5, 0.5, 0.125 * (k + 1));
    }
  }
  o += RotorFormat("\nORI\n%11.3f", 1049271234.5);
  o += RotorFormat("%15.3f%15.3f%15.3f\n", 1049271235.0, 0.5, 0.25);
  o += "Ground State:\n\tkappa = -0.500\n";
  return o;
}

TEST_F(KaltorResult, LogNamesFusedToTheirOldValues) {
  // Values that fill their field (fused: A, B, DK, DJK of both states, PX,
  // uC) next to values that leave a blank.
  const double old_v[2][14] = {
      {1234567.25, -99999.5, 2000.0, -1000.25, 1000.5, 5e-3, -7.5, 0.25, 123456.5, 0.0, -12.5, 3.5, -0.75, -1234.5},
      {3000.25, 1500.5, 999.75, 10.0, -100.25, 0.0, 0.0, 0.0, 1.5, -2.5, 0.0, 2.25, 1.0, 0.0}};
  // ProgramLog fits every constant but each fourth by 0.5.
  auto fitted = [&](int st, int k) { return k % 4 == 3 ? old_v[st][k] : old_v[st][k] + 0.5; };
  RotorWriteFile("KALTOR.a", ListLine('A', 1, 0, 10.0));
  RotorWriteFile("KALTOR.log", ProgramLog(old_v));
  ASSERT_TRUE(KaltorReadOutputPrm());
  for (const RotorBox &b : g_boxes.seen) EXPECT_EQ(b.text.find("LOG FILE"), std::string::npos) << b.text;
  for (int st = 0; st < 2; ++st)
    for (int k = 0; k < 14; ++k) EXPECT_NEAR(Qor.RC_Prm_A[st][kSlot[k]], fitted(st, k), 1e-9) << st << " " << kNames[k];
  EXPECT_EQ(Qor.RC_Prm_A[1][QOR_ORI], 1049271235.0);

  // A row whose name is not the constant of its place ends the reading
  // there: the rows before it are kept, the rest of the table is not taken.
  const struct {
    const char *label;
    int row;
  } bad[] = {{"DJ%9.3f", 4}, {"XDJK%8.3f", 4}, {"DJKx%8.3f", 4}, {"%11.3f", 0}};
  for (const auto &b : bad) {
    SCOPED_TRACE(b.label);
    RotorInstallBoxes();
    Qor = kQor;
    Qor.Stark_Stat = 1;
    Qor.Lsf_ECycs = 1;
    RotorWriteFile("KALTOR.log", ProgramLog(old_v, b.label, b.row));
    ASSERT_TRUE(KaltorReadOutputPrm());
    ASSERT_FALSE(g_boxes.seen.empty());
    EXPECT_EQ(g_boxes.seen[0].text, "READ ERROR ON LOG FILE [KALTOR.log]\n\nCONTINUING");
    for (int k = 0; k < 14; ++k)
      EXPECT_EQ(Qor.RC_Prm_A[0][kSlot[k]], k < b.row ? fitted(0, k) : kQor.RC_Prm_A[0][kSlot[k]]) << kNames[k];
    EXPECT_EQ(Qor.RC_Prm_A[1][QOR_ORI], kQor.RC_Prm_A[1][QOR_ORI]);
  }
}

}  // namespace
