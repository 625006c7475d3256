// Working files of the acquisition computer: the NEW layout ("wk." names)
// and the OLD one ("wk-"), with small raw 16-bit channel files. The markers
// go to "Mks" (written only once their count is accepted), the raw channels
// become float and linearized channels, the squared one ends as channel 8 at
// a thousandth of its scale, "RED" gives a negative FSR, and the new ".VXW"
// carries the result.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/records/cnl.h"
#include "vexa/shell/older_work_files.h"
#include "vexa/shell/working_file.h"
#include "workset_fixture.h"

namespace {

// Big-endian 16-bit samples, as the acquisition computer writes them.
void WriteRaw(const std::string &name, const std::vector<int16_t> &v) {
  // Each sample goes out high byte first; casting to uint16_t before shifting keeps the bits of a
  // negative sample, so -2 (0xFFFE) becomes the bytes FF then FE.
  std::vector<unsigned char> b;
  for (int16_t s : v) {
    b.push_back((unsigned char)((uint16_t)s >> 8));
    b.push_back((unsigned char)((uint16_t)s & 0xFF));
  }
  TempDir::WriteBytes(name, b);
}

// Values repeat scale*1 up to scale*100 every 100 samples, so sample 7 is scale*8. With scale 100
// the largest value is 10000, which still fits int16_t.
std::vector<int16_t> Ramp(int n, int scale) {
  std::vector<int16_t> v;
  for (int i = 0; i < n; i++) v.push_back((int16_t)(scale * (1 + i % 100)));
  return v;
}

// The stated count goes into the MARKERS line and the direction into SCAN DIRECTION. The positions
// follow the LIST line, one per line. RAW SIZES of 5000 match the 5000-sample raw files the
// fixture writes, and raw2 and raw3 are never created.
std::string NewLayout(long stated, const std::string &direction, const std::string &markers) {
  return "WORKING FILE OF SCAN 12 =\n"
         "RAW FILES = raw0 raw1 raw2 raw3\n"
         "RAW SIZES = 5000 5000 0 0\n"
         "ITM1 FILES = raw0.itm raw1.itm none none MAX\n"
         "ITM1 SIZES = 500 400 0 0\n"
         "OMNI FILES = raw0.omn none none none AVE\n"
         "OMNI SIZES = 50 0 0 0\n"
         "SQUARE = NO YES NO NO\n"
         "SCALARS = 2.0 4.0 1.0 1.0\n"
         "OFFSETS = 0.5 0.5 0.5 0.5\n"
         "OPERATOR = dd\n"
         "DATE = 1-2-1990\n"
         "ABS FREQ = 17500.25\n"
         "A = 1.0 2\n"
         "B = 3.0 4\n"
         "C = x\n"
         "SCAN DIRECTION = " + direction + "\n"
         "D = y\n"
         "FSR = 250.0\n"
         "MARKERS = " + std::to_string(stated) + "\n"
         "LIMITS = 1000 to 4000\n"
         "E = 0.5\n"
         "LIST = MARKER POSITIONS IN POINTS\n" + markers;
}

// Shares one set of scripted message-box answers across tests, and gives each test the same raw
// and overview files.
class MassComp : public WorksetTest {
 protected:
  void SetUp() override {
    WorksetTest::SetUp();
    WorkFileOlderConnect();
    // The earlier handler is kept so TearDown can put it back. Answers and Asked are
    // function-local statics that outlive each test, so they are emptied here.
    previous_ = SetMessageBoxHandler(&MassComp::Answer);
    Answers().clear();
    Asked().clear();
    // Marker index and every channel size start at 0, so a 0 checked later comes from the
    // conversion and not from an earlier test.
    Cnl.L_Fin_Mk = 0;
    Win.Page_Pixels = 500;
    for (int v = 0; v < 4; v++)
      for (int c = 0; c < 10; c++) Dsp.Fl_Sz[v][c] = 0;
    WriteRaw("raw0", Ramp(5000, 3));
    WriteRaw("raw1", Ramp(5000, 100));
    // 1000 and 800 bytes give 500 and 400 two-byte values, matching the ITM1 SIZES line of
    // NewLayout.
    TempDir::WriteBytes("raw0.itm", std::vector<unsigned char>(1000, 0));
    TempDir::WriteBytes("raw1.itm", std::vector<unsigned char>(800, 0));
    // An overview file of zero bytes lets a test check that empty counts the same as missing.
    TempDir::WriteBytes("raw0.omn", {});
  }
  void TearDown() override {
    SetMessageBoxHandler(previous_);
    WorksetTest::TearDown();
  }
  // Questions are answered by the start of their text; other boxes get OK.
  static std::map<std::wstring, int> &Answers() {
    static std::map<std::wstring, int> a;
    return a;
  }
  static std::vector<std::wstring> &Asked() {
    static std::vector<std::wstring> t;
    return t;
  }
  // Every text is recorded before matching, so tests can also check boxes that only inform.
  // rfind(prefix, 0) == 0 is a starts-with test.
  static int Answer(HWND, const TCHAR *text, const TCHAR *, UINT) {
    Asked().push_back(text);
    for (auto &a : Answers())
      if (std::wstring(text).rfind(a.first, 0) == 0) return a.second;
    return IDOK;
  }
  static bool WasAsked(const std::wstring &start) {
    for (auto &t : Asked())
      if (t.rfind(start, 0) == 0) return true;
    return false;
  }
  MessageBoxHandler previous_ = nullptr;
};

// Four stated positions and four given, so no count question should appear.
TEST_F(MassComp, NewLayoutConvertsLinearizesAndMovesTheSquaredChannelTo8) {
  WriteText("wk.scan12", NewLayout(4, "RED", "1000\n2000\n3000\n4000\n"));
  Answers()[L"CONVERT FROM (NEW) MASSCOMP"] = IDYES;
  wcscpy(Dsp.Dir_WkFlnm, L"wk.scan12");
  ASSERT_TRUE(WorkFileRead());
  EXPECT_FALSE(WasAsked(L"INCORRECT MARKER COUNT"));
  EXPECT_EQ(ReadText("Mks"), "1000\n2000\n3000\n4000\n");
  // With positions 1000 to 4000 at indexes 0 to 3, the last index is 3.
  EXPECT_EQ(Cnl.L_Fin_Mk, 3) << "index of the upper position";
  // The spacing is (4000 - 1000) / 3 = 1000, which also becomes Pts_FSR.
  EXPECT_EQ(Cnl.C_Ave_Dif, 1000);
  EXPECT_TRUE(std::filesystem::exists("wk.scan12")) << "the acquisition computer's file stays";
  EXPECT_STREQ(Dsp.Dir_WkFlnm, L"scan12.VXW");
  ASSERT_TRUE(std::filesystem::exists("scan12.VXW"));
  EXPECT_TRUE(StatusSeen(L"3:DRAV WORKING FILE CONVERTED"));
  EXPECT_EQ(Dsp.Init_FrqAbs, 17500.25);
  EXPECT_EQ(Dsp.Fsr, -250.0);
  EXPECT_EQ(Dsp.Pts_FSR, 1000);
  // Raw channel 0: floats at 20/65536 per count, linearized into 4.
  EXPECT_STREQ(Dsp.TFlnm[0], L"raw0F");
  std::vector<float> f0 = TempDir::ReadFloats("raw0F");
  ASSERT_EQ(f0.size(), 5000u);
  // Sample 7 is 3 * 8 = 24 counts, scaled by 20/65536 per count.
  EXPECT_FLOAT_EQ(f0[7], 3 * 8 * 20.0f / 65536.0f);
  EXPECT_STREQ(Dsp.TFlnm[4], L"raw0FL");
  EXPECT_EQ(Dsp.Fl_Sz[3][4], TempDir::ReadFloats("raw0FL").size());
  EXPECT_EQ(Dsp.Mult[4], 2.0);
  EXPECT_EQ(Dsp.OffSet[0], 0.0) << "offsets are read and dropped";
  EXPECT_EQ(Dsp.Fl_Sz[1][4], 500u);
  EXPECT_EQ(Dsp.Fl_Sz[0][4], 0u) << "an empty overview file counts as missing";
  EXPECT_TRUE(Dsp.Dsp_Stat[4]);
  // Raw channel 1 is squared: its linearized copy is channel 8.
  std::vector<float> f1 = TempDir::ReadFloats("raw1F");
  ASSERT_EQ(f1.size(), 5000u);
  // The squared channel's sample 7 is 800 counts, and (800 * 800) >> 10 = 640000 >> 10 = 625.
  EXPECT_EQ(f1[7], (float)((800LL * 800LL) >> 10));
  EXPECT_STREQ(Dsp.TFlnm[8], L"raw1FL");
  EXPECT_STREQ(Dsp.TFlnm[5], L"Nothing");
  // The SCALARS entry 4.0 of the squared channel is divided by 1000.
  EXPECT_DOUBLE_EQ(Dsp.Mult[8], 4.0 / 1000);
  EXPECT_EQ(Dsp.Mult[5], 1.0);
  EXPECT_EQ(Dsp.Fl_Sz[1][8], 400u);
  EXPECT_EQ(Dsp.Fl_Sz[1][5], 0u);
  EXPECT_TRUE(Dsp.Dsp_Stat[8]);
  EXPECT_FALSE(Dsp.Dsp_Stat[5]);
  EXPECT_EQ(Win.Act_ChnNo, 8);
  // Missing raw channels and their linearized slots.
  for (int c : {2, 3, 6, 7}) EXPECT_STREQ(Dsp.TFlnm[c], L"Nothing") << c;
  // The new working file holds the result.
  Dsp.Fsr = 0;
  wcscpy(Dsp.TFlnm[8], L"x");
  ASSERT_TRUE(WorkFileReadVoskNew());
  EXPECT_EQ(Dsp.Fsr, -250.0);
  EXPECT_STREQ(Dsp.TFlnm[8], L"raw1FL");
}

TEST_F(MassComp, WrongMarkerCountIsAskedAndNoKeepsTheOldMarkerFile) {
  // A marker file that is already present shows whether a refused conversion leaves it untouched.
  WriteText("Mks", "17\n");
  WriteText("wk.scan12", NewLayout(4, "BLUE", "1000\n2000\n3000\n4000\n5000\n6000\n"));
  Answers()[L"CONVERT FROM (NEW) MASSCOMP"] = IDYES;
  // Six positions are listed against a stated 4. Answering NO to the count question must abort the
  // whole conversion.
  Answers()[L"INCORRECT MARKER COUNT"] = IDNO;
  wcscpy(Dsp.Dir_WkFlnm, L"wk.scan12");
  ASSERT_TRUE(WorkFileRead());
  EXPECT_TRUE(WasAsked(L"INCORRECT MARKER COUNT IN WK FILE\n\nWF=[4] != ACTUAL=[5]\n\nCONTINUE [YES] | ABORT [NO]?"))
      << "stated + 1 positions are read at most";
  EXPECT_TRUE(WasAsked(L"WORKING FILE [wk.scan12] NOT CONVERTED\n\nABORTING"));
  EXPECT_EQ(ReadText("Mks"), "17\n");
  EXPECT_FALSE(std::filesystem::exists("scan12.VXW"));
  // No file whose name starts with "__mks" may be left behind after the abort.
  for (auto &e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().rfind("__mks", 0), std::string::npos);
}

TEST_F(MassComp, DecliningTheConversionOrTheReplaceChangesNothing) {
  WriteText("wk.scan12", NewLayout(4, "BLUE", "1000\n2000\n3000\n4000\n"));
  WriteText("Mks", "17\n");
  WriteText("scan12.VXW", "earlier work\n");
  // The first round declines the conversion question. The second accepts it but declines replacing
  // the existing scan12.VXW written above.
  for (const wchar_t *declined : {L"CONVERT FROM (NEW) MASSCOMP", L"WORKING FILE [scan12.VXW] ALREADY EXISTS"}) {
    // The answers are static, so each round starts again from only the two it needs.
    Answers().clear();
    Answers()[L"CONVERT FROM (NEW) MASSCOMP"] = IDYES;
    Answers()[declined] = IDNO;
    wcscpy(Dsp.Dir_WkFlnm, L"wk.scan12");
    // WorkFileReadMassComp is called directly and is expected to return false on either refusal.
    EXPECT_FALSE(WorkFileReadMassComp());
    EXPECT_TRUE(WasAsked(declined));
    EXPECT_EQ(ReadText("Mks"), "17\n");
    EXPECT_EQ(ReadText("scan12.VXW"), "earlier work\n");
    EXPECT_FALSE(std::filesystem::exists("raw0F"));
  }
}

// Sections are numbered lines ending in "stop". Section 2 lists six names, of which only the first
// four become channels, so extra2 must appear in none. Section 6's fourth and fifth values are the
// start frequency and FSR.
TEST_F(MassComp, OldLayoutTakesFourNamesAndCountsOnlyNonZeroMarkers) {
  WriteRaw("pmt", Ramp(5000, 50));
  WriteText("wk-scan7",
            "1 header words stop\n"
            "2 raw0 raw1 pmt extra1 extra2 extra3 stop\n"
            "3 0 1000 2000 3000 4000 stop\n"
            "4 x y stop\n"
            "5 stop\n"
            "6 1 2 3.5 12345.5 250.0 more words stop\n");
  // Removing raw1 makes channel 1 missing even though section 2 names it.
  std::filesystem::remove("raw1");
  Answers()[L"CONVERT FROM (OLD) MASSCOMP"] = IDYES;
  wcscpy(Dsp.Dir_WkFlnm, L"wk-scan7");
  ASSERT_TRUE(WorkFileRead());
  EXPECT_FALSE(WasAsked(L"INCORRECT MARKER COUNT")) << "four non-zero positions";
  EXPECT_EQ(ReadText("Mks"), "0\n1000\n2000\n3000\n4000\n") << "the 0 is written, not counted";
  EXPECT_STREQ(Dsp.Dir_WkFlnm, L"scan7.VXW");
  EXPECT_EQ(Dsp.Init_FrqAbs, 12345.5);
  // No direction is given here, and the FSR is expected to stay positive.
  EXPECT_EQ(Dsp.Fsr, 250.0);
  EXPECT_STREQ(Dsp.TFlnm[0], L"raw0F");
  EXPECT_STREQ(Dsp.TFlnm[1], L"Nothing");
  EXPECT_STREQ(Dsp.TFlnm[3], L"Nothing") << "extra1 does not exist";
  EXPECT_STREQ(Dsp.TFlnm[8], L"pmtFL") << "the channel named pmt is squared";
  EXPECT_DOUBLE_EQ(Dsp.Mult[8], 0.25 / 1000);
  EXPECT_EQ(Win.Act_ChnNo, 8);
  for (int c = 4; c < 9; c++) EXPECT_EQ(Dsp.TFlnm[c] == std::wstring(L"extra2"), false);
}

// Markers that give no spacing (all 0) are refused before anything is
// written: re-converting over an earlier good conversion keeps its ".VXW"
// (1000 points per FSR), its float and linearized files and "Mks"; in a
// fresh folder no "raw0F" or "Mks" is left. The run says why and fails.
TEST_F(MassComp, MarkersWithoutSpacingReplaceNothing) {
  Answers()[L"CONVERT FROM (NEW) MASSCOMP"] = IDYES;
  Answers()[L"WORKING FILE [scan12.VXW] ALREADY EXISTS"] = IDYES;
  WriteText("wk.scan12", NewLayout(4, "BLUE", "1000\n2000\n3000\n4000\n"));
  wcscpy(Dsp.Dir_WkFlnm, L"wk.scan12");
  ASSERT_TRUE(WorkFileRead());
  ASSERT_EQ(Dsp.Pts_FSR, 1000);
  const std::vector<std::string> kept = {"scan12.VXW", "Mks", "raw0F", "raw0FL", "raw1F", "raw1FL"};
  std::map<std::string, std::vector<unsigned char>> before;
  for (const std::string &f : kept) before[f] = TempDir::ReadBytes(f);
  // The first round re-converts over the earlier result. The second removes every kept file first,
  // so it checks that none is created.
  for (bool fresh : {false, true}) {
    SCOPED_TRACE(fresh ? "fresh folder" : "over an earlier conversion");
    if (fresh)
      for (const std::string &f : kept) std::filesystem::remove(f);
    Asked().clear();
    WriteText("wk.scan12", NewLayout(4, "BLUE", "0\n0\n0\n0\n"));
    wcscpy(Dsp.Dir_WkFlnm, L"wk.scan12");
    // WorkFileRead still returns true; the refusal shows only through WorkFileLastReadOk and the
    // message.
    EXPECT_TRUE(WorkFileRead());
    EXPECT_FALSE(WorkFileLastReadOk());
    EXPECT_TRUE(WasAsked(L"WorkFileReadMassComp()\n\nTHE MARKER POSITIONS OF [wk.scan12] GIVE A MARKER SPACING OF [0] "
                         L"POINTS (LARGEST [0])\n\nNO FREQUENCY AXIS CAN BE MADE: NOTHING CHANGED"));
    // Zero positions count as a spacing fault, not as undefined markers.
    EXPECT_FALSE(WasAsked(L"MARKER POSITIONS NOT DEFINED"));
    for (const std::string &f : kept) {
      if (fresh)
        EXPECT_FALSE(std::filesystem::exists(f)) << f;
      else
        EXPECT_EQ(TempDir::ReadBytes(f), before[f]) << f;
    }
    for (auto &e : std::filesystem::directory_iterator("."))
      EXPECT_EQ(e.path().filename().string().rfind("__mks", 0), std::string::npos);
  }
}

// Files that cannot be read are refused with a message naming the fault;
// nothing changes: no "Mks", no converted channel, no ".VXW", the records.
TEST_F(MassComp, UnreadableFilesAreRefusedAndChangeNothing) {
  // The what field labels the trace, and name and text are the file written. The fault text must
  // appear inside some recorded message, not necessarily at its start.
  struct Case {
    const char *what;
    const char *name;
    std::string text;
    const wchar_t *fault;
  };
  std::string good = NewLayout(4, "BLUE", "1000\n2000\n3000\n4000\n");
  // Cutting at "FSR =" removes the FSR line. It is field 19 when counting the heading line as
  // field 1 through the D line as field 18.
  std::string truncated = good.substr(0, good.find("FSR ="));
  std::string bad_size = good;
  // The 13 characters "5000 5000 0 0" are replaced so the second raw size is -5. Sizes are
  // numbered from 0, hence "SIZE 1".
  bad_size.replace(bad_size.find("5000 5000 0 0"), 13, "5000 -5 0 0");
  std::string nan_freq = good;
  // The 8 characters of "17500.25" become "nan".
  nan_freq.replace(nan_freq.find("17500.25"), 8, "nan");
  std::string fraction = NewLayout(4, "BLUE", "1000\n2000.5\n3000\n4000\n");
  // The garbage text is two adjacent literals because 'E' is a hex digit, and "\x7fELF" would run
  // it into the escape.
  const std::vector<Case> cases = {
      {"an empty NEW file", "wk.scan12", "", L"FIELD 1 IS MISSING: THE FILE ENDS BEFORE ITS \"=\""},
      {"a NEW file cut before the FSR", "wk.scan12", truncated, L"FIELD 19 IS MISSING"},
      {"a negative raw size", "wk.scan12", bad_size, L"RAW FILE SIZE 1 [-5] IS NOT A WHOLE NUMBER FROM [0]"},
      {"a NaN start frequency", "wk.scan12", nan_freq, L"START FREQUENCY [nan] IS NOT A FINITE NUMBER"},
      {"an unknown scan direction", "wk.scan12", NewLayout(4, "GREEN", "1000\n"),
       L"SCAN DIRECTION [GREEN] IS NEITHER \"BLUE\" NOR \"RED\""},
      {"a marker of 2000.5", "wk.scan12", fraction,
       L"MARKER POSITION [2000.5] IS NOT A MARKER POSITION (A WHOLE NUMBER FROM [0] TO [2147483647])"},
      {"no marker list", "wk.scan12", good.substr(0, good.find("POSITIONS")), L"THE WORD \"POSITIONS\" IS MISSING"},
      {"an empty OLD file", "wk-scan7", "", L"SECTION 2 (THE CHANNEL FILE NAMES) IS MISSING"},
      {"an OLD file without its axis", "wk-scan7", "2 raw0 raw1 stop\n3 1000 2000 stop\n",
       L"SECTION 6 (THE FREQUENCY AXIS) IS MISSING"},
      {"an OLD file cut inside a section", "wk-scan7", "2 raw0 raw1 stop\n3 1000 2000\n",
       L"SECTION 3 DOES NOT END WITH \"stop\""},
      {"an OLD section number of 9", "wk-scan7", "9 stop\n", L"SECTION NUMBER [9] IS NOT ONE OF 1 TO 6"},
      {"garbage", "wk-scan7", "\x7f" "ELF\x02\x01\n", L"SECTION NUMBER [\x7f" L"ELF"},
      {"an OLD marker of 100.7", "wk-scan7", "2 raw0 stop\n3 100.7 stop\n6 1 2 3 4 5 stop\n",
       L"MARKER POSITION [100.7] IS NOT A MARKER POSITION"},
      {"an OLD axis of words", "wk-scan7", "2 raw0 stop\n6 1 2 3 start fsr stop\n",
       L"VALUE 4 [start] OF SECTION 6 IS NOT A FINITE NUMBER"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Asked().clear();
    Answers().clear();
    // One prefix answers both the NEW and the OLD conversion question.
    Answers()[L"CONVERT FROM"] = IDYES;
    WriteText("Mks", "17\n");
    WriteText(c.name, c.text);
    // Sentinel names and values in every channel and record show that a refused file changes none
    // of them.
    for (int ch = 0; ch < 9; ch++) wcscpy(Dsp.TFlnm[ch], L"keep.bin");
    Dsp.Init_FrqAbs = 3.25;
    Dsp.Fsr = 7.5;
    Dsp.Mult[0] = 7.0;
    const std::wstring name = PlatformFromUtf8(c.name);
    wcscpy(Dsp.Dir_WkFlnm, name.c_str());
    // A refused file still makes WorkFileRead return true.
    ASSERT_TRUE(WorkFileRead());
    bool named = false;
    for (auto &t : Asked()) named |= t.find(c.fault) != std::wstring::npos;
    EXPECT_TRUE(named);
    EXPECT_TRUE(WasAsked(L"CORRUPTED FIELDS IN [" + name + L"]\n\nABORTING"));
    EXPECT_EQ(ReadText("Mks"), "17\n");
    // The working file itself is left as written.
    EXPECT_EQ(ReadText(c.name), c.text);
    EXPECT_FALSE(std::filesystem::exists("scan12.VXW"));
    EXPECT_FALSE(std::filesystem::exists("scan7.VXW"));
    EXPECT_FALSE(std::filesystem::exists("raw0F"));
    EXPECT_STREQ(Dsp.TFlnm[0], L"keep.bin");
    EXPECT_EQ(Dsp.Init_FrqAbs, 3.25);
    EXPECT_EQ(Dsp.Fsr, 7.5);
    EXPECT_EQ(Dsp.Mult[0], 7.0);
    // The working-file name is not switched to a ".VXW" name when conversion is refused.
    EXPECT_STREQ(Dsp.Dir_WkFlnm, name.c_str());
  }
}

}  // namespace
