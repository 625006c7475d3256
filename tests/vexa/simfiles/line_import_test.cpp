// The frame of the line-list import and its HITRAN kind, checked against the
// values the fixture generator wrote (tests/data/simfiles/make_linelists.py).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

#include "tests/vexa/simfiles/import_test_util.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/core/typed_arrays.h"

namespace {

// The records of hitran.par in file order; stored ones carry their values.
struct HitranWant {
  short mol;
  double nu;
  float itn, air, self, temp, delta;
  double erg;
  short q[6];
  char band;
};

const HitranWant kWater = {11, 1000.288940, 2.345e-21f, 0.0693f, 0.351f, 0.74f, -0.0027f, 1827.9484, {3, 2, 1, 2, 1, 2}, 'B'};
const HitranWant kWater2 = {12, 1234.567891, 1.5e-23f, 0.0810f, 0.0f, 0.68f, 0.0015f, 300.1234, {5, 1, 5, 4, 1, 4}, 'A'};
const HitranWant kCO2 = {21, 2349.143300, 3.512e-18f, 0.0721f, 0.095f, 0.73f, -0.00287f, 234.1352, {10, 0, 0, 0, 0, 5}, 'P'};
const HitranWant kCO = {51, 2158.300400, 4.011e-19f, 0.0612f, 0.067f, 0.71f, -0.0019f, 11.5350, {3, 0, 0, 0, 0, 6}, 'R'};
const HitranWant kHNO3 = {121, 879.123456, 6.0e-21f, 0.1100f, 0.300f, 0.75f, 0.0f, 256.4321, {10, 3, 7, 9, 2, 8}, 'B'};
const HitranWant kNoQN = {26, 667.380000, 1.0e-22f, 0.0700f, 0.090f, 0.76f, -0.001f, 960.9579, {0, 0, 0, 0, 0, 0}, 'Z'};
const HitranWant kBadQN = {11, 1700.654321, 7.7e-22f, 0.0555f, 0.444f, 0.69f, 0.0003f, 42.3716, {0, 0, 0, 0, 0, 0}, 'Z'};
const LONG kHitranRecords = 9;

void ExpectHitranLine(short s, LONG i, const HitranWant &w) {
  SCOPED_TRACE("entry " + std::to_string(i));
  EXPECT_EQ(Sim.HT_Mol_Lbl[s][i], w.mol);
  EXPECT_EQ(Sim.FI_Sim_Erg[s][i], w.nu);
  EXPECT_EQ(Sim.FI_Sim_Itn[s][i], w.itn);
  EXPECT_EQ(Sim.HT_Air_Gamma[s][i], w.air * 2.0f);  // half widths in the file, full widths in the set
  EXPECT_EQ(Sim.HT_Self_Gamma[s][i], w.self * 2.0f);
  EXPECT_EQ(Sim.HT_Temp_Gamma[s][i], w.temp);
  EXPECT_EQ(Sim.HT_Air_Delta[s][i], w.delta);
  EXPECT_EQ(Sim.FI_HamErg_Vector[s][0][i], w.erg);
  EXPECT_EQ(Sim.FI_Erg_Idx[s][0][i], i);
  for (int k = 0; k < 6; k++) EXPECT_EQ(Sim.FI_Jkk_Lbl[s][6 * i + k], w.q[k]) << "quantum number " << k;
  EXPECT_EQ(Sim.FI_BT_Lbl[s][i], w.band);
  EXPECT_EQ(Sim.FI_Exp_Erg[s][i], 0.0);
  EXPECT_EQ(Sim.FI_Exp_Unc[s][i], 0.0f);
  EXPECT_EQ(Sim.FI_Gau_FWHM[s][i], 0.0f);
  EXPECT_EQ(Sim.FI_Lor_FWHM[s][i], 0.0f);
}

using HitranImport = ImportTest;

TEST_F(HitranImport, EveryFieldLandsInItsMember) {
  Fixture("hitran.par");
  boxes.Answer(IDNO);  // no screening
  ASSERT_TRUE(Import(2, L"hitran.par", L"HITRAN"));
  ASSERT_EQ(Sim.FI_Lines[2], 7);
  const HitranWant *want[7] = {&kWater, &kWater2, &kCO2, &kCO, &kHNO3, &kNoQN, &kBadQN};
  for (LONG i = 0; i < 7; i++) ExpectHitranLine(2, i, *want[i]);
  ExpectImportFlags(2, L"HITRAN", FALSE, FALSE, TRUE, TRUE);
  EXPECT_EQ(Sim.LS_Nrm_Stat[2], 1);
  EXPECT_EQ(Sim.OneState_Stat[2], 0);
  EXPECT_EQ(Sim.HT_MHz_Stat[2], 0);
  EXPECT_EQ(Sim.FI_Erg_Sz[2], kHitranRecords);  // the count, not reduced by rejections
  // Two rejected (the short record and E" = -1), each cause named; one self width 0.
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[1].caption, L"Info");
  EXPECT_EQ(boxes.Boxes()[1].text,
            L"HITRAN CONVERSION\n\nRECORDS READ=[9]\nLINES KEPT=[7]\nRECORDS REFUSED=[2]\n\n"
            L"SHORT OR UNREADABLE RECORDS=[1]\nLINES LONGER THAN [498] CHARACTERS=[0]\n"
            L"MOLECULE NOT 1 TO 99 OR ISOTOPOLOGUE NOT A DIGIT OR CAPITAL LETTER=[0]\n"
            L"OTHER ISOTOPOLOGUES=[0]\nGND STATE ENERGY=[-1.0]: [1]");
  EXPECT_EQ(boxes.Boxes()[2].text, L"HITRAN CONVERSION\n\nMODIFIED LINES [1] OF [7] WITH SELF-WIDTHS ZERO");
}

// Strengths below the float's normal range (1.1755e-38) are kept whole:
// 2.354E-44 and 1.000E-45 stand in the set's exact strengths, their floats
// are what a float makes of them (a subnormal, 0); 1.200E-38 and 0 as they
// stand. Nothing is refused. A Ka or Kc of -2 is HITRAN's placeholder of a
// number it does not know: stored as 0, the J values kept, band letter 'Z'.
TEST_F(HitranImport, IntensitiesBelowSinglePrecisionAndUnknownK) {
  Fixture("hitran_edge.par");
  boxes.Answer(IDNO);
  ASSERT_TRUE(Import(0, L"hitran_edge.par", L"HITRAN"));
  ASSERT_EQ(Sim.FI_Lines[0], 5);
  const double exact[5] = {2.354e-44, 1.0e-45, 1.2e-38, 0.0, 3.0e-22};
  for (LONG i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Sim.FI_Sim_Erg[0][i], 1001.0 + (double)i);
    EXPECT_EQ(Sim.HT_Itn296[0][i], exact[i]);
    EXPECT_EQ(Sim.FI_Sim_Itn[0][i], (float)exact[i]);
    EXPECT_EQ(HtLineStrength(0, i), exact[i]);
  }
  const short q[6] = {7, 0, 0, 6, 3, 0};
  for (int k = 0; k < 6; k++) EXPECT_EQ(Sim.FI_Jkk_Lbl[0][24 + k], q[k]) << k;
  EXPECT_EQ(Sim.FI_BT_Lbl[0][4], 'Z');
  EXPECT_EQ(Sim.FI_BT_Lbl[0][0], 'B');  // 3 2 1 <- 2 1 2 by the parity rule
  EXPECT_FALSE(boxes.Saw(L"RECORDS REFUSED"));
  // A strength typed over the float afterwards is the one drawn.
  Sim.FI_Sim_Itn[0][0] = 5.0e-30f;
  EXPECT_EQ(HtLineStrength(0, 0), (double)5.0e-30f);
}

struct IsoCase {
  const char *name;
  int answer;           // to "SCREEN FOR ISOTOPE"
  const wchar_t *input; // typed into the input box (nullptr: cancelled)
  std::vector<short> mols;
};

class HitranIsotope : public ImportTest, public testing::WithParamInterface<IsoCase> {};

TEST_P(HitranIsotope, SelectsByDigitOrWholeLabel) {
  const IsoCase &c = GetParam();
  Fixture("hitran.par");
  boxes.Answer(c.answer);
  InputCancel() = c.input == nullptr;
  if (c.input) InputAnswer() = c.input;
  ASSERT_TRUE(Import(0, L"hitran.par", L"HITRAN"));
  std::vector<short> mols(Sim.HT_Mol_Lbl[0], Sim.HT_Mol_Lbl[0] + Sim.FI_Lines[0]);
  EXPECT_EQ(mols, c.mols);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HitranIsotope,
    testing::Values(IsoCase{"IncludeAll", IDNO, L"", {11, 12, 21, 51, 121, 26, 11}},
                    IsoCase{"CancelKeepsAll", IDCANCEL, L"", {11, 12, 21, 51, 121, 26, 11}},
                    IsoCase{"InputCancelledKeepsAll", IDYES, nullptr, {11, 12, 21, 51, 121, 26, 11}},
                    IsoCase{"DigitOne", IDYES, L"1", {11, 21, 51, 121, 11}},
                    IsoCase{"DigitSix", IDYES, L"6", {26}},
                    IsoCase{"DefaultWaterFirst", IDYES, L"11", {11, 11}},
                    IsoCase{"WholeLabel", IDYES, L"121", {121}},
                    IsoCase{"NotANumberKeepsAll", IDYES, L"water", {11, 12, 21, 51, 121, 26, 11}}),
    [](const testing::TestParamInfo<IsoCase> &i) { return std::string(i.param.name); });

// A large list is read in parts by threads of their own; every cut must give
// the set one reader gives: the records without gaps where rejected lines
// (short, unreadable, E" = -1, too long) fall, the level indices, the counts
// of the boxes and the progress lines in their order.
TEST_F(HitranImport, ListReadInPartsGivesTheSameSet) {
  Fixture("hitran.par");
  std::vector<std::string> records;
  {
    std::ifstream in(dir.Work() / "hitran.par", std::ios::binary);
    for (std::string line; std::getline(in, line);) records.push_back(line);
  }
  std::string list;
  for (int k = 0; k < 5000; k++) {
    std::string r = records[(size_t)k % records.size()];
    char frq[16];
    std::snprintf(frq, sizeof frq, "%12.6f", 500.0 + 0.0123456 * k);
    if (r.size() >= 15) r.replace(3, 12, frq);
    if (k % 97 == 5) r += std::string(600, ' ') + "tail";  // too long: refused as one line
    if (k % 131 == 7) r += "\r";
    if (k % 211 == 9 && r.size() > 131) r.replace(130, 1, "\xc3\xa9");
    if (k % 173 == 11) list += "\n";
    list += r + (k + 1 < 5000 ? "\n" : "");
  }
  WriteText(dir.Work() / "big.par", list);

  static std::vector<std::wstring> lines;
  auto old_show = ShellGui.MsgWindowShow;
  ShellGui.MsgWindowShow = [](BOOL show) {
    if (show) lines.push_back(Dsp.MsgPostKill_DspStr);
    return FALSE;
  };
  struct Run {
    SetImage set;
    std::vector<std::wstring> lines, boxes;
  };
  auto import = [&](int parts) {
    SimImportHitranParts(parts);
    lines.clear();
    size_t seen = boxes.Boxes().size();
    boxes.Answer(IDNO);
    EXPECT_TRUE(Import(3, L"big.par", L"HITRAN"));
    Run run{Snap(3), lines, {}};
    for (size_t b = seen; b < boxes.Boxes().size(); b++) run.boxes.push_back(boxes.Boxes()[b].text);
    SimFIFreeVXS(3, &Sim, FALSE);
    return run;
  };
  const Run one = import(1);
  for (int parts : {2, 3, 8}) {
    SCOPED_TRACE(testing::Message() << parts << " parts");
    const Run got = import(parts);
    ExpectSameSet(one.set, got.set);
    EXPECT_EQ(got.lines, one.lines);
    EXPECT_EQ(got.boxes, one.boxes);
  }
  SimImportHitranParts(0);
  ShellGui.MsgWindowShow = old_show;
  // The single reader's own result: records without gaps, each level index its place.
  ASSERT_GT(one.set.n, 3000);
  for (LONG i = 0; i < one.set.n; i++) ASSERT_EQ(one.set.idx0[(size_t)i], i);
  for (LONG i = 1; i < one.set.n; i++) ASSERT_GT(one.set.erg[(size_t)i], one.set.erg[(size_t)i - 1]);
  // 5,000 records and the blank lines, each long line counted once.
  ASSERT_GE(one.lines.size(), 2u);
  EXPECT_EQ(one.lines[1], L"   ASCII LINES=[5029]\n");
  int long_reports = 0;
  for (const std::wstring &b : one.boxes) long_reports += b.find(L"LINES LONGER THAN [498] CHARACTERS=[52]") != std::wstring::npos;
  EXPECT_EQ(long_reports, 1);
  // The progress line of every thousandth record counts the lines rejected
  // before it: record k of the generator (known by its frequency) follows k
  // records and the blank lines up to it.
  std::vector<std::wstring> progress;
  for (const std::wstring &l : one.lines)
    if (l.find(L"PROCESSED") != std::wstring::npos) progress.push_back(l);
  ASSERT_EQ(progress.size(), (size_t)(one.set.n + 999) / 1000);
  for (LONG i = 0; i < one.set.n; i += 1000) {
    long k = std::lround((one.set.erg[(size_t)i] - 500.0) / 0.0123456);
    long lines_before = k;
    for (long j = 0; j <= k; j++) lines_before += j % 173 == 11;
    wchar_t want[80];
    std::swprintf(want, 80, L"   PROCESSED LINES=[%ld] OF [%ld]\n", (long)i, 5029 - (lines_before - (long)i));
    EXPECT_EQ(progress[(size_t)i / 1000], want);
  }
}

TEST_F(HitranImport, CrlfFileGivesTheSameSet) {
  std::string text = ReadText(DataFile("hitran.par")), crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteText(dir.Work() / "lf.par", text);
  WriteText(dir.Work() / "crlf.par", crlf);
  boxes.default_answer = IDNO;
  ASSERT_TRUE(Import(0, L"lf.par", L"HITRAN"));
  ASSERT_TRUE(Import(1, L"crlf.par", L"HITRAN"));
  ExpectSameSet(Snap(0), Snap(1));
}

TEST_F(HitranImport, AllLinesRejectedGivesAnEmptySetAndTrue) {
  std::string lines = ReadText(DataFile("hitran.par"));
  std::string minus1 = lines.substr(0, lines.find('\n') + 1);
  minus1.replace(45, 10, "   -1.0000");
  WriteText(dir.Work() / "minus1.par", minus1 + minus1 + minus1);
  WriteText(dir.Work() / "blank.par", "\n\n   \n");
  boxes.default_answer = IDNO;
  ASSERT_TRUE(Import(0, L"minus1.par", L"HITRAN"));
  EXPECT_EQ(Sim.FI_Lines[0], 0);
  EXPECT_TRUE(boxes.Saw(L"RECORDS READ=[3]\nLINES KEPT=[0]\nRECORDS REFUSED=[3]"));
  EXPECT_TRUE(boxes.Saw(L"GND STATE ENERGY=[-1.0]: [3]"));
  ASSERT_TRUE(Import(1, L"blank.par", L"HITRAN"));
  EXPECT_EQ(Sim.FI_Lines[1], 0);
  EXPECT_TRUE(boxes.Saw(L"SHORT OR UNREADABLE RECORDS=[3]"));
}

TEST_F(HitranImport, UnreadableFrequencyIsRejectedBlankShiftIsZero) {
  std::string rec = ReadText(DataFile("hitran.par"));
  rec = rec.substr(0, rec.find('\n'));
  std::string bad = rec, blank_shift = rec;
  bad.replace(3, 12, "  1000.2x894");
  blank_shift.replace(59, 8, "        ");
  WriteText(dir.Work() / "fields.par", bad + "\n" + blank_shift + "\n");
  boxes.default_answer = IDNO;
  ASSERT_TRUE(Import(0, L"fields.par", L"HITRAN"));
  ASSERT_EQ(Sim.FI_Lines[0], 1);
  EXPECT_EQ(Sim.HT_Air_Delta[0][0], 0.0f);
  EXPECT_TRUE(boxes.Saw(L"SHORT OR UNREADABLE RECORDS=[1]"));
}

// The synthesis unit's unit switch is called at the end with the set and
// "to the display unit".
short g_units_set = -1;
BOOL g_units_cm = TRUE;
void RecordUnits(short set_beg, BOOL cm_stat) {
  g_units_set = set_beg;
  g_units_cm = cm_stat;
}

TEST_F(HitranImport, EndsWithTheUnitSwitchOfTheSynthesis) {
  Fixture("hitran.par");
  SimHooks.SimHTUnitsChange = RecordUnits;
  boxes.default_answer = IDNO;
  ASSERT_TRUE(Import(4, L"hitran.par", L"HITRAN"));
  EXPECT_EQ(g_units_set, 4);
  EXPECT_EQ(g_units_cm, FALSE);
}

TEST_F(HitranImport, PathInAnotherFolderLeavesTheCurrentFolder) {
  std::filesystem::create_directories(dir.Work() / "lists");
  std::filesystem::copy_file(DataFile("hitran.par"), dir.Work() / "lists" / "h.par");
  boxes.default_answer = IDNO;
  const std::filesystem::path before = std::filesystem::current_path();
  ASSERT_TRUE(Import(0, (dir.Work() / "lists" / "h.par").wstring(), L"HITRAN"));
  EXPECT_EQ(Sim.FI_Lines[0], 7);
  ASSERT_TRUE(Import(1, L"lists\\h.par", L"HITRAN"));
  EXPECT_EQ(Sim.FI_Lines[1], 7);
  EXPECT_EQ(std::filesystem::current_path(), before);
}

using ImportFrame = ImportTest;

TEST_F(ImportFrame, UnknownKindWordLeavesTheSetAsItWas) {
  BuildSet(3, 5, OPT_ALL);
  SetImage before = Snap(3);
  WriteText(dir.Work() / "x.txt", "1 2\n");
  EXPECT_TRUE(Import(3, L"x.txt", L"FOO"));
  Sim.FI_LS_NLLsf_Stat[3] = before.flags[7];  // the one flag every import clears
  ExpectSameSet(before, Snap(3));
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ImportFrame, MissingFileIsRefusedAndTheSetKept) {
  BuildSet(3, 5, 0);
  SetImage before = Snap(3);
  EXPECT_FALSE(Import(3, L"missing.par", L"HITRAN"));
  ExpectSameSet(before, Snap(3));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"FAILED TO OPEN ASCII FILE [missing.par] FOR READING\n\nTHE FILE DOES NOT EXIST\n\nABORTING");
}

TEST_F(ImportFrame, EmptyFileEmptiesTheSet) {
  BuildSet(3, 5, 0);
  WriteText(dir.Work() / "empty.txt", "");
  EXPECT_FALSE(Import(3, L"empty.txt", L"ASCII_FRQITN"));
  EXPECT_EQ(Sim.FI_Lines[3], 0);
  EXPECT_EQ(Sim.FI_Sim_Erg[3], nullptr);
  EXPECT_TRUE(boxes.Saw(L"ASCII FILE [empty.txt] CONTAINS NO LINES\n\nABORTING"));
}

TEST_F(ImportFrame, FailedSizingEmptiesTheSetWithTheKindsText) {
  std::string text;
  for (int i = 0; i < 1000; i++) text += std::to_string(1000 + i) + " 0.5\n";
  WriteText(dir.Work() / "pairs.txt", text);
  BuildSet(3, 5, 0);
  TypedArraySetFailLimit(12 * 1000);  // the quantum-number array, 6 shorts a line
  BOOL ok = Import(3, L"pairs.txt", L"ASCII_FRQITN");
  TypedArraySetFailLimit(0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Sim.FI_Lines[3], 0);
  EXPECT_EQ(Sim.FI_Sim_Erg[3], nullptr);
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.Boxes().back().caption, L"Error");
  EXPECT_EQ(boxes.Boxes().back().text,
            L"SimFIAscii2Binary()/FI_Sim_Erg/FI_Exp_Erg/FI_Exp_Unc/FI_Sim_Itn/FI_AreaPeak_FAry/FI_BT_Lbl/FI_Jkk_Lbl\n\n"
            L"CORE ALLOCATION ERROR");
}

// A set that held a rotor simulation with derivatives, F labels, level
// energies, per-line widths and fit values: an import of more lines than it
// had must not leave a flag whose array keeps the old length, so the save
// that follows writes and reloads exactly the imported lines.
TEST_F(ImportFrame, ImportOverARichSetSavesOnlyWhatItRead) {
  BuildSet(0, 3, OPT_ALL & ~OPT_HT);
  std::string text = "BT J'Ka'Kc'  J\"Ka\"Kc\"     ITN         OBL        CALC         OmC\n";
  for (int i = 0; i < 50; i++)
    text += "a " + std::to_string(i + 1) + " 0 1 " + std::to_string(i) + " 0 0 0.5 0.0 " + std::to_string(1000 + 3 * i) + ".25\n";
  WriteText(dir.Work() / "big.asc", text);
  ASSERT_TRUE(Import(0, L"big.asc", L"ASCII_6QN"));
  ExpectImportFlags(0, L"ASCII_6QN", TRUE, FALSE, FALSE, FALSE);
  SetImage before = SaveAndReload(0, L"Rich");
  SetImage after = Snap(0);
  EXPECT_EQ(after.n, 50);
  EXPECT_EQ(after.erg, before.erg);
  EXPECT_EQ(after.jkk, before.jkk);
  EXPECT_EQ(after.itn, before.itn);
  EXPECT_TRUE(after.dev.empty());
  EXPECT_TRUE(after.fm.empty());
}

TEST_F(HitranImport, SavesAndReloadsInCm) {
  Fixture("hitran.par");
  boxes.default_answer = IDNO;
  ASSERT_TRUE(Import(5, L"hitran.par", L"HITRAN"));
  SetImage before = SaveAndReload(5, L"Hitran");
  ExpectSameSet(before, Snap(5));
  EXPECT_STREQ(Sim.SimType_TStr[5], L"HITRAN");
}

// A line too long for the line buffer (here 200,000 digits) is one bad line
// of every kind: refused, counted once and reported, never cut into pieces
// that pass for records of their own.
struct LongLineCase {
  const char *name;
  const wchar_t *kind;
  std::string good;         // a line the kind stores
  const wchar_t *reported;  // part of the report of the rejected line
};

class LongLine : public ImportTest, public testing::WithParamInterface<LongLineCase> {};

std::string FirstLine(const char *fixture) {
  std::string text = ReadText(DataFile(fixture));
  return text.substr(0, text.find('\n'));
}

TEST_P(LongLine, IsOneRejectedLine) {
  const LongLineCase &c = GetParam();
  std::string digits(200000, '0');
  for (size_t i = 0; i < digits.size(); i++) digits[i] = (char)('0' + (i * 7 + 3) % 10);
  WriteText(dir.Work() / "long.txt", c.good + "\n" + digits + "\n" + c.good + "\n");
  boxes.default_answer = IDNO;
  ASSERT_TRUE(Import(0, L"long.txt", c.kind));
  EXPECT_EQ(Sim.FI_Lines[0], 2);
  int reports = 0;
  for (const SeenBox &b : boxes.Boxes()) reports += b.text.find(c.reported) != std::wstring::npos;
  EXPECT_EQ(reports, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LongLine,
    testing::Values(
        LongLineCase{"Hitran", L"HITRAN", FirstLine("hitran.par"),
                     L"RECORDS READ=[3]\nLINES KEPT=[2]\nRECORDS REFUSED=[1]\n\nSHORT OR UNREADABLE RECORDS=[0]\n"
                     L"LINES LONGER THAN [498] CHARACTERS=[1]"},
        LongLineCase{"Pickett", L"PICKETT_8QN", FirstLine("pickett.cat"),
                     L"REJECTED LINES=[1]\n\nLONGER THAN [498] CHARACTERS=[1]"},
        LongLineCase{"Kleiner", L"KLEINER_8QN", FirstLine("kleiner.txt"),
                     L"REJECTED LINES=[1]\n\nLONGER THAN [498] CHARACTERS=[1]"},
        LongLineCase{"Pairs", L"ASCII_FRQITN", "1000.5 0.25", L"REJECTED LINES=[1]\n\nLONGER THAN [498] CHARACTERS=[1]"},
        LongLineCase{"SixQN", L"ASCII_6QN", "a  1  0  1   0  0  0   0.5000      0.0000   1000.0000",
                     L"REJECTED LINES=[1]\n\nLONGER THAN [498] CHARACTERS=[1]"},
        LongLineCase{"EightQN", L"ASCII_8QN",
                     "R  1  0  1  1.5   0  0  0  0.5     0.250      1000.1000         1000.0000          0.1000",
                     L"REJECTED LINES=[1]\n\nLONGER THAN [498] CHARACTERS=[1]"},
        LongLineCase{"Lindor", L"ASCII_LINESDOTDAT", "e P 5 5 1 0 1 0 0 0 2.0 0.0 4000.0",
                     L"REJECTED LINES=[1]\n\nLONGER THAN [498] CHARACTERS=[1]"}),
    [](const testing::TestParamInfo<LongLineCase> &i) { return std::string(i.param.name); });

// The molecule of a HITRAN record: a number of 1 to 99 in columns 1-2 and an
// isotopologue character in column 3 (a digit, "0" for 10, a capital letter
// for 11 and above); anything else is refused as its own cause. Water's
// isotopologues 10 and 11 have no partition sums: refused under their names.
TEST_F(HitranImport, MoleculeNumbersOutsideTheirFieldAreRejected) {
  const std::string rec = FirstLine("hitran.par");
  struct Case {
    const char *field;
    short label;  // stored label; 0: refused as no molecule, -1: refused for want of sums
  } cases[] = {{" 11", 11}, {"991", 991}, {" 10", -1}, {" 01", 0}, {"  1", 0}, {"-11", 0},  {"+11", 0},
               {"-01", 0},  {" 1A", -1},  {"1 1", 0},  {"   ", 0}, {" 1a", 0}, {"2 A", 0}, {"02A", 1211}};
  std::string list;
  int rejected = 0;
  std::vector<short> stored;
  for (const Case &c : cases) {
    list += std::string(c.field) + rec.substr(3) + "\n";
    if (c.label > 0) stored.push_back(c.label);
    rejected += c.label == 0;
  }
  WriteText(dir.Work() / "mol.par", list);
  boxes.default_answer = IDNO;
  ASSERT_TRUE(Import(0, L"mol.par", L"HITRAN"));
  ASSERT_EQ(Sim.FI_Lines[0], (LONG)stored.size());
  for (size_t i = 0; i < stored.size(); i++) EXPECT_EQ(Sim.HT_Mol_Lbl[0][i], stored[i]) << i;
  EXPECT_TRUE(boxes.Saw(L"NO PARTITION SUMS: MOLECULE [1] ISOTOPOLOGUE [10]=[1]"));
  EXPECT_TRUE(boxes.Saw(L"NO PARTITION SUMS: MOLECULE [1] ISOTOPOLOGUE [11]=[1]"));
  wchar_t want[100];
  std::swprintf(want, 100, L"MOLECULE NOT 1 TO 99 OR ISOTOPOLOGUE NOT A DIGIT OR CAPITAL LETTER=[%d]", rejected);
  int seen = 0;
  for (const SeenBox &b : boxes.Boxes()) seen += b.text.find(want) != std::wstring::npos;
  EXPECT_EQ(seen, 1) << (boxes.Boxes().empty() ? std::string() : WideToUtf8(boxes.Boxes().back().text.c_str()));
}

} // namespace
