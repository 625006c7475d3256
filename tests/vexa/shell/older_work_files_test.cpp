// Older working files: ".WKF" of both channel forms and ".WK" become ".VXW"
// files that read back with what the old file held; the old file goes, the
// name follows; an existing ".VXW" is replaced only when the user agrees;
// overlong names are refused; the choice by name reaches the converters.
#include "vexa/shell/older_work_files.h"

#include <filesystem>
#include <string>

#include "vexa/shell/old_work_text.h"
#include "vexa/shell/working_file.h"
#include "workset_fixture.h"

namespace {

// The lines every ".WKF" fixture holds: the date, channels 0-5 ...
#define WKF_HEAD                 \
  "VOSK\n"                       \
  "3-7-1998 9:05\n"              \
  "ch0.dat 0.5 0.125\n"          \
  "ch1.dat 0.25 -0.5\n"          \
  "ch2.dat 1 0\n"                \
  "ch3.dat 2 0.5\n"              \
  "ch4.dat 1.5 0\n"
// ... and the population model and simulation sets after the axis.
#define WKF_TAIL                                    \
  "OH A-X band, 282 nm\n"                           \
  "oh001.dat oh01.dat ohcal0.dat out2.int\n"        \
  "ohlbl.dat odlbl.dat OHx ODx\n"                   \
  "simA simB ohcal1.dat odcal1.dat\n"               \
  "0.1 0.2 1.5 2.5\n"                               \
  "0.01 0.02 0.03 0.04\n"                           \
  "310 77\n"                                        \
  "-1 3\n"                                          \
  "12\n"

// Six channels: the line after channel 5 holds the axis.
const char *const kSixChannels = WKF_HEAD
    "ch5.dat 0.75 0.25 left over\n"
    "3000 29979.2458\n"
    "12345.678\n"
    "irpow2 0.0018 expow2 0.0025 uvpow2 0.007 rest\n" WKF_TAIL;

// Nine channels: the line after channel 5 holds channel 6.
const char *const kNineChannels = WKF_HEAD
    "ch5.dat 0.75 0.25\n"
    "ch6.dat 3 -1\n"
    "ch7.dat 4 -2\n"
    "ch8.dat 5 -3\n"
    "3000 29979.2458 12345.678\n"
    "irpow2 0.0018 expow2 0.0025 uvpow2 0.007\n" WKF_TAIL;

class OlderWorkFiles : public WorksetTest {
 protected:
  void SetUp() override {
    WorksetTest::SetUp();
    WorkFileOlderConnect();
    for (int c = 0; c < 9; c++) {
      wcscpy(Dsp.TFlnm[c], L"keep.bin");
      Dsp.Mult[c] = 7.0;
      Dsp.OffSet[c] = 3.0;
    }
    for (int s = 0; s < 9; s++) Sim.LS_NumLWs[s] = 1;
  }
  // The channel rows every ".WKF" fixture holds for channels 0-5.
  static void ExpectFirstSixChannels() {
    const wchar_t *names[6] = {L"ch0.dat", L"ch1.dat", L"ch2.dat", L"ch3.dat", L"ch4.dat", L"ch5.dat"};
    const double mult[6] = {0.5, 0.25, 1, 2, 1.5, 0.75}, offset[6] = {0.125, -0.5, 0, 0.5, 0, 0.25};
    for (int c = 0; c < 6; c++) {
      SCOPED_TRACE(c);
      EXPECT_STREQ(Dsp.TFlnm[c], names[c]);
      EXPECT_EQ(Dsp.Mult[c], mult[c]);
      EXPECT_EQ(Dsp.OffSet[c], offset[c]);
    }
    EXPECT_EQ(Dsp.Pts_FSR, 3000);
    EXPECT_EQ(Dsp.Fsr, 29979.2458);
    EXPECT_EQ(Dsp.Init_FrqAbs, 12345.678);
    EXPECT_STREQ(Dsp.Date_TStr, L"3-7-1998");
    EXPECT_STREQ(Dsp.Time_TStr, L"9:05");
    EXPECT_DOUBLE_EQ(Sim.Dsp_OffSet[0], 0.1);
    EXPECT_DOUBLE_EQ(Sim.Dsp_OffSet[1], 0.2);
    EXPECT_DOUBLE_EQ(Sim.Dsp_Scalar[0], 1.5);
    EXPECT_DOUBLE_EQ(Sim.Dsp_Scalar[1], 2.5);
    EXPECT_DOUBLE_EQ(Sim.LS_Gau_FWHM[1], 0.02);
    EXPECT_DOUBLE_EQ(Sim.LS_Lor_FWHM[1], 0.04);
    EXPECT_EQ(Sim.Dsp_Assoc_Chn[0], 9) << "-1 means no channel";
    EXPECT_EQ(Sim.Dsp_Assoc_Chn[1], 3);
    for (int s = 0; s < 9; s++) EXPECT_EQ(Sim.LS_NumLWs[s], 12);
  }
  // Scrambles what the working file holds, reads run.VXW back.
  static BOOL ReadBack() {
    for (int c = 0; c < 9; c++) {
      wcscpy(Dsp.TFlnm[c], L"x");
      Dsp.Mult[c] = Dsp.OffSet[c] = 99;
    }
    Dsp.Init_FrqAbs = Dsp.Fsr = 0;
    Dsp.Pts_FSR = 7;
    for (int s = 0; s < 9; s++) Sim.Dsp_Scalar[s] = Sim.Dsp_OffSet[s] = Sim.LS_NumLWs[s] = Sim.Dsp_Assoc_Chn[s] = 0;
    wcscpy(Dsp.Dir_WkFlnm, L"run.VXW");
    return WorkFileReadVoskNew();
  }
};

TEST_F(OlderWorkFiles, SixChannelWkfBecomesVxwWithFixedNamesForChannels6To8) {
  WriteText("run.WKF", kSixChannels);
  wcscpy(Dsp.Dir_WkFlnm, L"run.WKF");
  ASSERT_TRUE(WorkFileRead());
  EXPECT_FALSE(std::filesystem::exists("run.WKF"));
  ASSERT_TRUE(std::filesystem::exists("run.VXW"));
  EXPECT_STREQ(Dsp.Dir_WkFlnm, L"run.VXW");
  EXPECT_TRUE(StatusSeen(L"3:CONVERTED FROM VOSK WORK FILE < v4.0"));
  ExpectFirstSixChannels();
  const wchar_t *fixed[3] = {L"Ramp", L"Error", L"Pmt1"};
  for (int c = 6; c < 9; c++) {
    EXPECT_STREQ(Dsp.TFlnm[c], fixed[c - 6]);
    EXPECT_EQ(Dsp.Mult[c], 0.25);
    EXPECT_EQ(Dsp.OffSet[c], 0.0);
    EXPECT_EQ(Dsp.Dig_Stat[c], 0);
  }
  // The population model, which the new file does not carry.
  EXPECT_STREQ(Sim.Pop_PmpPow_TFlnm, L"irpow2");
  EXPECT_DOUBLE_EQ(Sim.Pop_PhsPow_Mult, 0.0025);
  EXPECT_STREQ(Sim.Pop_PrbPow_TFlnm, L"uvpow2");
  EXPECT_STREQ(Sim.Pop_DataBase_TFlnm, L"oh001.dat");
  EXPECT_STREQ(Sim.Pop_DB_TFlnm[0], L"oh01.dat");
  EXPECT_STREQ(Sim.Pop_Cal_TFlnm[0], L"ohcal1.dat") << "the second name of set 0 stays";
  EXPECT_STREQ(Sim.Pop_Cal_TFlnm[1], L"odcal1.dat");
  EXPECT_STREQ(Sim.Pop_IntgInt_TFlnm, L"out2.int");
  EXPECT_STREQ(Sim.Pop_Lbl_TFlnm[1], L"odlbl.dat");
  EXPECT_STREQ(Sim.Pop_Lbl_TStr[0], L"OHx");
  EXPECT_FLOAT_EQ(Sim.LS_Temper[0], 310.0f);
  EXPECT_FLOAT_EQ(Sim.LS_Temper[1], 77.0f);
  std::string vxw = ReadText("run.VXW");
  EXPECT_NE(vxw.find("OH A-X band, 282 nm\n"), std::string::npos);
  EXPECT_NE(vxw.find(" simA "), std::string::npos);
  ASSERT_TRUE(ReadBack());
  ExpectFirstSixChannels();
  EXPECT_STREQ(Dsp.TFlnm[7], L"Error");
  EXPECT_STREQ(Dsp.Comment_TStr, L"OH A-X band, 282 nm\n");
}

TEST_F(OlderWorkFiles, NineChannelWkfReadsChannel6FromTheLineAfterChannel5) {
  WriteText("run.WKF", kNineChannels);
  wcscpy(Dsp.Dir_WkFlnm, L"run.WKF");
  ASSERT_TRUE(WorkFileReadVoskOld());
  ASSERT_TRUE(ReadBack());
  ExpectFirstSixChannels();
  const double mult[3] = {3, 4, 5}, offset[3] = {-1, -2, -3};
  for (int c = 6; c < 9; c++) {
    EXPECT_EQ(std::wstring(Dsp.TFlnm[c]), L"ch" + std::to_wstring(c) + L".dat");
    EXPECT_EQ(Dsp.Mult[c], mult[c - 6]);
    EXPECT_EQ(Dsp.OffSet[c], offset[c - 6]);
  }
}

TEST_F(OlderWorkFiles, ExistingVxwIsReplacedOnlyWhenTheUserAgrees) {
  WriteText("run.WKF", kSixChannels);
  WriteText("run.VXW", "earlier work\n");
  wcscpy(Dsp.Dir_WkFlnm, L"run.WKF");
  boxes_->Queue(IDNO);
  ASSERT_TRUE(WorkFileRead());
  EXPECT_TRUE(BoxSeen(L"WORKING FILE [run.VXW] ALREADY EXISTS\n\nREPLACE IT BY THE CONVERSION OF [run.WKF] [YES] | "
                      L"ABORT [NO]?"));
  EXPECT_TRUE(BoxSeen(L"CORRUPTED FIELDS IN [run.WKF]\n\nUSING DEFAULT VALUES"));
  EXPECT_EQ(ReadText("run.VXW"), "earlier work\n");
  EXPECT_TRUE(std::filesystem::exists("run.WKF"));
  EXPECT_STREQ(Dsp.TFlnm[0], L"keep.bin") << "nothing read before the answer";
  boxes_->Queue(IDYES);
  wcscpy(Dsp.Dir_WkFlnm, L"run.WKF");
  ASSERT_TRUE(WorkFileReadVoskOld());
  EXPECT_FALSE(std::filesystem::exists("run.WKF"));
  ASSERT_TRUE(ReadBack());
  ExpectFirstSixChannels();
}

TEST_F(OlderWorkFiles, OverlongNameIsRefusedAndTheRestStillConverts) {
  std::string text = kSixChannels;
  text.replace(text.find("ch3.dat"), 7, std::string(250, 'n'));
  WriteText("run.WKF", text);
  wcscpy(Dsp.Dir_WkFlnm, L"run.WKF");
  ASSERT_TRUE(WorkFileReadVoskOld());
  EXPECT_STREQ(Dsp.TFlnm[3], L"keep.bin");
  bool named = false;
  for (auto &b : boxes_->Boxes()) named |= b.text.rfind(L"WORKING FILE CHANNEL FILE NAME\n\nTEXT [nnn", 0) == 0;
  EXPECT_TRUE(named);
  EXPECT_EQ(Dsp.Mult[3], 2.0);
  EXPECT_EQ(Dsp.Mult[4], 1.5);
}

TEST_F(OlderWorkFiles, WkSetsTheAxisAndDefaultsAndKeepsTheChannelNames) {
  WriteText("scan.WK", "2500 150.5\n-42.25 anything after\n");
  wcscpy(Dsp.Dir_WkFlnm, L"scan.WK");
  ASSERT_TRUE(WorkFileRead());
  EXPECT_FALSE(std::filesystem::exists("scan.WK"));
  EXPECT_TRUE(StatusSeen(L"3:CONVERTED FROM QERN WORK FILE"));
  EXPECT_STREQ(Sim.Pop_Lbl_TStr[1], L"OD");
  EXPECT_FLOAT_EQ(Sim.LS_Temper[0], 300.0f);
  wcscpy(Dsp.Dir_WkFlnm, L"scan.VXW");
  for (int c = 0; c < 9; c++) Dsp.Mult[c] = 99;
  ASSERT_TRUE(WorkFileReadVoskNew());
  EXPECT_EQ(Dsp.Pts_FSR, 2500);
  EXPECT_EQ(Dsp.Fsr, 150.5);
  EXPECT_EQ(Dsp.Init_FrqAbs, -42.25);
  for (int c = 0; c < 9; c++) {
    EXPECT_EQ(Dsp.Mult[c], 0.25);
    EXPECT_STREQ(Dsp.TFlnm[c], L"keep.bin");
  }
  for (int s = 0; s < 9; s++) EXPECT_EQ(Sim.LS_NumLWs[s], 10);
}

TEST_F(OlderWorkFiles, WkThatDoesNotOpenChangesOnlyTheDefaults) {
  wcscpy(Dsp.Dir_WkFlnm, L"gone.WK");
  ASSERT_TRUE(WorkFileRead());
  EXPECT_TRUE(BoxSeen(L"CORRUPTED FIELDS IN [gone.WK]\n\nABORTING"));
  EXPECT_EQ(Dsp.Mult[0], 0.25);
  EXPECT_EQ(Dsp.Fsr, 1.0);
  EXPECT_STREQ(Dsp.TFlnm[0], L"keep.bin");
  EXPECT_FALSE(std::filesystem::exists("gone.VXW"));
}

TEST(WorkFileVxwName, ReplacesTheExtensionOfTheFilePart) {
  const std::pair<const wchar_t *, const wchar_t *> cases[] = {
      {L"scan.WKF", L"scan.VXW"},
      {L"scan", L"scan.VXW"},
      {L"a.b.WK", L"a.b.VXW"},
      {L"run.d/scan", L"run.d/scan.VXW"},
  };
  for (auto &c : cases) {
    TCHAR out[200];
    ASSERT_TRUE(WorkFileVxwName(c.first, out));
    EXPECT_STREQ(out, c.second);
  }
}

}  // namespace
