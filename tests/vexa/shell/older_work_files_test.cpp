// Older working files: ".WKF" of both channel forms and ".WK" become ".VXW"
// files that read back with what the old file held; the old file goes, the
// name follows; an existing ".VXW" is replaced only when the user agrees;
// overlong names are refused; the choice by name reaches the converters.
#include "vexa/shell/older_work_files.h"

#include <filesystem>
#include <string>

#include "support/file_size_limit.h"
#include "support/special_files.h"
#include "vexa/records/debug.h"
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

// SetUp calls WorkFileOlderConnect and fills all nine channels with keep.bin, 7 and 3 and every
// set's LS_NumLWs with 1, marker values that show whether a read replaced a field or left it.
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
  // The conversion deletes the old file and points Dsp.Dir_WkFlnm at the new one.
  EXPECT_FALSE(std::filesystem::exists("run.WKF"));
  ASSERT_TRUE(std::filesystem::exists("run.VXW"));
  EXPECT_STREQ(Dsp.Dir_WkFlnm, L"run.VXW");
  EXPECT_TRUE(StatusSeen(L"3:CONVERTED FROM VOSK WORK FILE < v4.0"));
  ExpectFirstSixChannels();
  // Channels 6 to 8, absent from the six-channel form, get fixed names with multiplier 0.25,
  // offset 0 and Dig_Stat 0 in place of the keep.bin markers.
  const wchar_t *fixed[3] = {L"Ramp", L"Error", L"Pmt1"};
  for (int c = 6; c < 9; c++) {
    EXPECT_STREQ(Dsp.TFlnm[c], fixed[c - 6]);
    EXPECT_EQ(Dsp.Mult[c], 0.25);
    EXPECT_EQ(Dsp.OffSet[c], 0.0);
    EXPECT_EQ(Dsp.Dig_Stat[c], 0);
  }
  // The population model, which the new file does not carry.
  EXPECT_STREQ(Sim.Pop_PmpPow_TFlnm, L"irpow2");
  // The power line reads as name and multiplier pairs, irpow2 0.0018, expow2 0.0025 and uvpow2
  // 0.007; the extra word of the six-channel form does not stop the read.
  EXPECT_DOUBLE_EQ(Sim.Pop_PhsPow_Mult, 0.0025);
  EXPECT_STREQ(Sim.Pop_PrbPow_TFlnm, L"uvpow2");
  // The first tail line after the comment gives the database name, set 0's DB name, a set 0
  // calibration name and the integration file; "ohlbl.dat odlbl.dat OHx ODx" gives the label
  // files, then the label texts of sets 0 and 1.
  EXPECT_STREQ(Sim.Pop_DataBase_TFlnm, L"oh001.dat");
  EXPECT_STREQ(Sim.Pop_DB_TFlnm[0], L"oh01.dat");
  EXPECT_STREQ(Sim.Pop_Cal_TFlnm[0], L"ohcal1.dat") << "the second name of set 0 stays";
  EXPECT_STREQ(Sim.Pop_Cal_TFlnm[1], L"odcal1.dat");
  EXPECT_STREQ(Sim.Pop_IntgInt_TFlnm, L"out2.int");
  EXPECT_STREQ(Sim.Pop_Lbl_TFlnm[1], L"odlbl.dat");
  EXPECT_STREQ(Sim.Pop_Lbl_TStr[0], L"OHx");
  EXPECT_FLOAT_EQ(Sim.LS_Temper[0], 310.0f);
  EXPECT_FLOAT_EQ(Sim.LS_Temper[1], 77.0f);
  // The comment line and the simulation names are written into the .VXW text, not only kept in the
  // records.
  std::string vxw = ReadText("run.VXW");
  EXPECT_NE(vxw.find("OH A-X band, 282 nm\n"), std::string::npos);
  EXPECT_NE(vxw.find(" simA "), std::string::npos);
  ASSERT_TRUE(ReadBack());
  ExpectFirstSixChannels();
  EXPECT_STREQ(Dsp.TFlnm[7], L"Error");
  // The comment read back keeps its trailing newline.
  EXPECT_STREQ(Dsp.Comment_TStr, L"OH A-X band, 282 nm\n");
}

TEST_F(OlderWorkFiles, NineChannelWkfReadsChannel6FromTheLineAfterChannel5) {
  // In the nine-channel form channels 6 to 8 come from the file rows, replacing the keep.bin
  // markers.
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
  // IDNO answers the replace question: WorkFileRead still returns TRUE, but both files stay as
  // they were and no record changes.
  boxes_->Queue(IDNO);
  ASSERT_TRUE(WorkFileRead());
  EXPECT_TRUE(BoxSeen(L"WORKING FILE [run.VXW] ALREADY EXISTS\n\nREPLACE IT BY THE CONVERSION OF [run.WKF] [YES] | "
                      L"ABORT [NO]?"));
  EXPECT_TRUE(BoxSeen(L"WORKING FILE [run.WKF] NOT CONVERTED\n\nUSING DEFAULT VALUES"));
  EXPECT_EQ(ReadText("run.VXW"), "earlier work\n");
  EXPECT_TRUE(std::filesystem::exists("run.WKF"));
  EXPECT_STREQ(Dsp.TFlnm[0], L"keep.bin") << "nothing read before the answer";
  // IDYES lets the conversion replace run.VXW and delete run.WKF.
  boxes_->Queue(IDYES);
  wcscpy(Dsp.Dir_WkFlnm, L"run.WKF");
  ASSERT_TRUE(WorkFileReadVoskOld());
  EXPECT_FALSE(std::filesystem::exists("run.WKF"));
  ASSERT_TRUE(ReadBack());
  ExpectFirstSixChannels();
}

// A good ".WKF" whose conversion cannot be written (a full disk) is kept,
// and the message says that the conversion could not be written, not that
// its fields are corrupt; one that is no regular file is named as such.
TEST_F(OlderWorkFiles, FailuresNameTheirRealCause) {
  WriteText("run.WKF", kSixChannels);
  wcscpy(Dsp.Dir_WkFlnm, L"run.WKF");
  {
    // The limit object lives only in this block, so the checks after it run without the limit.
    FileSizeLimit full(16);
    ASSERT_TRUE(WorkFileRead());
  }
  EXPECT_TRUE(BoxSeen(L"WORKING FILE [run.WKF] NOT CONVERTED: ITS CONVERSION COULD NOT BE WRITTEN\n\n[run.WKF] IS "
                      L"KEPT\n\nUSING DEFAULT VALUES"));
  EXPECT_FALSE(BoxSeen(L"CORRUPTED FIELDS IN [run.WKF]\n\nUSING DEFAULT VALUES"));
  // WorkFileRead returned TRUE even so; the failure shows only through WorkFileLastReadOk.
  EXPECT_FALSE(WorkFileLastReadOk());
  EXPECT_EQ(ReadText("run.WKF"), kSixChannels);
  EXPECT_FALSE(std::filesystem::exists("run.VXW"));
  for (const SpecialCase &c : PresentNoRegularFiles()) {
    SCOPED_TRACE(c.what);
    // Whatever the previous kind left at odd.WKF is removed and the message records are cleared,
    // so each kind is checked on its own against its own fault text.
    std::filesystem::remove_all("odd.WKF");
    MakeSpecialFile(c.kind, "odd.WKF");
    boxes_->Clear();
    wcscpy(Dsp.Dir_WkFlnm, L"odd.WKF");
    ASSERT_TRUE(WorkFileRead());
    EXPECT_TRUE(BoxSeen(L"WORKING FILE [odd.WKF] CANNOT BE READ: " + std::wstring(c.fault) + L"\n\nUSING DEFAULT VALUES"));
    EXPECT_FALSE(std::filesystem::exists("odd.VXW"));
  }
}

TEST_F(OlderWorkFiles, WkSetsTheAxisAndDefaultsAndKeepsTheChannelNames) {
  // A .WK holds points per FSR and the FSR, then the start frequency; the words after it do not
  // stop the read.
  WriteText("scan.WK", "2500 150.5\n-42.25 anything after\n");
  wcscpy(Dsp.Dir_WkFlnm, L"scan.WK");
  ASSERT_TRUE(WorkFileRead());
  EXPECT_FALSE(std::filesystem::exists("scan.WK"));
  EXPECT_TRUE(StatusSeen(L"3:CONVERTED FROM QERN WORK FILE"));
  // Besides the axis, the conversion sets defaults such as the OD label of set 1 and a temperature
  // of 300.
  EXPECT_STREQ(Sim.Pop_Lbl_TStr[1], L"OD");
  EXPECT_FLOAT_EQ(Sim.LS_Temper[0], 300.0f);
  wcscpy(Dsp.Dir_WkFlnm, L"scan.VXW");
  // The multipliers are set to 99 before reading scan.VXW, so 0.25 coming back shows the new file
  // stores it, while the channel names stay keep.bin because the .WK holds none.
  for (int c = 0; c < 9; c++) Dsp.Mult[c] = 99;
  ASSERT_TRUE(WorkFileReadVoskNew());
  EXPECT_EQ(Dsp.Pts_FSR, 2500);
  EXPECT_EQ(Dsp.Fsr, 150.5);
  EXPECT_EQ(Dsp.Init_FrqAbs, -42.25);
  for (int c = 0; c < 9; c++) {
    EXPECT_EQ(Dsp.Mult[c], 0.25);
    EXPECT_STREQ(Dsp.TFlnm[c], L"keep.bin");
  }
  // A .WK conversion gives every set 10, where the .WKF fixtures give 12.
  for (int s = 0; s < 9; s++) EXPECT_EQ(Sim.LS_NumLWs[s], 10);
}

// The ".WK" conversion runs through WorkFileReadQern, whose entry and exit
// stand inside those of WorkFileReadDefault in the trace.
TEST_F(OlderWorkFiles, WkConversionTracesBothSteps) {
  WriteText("scan.WK", "2500 150.5\n-42.25\n");
  wcscpy(Dsp.Dir_WkFlnm, L"scan.WK");
  // The trace goes to a temporary file so its text can be searched below.
  FILE *fp = tmpfile();
  ASSERT_NE(fp, nullptr);
  FILE *old_fp = Debug.fp;
  const short old_area = Debug.Local;
  Debug.fp = fp;
  Debug.Local = 125;
  BOOL read = WorkFileRead();
  // Debug.fp and Debug.Local are restored before the first assertion, since a failed ASSERT
  // returns from the test and would leave them pointing at the temporary file.
  Debug.fp = old_fp;
  Debug.Local = old_area;
  ASSERT_TRUE(read);
  rewind(fp);
  std::string trace;
  for (int c; (c = fgetc(fp)) != EOF;) trace += (char)c;
  fclose(fp);
  // The four texts must occur in the order: enter default, enter .WK reader, exit .WK reader, exit
  // default, so the inner call nests in the outer one.
  size_t enter = trace.find("ENTER      WorkFileReadDefaul()"), qern = trace.find("ENTER      WorkFileReadQern()"),
         qern_exit = trace.find("EXIT       WorkFileReadQern()"), exit = trace.find("EXIT       WorkFileReadDefaul()");
  ASSERT_NE(enter, std::string::npos) << trace;
  ASSERT_NE(qern, std::string::npos) << trace;
  ASSERT_NE(qern_exit, std::string::npos) << trace;
  ASSERT_NE(exit, std::string::npos) << trace;
  EXPECT_LT(enter, qern);
  EXPECT_LT(qern, qern_exit);
  EXPECT_LT(qern_exit, exit);
}

TEST_F(OlderWorkFiles, WkThatDoesNotOpenChangesNothing) {
  Dsp.Fsr = 7.5;
  wcscpy(Dsp.Dir_WkFlnm, L"gone.WK");
  ASSERT_TRUE(WorkFileRead());
  // A missing .WK ends with ABORTING rather than default values, and WorkFileRead still returns
  // TRUE with every marker intact.
  EXPECT_TRUE(BoxSeen(L"WORKING FILE [gone.WK] CANNOT BE READ: DOES NOT EXIST\n\nABORTING"));
  EXPECT_EQ(Dsp.Mult[0], 7.0);
  EXPECT_EQ(Dsp.Fsr, 7.5);
  EXPECT_STREQ(Dsp.TFlnm[0], L"keep.bin");
  EXPECT_FALSE(std::filesystem::exists("gone.VXW"));
}

// Files that cannot be read: each is refused with a message naming what is
// wrong, and nothing changes: the records, the old file, no ".VXW".
TEST_F(OlderWorkFiles, UnreadableFilesAreRefusedAndChangeNothing) {
  struct Case {
    const char *what;
    const char *name;
    std::string text;
    const wchar_t *fault;
  };
  // Each derived input changes one field of a fixture: cutting at "-1 3" ends the file before set
  // 0's associated channel; the 9 characters "ch7.dat 4" become "ch7.dat nan"; 250 n's replace
  // "ch3.dat", over the 199-character limit, and the message shows the first 40 and "..."; "-1 12"
  // puts set 1 at 12, outside -1 to 9.
  std::string truncated = kSixChannels;
  truncated.resize(truncated.find("-1 3"));
  std::string nan_scalar = kNineChannels;
  nan_scalar.replace(nan_scalar.find("ch7.dat 4"), 9, "ch7.dat nan");
  std::string long_name = kSixChannels;
  long_name.replace(long_name.find("ch3.dat"), 7, std::string(250, 'n'));
  std::string bad_assoc = kSixChannels;
  bad_assoc.replace(bad_assoc.find("-1 3"), 4, "-1 12");
  // "3000" becomes -2147483648, below the allowed 0, and the 12 characters "ch1.dat 0.25" gain a
  // trailing x.
  std::string bad_pts = kSixChannels;
  bad_pts.replace(bad_pts.find("3000 29979"), 4, "-2147483648");
  std::string word_scalar = kSixChannels;
  word_scalar.replace(word_scalar.find("ch1.dat 0.25"), 12, "ch1.dat 0.25x");
  // Words are read across line ends: in the text of another kind, "this" is the first word, "is
  // not" the date and time, "a" the channel 0 name and "working" its scalar, which the message
  // names.
  const std::vector<Case> cases = {
      {"an empty .WKF", "run.WKF", "", L"THE FIRST WORD IS MISSING: THE FILE ENDS BEFORE IT"},
      {"a truncated .WKF", "run.WKF", truncated, L"SET 0 ASSOCIATED CHANNEL IS MISSING: THE FILE ENDS BEFORE IT"},
      {"garbage", "run.WKF", "\x01\x02garbage\xff\n", L"DATE IS MISSING"},
      {"text of another kind", "run.WKF", "this is not a working file at all\n", L"CHANNEL 0 SCALAR [working] IS NOT A FINITE"},
      {"a NaN scalar", "run.WKF", nan_scalar, L"CHANNEL 7 SCALAR [nan] IS NOT A FINITE NUMBER"},
      {"a scalar with a letter", "run.WKF", word_scalar, L"CHANNEL 1 SCALAR [0.25x] IS NOT A FINITE NUMBER"},
      {"an overlong name", "run.WKF", long_name, L"CHANNEL 3 FILE NAME [nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...] IS "
                                                 L"LONGER THAN [199] CHARACTERS"},
      {"an associated channel of 12", "run.WKF", bad_assoc,
       L"SET 1 ASSOCIATED CHANNEL [12] IS NOT A WHOLE NUMBER FROM [-1] TO [9]"},
      {"a negative points per FSR", "run.WKF", bad_pts,
       L"POINTS PER FSR [-2147483648] IS NOT A WHOLE NUMBER FROM [0] TO [2147483647]"},
      {"an empty .WK", "scan.WK", "", L"POINTS PER FSR IS MISSING: THE FILE ENDS BEFORE IT"},
      {"a .WK without the start frequency", "scan.WK", "2500 150.5\n", L"START FREQUENCY IS MISSING"},
      {"a .WK of words", "scan.WK", "points fsr start\n", L"POINTS PER FSR [points] IS NOT A WHOLE NUMBER"},
      {"a .WK with -2147483648 points", "scan.WK", "-2147483648 1 0\n",
       L"POINTS PER FSR [-2147483648] IS NOT A WHOLE NUMBER FROM [0] TO [2147483647]"},
      {"a .WK with an infinite FSR", "scan.WK", "2500 inf 0\n", L"FSR [inf] IS NOT A FINITE NUMBER"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The working directory is emptied and the markers reset before each case, so no file or value
    // from an earlier case can make it pass.
    for (auto &e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    boxes_->Clear();
    Dsp.Pts_FSR = 777;
    Dsp.Fsr = 7.5;
    Dsp.Init_FrqAbs = 3.25;
    wcscpy(Dsp.Comment_TStr, L"earlier comment");
    wcscpy(Sim.Pop_Lbl_TStr[0], L"earlier label");
    WriteText(c.name, c.text);
    const std::wstring name = PlatformFromUtf8(c.name);
    wcscpy(Dsp.Dir_WkFlnm, name.c_str());
    ASSERT_TRUE(WorkFileRead());
    bool named = false;
    // A box text only has to contain the fault text, so an expected fault may be the start of a
    // message, such as DATE IS MISSING.
    for (auto &b : boxes_->Boxes()) named |= b.text.find(c.fault) != std::wstring::npos;
    EXPECT_TRUE(named);
    EXPECT_TRUE(BoxSeen(L"CORRUPTED FIELDS IN [" + name + L"]\n\n" +
                        (name.back() == L'F' ? L"USING DEFAULT VALUES" : L"ABORTING")));
    EXPECT_EQ(ReadText(c.name), c.text) << "the old file stays";
    // The name up to its first dot plus .VXW: run.VXW or scan.VXW.
    EXPECT_FALSE(std::filesystem::exists(name.substr(0, name.find(L'.')) + L".VXW"));
    EXPECT_STREQ(Dsp.Dir_WkFlnm, name.c_str());
    EXPECT_STREQ(Dsp.TFlnm[0], L"keep.bin");
    EXPECT_EQ(Dsp.Mult[0], 7.0);
    EXPECT_EQ(Dsp.Pts_FSR, 777);
    EXPECT_EQ(Dsp.Fsr, 7.5);
    EXPECT_EQ(Dsp.Init_FrqAbs, 3.25);
    EXPECT_STREQ(Dsp.Comment_TStr, L"earlier comment");
    EXPECT_STREQ(Sim.Pop_Lbl_TStr[0], L"earlier label");
    // LS_NumLWs keeps SetUp's 1, where a finished .WKF read sets 12 and a .WK read sets 10.
    EXPECT_EQ(Sim.LS_NumLWs[4], 1);
  }
}

TEST_F(OlderWorkFiles, AFailedWriteKeepsTheOldFileAndTheRecords) {
  WriteText("run.WKF", kSixChannels);
  std::filesystem::create_directory("run.VXW");  // a folder where the new file belongs
  wcscpy(Dsp.Dir_WkFlnm, L"run.WKF");
  Dsp.Pts_FSR = 777;
  // Writing over the folder fails, so WorkFileReadVoskOld returns FALSE, and the name and records
  // show the conversion was not applied.
  EXPECT_FALSE(WorkFileReadVoskOld());
  EXPECT_TRUE(std::filesystem::exists("run.WKF"));
  EXPECT_STREQ(Dsp.Dir_WkFlnm, L"run.WKF");
  EXPECT_STREQ(Dsp.TFlnm[0], L"keep.bin");
  EXPECT_EQ(Dsp.Pts_FSR, 777);
}

TEST(WorkFileVxwName, ReplacesTheExtensionOfTheFilePart) {
  // Only the extension of the last path part is replaced: a name without one gains .VXW, a.b.WK
  // keeps a.b, and the dot in run.d is not taken for an extension.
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
