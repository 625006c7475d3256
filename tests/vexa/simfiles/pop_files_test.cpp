// The population, line-database and UV-calibration lookups on small
// fixtures written in the test's scratch folder and the folder above it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "tests/vexa/simfiles/import_test_util.h"
#include "vexa/simfiles/pop_files.h"

namespace {

class PopFiles : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    DataBaseInfoForget();
    // The population file of set C lies in the folder above the working folder.
    wcscpy(Sim.Dsp_TFlnm[2], L"ohpop");
    WriteText(dir.Parent() / "ohpop",
              "POP 9 9\nPOP 9 9\nPOP 9 9\nPOP 9 9\nPOP 1.5 2.5\nIND 0 7\n"
              "# section 1\nPOP 0 0\nPOP 0 0\nPOP 0 0\nPOP 0 0\nPOP 3.25 4.75 5.5\r\nIND 1 2 3\r\n");
  }
};

TEST_F(PopFiles, PopulationAndIndicatorOfTheFifthPopRow) {
  short ind = 0;
  EXPECT_EQ(GetPopFromFile(2, 0, 2, &ind), 2.5);
  EXPECT_EQ(ind, 7);
  EXPECT_EQ(GetPopFromFile(2, 0, 3, &ind), -1.0);  // no third value
  EXPECT_EQ(ind, 1);
  EXPECT_EQ(GetPopFromFile(2, 1, 3, &ind), 5.5);   // behind the first "#" line
  EXPECT_EQ(ind, 3);
  EXPECT_EQ(GetPopFromFile(2, 2, 1, &ind), -2.0);  // no second section
  EXPECT_EQ(GetPopFromFile(2, 0, 0, &ind), -1.0);  // positions are 1 to 65
  EXPECT_EQ(GetPopFromFile(2, 0, 66, &ind), -1.0);
  wcscpy(Sim.Dsp_TFlnm[2], L"nopop");
  EXPECT_EQ(GetPopFromFile(2, 0, 1, &ind), -3.0);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PopFiles, FewerThanFivePopRowsAndNothingBehindTheFifth) {
  wcscpy(Sim.Dsp_TFlnm[4], L"short");
  WriteText(dir.Parent() / "short", "POP 1\nPOP 2\nPOP 3\nPOP 4\n");
  short ind = 0;
  EXPECT_EQ(GetPopFromFile(4, 0, 1, &ind), -2.0);
  WriteText(dir.Parent() / "short", "POP 1\nPOP 2\nPOP 3\nPOP 4\nPOP 5");
  EXPECT_EQ(GetPopFromFile(4, 0, 1, &ind), -2.0);
}

// A database numbered 1 to 5; each line: number, label, position,
// transition probability, lower-state energy, lower-state J.
const char *kDb =
    "1 P1(1) 32440.5 0.5 0.0 1.5\n"
    "2 P1(2) 32400.25 0.75 83.5 2.5\n"
    "3 Q1(1) 32475.0 1.0 0.0 1.5\n"
    "header line without a number\n"
    "4 R1(1) 32520.125 0.25 126.0 0.5\n"
    "5 R1(2) 32560.0 0.125 200.0 1.5\n";

TEST_F(PopFiles, DatabaseSearchReadsOnceForIncreasingNumbersAndWraps) {
  WriteText(dir.Parent() / "oh00.dat", kDb);
  FILE *fp = _wfopen(L"..\\oh00.dat", L"r");
  ASSERT_NE(fp, nullptr);
  TCHAR lbl[POP_LBL_LEN];
  float frq, tp, gerg, gj;
  EXPECT_EQ(DataBaseInfo(fp, 0, 0, lbl, &frq, &tp, &gerg, &gj), 0);  // counts the lines
  EXPECT_EQ(Sim.Pop_DB_Lines[0], 6);
  // Offsets behind the lines numbered 1, 2, 3 and 4 (the fifth line of the file).
  const std::string db = kDb;
  long ends[4], at = 0;
  for (int k = 0, nl = 0; k < 4; k++) {
    for (; nl < (k == 3 ? 5 : k + 1); nl++) at = (long)db.find('\n', (size_t)at) + 1;
    ends[k] = at;
  }
  for (short ln = 1; ln <= 3; ln++) {
    ASSERT_EQ(DataBaseInfo(fp, 0, ln, lbl, &frq, &tp, &gerg, &gj), ln);
    EXPECT_EQ(std::ftell(fp), ends[ln - 1]) << "line " << ln << " was found by reading on";
  }
  EXPECT_STREQ(lbl, L"Q1(1)");
  EXPECT_EQ(frq, 32475.0f);
  ASSERT_EQ(DataBaseInfo(fp, 0, 4, lbl, &frq, &tp, &gerg, &gj), 4);
  EXPECT_EQ(std::ftell(fp), ends[3]);
  EXPECT_STREQ(lbl, L"R1(1)");
  EXPECT_EQ(frq, 32520.125f);
  EXPECT_EQ(tp, 0.25f);
  EXPECT_EQ(gerg, 126.0f);
  EXPECT_EQ(gj, 0.5f);
  ASSERT_EQ(DataBaseInfo(fp, 0, 1, lbl, &frq, &tp, &gerg, &gj), 1);  // wraps to the start
  EXPECT_STREQ(lbl, L"P1(1)");
  EXPECT_EQ(std::ftell(fp), ends[0]);
  EXPECT_EQ(DataBaseInfo(fp, 0, 9, lbl, &frq, &tp, &gerg, &gj), 0);  // not there: one pass
  EXPECT_EQ(std::ftell(fp), ends[0]);  // stopped at the line found last
  std::fclose(fp);
}

TEST_F(PopFiles, EmptyDatabaseAnswersZero) {
  WriteText(dir.Work() / "empty.dat", "");
  FILE *fp = std::fopen("empty.dat", "r");
  TCHAR lbl[POP_LBL_LEN];
  float frq, tp, gerg, gj;
  EXPECT_EQ(DataBaseInfo(fp, 1, 0, lbl, &frq, &tp, &gerg, &gj), 0);
  EXPECT_EQ(DataBaseInfo(fp, 1, 1, lbl, &frq, &tp, &gerg, &gj), 0);
  EXPECT_EQ(Sim.Pop_DB_Lines[1], 0);
  std::fclose(fp);
}

// A database line longer than the line buffer is one line that matches
// nothing: the rest of it, which begins with a number here, is no line of
// its own.
TEST_F(PopFiles, DatabaseLineTooLongIsOneLineThatMatchesNothing) {
  const std::string long_line = "2 LONG(1) 1.0" + std::string(250, ' ') + "3 FAKE 9.0 9.0 9.0 9.0\n";
  WriteText(dir.Work() / "long.dat", "1 P1(1) 32440.5 0.25 0.0 1.5\n" + long_line + "4 R1(1) 1.5 0.5 2.0 2.5\n");
  FILE *fp = std::fopen("long.dat", "r");
  ASSERT_NE(fp, nullptr);
  TCHAR lbl[POP_LBL_LEN];
  float frq, tp, gerg, gj;
  EXPECT_EQ(DataBaseInfo(fp, 0, 0, lbl, &frq, &tp, &gerg, &gj), 0);
  EXPECT_EQ(Sim.Pop_DB_Lines[0], 3);
  EXPECT_EQ(DataBaseInfo(fp, 0, 3, lbl, &frq, &tp, &gerg, &gj), 0);
  EXPECT_EQ(DataBaseInfo(fp, 0, 2, lbl, &frq, &tp, &gerg, &gj), 0);
  ASSERT_EQ(DataBaseInfo(fp, 0, 4, lbl, &frq, &tp, &gerg, &gj), 4);
  EXPECT_STREQ(lbl, L"R1(1)");
  std::fclose(fp);
  // The same in the calibration file; a line of 253 characters still fits.
  const std::string fits = "5 Q(5) 1.25 2.5 3 4" + std::string(253 - 19, ' ');
  ASSERT_EQ(fits.size(), 253u);
  WriteText(dir.Work() / "cal.dat", long_line + fits + "\r\n");
  float m1 = -1, m2 = -1;
  short set = 0, pos = 0;
  EXPECT_EQ(UVCalInfo(L"cal.dat", 3, &m1, &m2, &set, &pos), 0);
  EXPECT_EQ(UVCalInfo(L"cal.dat", 5, &m1, &m2, &set, &pos), 5);
  EXPECT_EQ(pos, 4);
}

TEST_F(PopFiles, CalibrationValuesOfALine) {
  WriteText(dir.Parent() / "ohuvcal.dat", "1 P1(1) 0.5 1.5 1 2\n3 Q1(1) 2.25 3.75 2 17\r\n");
  float m1 = -1, m2 = -1;
  short set = 0, pos = 0;
  EXPECT_EQ(UVCalInfo(L"..\\ohuvcal.dat", 3, &m1, &m2, &set, &pos), 3);
  EXPECT_EQ(m1, 2.25f);
  EXPECT_EQ(m2, 3.75f);
  EXPECT_EQ(set, 2);
  EXPECT_EQ(pos, 17);
  EXPECT_EQ(UVCalInfo(L"..\\ohuvcal.dat", 2, &m1, &m2, &set, &pos), 0);
  EXPECT_EQ(m1, 0.0f);
  EXPECT_EQ(m2, 0.0f);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(UVCalInfo(L"..\\none.dat", 3, &m1, &m2, &set, &pos), -1);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, L"Error");
  EXPECT_EQ(boxes.Boxes()[0].text, L"CANNOT OPEN FILE [..\\none.dat]\n\nTHE FILE DOES NOT EXIST");
}

} // namespace
