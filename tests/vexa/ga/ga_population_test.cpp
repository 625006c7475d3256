// Population files of both forms, the gene list, the means taken into the
// set, refused and hostile files, and the run-time update file.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/input_change.h"
#include "support/special_files.h"
#include "tests/support/readback_values.h"
#include "tests/vexa/ga/ga_fixture.h"
#include "vexa/ga/ga_file.h"
#include "vexa/ga/ga_population.h"

namespace {

using ga_test::LastStatus;
using ga_test::ReadText;
using ga_test::WriteText;

using ga_test::PopBinary;
using ga_test::PopText;

// Genes A", T1 and GAUS of four individuals, each row with its range.
const std::vector<std::string> kLabels = {"A\"", "T1", "GAUS", "EOL"};
const std::vector<double> kValues = {3000, 3001, 2999, 3002, 2990, 3010,  // A"
                                     2,    4,    6,    8,    0,    10,    // T1
                                     0.1,  0.2,  0.3,  0.4,  0,    1};    // GAUS

std::vector<HWND> repainted;
void RecordRepaint(const TCHAR *, HWND hwnd, BOOL) { repainted.push_back(hwnd); }

}  // namespace

class GaPopulationTest : public GaTest {
 protected:
  void SetUp() override {
    GaTest::SetUp();
    repainted.clear();
    ShellGui.WindowUpdate = RecordRepaint;
  }
  void TearDown() override {
    ShellGui.WindowUpdate = nullptr;
    GaTest::TearDown();
  }
  BOOL Read(const wchar_t *name) {
    wcscpy(Ga[0].Pop_TFlnm, name);
    return GaReadPopFile(&Ga[0]);
  }
};

// Both forms load three rows; the means go into A", T1 and GAUS and nothing
// else changes.
TEST_F(GaPopulationTest, MeansOfBothForms) {
  WriteText("Pop.gap", PopBinary("v3.0", 4, 3, kLabels, kValues));
  WriteText("Pop.gaq", PopText("v3.0", 4, 3, kLabels, kValues));
  for (const wchar_t *name : {L"Pop.gap", L"Pop.gaq"}) {
    GADEF &g = Ga[0];
    g = saved_ga_[0];
    g.Pop_DPt = nullptr;
    g.Dsp_Pop_Stat = 1;
    ASSERT_TRUE(Read(name));
    EXPECT_EQ(g.Pop_Size, 4);
    EXPECT_EQ(g.Gene_Tot, 3);
    const short idx[4] = {0, 39, 45, GA_GENE_EOL};
    for (int i = 0; i < 4; i++) EXPECT_EQ(Gene_Idx[i], idx[i]) << i;
    ASSERT_NE(g.Pop_DPt, nullptr);
    EXPECT_DOUBLE_EQ(g.Pop_DPt[6 + 5], 10.0);  // high end of T1's range
    ASSERT_EQ(repainted.size(), 1u);
    EXPECT_EQ(repainted[0], Win.Child_Hwnd[0][0]);
    repainted.clear();
    GADEF before = g;
    GaPopAnalysis(&g);  // GetAve_Stat 0: nothing
    EXPECT_DOUBLE_EQ(g.RC_Prm[0][0], before.RC_Prm[0][0]);
    g.GetAve_Stat = 1;
    EXPECT_TRUE(GaPopAnalysis(&g));
    EXPECT_DOUBLE_EQ(g.RC_Prm[0][0], 3000.5);
    EXPECT_DOUBLE_EQ(g.RTemp[0], 5.0);
    EXPECT_NEAR(g.LS_Gau_FWHM, 0.25, 1e-12);
    GAGENEROW a[GA_GENE_ROWS], b[GA_GENE_ROWS];
    GaGeneRows(&g, a);
    GaGeneRows(&before, b);
    for (int i = 0; i < GA_GENE_ROWS; i++) {
      if (i == 0 || i == 39 || i == 45) continue;
      EXPECT_EQ(*a[i].val, *b[i].val) << i;
      EXPECT_EQ(*a[i].lo, *b[i].lo) << i;
    }
    DFree1Dim(&g.Pop_DPt);
  }
}

// Refused files leave no population, Gene_Idx {EOL}, Pop_Size and Gene_Tot
// as they were; each shows its own message.
TEST_F(GaPopulationTest, RefusedFiles) {
  std::vector<double> short_block(kValues.begin(), kValues.begin() + 13);
  struct Case {
    const char *name;
    const wchar_t *file;
    std::string bytes;
    std::wstring box;     // the Warning shown, "" for none
    std::wstring status;  // status part 3, "" for none
  } cases[] = {
      {"old_version", L"Old.gap", PopBinary("v2.1", 4, 3, kLabels, kValues), L"",
       L"GA POPULATION (BIN) FILE [Old.gap] HAS OLD VERSION NUMBER [v2.1]"},
      {"old_version_text", L"Old.gaq", PopText("v2.0", 4, 3, kLabels, kValues), L"",
       L"GA POPULATION (ASCII) FILE [Old.gaq] HAS OLD VERSION NUMBER [v2.0]"},
      {"bad_label", L"Bad.gap", PopBinary("v3.0", 4, 3, {"A\"", "ZZ", "GAUS", "EOL"}, kValues),
       L"GaReadPopFile()\n\nBAD GENE [ZZ      ] IN POP FILE [Bad.gap]\n\nABORTING", L""},
      {"old_label_in_text", L"Old.gaq", PopText("v3.0", 4, 3, {"A\"", "dK(1)\"", "GAUS", "EOL"}, kValues),
       L"GaReadPopFile()\n\nBAD GENE [dK(1)\"] IN POP FILE [Old.gaq]\n\nABORTING", L""},
      {"short_block", L"Short.gap", PopBinary("v3.0", 4, 3, kLabels, short_block),
       L"GaReadPopFile()\n\nGA POPULATION (BIN) FILE [Short.gap] HAS INCORRECT SIZE\n\nEXPECTING:READ=[18]:[13] "
       L"LAST=[0.100000]\n\nABORTING",
       L""},
      {"short_text", L"Short.gaq", PopText("v3.0", 4, 3, kLabels, short_block) + "x",
       L"GaReadPopFile()\n\nGA POPULATION (ASCII) FILE [Short.gaq] HAS INCORRECT SZ\n\nEXPECTING:READ=[18]:[13] "
       L"LAST=[0.100000]\n\nABORTING",
       L""},
      {"ends_before_eol", L"Cut.gap", PopBinary("v3.0", 4, 3, {"A\"", "T1"}, {}),
       L"GaReadPopFile()\n\nBAD GENES IN POP FILE [Cut.gap]\n\nLAST GENE=[T1      ]\n\nABORTING", L""},
      {"fewer_labels_than_genes", L"Few.gaq", PopText("v3.0", 4, 4, kLabels, kValues),
       L"GaReadPopFile()\n\nBAD GENES IN POP FILE [Few.gaq]\n\nLAST GENE=[EOL]\n\nABORTING", L""},
      {"population_beyond_the_file", L"Huge.gap", PopBinary("v3.0", 2147483647, 3, kLabels, kValues),
       L"GaReadPopFile()\n\nGA POPULATION (BIN) FILE [Huge.gap] HAS INCORRECT SIZE\n\nEXPECTING:READ=[6442450947]:[18] "
       L"LAST=[1.000000]\n\nABORTING",
       L""},
      {"negative_population", L"Neg.gap", PopBinary("v3.0", -5, 3, kLabels, kValues),
       L"GaReadPopFile()\n\nGA POPULATION (BIN) FILE [Neg.gap] HAS INCORRECT SIZE\n\nEXPECTING:READ=[-9]:[0] "
       L"LAST=[0.000000]\n\nABORTING",
       L""},
      {"negative_genes", L"NegG.gap", PopBinary("v3.0", 4, -3, kLabels, kValues),
       L"GaReadPopFile()\n\nBAD GENES IN POP FILE [NegG.gap]\n\nLAST GENE=[EOL     ]\n\nABORTING", L""},
      {"missing", L"Missing.gap", "", L"", L""},
      {"other_extension", L"Pop.dat", PopBinary("v3.0", 4, 3, kLabels, kValues), L"", L""},
  };
  for (const Case &c : cases) {
    GADEF &g = Ga[0];
    // A good population first: the failed read must drop it.
    WriteText("Good.gap", PopBinary("v3.0", 4, 3, kLabels, kValues));
    ASSERT_TRUE(Read(L"Good.gap"));
    g.Gene_Sel = 2;
    if (!c.bytes.empty()) WriteText(std::filesystem::path(c.file), c.bytes);
    boxes_.Clear();
    ga_test::Statuses().clear();
    EXPECT_FALSE(Read(c.file)) << c.name;
    EXPECT_EQ(g.Pop_DPt, nullptr) << c.name;
    EXPECT_EQ(Gene_Idx[0], GA_GENE_EOL) << c.name;
    EXPECT_EQ(g.Pop_Size, 4) << c.name;
    EXPECT_EQ(g.Gene_Tot, 3) << c.name;
    EXPECT_EQ(g.Gene_Sel, 0) << c.name;
    auto t = Texts();
    if (c.box.empty()) {
      EXPECT_TRUE(t.empty()) << c.name;
    } else {
      ASSERT_EQ(t.size(), 1u) << c.name;
      EXPECT_EQ(t[0], c.box) << c.name;
    }
    EXPECT_EQ(LastStatus(3), c.status) << c.name;
  }
}

// A population file written to while it is read (grown, cut or rewritten in
// place between the read and its check) gives no population: a Warning names
// the file and the cause, and a population read before is dropped as by
// every other refusal.
TEST_F(GaPopulationTest, AFileChangedWhileItIsReadGivesNoPopulation) {
  for (const char *name : {"Pop.gap", "Pop.gaq"}) {
    const bool bin = std::string(name) == "Pop.gap";
    for (InputChange how :
         {InputChange::kGrown, InputChange::kCut, InputChange::kRewritten, InputChange::kRewrittenTimeKept}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string((int)how));
      GADEF &g = Ga[0];
      WriteText("Good.gap", PopBinary("v3.0", 4, 3, kLabels, kValues));
      ASSERT_TRUE(Read(L"Good.gap"));
      WriteText(name, bin ? PopBinary("v3.0", 4, 3, kLabels, kValues) : PopText("v3.0", 4, 3, kLabels, kValues));
      std::filesystem::last_write_time(name, std::filesystem::last_write_time(name) - std::chrono::hours(1));
      boxes_.Clear();
      ChangeInputAtCheck(name, how);
      const std::wstring wname = bin ? L"Pop.gap" : L"Pop.gaq";
      EXPECT_FALSE(Read(wname.c_str()));
      ChangeInputAtCheck(name, InputChange::kNone);
      EXPECT_EQ(g.Pop_DPt, nullptr);
      EXPECT_EQ(Gene_Idx[0], GA_GENE_EOL);
      auto t = Texts();
      ASSERT_EQ(t.size(), 1u);
      EXPECT_EQ(t[0], std::wstring(L"GaReadPopFile()\n\nGA POPULATION (") + (bin ? L"BIN" : L"ASCII") + L") FILE [" +
                          wname + L"] CHANGED WHILE IT WAS READ\n\nABORTING");
    }
  }
}

// Labels: older names in the binary form, the text form's prefix match.
TEST_F(GaPopulationTest, LabelsOldAndShort) {
  std::vector<double> v(6 * 3, 1.0);
  WriteText("Old.gap", PopBinary("v2.2", 4, 3, {"dK(1)\"", "dJ(2)\"", "dJ/2'(D)", "EOL"}, v));
  ASSERT_TRUE(Read(L"Old.gap"));
  EXPECT_EQ(Gene_Idx[0], 12);  // dK/2"
  EXPECT_EQ(Gene_Idx[1], 13);  // dJ/1"
  EXPECT_EQ(Gene_Idx[2], 28);  // dJ/1'(D)
  WriteText("Short.gaq", PopText("v3.0", 4, 3, {"PX\"", "dK/1'(D)", "B-C", "EOL"}, v));
  ASSERT_TRUE(Read(L"Short.gaq"));
  EXPECT_EQ(Gene_Idx[0], 3);   // not PXPY
  EXPECT_EQ(Gene_Idx[1], 27);  // dK/2'(D)
  EXPECT_EQ(Gene_Idx[2], 43);
  EXPECT_EQ(Gene_Idx[3], GA_GENE_EOL);
  // A selection beyond the genes read falls back to the first.
  Ga[0].Gene_Sel = 5;
  ASSERT_TRUE(Read(L"Short.gaq"));
  EXPECT_EQ(Ga[0].Gene_Sel, 0);
  Ga[0].Gene_Sel = 2;
  ASSERT_TRUE(Read(L"Short.gaq"));
  EXPECT_EQ(Ga[0].Gene_Sel, 2);
}

// The run-time update file: ten lines written from set 0, and the first and
// the last three values read back.
TEST_F(GaPopulationTest, RunTimeUpdateFile) {
  GADEF &g = Ga[0];
  wcscpy(g.Update_TFlnm, L"Run.upd");
  g.Num_Gen = 800;
  g.Repl_Size = 20;
  g.Cross_Prob = 0.5f;
  g.Mut_Prob = 0.25f;
  g.Score_CCRadius = 9;
  g.Recalc_Stat = 1;
  g.EndCalc_Stat = 0;
  g.WaitCalc_Stat = 1;
  ASSERT_TRUE(GaWaitRunUpd(0));
  EXPECT_EQ(ReadText("Run.upd"), "800\n20\n0.500000\n0.250000\n9\n1\n1\n1\n0\n1\n");
  WriteText("Run.upd", "900\n1\n1\n1\n1\n1\n1\n0\n1\n0\n");
  ASSERT_TRUE(GaWaitRunUpd(1));
  EXPECT_EQ(g.Num_Gen, 900);
  EXPECT_EQ(g.Repl_Size, 20);
  EXPECT_EQ(g.Recalc_Stat, 0);
  EXPECT_EQ(g.EndCalc_Stat, 1);
  EXPECT_EQ(g.WaitCalc_Stat, 0);
  EXPECT_TRUE(GaWaitRunUpd(2));
  wcscpy(g.Update_TFlnm, L"None.upd");
  EXPECT_FALSE(GaWaitRunUpd(1));
}

// The probabilities the optimizer takes from the run-time update file stand
// in "%f" (printf the oracle), whatever their size, and a C reader takes
// them as that holds them.
TEST_F(GaPopulationTest, RunTimeUpdateFileGivesTheProbabilitiesAsTheirColumnHoldsThem) {
  GADEF &g = Ga[0];
  wcscpy(g.Update_TFlnm, L"Run.upd");
  for (double v : ReadBackPositiveValues()) {
    SCOPED_TRACE(v);
    g.Cross_Prob = (float)v;
    g.Mut_Prob = (float)(v / 3.0);
    ASSERT_TRUE(GaWaitRunUpd(0));
    long gens = 0, repl = 0;
    float cross = -1.0f, mut = -1.0f;
    ASSERT_EQ(std::sscanf(ReadText("Run.upd").c_str(), "%ld %ld %f %f", &gens, &repl, &cross, &mut), 4);
    char c[400], m[400];
    std::snprintf(c, sizeof c, "%f", (double)g.Cross_Prob);
    std::snprintf(m, sizeof m, "%f", (double)g.Mut_Prob);
    EXPECT_EQ(cross, std::strtof(c, nullptr));
    EXPECT_EQ(mut, std::strtof(m, nullptr));
    ASSERT_TRUE(GaWaitRunUpd(1));
  }
}

// Members that are no finite number are refused where they are read, naming
// the file and the line (text) or the gene and entry (binary); no population
// is loaded, so GET AVE cannot put nan or inf into a gene value.
TEST_F(GaPopulationTest, NonFiniteMembersAreRefusedWhereTheyAreRead) {
  std::vector<double> with_nan = kValues, with_inf = kValues;
  with_nan[8] = std::nan("");
  with_inf[13] = -HUGE_VAL;
  // One value a line after the labels: the bad one is on line 7 + 13 = 20.
  std::string lines = "v3.0\n4 3\nA\"\nT1\nGAUS\nEOL\n";
  for (size_t i = 0; i < kValues.size(); i++) lines += i == 13 ? "inf\n" : std::to_string(kValues[i]) + "\n";
  struct Case {
    const char *what;
    const wchar_t *file;
    std::string bytes;
    std::wstring box;
  } cases[] = {
      {"nan in the text form", L"Nan.gaq", PopText("v3.0", 4, 3, kLabels, with_nan),
       L"GaReadPopFile()\n\nVALUE [nan] ON LINE [7] OF POP FILE [Nan.gaq] IS NOT A FINITE NUMBER\n\nABORTING"},
      {"-inf in the text form", L"Inf.gaq", PopText("v3.0", 4, 3, kLabels, with_inf),
       L"GaReadPopFile()\n\nVALUE [-inf] ON LINE [7] OF POP FILE [Inf.gaq] IS NOT A FINITE NUMBER\n\nABORTING"},
      {"inf on its own line", L"Lines.gaq", lines,
       L"GaReadPopFile()\n\nVALUE [inf] ON LINE [20] OF POP FILE [Lines.gaq] IS NOT A FINITE NUMBER\n\nABORTING"},
      {"nan in the binary form", L"Nan.gap", PopBinary("v3.0", 4, 3, kLabels, with_nan),
       L"GaReadPopFile()\n\nVALUE [nan] AT ENTRY [2] OF GENE [" + std::wstring(Ga[0].Gene_TList[39]) +
           L"] (BYTE [118]) OF POP FILE [Nan.gap] IS NOT A FINITE NUMBER\n\nABORTING"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    GADEF &g = Ga[0];
    WriteText("Good.gap", PopBinary("v3.0", 4, 3, kLabels, kValues));
    ASSERT_TRUE(Read(L"Good.gap"));
    WriteText(std::filesystem::path(c.file), c.bytes);
    boxes_.Clear();
    EXPECT_FALSE(Read(c.file));
    EXPECT_EQ(g.Pop_DPt, nullptr);
    EXPECT_EQ(Gene_Idx[0], GA_GENE_EOL);
    auto t = Texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], c.box);
    const double before = g.RTemp[0];
    g.GetAve_Stat = 1;
    GaPopAnalysis(&g);
    g.GetAve_Stat = 0;
    EXPECT_EQ(g.RTemp[0], before);
  }
}

// Members near the largest double average to a finite mean (their plain sum
// overflows), and a population file that is a FIFO or a device is passed
// over like a missing one, without waiting (a folder too).
TEST_F(GaPopulationTest, HugeMembersAverageAndSpecialFilesArePassedOver) {
  std::vector<double> huge = kValues;
  for (int j = 0; j < 4; j++) huge[j] = 1.7e308;
  WriteText("Huge.gaq", PopText("v3.0", 4, 3, kLabels, huge));
  GADEF &g = Ga[0];
  ASSERT_TRUE(Read(L"Huge.gaq"));
  g.GetAve_Stat = 1;
  EXPECT_TRUE(GaPopAnalysis(&g));
  g.GetAve_Stat = 0;
  EXPECT_DOUBLE_EQ(g.RC_Prm[0][0], 1.7e308);
  DFree1Dim(&g.Pop_DPt);
  for (const SpecialCase &c : PresentNoRegularFiles()) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("Odd.gaq");
    MakeSpecialFile(c.kind, "Odd.gaq");
    boxes_.Clear();
    EXPECT_FALSE(Read(L"Odd.gaq"));
    EXPECT_EQ(g.Pop_DPt, nullptr);
    EXPECT_TRUE(Texts().empty());
  }
}
