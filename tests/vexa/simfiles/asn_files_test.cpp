// Assignment files: the column layouts of the JKK, FJKK and catalog kinds,
// reading them back into a set by quantum numbers, and counting their lines.
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "support/readback_values.h"
#include "tests/vexa/simfiles/sim_fixture.h"
#include "tests/vexa/simfiles/sim_test_util.h"
#include "vexa/records/dsp.h"
#include "vexa/records/qor.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/asn_files.h"

namespace {

class AsnFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSets();
    WinActiveChannelMake(9);
    Dsp.Init_FrqAbs = 0.0;
  }
  void TearDown() override { ResetSets(); }
  // A set of four lines: J' Ka' Kc' J" Ka" Kc" = i+1 .. i+6, lines 1 and 3 assigned.
  void Build(short s, const wchar_t *type = L"QOR v5.6", BOOL fm = FALSE) {
    BuildSet(s, 4, fm ? OPT_FM : 0, L"Asn");
    wcscpy(Sim.SimType_TStr[s], type);
    for (LONG i = 0; i < 4; i++)
      for (int k = 0; k < 6; k++) Sim.FI_Jkk_Lbl[s][6 * i + k] = (short)(i + 1 + k);
    if (fm)
      for (LONG i = 0; i < 4; i++) {
        Sim.FI_FM_Lbl[s][2 * i] = 2.5f + (float)i;
        Sim.FI_FM_Lbl[s][2 * i + 1] = 1.5f + (float)i;
      }
  }
  TempWorkDir dir;
};

TEST_F(AsnFilesTest, JkkColumns) {
  Build(0);
  Sim.FI_Exp_Erg[0][1] = 1010.135;
  Sim.FI_Exp_Unc[0][1] = 0.005f;
  Sim.FI_Exp_Erg[0][3] = 1030.0;
  Sim.FI_Exp_Unc[0][3] = 0.01f;
  Sim.FI_AsnMod_Stat[0] = 1;
  BoxRecorder boxes;
  EXPECT_TRUE(QorWriteAsnFile(0, (TCHAR *)L"SimA.asn", 0.0));
  EXPECT_TRUE(boxes.Boxes().empty());
  // Fields end at columns 2, 6, 10, 14, 20, 24, 28, 44 and 60.
  std::string expect =
      " B   2   3   4     5   6   7       1010.1350          0.0050\n"
      " A   4   5   6     7   8   9       1030.0000          0.0100\n"
      "//\n";
  EXPECT_EQ(ReadText(dir.Work() / "SimA.asn"), expect);
  EXPECT_EQ(Sim.FI_AsnMod_Stat[0], 0);
}

TEST_F(AsnFilesTest, EmptySetGivesTheClosingLineOnly) {
  Build(0);
  for (LONG i = 0; i < 4; i++) Sim.FI_Exp_Erg[0][i] = 0.0;
  Dsp.Init_FrqAbs = 5.0e9;  // would raise the offset question if a line were written
  BoxRecorder boxes;
  EXPECT_TRUE(QorWriteAsnFile(0, (TCHAR *)L"Empty.asn", 0.0));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(ReadText(dir.Work() / "Empty.asn"), "//\n");
  Build(1, L"QOR v5.6", TRUE);
  for (LONG i = 0; i < 4; i++) Sim.FI_Exp_Erg[1][i] = 0.0;
  EXPECT_TRUE(QorWriteAsnFile(1, (TCHAR *)L"EmptyF.asn", 0.0));
  EXPECT_EQ(ReadText(dir.Work() / "EmptyF.asn"), "");
}

TEST_F(AsnFilesTest, FjkkAndCatalogColumns) {
  Build(0, L"QOR v5.6", TRUE);
  BoxRecorder boxes;
  EXPECT_TRUE(QorWriteAsnFile(0, (TCHAR *)L"F.asn", 0.0));
  std::string fjkk = ReadText(dir.Work() / "F.asn");
  EXPECT_EQ(fjkk.substr(0, fjkk.find('\n') + 1),
            " B   2   3   4    3.5     5   6   7    2.5       1010.1350          0.0050\n");

  // A catalog set: F labels as integers (+0.51 for half-integral spin), weight 1.0.
  Build(1, L"PICKETT_8QN", TRUE);
  Sim.FI_Exp_Erg[1][3] = 2.0e9;
  boxes.Answer(IDYES);
  EXPECT_TRUE(QorWriteAsnFile(1, (TCHAR *)L"P.asn", 0.0));
  EXPECT_EQ(ReadText(dir.Work() / "P.asn"),
            "  2  3  4  4  5  6  7  3                 1010.135000          0.0050  1.0\n"
            "  4  5  6  6  7  8  9  5            2000000000.00000          0.0150  1.0\n");
}

TEST_F(AsnFilesTest, LinNameMadeByTheDialogIsConverted) {
  Build(2);
  BoxRecorder boxes;
  boxes.Answer(IDYES);
  TCHAR name[MAX_PATH] = L"Cat.lin.asn";
  EXPECT_TRUE(QorWriteAsnFile(2, name, 0.0));
  EXPECT_STREQ(name, L"Cat.lin.asn");  // the caller's name stays
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"CONVERT [Cat.lin] TO PICKETT'S FORMAT [YES] | ABORT [NO]?");
  EXPECT_EQ(boxes.Boxes()[1].text, L"V QN SET TO [2] & [0] FOR UPPER & LOWER STATES");
  EXPECT_FALSE(std::filesystem::exists(dir.Work() / "Cat.lin.asn"));
  EXPECT_EQ(ReadText(dir.Work() / "Cat.lin").substr(0, 25), "  2  3  4  2  5  6  7  0 ");
  BoxRecorder no;
  no.Answer(IDNO);
  EXPECT_FALSE(QorWriteAsnFile(2, (TCHAR *)L"Not.lin.asn", 0.0));
  EXPECT_FALSE(std::filesystem::exists(dir.Work() / "Not.lin"));
}

TEST_F(AsnFilesTest, OffsetQuestionRewritesWithAbsoluteFrequencies) {
  Build(0);
  Dsp.Init_FrqAbs = 7.25e9;
  BoxRecorder boxes;
  boxes.Answer(IDYES);
  EXPECT_TRUE(QorWriteAsnFile(0, (TCHAR *)L"Ofs.asn", 0.0));
  ASSERT_GE(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"ADD [7250000000.000000] TO ASSIGNED FREQUENCIES [YES] | SKIP [NO]?");
  std::string text = ReadText(dir.Work() / "Ofs.asn");
  EXPECT_NE(text.find(" 7250001010.1350 "), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 3), "//\n");
}

// What is written is read back: every written line is assigned again.
TEST_F(AsnFilesTest, WrittenFilesReadBackIntoTheSet) {
  struct Case {
    const wchar_t *type;
    BOOL fm;
    const wchar_t *name;
    int spin_answer;
  } cases[] = {
      {L"QOR v5.6", FALSE, L"R.asn", 0},
      {L"QOR v5.6", TRUE, L"R.asn", 0},
      {L"PICKETT_8QN", TRUE, L"R.asn", IDYES},
      {L"PICKETT_8QN", TRUE, L"R.asn", IDNO},
      // A catalog type text on a set without its F-label block (such files
      // exist): written and read back by J, Ka and Kc alone.
      {L"PICKETT_8QN", FALSE, L"R.asn", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.fm << " " << c.spin_answer);
    ResetSets();
    Build(3, c.type, c.fm);
    if (c.spin_answer == IDNO)
      for (LONG i = 0; i < 8; i++) Sim.FI_FM_Lbl[3][i] = (float)(i + 1);
    std::vector<double> obs(Sim.FI_Exp_Erg[3], Sim.FI_Exp_Erg[3] + 4);
    {
      BoxRecorder boxes;
      if (c.spin_answer) boxes.Answer(c.spin_answer);
      ASSERT_TRUE(QorWriteAsnFile(3, (TCHAR *)c.name, 0.0));
    }
    for (LONG i = 0; i < 4; i++) Sim.FI_Exp_Erg[3][i] = 0.0;
    SimFIAsnCalc(3, FALSE, FALSE);
    wcscpy(Qor.Asn_TFlnm, c.name);
    BoxRecorder boxes;
    if (c.spin_answer) boxes.Answer(c.spin_answer);
    ASSERT_TRUE(SimFIAsnRead(3, &Sim));
    for (LONG i = 0; i < 4; i++) EXPECT_NEAR(Sim.FI_Exp_Erg[3][i], obs[i], 1e-4) << i;
    EXPECT_EQ(Sim.FI_AsnLns[3], 2);
    EXPECT_EQ(Sim.FI_AsnMod_Stat[3], 1);
    EXPECT_TRUE(boxes.Saw(L"MATCHED [2] OUT OF [2] LINES FROM ASN FILE [R.asn]"));
  }
}

// Each kind writes the frequency and the uncertainty in the printf forms of
// their columns (printf is the oracle), whatever their size: a frequency
// wider than its column stays whole. Reading the file back gives each value
// as that form holds it (an uncertainty below the four decimals reads 0, a
// frequency that prints as 0 leaves the line unassigned).
TEST_F(AsnFilesTest, ColumnsKeepTheirPrintfFormsAndReadBackAsTheyHoldThem) {
  struct Kind {
    const wchar_t *type;
    BOOL fm;
  } kinds[] = {{L"QOR v5.6", FALSE}, {L"QOR v5.6", TRUE}, {L"PICKETT_8QN", TRUE}};
  const std::vector<double> uncs = ReadBackPositiveValues();
  for (const Kind &k : kinds) {
    const bool catalog = wcscmp(k.type, L"PICKETT_8QN") == 0;
    size_t u = 0;
    for (double v : ReadBackValues()) {
      if (v == 0.0) continue;  // 0: not assigned
      const float unc = (float)uncs[u++ % uncs.size()];
      SCOPED_TRACE(testing::Message() << (k.fm ? "F " : "") << v << " " << unc);
      ResetSets();
      Build(3, k.type, k.fm);
      if (k.fm)
        for (LONG i = 0; i < 8; i++) Sim.FI_FM_Lbl[3][i] = (float)(i + 1);
      Sim.FI_Exp_Erg[3][1] = v;
      Sim.FI_Exp_Unc[3][1] = unc;
      {
        BoxRecorder boxes;
        boxes.Answer(IDNO);  // integral spin
        ASSERT_TRUE(QorWriteAsnFile(3, (TCHAR *)L"V.asn", 0.0));
      }
      const std::string text = ReadText(dir.Work() / "V.asn");
      char frq[400], un[80];
      std::snprintf(frq, sizeof frq, catalog ? (v >= 1e9 ? "%27.5lf" : "%27.6lf") : "%15.4lf", v);
      std::snprintf(un, sizeof un, "%15.4f", (double)unc);
      const std::string line = text.substr(0, text.find('\n'));
      EXPECT_EQ(line.substr(catalog ? 25 : k.fm ? 43 : 29), std::string(frq) + " " + un + (catalog ? "  1.0" : ""));
      for (LONG i = 0; i < 4; i++) Sim.FI_Exp_Erg[3][i] = 0.0;
      Sim.FI_Exp_Unc[3][1] = -1.0f;
      SimFIAsnCalc(3, FALSE, FALSE);
      wcscpy(Qor.Asn_TFlnm, L"V.asn");
      BoxRecorder boxes;
      boxes.Answer(IDNO);
      ASSERT_TRUE(SimFIAsnRead(3, &Sim)) << text;
      const double held = std::strtod(frq, nullptr);
      EXPECT_EQ(Sim.FI_Exp_Erg[3][1], held) << text;
      if (held != 0.0) {
        EXPECT_EQ(Sim.FI_Exp_Unc[3][1], std::strtof(un, nullptr)) << text;
      }
    }
  }
}

// In the JKK and FJKK kinds, quantum numbers and labels that fill their
// columns keep a blank between them, so that the readers, which take
// whitespace-separated words, find every one (printf ran "%4hd%4hd" of 123
// and 5678 into one word). The catalog kind keeps Pickett's columns exactly
// (lin_files_test.cpp).
TEST_F(AsnFilesTest, FullQuantumNumberColumnsStayApart) {
  struct Kind {
    const wchar_t *type;
    BOOL fm;
    short qn[6];
    float f;
    const char *line;
  } kinds[] = {
      {L"QOR v5.6", FALSE, {123, 5678, 9012, 1234, 5678, 9012}, 0.0f,
       " A 123 5678 9012  1234 5678 9012       1010.1350          0.0050"},
      {L"QOR v5.6", TRUE, {123, 5678, 9012, 1234, 5678, 9012}, 12345.5f,
       " A 123 5678 9012 12345.5  1234 5678 9012 12345.5       1010.1350          0.0050"},
  };
  for (const Kind &k : kinds) {
    SCOPED_TRACE(k.line);
    ResetSets();
    Build(3, k.type, k.fm);
    if (k.fm)
      for (LONG i = 0; i < 8; i++) Sim.FI_FM_Lbl[3][i] = (float)(i + 1);  // integral: the catalog kind's
    for (int q = 0; q < 6; q++) Sim.FI_Jkk_Lbl[3][6 + q] = k.qn[q];
    Sim.FI_BT_Lbl[3][1] = 'A';
    if (k.fm) Sim.FI_FM_Lbl[3][2] = Sim.FI_FM_Lbl[3][3] = k.f;
    {
      BoxRecorder boxes;
      boxes.Answer(IDNO);  // integral spin
      ASSERT_TRUE(QorWriteAsnFile(3, (TCHAR *)L"Q.asn", 0.0));
    }
    const std::string text = ReadText(dir.Work() / "Q.asn");
    EXPECT_EQ(text.substr(0, text.find('\n')), k.line);
    for (LONG i = 0; i < 4; i++) Sim.FI_Exp_Erg[3][i] = 0.0;
    SimFIAsnCalc(3, FALSE, FALSE);
    wcscpy(Qor.Asn_TFlnm, L"Q.asn");
    BoxRecorder boxes;
    boxes.Answer(IDNO);
    ASSERT_TRUE(SimFIAsnRead(3, &Sim)) << text;
    EXPECT_EQ(Sim.FI_Exp_Erg[3][1], 1010.135) << text;
    EXPECT_EQ(Sim.FI_AsnLns[3], 2) << text;
  }
}

TEST_F(AsnFilesTest, ReadingMatchesByQuantumNumbersAndStopsAtTheFirstSet) {
  Build(0);
  for (LONG i = 0; i < 4; i++) Sim.FI_Exp_Erg[0][i] = 0.0;
  SimFIAsnCalc(0, FALSE, FALSE);
  std::string in =
      "A 1 2 3 4 5 6 1000.5\r\n"        // no uncertainty: 1.0
      "B 9 9 9 9 9 9 1.0 0.1\n"          // matches nothing
      "C 3 4 5 6 7 8 1020.25 0.03\n"
      "//\n"
      "A 4 5 6 7 8 9 1030.0 0.1\n";      // second set: not read
  WriteAll("In.asn", std::vector<unsigned char>(in.begin(), in.end()));
  wcscpy(Qor.Asn_TFlnm, L"In.asn");
  BoxRecorder boxes;
  ASSERT_TRUE(SimFIAsnRead(0, &Sim));
  EXPECT_EQ(Sim.FI_Exp_Erg[0][0], 1000.5);
  EXPECT_EQ(Sim.FI_Exp_Unc[0][0], 1.0f);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][2], 1020.25);
  EXPECT_EQ(Sim.FI_Exp_Unc[0][2], 0.03f);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][3], 0.0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text.substr(0, 52), L"MATCHED [2] OUT OF [3] LINES FROM ASN FILE [In.asn]\n");
  LONG count = -1;
  EXPECT_TRUE(QorReadAsnFile((TCHAR *)L"In.asn", &count));
  EXPECT_EQ(count, 4);
  EXPECT_FALSE(QorReadAsnFile((TCHAR *)L"Missing.asn", &count));
  EXPECT_EQ(count, 0);
}

TEST_F(AsnFilesTest, SequentialSetTakesLinesInFileOrder) {
  BuildSet(1, 3, 0, L"Vib");
  for (LONG i = 0; i < 3; i++) Sim.FI_Exp_Erg[1][i] = 0.0;
  SimFIAsnCalc(1, FALSE, FALSE);
  Sim.Vib_Stat[1] = 1;
  std::string text;
  for (int i = 0; i < 5; i++) text += "A 0 0 0 0 0 0 " + std::to_string(2000 + i) + ".0 0.2\n";
  WriteAll("Vib.asn", std::vector<unsigned char>(text.begin(), text.end()));
  wcscpy(Qor.Asn_TFlnm, L"Vib.asn");
  BoxRecorder boxes;
  ASSERT_TRUE(SimFIAsnRead(1, &Sim));
  for (LONG i = 0; i < 3; i++) EXPECT_EQ(Sim.FI_Exp_Erg[1][i], 2000.0 + i);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"ASN LINES=[3] & SIM LNS=[3] ARE DIFFERENT\n\nABORTING");
  EXPECT_EQ(boxes.Boxes()[1].text.substr(0, 54), L"MATCHED [0] OUT OF [3] LINES FROM ASN FILE [Vib.asn]\n\n");
  EXPECT_NE(boxes.Boxes()[1].text.find(L"TOTAL ASN LINES=[3]"), std::wstring::npos);
}

TEST_F(AsnFilesTest, ReadingRefusals) {
  BoxRecorder boxes;
  EXPECT_FALSE(SimFIAsnRead(0, &Sim));
  EXPECT_EQ(boxes.Boxes().back().text, L"[A] SIM [NoName]\n\nSIM DOES NOT EXIST\n\nABORTING");
  Build(0);
  boxes.Answer(IDNO);
  EXPECT_FALSE(SimFIAsnRead(0, &Sim));
  EXPECT_EQ(boxes.Boxes().back().text,
            L"SIM CURRENTLY CONTAINS [2] ASN - USE CLR IN SCD TO REMOVE\n\nADD TO & OVERWRITE EXISTING ASNS [YES] | "
            L"ABORT [NO]?");
  wcscpy(Qor.Asn_TFlnm, L"Nope.asn");
  boxes.Answer(IDYES);
  EXPECT_FALSE(SimFIAsnRead(0, &Sim));
  EXPECT_EQ(boxes.Boxes().back().text,
            L"ASSIGNMENT FILE [Nope.asn] DOES NOT EXIST\n\nDEFINE FLNM IN Rot Calc MENU\n\nABORTING");
}

}  // namespace
