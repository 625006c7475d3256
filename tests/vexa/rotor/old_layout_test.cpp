// Older rotor input files: layouts 3 and 2 through the token reader, the
// oldest layout in its three file versions, its band types and the rescale
// of the assignment file it names; failed reads leave the record alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "rotor_test_util.h"
#include "vexa/rotor/rotor_file.h"
#include "vexa/rotor/rotor_text.h"

namespace {

// A copy of the global record taken at start-up; each read below begins from it, so what a test
// sees comes from the file and not from an earlier test.
const QORDEF kDefaults = Qor;

// Banner of layouts 2 and 3; the reader takes the version from the %s slot, so "v3.2" comes back
// in VersionIn_TStr.
const char *kBanner2 =
    "################################################################################\n"
    "#                         QOR INPUT FILE : VERSION %s                        #\n";

// One block of layouts 2 and 3 for a state whose values derive from `b`.
std::string BlockV2(int b) {
  // For example, b = 2 gives A 3002.5, B 2002.25, C 1002.125 and angles 2, 4, 6; LayoutThree
  // checks these as RC_Prm[1][QOR_A] and AR_Chi_DC[1].
  std::string o;
  o += RotorFormat("# A B C\n  %d.5 %d.25 %d.125\n", 3000 + b, 2000 + b, 1000 + b);
  o += RotorFormat("# ANGLES\n  %d.0 %d.0 %d.0\n", b, 2 * b, 3 * b);
  o += "# FIT\n  1 0 1\n";
  // Groups (PX,PY,PZ), (PXPY,PXPZ,PYPZ), (DK,DJK,DJ), (dK,dJ,PZ3): status, values, fit.
  for (int g = 0; g < 4; ++g) {
    o += "# STATUS\n  1 1 0\n";
    // Values are 10*g + b plus .1, .2 and .3, so every group and state can be told apart: g = 2, b
    // = 1 gives DK 21.1 and DJ 21.3; g = 3, b = 2 gives PZ3 32.3.
    o += RotorFormat("# VALUES\n  %d.1 %d.2 %d.3\n", 10 * g + b, 10 * g + b, 10 * g + b);
    o += "# FIT\n  0 1 1\n";
  }
  return o;
}

// Layout 3 has labelled sections in this order: a names line with the base, assignment and
// next-input files, one block per state, the origin with the fit state, then the run options.
std::string Layout3() {
  std::string o = RotorFormat(kBanner2, "v3.2");
  o += "# COMMENT\n  Layout three file\n";
  o += "# NAMES\n  Base3 asn3.asn next3.in\n";
  o += BlockV2(1) + BlockV2(2);
  o += "# ORIGIN\n  25000.75\n  1\n";
  // The second value, 2, is read into AReduction_Stat; Fit_State 1 comes from the origin section
  // above.
  o += "# ONE STATE & A REDUCTION\n  0 2\n";
  // The run options in fixed order; LayoutThree checks NSpin_Wt[3] 3, TDM_Pc[2] 50, Lsf_ACycs 2,
  // and T2Erg_Factor 0.695038770005 set by the CM-1 unit.
  o += "  40 1 0.005\n  1 3 1 3\n  1 0\n  20 30 50\n  4.5 9.5 0.25 CM-1\n  7 2 250.0\n";
  // MC_Fsr comes from 600.5. The last line holds six debug flags read in order up to Debug4_Stat,
  // so Debug3_Stat reads 1 and Debug4_Stat 0.
  o += "  1 2\n  3 4\n  Y O E\n  1 2.5 3.5 600.5\n  1 0 1 0 1 0\n";
  return o;
}

// Same banner and blocks as layout 3, but names and limits are unlabelled lines: base, assignment
// file, "44 99" with Asn_J_Max 44, then J_Max 30. It names no energy unit, so the record reads
// MHz.
std::string Layout2() {
  std::string o = RotorFormat(kBanner2, "2.1");
  o += "# COMMENT\n  Layout two file\n";
  o += "  Base2\n  asn2.asn\n  44 99\n  30\n";
  o += BlockV2(1) + BlockV2(2);
  o += "  25000.75\n  0\n";
  o += "  0 0\n  1 90 0\n";          // TDM method 0: angles
  o += "  1 1\n  7.5 0.004\n";       // DK order, amplitude; T1, intensity cut
  o += "  1 1.5 2.5 599.0\n";        // MC
  o += "  N E O\n  3 1 100.0\n";     // parity; LS
  o += "  0 -1\n  0 -1\n  1\n";      // eigen logging, debug
  return o;
}

// The oldest layout, straight values without comments. `ver` 11, 12 or 13.
std::string Layout1(int ver, const char *band, double angle) {
  // The oldest layout has no banner and no labels: comment, base, assignment file, assignment
  // limits 20 and 5, then J_Max.
  std::string o = "Oldest file comment\nBase1\nasn1.asn\n20 5\n25\n";
  o += "3000.5 2000.25 1000.125\n0 0 0\n1 1 1\n";
  o += "1 0 0\n0.5 0 0\n0 0 0\n";    // PX PY PZ
  o += "0 0 0\n0 0 0\n0 0 0\n";      // PXPY PXPZ PYPZ
  o += "DISTORTION TERMS\n";         // a text line before the version test line
  // The three file versions differ only in what follows the text line: version 12 has DJ and PZ3,
  // version 11 has none, and version 13 has six terms.
  if (ver == 12) {
    o += "1 1\n0.002 0.0003\n1 0\n";  // DJ PZ3: status, values, fit
  } else if (ver == 11) {
    o += "2990.5 1990.25 995.125\n";  // the excited A, B, C
  } else {
    // Version 13 gives two triples; the test expects DJ 0.001 and DK 0.003 from the first, and dJ
    // 0.004 and PZ3 0.006 from the second.
    o += "1 1 1\n0.001 0.002 0.003\n1 1 1\n1 1 1\n0.004 0.005 0.006\n0 0 0\n";
  }
  // Versions 12 and 13 put the excited A, B, C after the distortion terms; version 11 has them in
  // place of those terms.
  if (ver != 11) o += "2990.5 1990.25 995.125\n";
  o += "0 0 0\n1 1 1\n";
  o += "1 0 0\n0.5 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n";
  if (ver == 12) o += "1 1\n0.0021 0.00031\n0 0\n";
  if (ver == 13) o += "1 1 1\n0.0011 0.0021 0.0031\n1 1 1\n1 1 1\n0.0041 0.0051 0.0061\n0 0 0\n";
  // The excited origin, read as RC_Prm[1][QOR_ORI] 24000.5.
  o += "24000.5 1\n";
  // The band type and then the angle; BandTypes checks how they become TDM_Pc shares with
  // TDM_Method 1.
  o += RotorFormat("%s 2 0\n%g\n", band, angle);
  // OldestLayoutFileVersions expects MC_Fsr 599.5, MC_Stat 0, MC_ItnFactor 100 and Lsf_RejLvl 300
  // after these lines.
  o += "5.5 0.003\n2.0 599.5\nN E O\n4 1 300.0\n0 -1\n0 -1\n0\n";
  return o;
}

class OldLayout : public ::testing::Test {
 protected:
  void SetUp() override { RotorInstallBoxes(); }
  // Writes the text to old.in and reads it into a record that starts from the defaults.
  BOOL Read(const std::string &text, QORDEF *q) {
    RotorWriteFile("old.in", text);
    *q = kDefaults;
    // Sets the higher terms to 9.0 first, so a test can see that the reader zeroes the ones these
    // layouts lack.
    for (int st = 0; st < 2; ++st)
      for (int k = QOR_PX3; k <= QOR_PZ5; ++k) q->RC_Prm[st][k] = 9.0;
    RotorSetText(q->Input_TFlnm, "old.in");
    return QorReadInputPrm(q);
  }
  RotorScratch scratch;
};

TEST_F(OldLayout, LayoutThree) {
  QORDEF q;
  ASSERT_TRUE(Read(Layout3(), &q));
  // Layout 3 asks no question; only the oldest layout does.
  EXPECT_TRUE(g_boxes.seen.empty());
  EXPECT_EQ(RotorUtf8(q.VersionIn_TStr), "v3.2");
  EXPECT_EQ(RotorUtf8(q.Comment_TStr), "Layout three file\n");
  EXPECT_EQ(RotorUtf8(q.NextInput_TFlnm), "next3.in");
  EXPECT_EQ(q.RC_Prm[1][QOR_A], 3002.5);
  // 6.0 is the third angle, 3 * b, of the state-1 block, where b = 2.
  EXPECT_EQ(q.AR_Chi_DC[1], 6.0);
  // Group order PX, PY, PZ and DK, DJK, DJ in these layouts.
  EXPECT_EQ(q.RC_Prm[0][QOR_PX], 1.1);
  EXPECT_EQ(q.RC_Prm[0][QOR_PZ], 1.3);
  EXPECT_EQ(q.RC_Prm[0][QOR_DK], 21.1);
  EXPECT_EQ(q.RC_Prm[0][QOR_DJ], 21.3);
  EXPECT_EQ(q.RC_Prm[1][QOR_PZ3], 32.3);
  EXPECT_EQ(q.RC_Stat[0][QOR_PY], 1);
  EXPECT_EQ(q.Lsf_Stat[0][QOR_PX], 0);
  // Read set these to 9.0; layout 3 carries no such terms, so the reader set them to 0.0.
  for (int st = 0; st < 2; ++st)
    for (int k = QOR_PX3; k <= QOR_PZ5; ++k) EXPECT_EQ(q.RC_Prm[st][k], 0.0);
  EXPECT_EQ(q.RC_Prm[1][QOR_ORI], 25000.75);
  EXPECT_EQ(q.Fit_State, 1);
  EXPECT_EQ(q.AReduction_Stat, 2);
  EXPECT_EQ(q.NSpin_Wt[3], 3);
  EXPECT_EQ(q.TDM_Pc[2], 50.0);
  EXPECT_NEAR(q.TDM_Ang[0], 1.0, 1e-12);
  EXPECT_EQ(q.T2Erg_Factor, 0.695038770005);
  EXPECT_EQ(q.Lsf_ACycs, 2);
  EXPECT_EQ(q.Lsf_Nrm_Stat, 1);
  // Layout 3 has no limit line, so the limit reads as -1.
  EXPECT_EQ(q.Asn_Ka_Max, -1);
  EXPECT_EQ(q.MC_Fsr, 600.5);
  EXPECT_EQ(q.Debug4_Stat, 0);
  EXPECT_EQ(q.Debug3_Stat, 1);
}

TEST_F(OldLayout, LayoutTwo) {
  QORDEF q;
  ASSERT_TRUE(Read(Layout2(), &q));
  EXPECT_EQ(RotorUtf8(q.VersionIn_TStr), "2.1");
  EXPECT_EQ(RotorUtf8(q.Base_TFlnm), "Base2");
  EXPECT_EQ(q.Asn_J_Max, 44);
  EXPECT_EQ(q.J_Max, 30);
  EXPECT_EQ(q.RC_Prm[1][QOR_DJK], 22.2);
  EXPECT_EQ(q.TDM_Method, 0);
  EXPECT_NEAR(q.TDM_Pc[1], 100.0, 1e-9);  // theta 90, chi 0: all on b
  EXPECT_EQ(q.Amp_Stat, 1);
  EXPECT_EQ(q.RTemp[0], 7.5);
  // Layout 2 gives a single temperature: the second reads 0 and its weight reads 1.
  EXPECT_EQ(q.RTemp[1], 0.0);
  EXPECT_EQ(q.RTemp_Wt, 1.0);
  EXPECT_EQ(RotorUtf8(q.Erg_Units_TStr), "MHz");
  EXPECT_EQ(q.Lsf_RejLvl, 100.0);
  EXPECT_EQ(q.Asn_Kc_Max, -1);
  EXPECT_EQ(q.Debug_Stat, 1);
}

TEST_F(OldLayout, ShortOldFilesAreRefusedAndChangeNothing) {
  // Each text is cut to half its length, so the read runs out of values.
  for (std::string text : {Layout3(), Layout2(), Layout1(13, "B/A", 10)}) {
    RotorInstallBoxes();
    // IDYES answers the oldest layout's format question, so its read goes on until the cut.
    g_boxes.answers = {IDYES};
    text.resize(text.size() / 2);
    RotorWriteFile("short.in", text);
    QORDEF before = kDefaults;
    RotorSetText(before.Input_TFlnm, "short.in");
    QORDEF q = before;
    EXPECT_FALSE(QorReadInputPrm(&q));
    // A byte compare of the whole record shows that a refused read wrote no member.
    EXPECT_EQ(memcmp(&q, &before, sizeof q), 0);
  }
}

TEST_F(OldLayout, OldestLayoutFileVersions) {
  // Version 11 has no distortion terms, so its DJ, PZ3, DK and dJ read 0.
  struct {
    int ver;
    double exc_a, dj, pz3, dk, dj_small;
  } cases[] = {{12, 2990.5, 0.002, 0.0003, 0.0, 0.0},
               {11, 2990.5, 0.0, 0.0, 0.0, 0.0},
               {13, 2990.5, 0.001, 0.006, 0.003, 0.004}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.ver);
    RotorInstallBoxes();
    g_boxes.answers = {IDYES};
    QORDEF q;
    ASSERT_TRUE(Read(Layout1(c.ver, "B/A", 30), &q));
    // When the file reads through, the format question is the only box.
    ASSERT_EQ(g_boxes.seen.size(), 1u);
    EXPECT_EQ(g_boxes.seen[0].text, "QOR INPUT FILE [old.in] FORMAT [1.0] [YES] | ABORT [NO]?");
    EXPECT_EQ(RotorUtf8(q.VersionIn_TStr), "v1.0");
    EXPECT_EQ(RotorUtf8(q.Comment_TStr), "Oldest file comment\n");
    EXPECT_EQ(q.Asn_J_Max, 20);
    EXPECT_EQ(q.Asn_Ka_Max, 5);
    EXPECT_EQ(q.RC_Prm[1][QOR_A], c.exc_a);
    EXPECT_EQ(q.RC_Prm[0][QOR_DJ], c.dj);
    EXPECT_EQ(q.RC_Prm[0][QOR_PZ3], c.pz3);
    EXPECT_EQ(q.RC_Prm[0][QOR_DK], c.dk);
    EXPECT_EQ(q.RC_Prm[0][QOR_dJ], c.dj_small);
    // Versions 11 and 12 carry no DJK or dK, so both states keep 0 there.
    if (c.ver != 13)
      for (int st = 0; st < 2; ++st) {
        EXPECT_EQ(q.RC_Prm[st][QOR_DJK], 0.0);
        EXPECT_EQ(q.RC_Prm[st][QOR_dK], 0.0);
      }
    // The state-1 higher terms that Read set to 9.0 come back as 0.
    for (int k = QOR_PX3; k <= QOR_PZ5; ++k) EXPECT_EQ(q.RC_Prm[1][k], 0.0);
    EXPECT_EQ(q.RC_Prm[1][QOR_ORI], 24000.5);
    EXPECT_EQ(q.MC_Stat, 0);
    EXPECT_EQ(q.MC_ItnFactor, 100.0);
    EXPECT_EQ(q.MC_Fsr, 599.5);
    EXPECT_EQ(q.Lsf_RejLvl, 300.0);
  }
}

// The status values of the oldest layout's version line are whole numbers
// that fit an int; anything else is refused, never converted.
TEST_F(OldLayout, OldestLayoutStatusValuesThatDoNotFitAreRefused) {
  // Each case replaces the first status line after the text line with a value that is not a whole
  // int: above 2^31-1, far negative, fractional, infinite, 2^32, and NaN.
  struct {
    int ver;
    const char *from, *to;
  } cases[] = {{13, "DISTORTION TERMS\n1 1 1\n", "DISTORTION TERMS\n3e9 1 1\n"},
               {13, "DISTORTION TERMS\n1 1 1\n", "DISTORTION TERMS\n1 -1e300 1\n"},
               {13, "DISTORTION TERMS\n1 1 1\n", "DISTORTION TERMS\n1 1 0.5\n"},
               {13, "DISTORTION TERMS\n1 1 1\n", "DISTORTION TERMS\ninf 1 1\n"},
               {12, "DISTORTION TERMS\n1 1\n", "DISTORTION TERMS\n1 4294967296\n"},
               {12, "DISTORTION TERMS\n1 1\n", "DISTORTION TERMS\nnan 1\n"}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = Layout1(c.ver, "B/A", 30);
    size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, strlen(c.from), c.to);
    RotorInstallBoxes();
    g_boxes.answers = {IDYES};
    QORDEF q;
    // Each read is refused even though the format question is answered yes.
    EXPECT_FALSE(Read(text, &q));
  }
}

TEST_F(OldLayout, BandTypes) {
  // A single letter puts 100 on that axis whatever the angle. For X/Y, Y gets cos^2 of the angle
  // and X gets sin^2: B/A at 60 gives A 25 and B 75; C/B at 30 gives B 75 and C 25.
  struct {
    const char *band;
    double angle, pa, pb, pc;
  } cases[] = {{"A", 30, 100, 0, 0},     {"B", 30, 0, 100, 0},    {"C", 30, 0, 0, 100},
               {"B/A", 60, 25, 75, 0},   {"C/A", 60, 25, 0, 75},  {"C/B", 30, 0, 75, 25}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.band);
    RotorInstallBoxes();
    g_boxes.answers = {IDYES};
    QORDEF q;
    ASSERT_TRUE(Read(Layout1(13, c.band, c.angle), &q));
    EXPECT_EQ(q.TDM_Method, 1);
    EXPECT_NEAR(q.TDM_Pc[0], c.pa, 1e-9);
    EXPECT_NEAR(q.TDM_Pc[1], c.pb, 1e-9);
    EXPECT_NEAR(q.TDM_Pc[2], c.pc, 1e-9);
  }
  RotorInstallBoxes();
  g_boxes.answers = {IDYES};
  QORDEF q;
  // An unknown band type fails after the format question, so two boxes are seen.
  EXPECT_FALSE(Read(Layout1(13, "Q", 10), &q));
  ASSERT_EQ(g_boxes.seen.size(), 2u);
  EXPECT_EQ(g_boxes.seen[1].text, "IMPROPER BAND TYPE [Q]\n\nCHECK INPUT FILE FORMAT\n\nABORTING");
  RotorInstallBoxes();  // declining the format question reads nothing
  EXPECT_FALSE(Read(Layout1(13, "A", 10), &q));
}

TEST_F(OldLayout, AssignmentRescale) {
  // Two lines in the fixed columns, then "//" and a line after it that a rescale must leave as
  // written.
  const std::string asn =
      "A  1    0   1     0   0   0     1234.500000\n"
      "B  2    1   2     1   1   1     2345.250000\n"
      "//\n"
      "C  3 0 3 2 0 2 99.0\n";
  // The answers go to the format question, the scale-by-100 question and one more: no, no keeps
  // the file; no, yes scales by 10; yes scales by 100.
  struct {
    std::deque<int> answers;
    double factor;
  } cases[] = {{{IDYES, IDNO, IDNO}, 1.0}, {{IDYES, IDNO, IDYES}, 10.0}, {{IDYES, IDYES}, 100.0}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.factor);
    RotorWriteFile("asn1.asn", asn);
    RotorInstallBoxes();
    g_boxes.answers = c.answers;
    QORDEF q;
    ASSERT_TRUE(Read(Layout1(12, "A", 0), &q));
    std::string t = RotorReadFile("asn1.asn");
    // With factor 1 the file is unchanged byte for byte.
    if (c.factor == 1.0) {
      EXPECT_EQ(t, asn);
      continue;
    }
    EXPECT_EQ(g_boxes.seen[1].text.rfind("SCALE FREQUENCIES IN ASSIGNMENT FILE BY [100]?\n\nCALC/ASN FRQ [", 0), 0u);
    // Rescaled lines come back in this printf form, for example 1234.5 * 10 as 12345.000000; the
    // line after "//" keeps its own spacing.
    std::string want = RotorFormat("%2s %-4ld %-3ld %-3ld   %-3ld %-3ld %-3ld   %lf\n", "A", 1L, 0L, 1L, 0L, 0L, 0L,
                                   1234.5 * c.factor) +
                       RotorFormat("%2s %-4ld %-3ld %-3ld   %-3ld %-3ld %-3ld   %lf\n", "B", 2L, 1L, 2L, 1L, 1L, 1L,
                                   2345.25 * c.factor) +
                       "//\nC  3 0 3 2 0 2 99.0\n";
    EXPECT_EQ(t, want);
    // No scratch file is left behind.
    int files = 0;
    // Counts names that start with '.', where a scratch copy of the file would show.
    for (auto &e : std::filesystem::directory_iterator(".")) files += e.path().filename().string()[0] == '.';
    EXPECT_EQ(files, 0);
  }
  // A malformed assignment line leaves the file as it was.
  RotorWriteFile("asn1.asn", "A 1 0 x 0 0 0 12.0\n//\n");
  RotorInstallBoxes();
  g_boxes.answers = {IDYES, IDYES};
  QORDEF q;
  EXPECT_FALSE(Read(Layout1(12, "A", 0), &q));
  EXPECT_EQ(RotorReadFile("asn1.asn"), "A 1 0 x 0 0 0 12.0\n//\n");
  // The last box names the assignment file.
  EXPECT_EQ(g_boxes.seen.back().text, "FORMAT ERROR IN ASN FILE [asn1.asn]\n\nABORTING");
}

}  // namespace
