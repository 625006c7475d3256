// Pickett's line files (a name ending in ".lin", and the catalog kind of the
// assignment files): the eight quantum numbers stand in his 3-character
// columns side by side, as his fitting program reads them, numbers that fill
// their columns touching; vexa reads the files back by those columns, and
// reads lines of the form with a blank between full columns, or typed as
// words, by their words. A number that no 3-character column holds refuses
// the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/vexa/simfiles/import_test_util.h"
#include "vexa/records/qor.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/asn_files.h"

namespace {

using Numbers = std::vector<int>;

// The eight quantum numbers of a line as Pickett's fitting program reads
// them: Fortran's I3 from the first 24 columns, a blank column 0.
Numbers ReadI3Columns(const std::string &line) {
  Numbers q;
  for (size_t k = 0; k < 8; k++) {
    const std::string f = line.size() >= 3 * k + 3 ? line.substr(3 * k, 3) : std::string();
    q.push_back(f.find_first_not_of(' ') == std::string::npos ? 0 : std::atoi(f.c_str()));
  }
  return q;
}

// The line the columns hold, printf being the oracle.
std::string PickettLine(const Numbers &q, double frq, float unc) {
  char buf[200];
  std::snprintf(buf, sizeof buf, frq >= 1e9 ? "%3d%3d%3d%3d%3d%3d%3d%3d %27.5lf %15.4f  1.0"
                                            : "%3d%3d%3d%3d%3d%3d%3d%3d %27.6lf %15.4f  1.0",
                q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], frq, (double)unc);
  return buf;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
  return lines;
}

class LinFiles : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    WinActiveChannelMake(9);
    CatalogRotorValues();
  }
  // Clears the set's assignments and reads `name` back into it, the spin
  // question (asked for the kinds with F) answered `spin`.
  std::vector<SeenBox> ReadBack(short s, const wchar_t *name, int spin) {
    for (LONG i = 0; i < Sim.FI_Lines[s]; i++) Sim.FI_Exp_Erg[s][i] = 0.0;
    SimFIAsnCalc(s, FALSE, FALSE);
    wcscpy(Qor.Asn_TFlnm, name);
    BoxRecorder read;
    if (spin) read.Answer(spin);
    EXPECT_TRUE(SimFIAsnRead(s, &Sim));
    return read.Boxes();
  }
};

// Measured lines of catalogs whose quantum numbers fill the columns (a long
// linear molecule to J' 191, a symmetric top with K down to -25), imported,
// written as a ".lin" file and read as Pickett's program reads it, then read
// back into the set: every line whole.
TEST_F(LinFiles, CatalogLinesKeepPickettsColumnsAndReadBack) {
  struct Case {
    const char *file;
    std::vector<Numbers> qn;  // the catalog's values, upper then lower state
  };
  std::vector<Numbers> linear;
  for (int j = 165; j <= 191; j++) linear.push_back({j, 0, 0, 0, j - 1, 0, 0, 0});
  const Case cases[] = {
      {"linear_high_j.cat", linear},
      {"symtop_signed_k.cat", {{22, -10, 1, 0, 21, -10, 1, 0}, {25, -25, 1, 0, 24, -25, 1, 0}, {12, -5, 1, 0, 11, -5, 1, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    ResetSets();
    Fixture(c.file);
    const LONG n = (LONG)c.qn.size();
    {
      BoxRecorder import;
      import.Answer(IDNO);  // keep the catalog's intensities
      import.Answer(IDNO);  // integer spin
      ASSERT_TRUE(Import(0, std::wstring(c.file, c.file + strlen(c.file)), L"PICKETT_8QN"));
    }
    ASSERT_EQ(Sim.FI_Lines[0], n);
    ASSERT_EQ(Sim.FI_AsnLns[0], n);  // every line measured
    const std::vector<double> obs(Sim.FI_Exp_Erg[0], Sim.FI_Exp_Erg[0] + n);
    {
      BoxRecorder write;
      write.Answer(IDNO);  // integral spin
      ASSERT_TRUE(QorWriteAsnFile(0, (TCHAR *)L"Cat.lin", 0.0));
    }
    const std::vector<std::string> lines = Lines(ReadText(dir.Work() / "Cat.lin"));
    ASSERT_EQ((LONG)lines.size(), n);
    for (LONG i = 0; i < n; i++) {
      EXPECT_EQ(lines[i], PickettLine(c.qn[i], obs[i], Sim.FI_Exp_Unc[0][i])) << i;
      EXPECT_EQ(ReadI3Columns(lines[i]), c.qn[i]) << lines[i];
      EXPECT_EQ(std::strtod(lines[i].c_str() + 24, nullptr), obs[i]) << lines[i];
    }
    const std::vector<SeenBox> seen = ReadBack(0, L"Cat.lin", IDNO);
    const std::wstring matched = L"MATCHED [" + std::to_wstring(n) + L"] OUT OF [" + std::to_wstring(n) + L"] LINES";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().text.substr(0, matched.size()), matched);
    for (LONG i = 0; i < n; i++) EXPECT_EQ(Sim.FI_Exp_Erg[0][i], obs[i]) << i;
  }
}

// Every set that the writer gives a Pickett kind: a set without F labels
// named ".lin" (the fourth number the set's index, the eighth 0), one with
// half-integral F named ".lin", a catalog set under another name, and a
// vibrational band (read in file order). Quantum numbers fill their columns
// (three digits, -10 to -99); the file reads back by its columns.
TEST_F(LinFiles, EveryPickettKindReadsBackByItsColumns) {
  struct Case {
    const char *what;
    const wchar_t *type;
    bool fm, vib;
    const wchar_t *name;
    int spin;  // the writer's and the reader's spin answer; 0: none asked
  };
  const Case cases[] = {
      {"no F labels, .lin", L"QOR v5.6", false, false, L"V.lin", 0},
      {"half-integral F, .lin", L"QOR v5.6", true, false, L"F.lin", IDYES},
      {"catalog set, .asn", L"PICKETT_8QN", true, false, L"P.asn", IDNO},
      {"vibrational band, .lin", L"QOR v5.6", false, true, L"S.LIN", 0},
  };
  const short s = 3;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetSets();
    BuildSet(s, 4, c.fm ? OPT_FM : 0, L"Lin");
    wcscpy(Sim.SimType_TStr[s], c.type);
    Sim.Vib_Stat[s] = c.vib;
    std::vector<Numbers> want;
    std::vector<double> obs;
    for (LONG i = 0; i < 4; i++) {
      const short q[6] = {(short)(100 + i), (short)(-10 - i), (short)(999 - i),
                          (short)(99 + i),  (short)(-99 + i), (short)(100 * (i + 1))};
      for (int k = 0; k < 6; k++) Sim.FI_Jkk_Lbl[s][6 * i + k] = q[k];
      int fu = s, fl = 0;
      if (c.fm) {
        const float f[2] = {c.spin == IDYES ? 101.5f + (float)i : 102.0f + (float)i, c.spin == IDYES ? 0.5f : 1.0f};
        Sim.FI_FM_Lbl[s][2 * i] = f[0];
        Sim.FI_FM_Lbl[s][2 * i + 1] = f[1];
        fu = (int)(f[0] + (c.spin == IDYES ? 0.51f : 0.0f));
        fl = (int)(f[1] + (c.spin == IDYES ? 0.51f : 0.0f));
      }
      want.push_back({q[0], q[1], q[2], fu, q[3], q[4], q[5], fl});
      obs.push_back(250000.0 + 1234.5678 * i);
      Sim.FI_Exp_Erg[s][i] = obs.back();
      Sim.FI_Exp_Unc[s][i] = 0.002f;
    }
    {
      BoxRecorder write;
      if (c.spin) write.Answer(c.spin);
      ASSERT_TRUE(QorWriteAsnFile(s, (TCHAR *)c.name, 0.0));
    }
    const std::vector<std::string> lines = Lines(ReadText(dir.Work() / c.name));
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
      EXPECT_EQ(lines[i], PickettLine(want[i], obs[i], 0.002f)) << i;
      EXPECT_EQ(ReadI3Columns(lines[i]), want[i]) << lines[i];
    }
    const std::vector<SeenBox> seen = ReadBack(s, c.name, c.spin);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().text.substr(0, 30), c.vib ? L"MATCHED [0] OUT OF [4] LINES F" : L"MATCHED [4] OUT OF [4] LINES F");
    for (LONG i = 0; i < 4; i++) {
      EXPECT_EQ(Sim.FI_Exp_Erg[s][i], obs[i]) << i;
      EXPECT_EQ(Sim.FI_Exp_Unc[s][i], 0.002f) << i;
    }
    EXPECT_EQ(Sim.FI_AsnLns[s], 4);
  }
}

// Lines in Pickett's columns as the builds before wrote them (numbers that
// fill their columns touching), with a blank between full columns as the
// last build wrote them, typed as words, and with a CRLF end: all read.
TEST_F(LinFiles, LinesOfEveryFormUsersHaveRead) {
  const short s = 0;
  const Numbers qn[4] = {{178, 0, 0, 0, 177, 0, 0, 0},
                         {22, -10, 1, 0, 21, -10, 1, 0},
                         {191, 0, 0, 0, 190, 0, 0, 0},
                         {25, -25, 1, 0, 24, -25, 1, 0}};
  BuildSet(s, 4, OPT_FM, L"Cat");
  wcscpy(Sim.SimType_TStr[s], L"PICKETT_8QN");
  for (LONG i = 0; i < 4; i++) {
    const int order[6] = {0, 1, 2, 4, 5, 6};
    for (int k = 0; k < 6; k++) Sim.FI_Jkk_Lbl[s][6 * i + k] = (short)qn[i][order[k]];
    Sim.FI_FM_Lbl[s][2 * i] = Sim.FI_FM_Lbl[s][2 * i + 1] = 0.0f;
  }
  WriteText(dir.Work() / "Old.asn",
            "178  0  0  0177  0  0  0                 200771.915200          0.0020  1.0\n"
            " 22 -10  1  0 21 -10  1  0               403971.004800          0.0050  1.0\n"
            "191 0 0 0 190 0 0 0 215336.9343 0.002\n"
            " 25-25  1  0 24-25  1  0                 454401.210000          0.0050  1.0\r\n");
  const std::vector<SeenBox> seen = ReadBack(s, L"Old.asn", IDNO);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().text.substr(0, 30), L"MATCHED [4] OUT OF [4] LINES F");
  const double frq[4] = {200771.9152, 403971.0048, 215336.9343, 454401.21};
  for (LONG i = 0; i < 4; i++) EXPECT_EQ(Sim.FI_Exp_Erg[s][i], frq[i]) << i;
}

// A quantum number that no 3-character column holds (from 1000, below -99)
// would move every later column for Pickett's program: the file is refused
// by name and the earlier one stays as it was.
TEST_F(LinFiles, ANumberWiderThanItsColumnRefusesTheFile) {
  const short s = 2;
  struct Case {
    int slot;
    short value;
  } cases[] = {{0, 1000}, {1, -100}, {5, 1234}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    ResetSets();
    BuildSet(s, 4, 0, L"Wide");
    for (LONG i = 0; i < 4; i++) Sim.FI_Exp_Erg[s][i] = 1000.0 + i;
    Sim.FI_Jkk_Lbl[s][6 * 2 + c.slot] = c.value;
    WriteText(dir.Work() / "Wide.lin", "earlier\n");
    BoxRecorder write;
    EXPECT_FALSE(QorWriteAsnFile(s, (TCHAR *)L"Wide.lin", 0.0));
    ASSERT_FALSE(write.Boxes().empty());
    const SeenBox &last = write.Boxes().back();
    EXPECT_EQ(last.caption, L"Warning");
    EXPECT_EQ(last.text, L"[Wide.lin] NOT WRITTEN\n\nQUANTUM NUMBER [" + std::to_wstring(c.value) +
                             L"] OF THE LINE AT [1002.000000] DOES NOT FIT PICKETT'S 3-CHARACTER COLUMNS (-99 TO 999)");
    EXPECT_EQ(ReadText(dir.Work() / "Wide.lin"), "earlier\n");
    size_t files = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir.Work())) files += e.path().filename() != "Wide.lin";
    EXPECT_EQ(files, 0u);  // no temporary left
  }
}

}  // namespace
