// The exciton model in vexa: the input file "FG.in", the in-process run and
// the conversion of the spectrum into a simulation set.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/msgbox_recorder.h"
#include "tests/support/readback_values.h"
#include "tests/support/temp_dir.h"
#include "tests/vexa/models/fg_work_arrays.h"
#include "vexa/models/fg_engine.h"
#include "vexa/models/fg_model.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/sim_lines.h"

namespace {

class FgModelTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = std::make_unique<FGDEF>(Fg); }
  void TearDown() override {
    FgPutBack(*saved_);
    for (short s = 0; s < 2; s++) SimFIFreeVXS(s, &Sim, FALSE);
  }
  std::unique_ptr<FGDEF> saved_;
  TempDir dir_;
};

// The defaults written and read back: count line 5, basis sizes 5,0,0,0,0,
// one active vibration; every edited value and the comment's line end.
TEST_F(FgModelTest, InputFileRoundTrip) {
  Fg.C_PrmD[2] = 0.123456, Fg.HO_BsszD[2] = 3, Fg.Qm_PrmD[2][4] = 77.5, Fg.Smp1st_Ele[1] = 7;
  wcscpy(Fg.Comment_TStr, L"DIMER TEST\n");
  ASSERT_TRUE(FgWriteInputPrm(&Fg, L"FG.in"));
  FGDEF written = Fg;
  Fg.C_PrmD[2] = 0, Fg.HO_BsszD[2] = 0, Fg.Qm_PrmD[2][4] = 0, Fg.Smp1st_Ele[1] = 0;
  wcscpy(Fg.Input_TFlnm, L"FG.in");
  ASSERT_TRUE(FgReadInputPrm(&Fg));
  EXPECT_EQ(Fg.Vib_Act, 2);
  EXPECT_STREQ(Fg.Comment_TStr, L"DIMER TEST\n");
  EXPECT_STREQ(Fg.VersionIn_TStr, L"v2.0");
  EXPECT_EQ(Fg.HO_BsszD[2], 3);
  EXPECT_EQ(Fg.C_PrmD[2], 0.123456);
  EXPECT_EQ(Fg.Qm_PrmD[2][4], 77.5);
  EXPECT_EQ(Fg.Smp1st_Ele[1], 7);
  for (int v = 0; v < 5; v++) EXPECT_EQ(Fg.HO_BsszD[v], written.HO_BsszD[v]);
}

// Every number of the input file comes back as its "%lf" column holds it
// (printf's text read back), whatever its size; a value wider than the
// column stays whole and apart from the next.
TEST_F(FgModelTest, EveryNumberComesBackAsItsColumnHoldsIt) {
  for (double v : ReadBackValues()) {
    SCOPED_TRACE(v);
    Fg.Mmp_TDM[0] = Fg.Mmp_TDM[1] = v;
    for (int i = 0; i < 5; i++) {
      Fg.C_PrmD[i] = v;
      for (int k = 0; k < 3; k++) Fg.b_PrmD[k][i] = Fg.Qp_PrmD[k][i] = Fg.Qm_PrmD[k][i] = v;
    }
    ASSERT_TRUE(FgWriteInputPrm(&Fg, L"FG.in"));
    Fg.Mmp_TDM[0] = Fg.Mmp_TDM[1] = 99.0;
    for (int i = 0; i < 5; i++) {
      Fg.C_PrmD[i] = 99.0;
      for (int k = 0; k < 3; k++) Fg.b_PrmD[k][i] = Fg.Qp_PrmD[k][i] = Fg.Qm_PrmD[k][i] = 99.0;
    }
    wcscpy(Fg.Input_TFlnm, L"FG.in");
    ASSERT_TRUE(FgReadInputPrm(&Fg));
    const double want = FixedColumnValue("%lf", v);
    EXPECT_EQ(Fg.Mmp_TDM[0], want);
    EXPECT_EQ(Fg.Mmp_TDM[1], want);
    for (int i = 0; i < 5; i++) {
      EXPECT_EQ(Fg.C_PrmD[i], want) << i;
      for (int k = 0; k < 3; k++) {
        EXPECT_EQ(Fg.b_PrmD[k][i], want) << k << " " << i;
        EXPECT_EQ(Fg.Qp_PrmD[k][i], want) << k << " " << i;
        EXPECT_EQ(Fg.Qm_PrmD[k][i], want) << k << " " << i;
      }
    }
  }
}

// A comment that begins with "#" or is empty is written so that it reads
// back and the values after it stay in place.
TEST_F(FgModelTest, CommentsThatWouldNotReadBack) {
  for (const wchar_t *c : {L"# dimer\n", L"", L"   lead blanks\n"}) {
    wcscpy(Fg.Comment_TStr, c);
    ASSERT_TRUE(FgWriteInputPrm(&Fg, L"FG.in"));
    wcscpy(Fg.Input_TFlnm, L"FG.in");
    MsgBoxRecorder boxes;
    EXPECT_TRUE(FgReadInputPrm(&Fg)) << c;
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_STREQ(Fg.Base_TFlnm, L"Fg");
  }
}

struct InCase {
  const char *name;
  std::string text;
  BOOL ok;
  const wchar_t *box;
};

std::string InputText(const std::string &version, const std::string &slot1, bool flags) {
  std::string t = "#\n#                         FG INPUT FILE : VERSION " + version + " #\nCOMMENT\nFg\n1.0 1.0\n5\n2\n" +
                  slot1 + "\n";
  for (int i = 0; i < 4; i++) t += "0\n0 0 0 0 100 100 100 100 100 100\n";
  if (flags) t += "1 1 0 1 0 0 1\n";
  return t + "50 50\n";
}

class FgInputRead : public FgModelTest, public ::testing::WithParamInterface<InCase> {};

TEST_P(FgInputRead, Forms) {
  const InCase &c = GetParam();
  std::ofstream("in.fg") << c.text;
  wcscpy(Fg.Input_TFlnm, L"in.fg");
  MsgBoxRecorder boxes;
  EXPECT_EQ(FgReadInputPrm(&Fg), c.ok);
  if (*c.box) {
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_NE(boxes.Boxes()[0].text.find(c.box), std::wstring::npos) << boxes.Boxes()[0].text;
  }
  if (std::string(c.name) == "SixNumbers") {
    EXPECT_EQ(Fg.Qp_PrmD[1][0], 110.0);
    EXPECT_EQ(Fg.Qm_PrmD[2][0], 120.0);
  }
  if (std::string(c.name) == "EightNumbers") {
    EXPECT_EQ(Fg.Qp_PrmD[1][0], 130.0);
    EXPECT_EQ(Fg.Qp_PrmD[2][0], 110.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FgInputRead,
    ::testing::Values(InCase{"TenNumbers", InputText("v2.0", "0.5 0.1 0.1 0.1 100 100 100 100 100 100", true), TRUE, L""},
                      InCase{"SixNumbers", InputText("v2.3", "0.5 0.1 0.1 0.1 110 120", true), TRUE, L""},
                      InCase{"EightNumbers", InputText("v2.0", "0.5 0.1 0.1 0.1 110 120 130 140", true), TRUE, L""},
                      InCase{"VersionOneHasNoFlags", InputText("v1.9", "0.5 0.1 0.1 0.1 1 1 1 1 1 1", false), TRUE, L""},
                      InCase{"MajorThreeRefused", InputText("v3.0", "0.5 0.1 0.1 0.1 1 1", true), FALSE,
                             L"MAJOR VERSION NUMBER=[3]"},
                      InCase{"NoDotRefused", InputText("v20", "0.5 0.1 0.1 0.1 1 1", true), FALSE,
                             L"HAS INCORRECT VERSION NUMBER"},
                      InCase{"SevenNumbersRefused", InputText("v2.0", "0.5 0.1 0.1 0.1 1 1 1", true), FALSE,
                             L"WRONG NUMBER OF PRMS ON"}),
    [](const auto &info) { return std::string(info.param.name); });

// The in-process run: edited slots 0 and 2 compacted into working slots 0
// and 1, print sizes lowered to R, emitting levels -1 replaced; then the
// absorption of S2 only and the emission with both states and both
// polarisations as simulation sets.
TEST_F(FgModelTest, RunAndConversions) {
  for (int v = 0; v < 5; v++) Fg.HO_BsszD[v] = 0;
  Fg.HO_BsszD[0] = 2, Fg.HO_BsszD[2] = 3;
  Fg.Erg_PrtSz = 1000;
  Fg.Smp1st_Ele[0] = Fg.Smp1st_Ele[1] = -1;
  ASSERT_TRUE(FgRunCalc());
  EXPECT_EQ(Fg.Vib_Act, 2);
  EXPECT_EQ(Fg.HO_Bssz[1], 3);
  EXPECT_EQ(Fg.HO_Bssz[2], 0);
  EXPECT_EQ(Fg.HO_BsszD[1], 0);
  EXPECT_EQ(Fg.FG_Bssz, 72);
  EXPECT_EQ(Fg.Erg_PrtSz, 72);
  EXPECT_EQ(Fg.Smp1st_Ele[0], Fg.Sm1st_Ele);
  EXPECT_EQ(Fg.Smp1st_Ele[1], Fg.Sp1st_Ele);
  EXPECT_TRUE(std::filesystem::exists("Fg.out"));

  MsgBoxRecorder boxes(IDYES);
  wcscpy(Sim.Dsp_TFlnm[1], L"FgAbs");
  Fg.AESel_Stat[1] = 1, Fg.SmpSel_Stat[1][0] = 0, Fg.SmpSel_Stat[1][1] = 1;
  ASSERT_TRUE(FgSimUpdate(1));
  LONG plus = 0;
  for (LONG i = 0; i < Fg.FG_Bssz; i++) plus += Fg.PSIp_Nrm[i] > 0.5;
  EXPECT_EQ(Sim.FI_Lines[1], plus);
  for (LONG l = 0; l < Sim.FI_Lines[1]; l++) EXPECT_EQ(Sim.FI_BT_Lbl[1][l], 'A');
  EXPECT_TRUE(std::filesystem::exists("FgAbs.VXS"));
  ASSERT_EQ(boxes.Boxes().size(), 1u);  // the first conversion into B asks
  EXPECT_NE(boxes.Boxes()[0].text.find(L"CREATE SIM"), std::wstring::npos);

  Fg.AESel_Stat[1] = 0, Fg.SmpSel_Stat[1][0] = Fg.SmpSel_Stat[1][1] = 1;
  Fg.PmpSel_Stat[1][0] = Fg.PmpSel_Stat[1][1] = 1;
  ASSERT_TRUE(FgSimUpdate(1));
  EXPECT_EQ(Sim.FI_Lines[1], 4 * 36);
  int bands[4] = {};
  for (LONG l = 0; l < Sim.FI_Lines[1]; l++) bands[Sim.FI_BT_Lbl[1][l] - 'w']++;
  for (int b : bands) EXPECT_EQ(b, 36);
  for (LONG l = 1; l < Sim.FI_Lines[1]; l++) EXPECT_LE(Sim.FI_Sim_Erg[1][l - 1], Sim.FI_Sim_Erg[1][l]);
  EXPECT_EQ(boxes.Boxes().size(), 1u);  // a repeat into the same set asks nothing

  // An emitting level outside the matrix is refused before the set changes.
  Fg.Smp1st_Ele[0] = 500;
  EXPECT_FALSE(FgSimUpdate(1));
  EXPECT_EQ(Sim.FI_Lines[1], 4 * 36);
  EXPECT_NE(boxes.Boxes().back().text.find(L"FG EMISSION LEVEL [500]"), std::wstring::npos);
}

// The listing "Fg.out" is read back as a line list (its absorption of S2
// here): every line's frequency comes back as its "%15.6lf" column holds it,
// every intensity (seven digits of the exponent form) within a relative
// 1e-6 of the conversion in memory, the weak lines below six decimals
// included.
TEST_F(FgModelTest, ListingReadsBackAsTheConvertedSpectrum) {
  for (int v = 0; v < 5; v++) Fg.HO_BsszD[v] = 0;
  Fg.HO_BsszD[0] = 2, Fg.HO_BsszD[2] = 3;
  Fg.Erg_PrtSz = 1000;
  ASSERT_TRUE(FgRunCalc());
  MsgBoxRecorder boxes(IDYES);
  wcscpy(Sim.Dsp_TFlnm[1], L"FgAbs");
  Fg.AESel_Stat[1] = 1, Fg.SmpSel_Stat[1][0] = 0, Fg.SmpSel_Stat[1][1] = 1;
  ASSERT_TRUE(FgSimUpdate(1));
  std::vector<std::pair<double, float>> held, read;
  bool weak = false;
  for (LONG l = 0; l < Sim.FI_Lines[1]; l++) {
    held.emplace_back(Sim.FI_Sim_Erg[1][l], Sim.FI_Sim_Itn[1][l]);
    weak = weak || (Sim.FI_Sim_Itn[1][l] > 0.0f && Sim.FI_Sim_Itn[1][l] < 5e-7f);
  }
  EXPECT_TRUE(weak) << "the model has no line below the listing's decimals";
  boxes.Queue(IDYES);  // absorption
  boxes.Queue(IDNO);   // of S2 [+]
  ASSERT_TRUE(SimFIAscii2Binary(0, L"Fg.out", L"NEMBO"));
  for (LONG l = 0; l < Sim.FI_Lines[0]; l++) read.emplace_back(Sim.FI_Sim_Erg[0][l], Sim.FI_Sim_Itn[0][l]);
  std::sort(held.begin(), held.end());
  std::sort(read.begin(), read.end());
  ASSERT_EQ(read.size(), held.size());
  for (size_t l = 0; l < held.size(); l++) {
    SCOPED_TRACE(l);
    EXPECT_EQ(read[l].first, FixedColumnValue("%15.6lf", held[l].first));
    EXPECT_TRUE(DecadeClose(read[l].second, held[l].second));
  }
}

}  // namespace
