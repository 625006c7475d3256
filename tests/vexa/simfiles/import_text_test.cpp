// The plain-text kinds and the exciton listings of the line-list import:
// record layouts, rejected lines, the questions of the exciton kind and the
// save-and-reload cycle of each kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/vexa/simfiles/import_test_util.h"

namespace {

using TextImport = ImportTest;

// Checks one stored line `i` of set `s` against expected values. The quantum numbers are stored
// flat, six to a line, so entry 2 reads indices 12 to 17. `q` must hold at least six values. The
// experimental uncertainty is expected to be zero for every text kind here.
void ExpectEntry(short s, LONG i, char band, std::vector<short> q, double frq, float itn, double exp_frq) {
  SCOPED_TRACE("entry " + std::to_string(i));
  EXPECT_EQ(Sim.FI_BT_Lbl[s][i], band);
  for (int k = 0; k < 6; k++) EXPECT_EQ(Sim.FI_Jkk_Lbl[s][6 * i + k], q[(size_t)k]) << "quantum number " << k;
  EXPECT_EQ(Sim.FI_Sim_Erg[s][i], frq);
  EXPECT_EQ(Sim.FI_Sim_Itn[s][i], itn);
  EXPECT_EQ(Sim.FI_Exp_Erg[s][i], exp_frq);
  EXPECT_EQ(Sim.FI_Exp_Unc[s][i], 0.0f);
}

// Five text lines go in. "not numbers" and the empty line are rejected. Trailing words after the
// pair and a CRLF ending do not stop a line from being read.
TEST_F(TextImport, FrequencyIntensityPairsRejectWhatDoesNotRead) {
  WriteText(dir.Work() / "pairs.txt", "1000.5 0.25\n2000.25\t0.5 more words\nnot numbers\n\n3000 1e-3\r\n");
  // The flag is set beforehand so the flag check below shows that the import clears it rather than
  // keeping an earlier value.
  Sim.FI_FM_Stat[0] = 1;
  ASSERT_TRUE(Import(0, L"pairs.txt", L"ASCII_FRQITN"));
  ASSERT_EQ(Sim.FI_Lines[0], 3);
  ExpectEntry(0, 0, 'n', {0, 0, 0, 0, 0, 0}, 1000.5, 0.25f, 0.0);
  ExpectEntry(0, 1, 'n', {0, 0, 0, 0, 0, 0}, 2000.25, 0.5f, 0.0);
  ExpectEntry(0, 2, 'n', {0, 0, 0, 0, 0, 0}, 3000.0, 1e-3f, 0.0);
  // The kind is recorded as "ASCII_FI", not as the name passed to the import.
  ExpectImportFlags(0, L"ASCII_FI", FALSE, FALSE, FALSE, FALSE);  // no F pair was read
  EXPECT_EQ(boxes.Boxes().back().text, L"REJECTED LINES=[2]");
}

// Expected values of one stored line. `f1` and `f2` are compared only for the ASCII_8QN kind, the
// only one that stores F labels.
struct QNEntry {
  char band;
  std::vector<short> q;
  float f1, f2;
  double frq;
  float itn;
  double exp_frq;
};

// `name` becomes the suffix of the test name. `rejected` is the exact text of the last message
// box.
struct QNCase {
  const char *name;
  const wchar_t *kind;
  std::string text;
  std::vector<QNEntry> want;
  const wchar_t *rejected;
};

class QuantumNumberList : public ImportTest, public testing::WithParamInterface<QNCase> {};

TEST_P(QuantumNumberList, StoresWhatReadsAndRejectsTheRest) {
  const QNCase &c = GetParam();
  // The `wstring` comparison is by content, not by pointer. `fm` decides both whether F labels are
  // checked and the expected second flag.
  const bool fm = c.kind == std::wstring(L"ASCII_8QN");
  WriteText(dir.Work() / "list.a", c.text);
  ASSERT_TRUE(Import(0, L"list.a", c.kind));
  ASSERT_EQ(Sim.FI_Lines[0], (LONG)c.want.size());
  for (size_t i = 0; i < c.want.size(); i++) {
    const QNEntry &w = c.want[i];
    ExpectEntry(0, (LONG)i, w.band, w.q, w.frq, w.itn, w.exp_frq);
    if (fm) {
      // F labels are stored two per line, at 2*i and 2*i+1.
      EXPECT_EQ(Sim.FI_FM_Lbl[0][2 * i], w.f1);
      EXPECT_EQ(Sim.FI_FM_Lbl[0][2 * i + 1], w.f2);
    }
  }
  // The second flag is expected to follow `fm`; the last two stay FALSE for both kinds.
  ExpectImportFlags(0, c.kind, TRUE, fm, FALSE, FALSE);
  EXPECT_EQ(boxes.Boxes().back().text, c.rejected);
}

// In the six-number table, ITN comes before the observed value and then the calculated value; the
// O-C column may be missing. For line B, 1004804.6031 is stored as the frequency and 1004804.65 as
// the experimental value. In the eight-number case, the first line of twelve items stores
// frequency 1017649.81 with experimental value 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, QuantumNumberList,
    testing::Values(
        // The rotor program's table: the heading and a line of nine items are rejected.
        QNCase{"SixQN",
               L"ASCII_6QN",
               "BT J'Ka'Kc'  J\"Ka\"Kc\"     ITN         OBL        CALC         OmC\n"
               "a  1  0  1   0  0  0   0.5000      0.0000   1000.0000\n"
               "B 13 11  3  12 10  3   0.0112 1004804.6500 1004804.6031      0.0469\n"
               "c  2  1  1   1  1  0   0.2500      0.0000\n",
               {{'a', {1, 0, 1, 0, 0, 0}, 0.0f, 0.0f, 1000.0, 0.5f, 0.0},
                {'B', {13, 11, 3, 12, 10, 3}, 0.0f, 0.0f, 1004804.6031, 0.0112f, 1004804.65}},
               L"REJECTED LINES=[2]"},
        // The Stark program's list: F after each state's three numbers; eleven items are too few.
        QNCase{"EightQN",
               L"ASCII_8QN",
               "A  5  2  3  4.0   4  0  4  4.0     0.002           0.0000      1017649.8100\n"
               "R  1  0  1  1.5   0  0  0  0.5     0.250      1000.1000         1000.0000          0.1000\n"
               "A  1  0  1  1.5   0  0  0  0.5     0.250\n",
               {{'A', {5, 2, 3, 4, 0, 4}, 4.0f, 4.0f, 1017649.81, 0.002f, 0.0},
                {'R', {1, 0, 1, 0, 0, 0}, 1.5f, 0.5f, 1000.0, 0.25f, 1000.1}},
               L"REJECTED LINES=[1]"}),
    [](const testing::TestParamInfo<QNCase> &i) { return std::string(i.param.name); });

TEST_F(TextImport, LindorRecordsRunOverLineEnds) {
  // Record 1 has experimental frequency 0 (no deviation) and record 2 starts
  // right behind it on the same line; record 3 spreads over two lines and has
  // its three characters together; record 4 does not read and is rejected,
  // reading goes on at the next line.
  WriteText(dir.Work() / "lines.dat",
            "a R 1  1 2 1 1 1 0 1  0.5  0.0  1000.0   b Q 2  2 3 1 2 3 1 2  0.25  1500.5  1500.4  0.1\n"
            "cP3 3 4 2 2\n 3 2 1 0.125 0 2000.75\n"
            "d P 4 x 1 1 1 1 1 1 1.0 0.0 3.0\n"
            "e P 5 5 1 0 1 0 0 0 2.0 0.0 4000.0\n");
  // Seven integers follow the three leading characters, and only the last six are stored. For
  // record 1, "1 2 1 1 1 0 1" gives {2,1,1,1,0,1}. The numbers after that are the intensity, the
  // experimental frequency, the frequency and an optional deviation.
  ASSERT_TRUE(Import(0, L"lines.dat", L"ASCII_LINESDOTDAT"));
  ASSERT_EQ(Sim.FI_Lines[0], 4);
  ExpectEntry(0, 0, 'a', {2, 1, 1, 1, 0, 1}, 1000.0, 0.5f, 0.0);
  ExpectEntry(0, 1, 'b', {3, 1, 2, 3, 1, 2}, 1500.4, 0.25f, 1500.5);
  ExpectEntry(0, 2, 'c', {4, 2, 2, 3, 2, 1}, 2000.75, 0.125f, 0.0);
  ExpectEntry(0, 3, 'e', {1, 0, 1, 0, 0, 0}, 4000.0, 2.0f, 0.0);
  // The kind is recorded as "ASCII_LDD".
  ExpectImportFlags(0, L"ASCII_LDD", TRUE, FALSE, FALSE, FALSE);
  EXPECT_EQ(boxes.Boxes().back().text, L"REJECTED LINES=[1]");
}

// Exciton listings in the layout of the exciton model's printers.
std::string Labels(const std::vector<std::pair<int, int>> &pairs) {
  // Each pair is printed as "(%2d,%2d)" and the pairs are joined by " : ". So {{0,1},{2,0}} gives
  // "( 0, 1) : ( 2, 0)".
  std::string out;
  char buf[16];
  for (size_t k = 0; k < pairs.size(); k++) {
    std::snprintf(buf, sizeof buf, "(%2d,%2d)", pairs[k].first, pairs[k].second);
    out += (k ? " : " : "") + std::string(buf);
  }
  return out;
}

// Writes an absorption row: the index, then 10+pos, pos, pos-50 and the intensity, then the weight
// printed twice with the [-] labels and the weight printed twice with the [+] labels. For pos
// 120.25 the columns are 130.25, 120.25, 70.25. The import keeps 120.25, the EE*OMEGA(Z) column.
std::string AbsRow(long k, double pos, double itn, double wm, const std::string &lm, double wp, const std::string &lp) {
  char a[200], b[40], c[40];
  std::snprintf(a, sizeof a, "%3ld %15.6lf %15.6lf %15.6lf %15.6lf", k, 10.0 + pos, pos, pos - 50.0, itn);
  std::snprintf(b, sizeof b, "  %6.3lf %6.3lf ", wm, wm);
  std::snprintf(c, sizeof c, "  %6.3lf %6.3lf ", wp, wp);
  return a + std::string(b) + lm + c + lp + "\n";
}

// An emission row is the labels followed by a 15-wide position and intensity.
std::string EmsRow(const std::string &labels, double pos, double itn) {
  char a[64];
  std::snprintf(a, sizeof a, " %15.6lf %15.6lf\n", pos, itn);
  return labels + a;
}

const char *kAbsHeading =
    "  I         EE(ABS)     EE*OMEGA(Z)   EE*OMEGA(0+1)             ITN     [-]     S- (Q+,Q-) : (Q+,Q-)     [+]     "
    "S+ (Q+,Q-) : (Q+,Q-)\n";
// The number of "(Q+,Q-)" groups in this heading sets how many pairs each row must carry.
const char *kEmsHeading = "(Q+,Q-) : (Q+,Q-)   EE*OMEGA(REL)             ITN\n";

// Builds a table under "ALL ERGS", two absorption sections ([-] then [+]) and four emission
// sections. The message-box answers choose which one section is read.
std::string Listing() {
  std::string l = "\n===\n\nMULTI-D FULTON-GOUTERMAN FORMULATION ACCORDING TO ANDRZEJAK-PETELENZ\n\nALL ERGS\n";
  // This table uses the absorption heading, but its row is never stored: the expected entries
  // begin with row 0 of the [-] section.
  l += std::string(kAbsHeading) + AbsRow(0, 0.0, 0.0, 1.0, Labels({{0, 0}, {0, 0}}), 0.0, Labels({{0, 0}, {0, 0}})) + "\n";
  l += "ABSORPTION : S1 [-](I) <- S0(00) SPECTRUM\n" + std::string(kAbsHeading);
  // The four label numbers fill J', Ka', Kc' and F' in that order, and the lower state stays zero.
  // So "( 0, 1) : ( 2, 0)" is stored as {0,1,2,0,0,0} with F' 0.
  l += AbsRow(0, 0.0, 0.5, 1.0, Labels({{0, 1}, {2, 0}}), 0.0, Labels({{0, 0}, {0, 0}}));
  l += AbsRow(1, 120.25, 0.125, 0.75, Labels({{1, 0}, {0, 3}}), 0.0, Labels({{0, 0}, {0, 0}}));
  l += AbsRow(2, 240.5, 0.0625, 1.0, Labels({{2, 0}}), 0.0, Labels({{0, 0}}));  // one pair: does not fit
  l += AbsRow(3, 360.75, 0.03125, 1.0, Labels({{3, 1}, {12, 0}}), 0.0, Labels({{0, 0}, {0, 0}}));
  l += "\nABSORPTION : S2 [+](I) <- S0(00) SPECTRUM\n" + std::string(kAbsHeading);
  l += AbsRow(0, 60.0, 0.25, 0.0, Labels({{0, 0}, {0, 0}}), 1.0, Labels({{4, 5}, {6, 7}}));
  l += AbsRow(1, 180.0, 0.5, 0.0, Labels({{0, 0}, {0, 0}}), 1.0, Labels({{1, 2}, {3, 4}}));
  l += "\n[-] SUM=0.718750 [+] SUM=0.750000\n\n\n";
  // Section k carries labels (k,0):(0,1), so the stored J' shows which section was read. Answers
  // {NO,NO,NO} give section 3.
  const char *ems[4] = {"EMISSION : S1 [-] POL  S1 [-](2) -> S0(Q+Q-)  US EE*OMEGA(Z)=[100.000000]\n",
                        "EMISSION : S2 [+] POL  S1 [-](2) -> S0(Q+Q-)  US EE*OMEGA(Z)=[100.000000]\n",
                        "EMISSION : S1 [-] POL  S2 [+](5) -> S0(Q+Q-)  US EE*OMEGA(Z)=[250.000000]\n",
                        "EMISSION : S2 [+] POL  S2 [+](5) -> S0(Q+Q-)  US EE*OMEGA(Z)=[250.000000]\n"};
  for (int k = 0; k < 4; k++) {
    l += "\n" + std::string(ems[k]) + kEmsHeading;
    l += EmsRow(Labels({{k, 0}, {0, 1}}), -0.0, 0.5 + k);
    l += EmsRow(Labels({{k, 1}, {1, 0}}), -1234.5678, 0.25);
    if (k < 3) l += "\n";  // the last section ends at the end of the file
  }
  return l;
}

// `answers` are queued in the order the questions are asked. YES or NO first picks absorption or
// emission. For absorption, the second answer picks [-] (YES) or [+] (NO). For emission, the
// second picks the state and the third the polarization.
struct NemboCase {
  const char *name;
  std::vector<int> answers;
  std::vector<std::vector<short>> q;  // J' Ka' Kc' J" Ka" Kc" F' F" per stored line
  std::vector<double> frq;
  char band;
  int rejected;
};

class NemboImport : public ImportTest, public testing::WithParamInterface<NemboCase> {};

TEST_P(NemboImport, ReadsTheChosenSection) {
  const NemboCase &c = GetParam();
  WriteText(dir.Work() / "exciton.fgo", Listing());
  // Answers are queued before the import, which takes them in order.
  for (int a : c.answers) boxes.Answer(a);
  ASSERT_TRUE(Import(6, L"exciton.fgo", L"NEMBO"));
  ASSERT_EQ(Sim.FI_Lines[6], (LONG)c.q.size());
  for (LONG i = 0; i < Sim.FI_Lines[6]; i++) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const std::vector<short> &q = c.q[(size_t)i];
    for (int k = 0; k < 6; k++) EXPECT_EQ(Sim.FI_Jkk_Lbl[6][6 * i + k], q[(size_t)k]) << "quantum number " << k;
    EXPECT_EQ(Sim.FI_FM_Lbl[6][2 * i], q[6]);
    EXPECT_EQ(Sim.FI_FM_Lbl[6][2 * i + 1], q[7]);
    EXPECT_EQ(Sim.FI_Sim_Erg[6][i], c.frq[(size_t)i]);
    EXPECT_EQ(Sim.FI_BT_Lbl[6][i], c.band);
    // The band is 'A' for absorption and 'E' for emission, and no experimental value is stored.
    EXPECT_EQ(Sim.FI_Exp_Erg[6][i], 0.0);
  }
  ExpectImportFlags(6, L"NEMBO", TRUE, TRUE, FALSE, FALSE);
  // With `rejected` 0, no "REJECTED LINES" box may appear at all, not even one showing zero.
  EXPECT_EQ(Count(L"REJECTED LINES=[" + std::to_wstring(c.rejected) + L"]"), c.rejected ? 1 : 0);
}

// Only the one-pair row of the [-] section is rejected, so three of its four rows are stored.
INSTANTIATE_TEST_SUITE_P(
    Sections, NemboImport,
    testing::Values(NemboCase{"AbsorptionMinus",
                              {IDYES, IDYES},
                              {{0, 1, 2, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 3, 0}, {3, 1, 12, 0, 0, 0, 0, 0}},
                              {0.0, 120.25, 360.75},
                              'A',
                              1},
                    NemboCase{"AbsorptionPlusTakesThePlusLabels",
                              {IDYES, IDNO},
                              {{4, 5, 6, 0, 0, 0, 7, 0}, {1, 2, 3, 0, 0, 0, 4, 0}},
                              {60.0, 180.0},
                              'A',
                              0},
                    NemboCase{"EmissionMinusStateMinusPolarization",
                              {IDNO, IDYES, IDYES},
                              {{0, 0, 0, 0, 0, 0, 1, 0}, {0, 1, 1, 0, 0, 0, 0, 0}},
                              {-0.0, -1234.5678},
                              'E',
                              0},
                    NemboCase{"EmissionPlusPlusAtTheEndOfTheFile",
                              {IDNO, IDNO, IDNO},
                              {{3, 0, 0, 0, 0, 0, 1, 0}, {3, 1, 1, 0, 0, 0, 0, 0}},
                              {-0.0, -1234.5678},
                              'E',
                              0}),
    [](const testing::TestParamInfo<NemboCase> &i) { return std::string(i.param.name); });

TEST_F(TextImport, NemboEmissionOfThreeModesAndOfFivePairs) {
  // Three modes: a heading with two colons; wide positions do not shift
  // anything. Five pairs: the first four are kept.
  std::string l = "EMISSION : S1 [-] POL  S1 [-](2) -> S0(Q+Q-)  US EE*OMEGA(Z)=[1.0]\n"
                  "(Q+,Q-) : (Q+,Q-) : (Q+,Q-)   EE*OMEGA(REL)             ITN\n" +
                  EmsRow(Labels({{1, 2}, {3, 4}, {5, 6}}), -123456789.125, 0.5) +
                  EmsRow(Labels({{1, 2}, {3, 4}}), -1.0, 0.5) + "\n" +
                  "EMISSION : S2 [+] POL  S1 [-](2) -> S0(Q+Q-)  US EE*OMEGA(Z)=[1.0]\n"
                  "(Q+,Q-) : (Q+,Q-) : (Q+,Q-) : (Q+,Q-) : (Q+,Q-)   EE*OMEGA(REL)             ITN\n" +
                  EmsRow(Labels({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}), -2.5, 0.75);
  WriteText(dir.Work() / "modes.fgo", l);
  // Emission, state [-], polarization S1: the first section, whose heading has three pairs.
  boxes.Answer(IDNO);
  boxes.Answer(IDYES);
  boxes.Answer(IDYES);
  ASSERT_TRUE(Import(0, L"modes.fgo", L"NEMBO"));
  // The second row has only two pairs under a three-pair heading, so it is rejected.
  ASSERT_EQ(Sim.FI_Lines[0], 1);
  EXPECT_EQ(Sim.FI_Sim_Erg[0][0], -123456789.125);
  // The fourth number (4) goes to F', so the lower J" and Ka" are 5 and 6.
  EXPECT_EQ(Sim.FI_Jkk_Lbl[0][3], 5);
  EXPECT_EQ(Sim.FI_Jkk_Lbl[0][4], 6);
  EXPECT_TRUE(boxes.Saw(L"REJECTED LINES=[1]"));
  // Emission, state [-], polarization S2: the five-pair section.
  boxes.Answer(IDNO);
  boxes.Answer(IDYES);
  boxes.Answer(IDNO);
  ASSERT_TRUE(Import(1, L"modes.fgo", L"NEMBO"));
  ASSERT_EQ(Sim.FI_Lines[1], 1);
  // Of the ten numbers, the first eight fill J' Ka' Kc' F' J" Ka" Kc" F": 4 becomes F', 8 becomes
  // F", and 9 and 10 are dropped.
  const short want[6] = {1, 2, 3, 5, 6, 7};
  for (int k = 0; k < 6; k++) EXPECT_EQ(Sim.FI_Jkk_Lbl[1][k], want[k]);
  EXPECT_EQ(Sim.FI_FM_Lbl[1][0], 4.0f);
  EXPECT_EQ(Sim.FI_FM_Lbl[1][1], 8.0f);
  EXPECT_EQ(Sim.FI_Sim_Itn[1][0], 0.75f);
}

TEST_F(TextImport, NemboMissingSectionCancelAndNoRows) {
  WriteText(dir.Work() / "abs.fgo", "ABSORPTION : S1 [-](I) <- S0(00) SPECTRUM\n" + std::string(kAbsHeading) + "\n");
  // A set of four lines is built first so the Cancel case can show that it stays untouched.
  BuildSet(0, 4, 0);
  boxes.Answer(IDCANCEL);
  EXPECT_FALSE(Import(0, L"abs.fgo", L"NEMBO"));
  EXPECT_EQ(Sim.FI_Lines[0], 4);
  boxes.Answer(IDNO);  // emission: not in the file
  boxes.Answer(IDYES);
  boxes.Answer(IDYES);
  // The file has no EMISSION label, so the import fails with the box checked below.
  EXPECT_FALSE(Import(0, L"abs.fgo", L"NEMBO"));
  EXPECT_EQ(boxes.Boxes().back().text, L"LABEL [EMISSION] NOT FOUND IN FILE\n\nABORTING");
  boxes.Answer(IDYES);
  boxes.Answer(IDNO);  // the [+] section: only one absorption section
  // The [+] section needs a second ABSORPTION label, and this file has only one.
  EXPECT_FALSE(Import(0, L"abs.fgo", L"NEMBO"));
  EXPECT_EQ(boxes.Boxes().back().text, L"LABEL [ABSORPTION] NOT FOUND IN FILE\n\nABORTING");
  boxes.Answer(IDYES);
  boxes.Answer(IDYES);  // the [-] section has no rows
  EXPECT_FALSE(Import(0, L"abs.fgo", L"NEMBO"));
  EXPECT_EQ(boxes.Boxes().back().text, L"ASCII FILE [abs.fgo] CONTAINS NO LINES\n\nABORTING");
  // After the "no lines" failure, set 0 is left empty, unlike after Cancel, where it kept four
  // lines.
  EXPECT_EQ(Sim.FI_Lines[0], 0);
}

// A row too long for the line buffer in the chosen section is one rejected
// row: the rows around it are read as before.
TEST_F(TextImport, NemboRowTooLongIsOneRejectedRow) {
  std::string l = Listing();
  const std::string second = AbsRow(1, 120.25, 0.125, 0.75, Labels({{1, 0}, {0, 3}}), 0.0, Labels({{0, 0}, {0, 0}}));
  const size_t at = l.find(second);
  ASSERT_NE(at, std::string::npos);
  // The overlong line goes just before row 1 of the [-] section, inside the chosen section. It is
  // counted with the one-pair row, giving two rejected rows.
  l.insert(at, std::string(200000, '9') + "\n");
  WriteText(dir.Work() / "long.fgo", l);
  boxes.Answer(IDYES);
  boxes.Answer(IDYES);
  ASSERT_TRUE(Import(6, L"long.fgo", L"NEMBO"));
  ASSERT_EQ(Sim.FI_Lines[6], 3);
  EXPECT_EQ(Sim.FI_Sim_Erg[6][1], 120.25);
  EXPECT_TRUE(boxes.Saw(L"REJECTED LINES=[2]\n\nLONGER THAN [498] CHARACTERS=[1]"));
}

struct ReloadCase {
  const char *name;
  const wchar_t *kind;
  std::string text;
  std::vector<int> answers;
};

class TextReload : public ImportTest, public testing::WithParamInterface<ReloadCase> {};

// Each kind is imported into set 7, saved as a simulation file named "Text" and loaded back. The
// image taken before the save must equal the set after the reload.
TEST_P(TextReload, SetSavesAndReloadsAsVxs) {
  const ReloadCase &c = GetParam();
  WriteText(dir.Work() / "list.txt", c.text);
  for (int a : c.answers) boxes.Answer(a);
  ASSERT_TRUE(Import(7, L"list.txt", c.kind));
  ASSERT_GT(Sim.FI_Lines[7], 0);
  SetImage before = SaveAndReload(7, L"Text");
  ExpectSameSet(before, Snap(7));
}

// The Nembo case answers YES and NO, so it reads the [+] absorption section. The LinesDotDat case
// writes its three leading characters together.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TextReload,
    testing::Values(ReloadCase{"FrqItn", L"ASCII_FRQITN", "2000.5 0.25\n1000.25 0.5\n", {}},
                    ReloadCase{"SixQN", L"ASCII_6QN", "a 1 0 1 0 0 0 0.5 0.0 1000.0\nb 2 1 1 1 0 1 0.25 1500.5 1500.4\n", {}},
                    ReloadCase{"EightQN", L"ASCII_8QN", "A 1 0 1 1.5 0 0 0 0.5 0.25 1000.1 1000.0 0.1\n", {}},
                    ReloadCase{"LinesDotDat", L"ASCII_LINESDOTDAT", "aR1 1 2 1 1 1 0 1 0.5 0.0 1000.0\n", {}},
                    ReloadCase{"Nembo", L"NEMBO", Listing(), {IDYES, IDNO}}),
    [](const testing::TestParamInfo<ReloadCase> &i) { return std::string(i.param.name); });

} // namespace
