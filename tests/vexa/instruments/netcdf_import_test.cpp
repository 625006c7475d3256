// The netCDF import against fixtures written with the library: instrument
// kinds, the listing, epoch seconds, the lidar series (created and appended),
// the sensor series, the gas analyzer's delay shift and dry-air check, and
// the failures that end an import.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "instr_fixture.h"
#include "nc_fixtures.h"
#include "platform/msgbox.h"
#include "support/file_size_limit.h"
#include "support/special_files.h"
#include "vexa/instruments/netcdf_import.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"

namespace {

class NetCdfImportTest : public InstrTest {
protected:
  static int Import(const wchar_t *name) {
    std::wcsncpy(Cnv.NetCdf_TFlnm, name, 199);
    Mti.FuncThread_Stat[1] = TRUE;
    int r = NetCDFFileRead();
    EXPECT_FALSE(Mti.FuncThread_Stat[1]) << "slot flag left set";
    return r;
  }
  static int Count(const std::wstring &text, const std::wstring &part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) n++;
    return n;
  }
};

// The delay answer the input dialog gives (cancel when empty).
std::wstring delay_answer;
BOOL DelayDialog(void) {
  if (delay_answer.empty()) return FALSE;
  std::wcsncpy(Dsp.EditPostKill_InputStr, delay_answer.c_str(), 499);
  return TRUE;
}

TEST(NetCdfKindTest, BeginningOfTheNameInEitherSpelling) {
  struct Case {
    const wchar_t *name;
    int kind;
  } cases[] = {{L"GaGe_2015_a", 1}, {L"gage", 1},         {L"Gage_x", 0},        {L"VAISALA_1", 2},
               {L"vaisala", 2},     {L"Vaisala_2015", 0}, {L"PICARRO", 3},       {L"picarro_7", 3},
               {L"THORLABS_h", 4},  {L"thorlabs", 4},     {L"ThorLabs", 0},      {L"", 0},
               {L"GaG", 0},         {L"NetCDF", 0}};
  for (const Case &c : cases) EXPECT_EQ(NetCdfKind(c.name), c.kind) << std::string(c.name, c.name + wcslen(c.name));
}

double LidarValue(int r, int i, int ch) { return 0.1 * (i + 1) + 1000.0 * r + 7.3 * ch; }

TEST_F(NetCdfImportTest, LidarRecordsBecomeEpochSignalAndBackgroundSeries) {
  NcWriteLidar("GaGe_part0.nc", {1434000000.9, -0.5, 1434000002.0}, 25000, LidarValue);
  Answer({IDYES, IDNO});  // read the data; no matching
  EXPECT_EQ(Import(L"GaGe_part0"), TRUE);
  EXPECT_EQ(ReadBytes("GaGe_EpochTime.dat").size(), 12u);
  EXPECT_EQ(ReadLongs("GaGe_EpochTime.dat"), (std::vector<int32_t>{1434000000, 0, 1434000002}));
  for (auto [file, ch] : {std::pair{"SG100F", 0}, std::pair{"BG100F", 1}}) {
    std::vector<float> v = ReadFloats(file);
    ASSERT_EQ(ReadBytes(file).size(), 300000u) << file;
    for (int r = 0; r < 3; r++)
      for (int i = 0; i < 25000; i += 997) ASSERT_EQ(v[(size_t)(r * 25000 + i)], (float)LidarValue(r, i, ch)) << file;
    EXPECT_EQ(v.back(), (float)LidarValue(2, 24999, ch));
  }
  std::wstring msg = MsgWindow();
  EXPECT_NE(msg.find(L"TYPE=[GAGE]\n   FILE=[GaGe_part0.nc]\n      NUM DIM=[2]\n      NUM VAR=[3]"), std::wstring::npos);
  EXPECT_NE(msg.find(L"      [1] DIM NM=[range_bin]\n      [1] DIM SZ=[25000]\n"), std::wstring::npos);
  EXPECT_NE(msg.find(L"GAGE: EPOCH TIME FILE=[GaGe_EpochTime.dat] CREATED\n"), std::wstring::npos);
  EXPECT_NE(msg.find(L"GAGE: SIG FILE WRITTEN - SZ=[75000]\n"), std::wstring::npos);
  EXPECT_NE(msg.find(L"GAGE: BGK FILE WRITTEN - SZ=[75000]\n"), std::wstring::npos);
  // Ended without matching: no FINISH question, the message window stays.
  EXPECT_NE(msg_lines_.back(), L"<HIDE>");
  EXPECT_EQ(CountBoxes(L"Question", L"FINISH"), 0);
}

TEST_F(NetCdfImportTest, AppendedPartsFormOneSeriesAndAMissingSeriesStopsTheAppend) {
  NcWriteLidar("GaGe_a.nc", {10, 11}, 5, LidarValue);
  NcWriteLidar("GaGe_b.nc", {12, 13, 14}, 5, [](int r, int i, int ch) { return LidarValue(r + 2, i, ch); });
  Answer({IDYES, IDNO});
  ASSERT_EQ(Import(L"GaGe_a"), TRUE);
  Answer({IDYES, IDNO, IDNO});  // read; old files exist: append; no matching
  ASSERT_EQ(Import(L"GaGe_b"), TRUE);
  EXPECT_EQ(ReadLongs("GaGe_EpochTime.dat"), (std::vector<int32_t>{10, 11, 12, 13, 14}));
  std::vector<float> sg = ReadFloats("SG100F");
  ASSERT_EQ(sg.size(), 25u);
  for (int r = 0; r < 5; r++)
    for (int i = 0; i < 5; i++) EXPECT_EQ(sg[(size_t)(r * 5 + i)], (float)LidarValue(r, i, 0));
  EXPECT_NE(MsgWindow().find(L"GAGE: BKG FILE [BG100F] APPENDING\n"), std::wstring::npos);

  // With the signal series gone nothing is appended at all, not even the
  // epoch seconds, so the three series keep one length.
  std::filesystem::remove("SG100F");
  Answer({IDYES, IDNO});
  EXPECT_EQ(Import(L"GaGe_b"), FALSE);
  EXPECT_TRUE(SawText(L"NetCDFFileRead()\n\nFAILED TO APPEND TO BINARY FILE [SG100F]"));
  EXPECT_EQ(ReadLongs("GaGe_EpochTime.dat").size(), 5u);
  EXPECT_EQ(ReadFloats("BG100F").size(), 25u);

  // Overwrite starts the series anew.
  Answer({IDYES, IDYES, IDNO});
  EXPECT_EQ(Import(L"GaGe_a"), TRUE);
  EXPECT_EQ(ReadLongs("GaGe_EpochTime.dat"), (std::vector<int32_t>{10, 11}));
  EXPECT_EQ(ReadFloats("SG100F").size(), 10u);
}

// A lidar file without its background channel is refused before any series
// is touched: the older series keep their records, and none is made anew.
TEST_F(NetCdfImportTest, LidarFileWithoutBackgroundChangesNoSeries) {
  NcWriteLidar("gage_x.nc", {5, 6}, 4, LidarValue, false);
  Answer({IDYES});
  EXPECT_EQ(Import(L"gage_x"), FALSE);
  EXPECT_EQ(CountBoxes(L"Error", L"NetCDF Error: "), 1);
  EXPECT_FALSE(Exists("GaGe_EpochTime.dat"));
  EXPECT_FALSE(Exists("SG100F"));
  EXPECT_FALSE(Exists("BG100F"));
  NcWriteLidar("GaGe_old.nc", {1, 2}, 4, LidarValue);
  Answer({IDYES, IDNO});
  ASSERT_EQ(Import(L"GaGe_old"), TRUE);
  const std::vector<unsigned char> epoch = ReadBytes("GaGe_EpochTime.dat"), sg = ReadBytes("SG100F");
  // Refused before the question of overwriting or appending.
  Answer({IDYES});
  EXPECT_EQ(Import(L"gage_x"), FALSE);
  EXPECT_EQ(ReadBytes("GaGe_EpochTime.dat"), epoch);
  EXPECT_EQ(ReadBytes("SG100F"), sg);
  EXPECT_EQ(ReadBytes("BG100F").size(), sg.size());
}

TEST_F(NetCdfImportTest, UnknownKindIsListedOnly) {
  NcWriteSensor("Vaisala_2015.nc", {1, 2}, {{"Ta_air_temperature", {20, 21}}});
  Answer({IDNO, IDYES});  // no matching; FINISH
  EXPECT_EQ(Import(L"Vaisala_2015"), TRUE);
  std::wstring msg = MsgWindow();
  EXPECT_NE(msg.find(L"TYPE=[UNKNOWN]\n   FILE=[Vaisala_2015.nc]"), std::wstring::npos);
  EXPECT_NE(msg.find(L"      [1] VAR NM=[Ta_air_temperature]\n"), std::wstring::npos);
  EXPECT_TRUE(SawText(L"UNKNOWN TYPE FOR FILE=[Vaisala_2015.nc]"));
  EXPECT_EQ(msg_lines_.back(), L"<HIDE>");
  EXPECT_FALSE(Exists("Vaisala_EpochTime.dat"));
  // YES runs the matching, which needs the lidar grid.
  Answer({IDYES});
  EXPECT_EQ(Import(L"Vaisala_2015"), FALSE);
  EXPECT_TRUE(SawText(L"NetCDFFilePostProc()\n\nFAILED TO OPEN BINARY FILE [Gage_EpochTime.dat]\n\nTHE FILE DOES NOT EXIST"));
}

TEST_F(NetCdfImportTest, NameEndingInNcGetsTheExtensionOnceMore) {
  NcWriteLidar("GaGe_x.nc.nc", {3}, 2, LidarValue);
  Answer({IDYES, IDNO});
  EXPECT_EQ(Import(L"GaGe_x.nc"), TRUE);
  EXPECT_NE(MsgWindow().find(L"FILE=[GaGe_x.nc.nc]"), std::wstring::npos);
  // A missing file is named before the library is asked.
  EXPECT_EQ(Import(L"GaGe_missing"), FALSE);
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN NETCDF FILE [GaGe_missing.nc] FOR READING\n\nTHE FILE DOES NOT EXIST"),
            1);
}

TEST_F(NetCdfImportTest, SixtyVariablesListTwentyFiveAndWarnAtFifty) {
  std::vector<double> t = {100.2, 101.7, 102.0};
  NcWriteSensor("VAISALA_big.nc", t,
                {{"Ta_air_temperature", {20.1, 20.2, 20.3}},
                 {"Pa_air_pressure_Torr", {750.05, 750.1, 749.9}},
                 {"mixing_ratio_h2o_pcm", {1.01, 1.02, 1.03}}},
                56);
  Answer({IDYES, IDYES});  // read; FINISH
  EXPECT_EQ(Import(L"VAISALA_big"), TRUE);
  std::wstring msg = MsgWindow();
  EXPECT_NE(msg.find(L"NUM VAR=[60]"), std::wstring::npos);
  EXPECT_NE(msg.find(L"      [24] VAR NM="), std::wstring::npos);
  EXPECT_EQ(msg.find(L"      [25] VAR NM="), std::wstring::npos);
  EXPECT_TRUE(SawText(L"NetCDFFileRead()\n\nMAX VARIABLES REACHED [50]"));
  EXPECT_EQ(ReadLongs("Vaisala_EpochTime.dat"), (std::vector<int32_t>{100, 101, 102}));
  EXPECT_EQ(ReadFloats("Vaisala_Pa_Torr_float.dat"), (std::vector<float>{750.05f, 750.1f, 749.9f}));
  EXPECT_NE(msg.find(L"VAISALA: H2O MIXING RATIO FILE WRITTEN - SZ=[3]\n"), std::wstring::npos);
}

TEST_F(NetCdfImportTest, SensorKindsWriteTheirSeries) {
  std::vector<double> t = {7, 8};
  NcWriteSensor("THORLABS_1.nc", t,
                {{"temperature_int", {21.123456789, 22.5}}, {"thorlabs_partial_pressure_h2o_magnus", {9.87654321, 1e-7}}});
  Answer({IDYES, IDNO});  // read; FINISH (either answer)
  EXPECT_EQ(Import(L"THORLABS_1"), TRUE);
  EXPECT_EQ(ReadLongs("Thorlabs_EpochTime.dat"), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(ReadFloats("Thorlabs_temperature_int.dat"), (std::vector<float>{(float)21.123456789, 22.5f}));
  EXPECT_EQ(ReadFloats("Thorlabs_partial_pressure_h2o_magnus.dat"), (std::vector<float>{(float)9.87654321, 1e-7f}));
  EXPECT_NE(MsgWindow().find(L"THORLABS: INTERNAL TEMPERATURE FILE WRITTEN - Sz=[2]\n"), std::wstring::npos);
  // Declining to read leaves the window shown and writes nothing.
  std::filesystem::remove("Thorlabs_EpochTime.dat");
  msg_lines_.clear();
  Answer({IDNO});
  EXPECT_EQ(Import(L"THORLABS_1"), TRUE);
  EXPECT_FALSE(Exists("Thorlabs_EpochTime.dat"));
  EXPECT_NE(msg_lines_.back(), L"<HIDE>");
}

// A name that leads to no regular file is refused before the library opens
// it: a FIFO without a writer would hold the import until one came.
TEST_F(NetCdfImportTest, SpecialFilesAreRefusedAtOnce) {
  for (const SpecialCase &c : PresentNoRegularFiles()) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("GaGe_special.nc");
    MakeSpecialFile(c.kind, "GaGe_special.nc");
    EXPECT_EQ(Import(L"GaGe_special"), FALSE);
    EXPECT_EQ(CountBoxes(L"Warning", std::wstring(L"NetCDFFileRead()\n\nFAILED TO OPEN NETCDF FILE [GaGe_special.nc] "
                                                  L"FOR READING\n\nTHE FILE ") +
                                         c.fault + L"\n\nABORTING"),
              1);
  }
}

TEST_F(NetCdfImportTest, MissingRecordDimensionEndsTheImport) {
  NcWriteSensor("VAISALA_norec.nc", {1, 2}, {{"Ta_air_temperature", {1, 2}}}, 0, false);
  EXPECT_EQ(Import(L"VAISALA_norec"), FALSE);
  EXPECT_TRUE(SawText(L"NetCDFFileRead()\n\nRECORD LENGTH ZERO\n\nABORTING"));
}

// The gas analyzer: shifted epoch seconds, its five series, and the dry-air
// check whose water value x solves e (x + f x^2) = h.
TEST_F(NetCdfImportTest, GasAnalyzerShiftAndDryAirCheck) {
  const int n = 15;
  std::vector<double> t(n), co2(n), ch4(n), h2o(n), co2dry(n), ch4dry(n);
  for (int i = 0; i < n; i++) {
    t[(size_t)i] = 1000 + i + 0.25;
    co2[(size_t)i] = 400 + 0.5 * i;
    ch4[(size_t)i] = 1.9 + 0.01 * i;
    h2o[(size_t)i] = 0.5 + 0.2 * i;
    co2dry[(size_t)i] = co2[(size_t)i] * 1.01;
    ch4dry[(size_t)i] = ch4[(size_t)i] * 1.02;
  }
  NcWriteSensor("PICARRO_1.nc", t,
                {{"co2_data", co2}, {"ch4_data", ch4}, {"h2o_data", h2o}, {"co2dry_data", co2dry}, {"ch4dry_data", ch4dry}});
  OpsLinks.DspEditPostKillDialog = DelayDialog;
  delay_answer = L"-325";
  Answer({IDYES, IDYES, IDNO, IDYES});  // read; check records 0-9; stop at 10; FINISH
  EXPECT_EQ(Import(L"PICARRO_1"), TRUE);
  EXPECT_STREQ(Dsp.EditPostKill_DspStr, L"PICARRO: DELAY TIME SHIFT: ENTER (SEC) ?");
  std::vector<int32_t> plain = ReadLongs("Picarro_EpochTime.dat"), shifted = ReadLongs("Picarro_EpochTimeS.dat");
  ASSERT_EQ(plain.size(), (size_t)n);
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(plain[(size_t)i], 1000 + i);
    EXPECT_EQ(shifted[(size_t)i], 1000 + i - 325);
  }
  EXPECT_EQ(ReadFloats("Picarro_ch4dry_ppm_float.dat")[3], (float)ch4dry[3]);
  std::wstring msg = MsgWindow();
  EXPECT_EQ(Count(msg, L"H2O:ORIG CALC"), 10);
  EXPECT_EQ(Count(msg, L"DRY:SELF"), 10);
  // Each line shows the recorded water value, e (x + f x^2) recomputed, and x.
  const double e = 0.772, f = 0.02525;
  std::wistringstream lines(msg);
  std::wstring line;
  int checked = 0;
  while (std::getline(lines, line)) {
    long i = 0;
    double h = 0, rep = 0, x = 0;
    if (std::swscanf(line.c_str(), L"[%ld] H2O:ORIG CALC=[%lf] [%lf]  REP=[%lf]", &i, &h, &rep, &x) != 4) continue;
    EXPECT_NEAR(h, h2o[(size_t)i], 1e-6);
    EXPECT_NEAR(rep, h, 1e-6);
    EXPECT_NEAR(e * (x + f * x * x), h, 1e-5);
    checked++;
  }
  EXPECT_EQ(checked, 10);
  // The message window was hidden before each group of ten.
  EXPECT_EQ(Count(msg, L"<HIDE>"), 2);

  // NO at the first check question writes no check line.
  msg_lines_.clear();
  Answer({IDYES, IDNO, IDYES});
  EXPECT_EQ(Import(L"PICARRO_1"), TRUE);
  EXPECT_EQ(Count(MsgWindow(), L"H2O:ORIG"), 0);
}

TEST_F(NetCdfImportTest, CancelledDelayEndsBeforeTheShiftedTimes) {
  NcWriteSensor("picarro_2.nc", {1, 2},
                {{"co2_data", {1, 2}}, {"ch4_data", {1, 2}}, {"h2o_data", {1, 2}}, {"co2dry_data", {1, 2}},
                 {"ch4dry_data", {1, 2}}});
  OpsLinks.DspEditPostKillDialog = DelayDialog;
  delay_answer.clear();
  Answer({IDYES, IDYES});  // read; FINISH
  EXPECT_EQ(Import(L"picarro_2"), TRUE);
  EXPECT_TRUE(Exists("Picarro_EpochTime.dat"));
  EXPECT_FALSE(Exists("Picarro_EpochTimeS.dat"));
  EXPECT_FALSE(Exists("Picarro_co2_ppm_float.dat"));
  // A delay that is no whole number is refused the same way.
  delay_answer = L"12.5";
  Answer({IDYES, IDYES});
  EXPECT_EQ(Import(L"picarro_2"), TRUE);
  EXPECT_EQ(CountBoxes(L"Warning", L"IS NOT A WHOLE NUMBER OF SECONDS"), 1);
  EXPECT_FALSE(Exists("Picarro_EpochTimeS.dat"));
}

// Files whose declarations or epoch times cannot be taken are refused before
// any series is touched: the refusal names the dimension, variable or record
// and its limit, and the series of the kind keep what they held.
struct RefusalCase {
  const char *name;
  const wchar_t *kind;        // the entered name
  bool netcdf4;
  std::vector<std::pair<std::string, size_t>> dims;
  std::vector<NcVar> vars;
  std::vector<int> answers;   // up to the refusal
  const wchar_t *text;        // part of the Warning
};

std::vector<double> Seconds(int n) {
  std::vector<double> v;
  for (int i = 0; i < n; i++) v.push_back(1500000000.0 + i);
  return v;
}

class NetCdfRefusal : public NetCdfImportTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(NetCdfRefusal, NamesWhatIsWrongAndChangesNothing) {
  const RefusalCase &c = GetParam();
  const std::string base(c.kind, c.kind + std::wcslen(c.kind));
  NcWriteFile(base + ".nc", c.netcdf4, c.dims, c.vars);
  const std::vector<std::string> kept = {"GaGe_EpochTime.dat", "SG100F", "BG100F", "Vaisala_EpochTime.dat",
                                         "Vaisala_Ta_deg_cel_float.dat", "Thorlabs_EpochTime.dat",
                                         "Thorlabs_temperature_int.dat"};
  for (const std::string &f : kept) WriteBytes(f, {1, 2, 3, 4});
  for (int a : c.answers) Answer({a});
  EXPECT_EQ(Import(c.kind), FALSE);
  ASSERT_EQ(CountBoxes(L"Warning", c.text), 1) << "no Warning with: " << std::string(c.text, c.text + std::wcslen(c.text));
  for (const std::string &f : kept) EXPECT_EQ(ReadBytes(f), (std::vector<unsigned char>{1, 2, 3, 4})) << f;
  for (auto &e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().rfind("__vx", 0), std::string::npos) << e.path();
}

const std::vector<std::string> kRec = {"record_number"}, kRecBin = {"record_number", "range_bin"},
                               kRecSample = {"record_number", "sample"};

INSTANTIATE_TEST_SUITE_P(
    Files, NetCdfRefusal,
    testing::Values(
        // 2,000,000,000 range bins in a file of a few kilobytes: nothing is
        // allocated for them.
        RefusalCase{"RangeBinsBeyondTheLimit", L"GaGe_huge", true,
                    {{"record_number", 3}, {"range_bin", 2000000000}},
                    {{"epoch_time", kRec, Seconds(3)}, {"ch1_data", kRecBin, {}}, {"ch2_data", kRecBin, {}}},
                    {},
                    L"DIMENSION [range_bin] OF LENGTH [2000000000] IS ABOVE THE LIMIT OF [16777216]"},
        RefusalCase{"RecordsBeyondTheLimit", L"VAISALA_huge", true,
                    {{"record_number", (1u << 26) + 1}},
                    {{"epoch_time", kRec, {}}},
                    {},
                    L"DIMENSION [record_number] OF LENGTH [67108865] IS ABOVE THE LIMIT OF [67108864]"},
        RefusalCase{"PointsPerChannelBeyondTheLimit", L"GaGe_points", true,
                    {{"record_number", 17}, {"range_bin", 1u << 24}},
                    {{"epoch_time", kRec, Seconds(17)}, {"ch1_data", kRecBin, {}}, {"ch2_data", kRecBin, {}}},
                    {IDYES},
                    L"RECORDS [17] x RANGE BINS [16777216] = [285212672] POINTS PER CHANNEL ARE ABOVE THE LIMIT OF "
                    L"[268435456]"},
        RefusalCase{"EpochOverTwoDimensions", L"VAISALA_2d", false,
                    {{"record_number", 2}, {"sample", 2}},
                    {{"epoch_time", kRecSample, {1, 2, 3, 4}}},
                    {},
                    L"VARIABLE [epoch_time] IS NOT OVER THE DIMENSION [record_number] ALONE"},
        RefusalCase{"SignalOverTheRecordsOnly", L"GaGe_1d", false,
                    {{"record_number", 2}, {"range_bin", 3}},
                    {{"epoch_time", kRec, {1, 2}}, {"ch1_data", kRec, {1, 2}}, {"ch2_data", kRecBin, {1, 2, 3, 4, 5, 6}}},
                    {IDYES},
                    L"VARIABLE [ch1_data] IS NOT OVER THE DIMENSIONS [record_number, range_bin]"},
        RefusalCase{"SeriesOverTwoDimensions", L"THORLABS_2d", false,
                    {{"record_number", 2}, {"sample", 2}},
                    {{"epoch_time", kRec, {1, 2}},
                     {"temperature_int", kRecSample, {1, 2, 3, 4}},
                     {"thorlabs_partial_pressure_h2o_magnus", kRec, {1, 2}}},
                    {IDYES},
                    L"VARIABLE [temperature_int] IS NOT OVER THE DIMENSION [record_number] ALONE"},
        RefusalCase{"SeriesOfCharacters", L"VAISALA_text", false,
                    {{"record_number", 2}},
                    {{"epoch_time", kRec, {1, 2}},
                     {"Ta_air_temperature", kRec, {}, 2 /* NC_CHAR */},
                     {"Pa_air_pressure_Torr", kRec, {1, 2}},
                     {"mixing_ratio_h2o_pcm", kRec, {1, 2}}},
                    {IDYES},
                    L"VARIABLE [Ta_air_temperature] DOES NOT HOLD NUMBERS"},
        RefusalCase{"EpochNotANumber", L"GaGe_nan", false,
                    {{"record_number", 0}, {"range_bin", 1}},
                    {{"epoch_time", kRec, {5, std::nan("")}}, {"ch1_data", kRecBin, {1, 2}}, {"ch2_data", kRecBin, {1, 2}}},
                    {},
                    L"EPOCH TIME [nan] OF RECORD [1] IS NO SECOND OF THE 32-BIT RANGE"},
        RefusalCase{"EpochInfinite", L"VAISALA_inf", false,
                    {{"record_number", 1}},
                    {{"epoch_time", kRec, {-HUGE_VAL}}},
                    {},
                    L"EPOCH TIME [-inf] OF RECORD [0]"},
        RefusalCase{"EpochPastThe32BitRange", L"VAISALA_late", false,
                    {{"record_number", 2}},
                    {{"epoch_time", kRec, {2147483647.0, 2147483648.0}}},
                    {},
                    L"EPOCH TIME [2.14748e+09] OF RECORD [1]"},
        RefusalCase{"EpochBeforeThe32BitRange", L"THORLABS_early", false,
                    {{"record_number", 1}},
                    {{"epoch_time", kRec, {-2147483649.0}}},
                    {},
                    L"EPOCH TIME [-2.14748e+09] OF RECORD [0]"}),
    [](const testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

// Epoch seconds at both ends of the 32-bit range are cut toward zero, not
// refused.
TEST_F(NetCdfImportTest, EpochSecondsAtTheEndsOfTheRange) {
  NcWriteSensor("THORLABS_edge.nc", {2147483647.9, -2147483648.9, -0.5},
                {{"temperature_int", {1, 2, 3}}, {"thorlabs_partial_pressure_h2o_magnus", {4, 5, 6}}});
  Answer({IDYES, IDYES});
  EXPECT_EQ(Import(L"THORLABS_edge"), TRUE);
  EXPECT_EQ(ReadLongs("Thorlabs_EpochTime.dat"), (std::vector<int32_t>{INT32_MAX, INT32_MIN, 0}));
}

// A delay that would move an epoch second beyond 32 bits is refused, and
// none of the gas analyzer's files is written.
TEST_F(NetCdfImportTest, DelayBeyondThe32BitRangeIsRefused) {
  NcWriteSensor("PICARRO_late.nc", {2147483000.0, 5.0},
                {{"co2_data", {1, 2}}, {"ch4_data", {1, 2}}, {"h2o_data", {1, 2}}, {"co2dry_data", {1, 2}},
                 {"ch4dry_data", {1, 2}}});
  OpsLinks.DspEditPostKillDialog = DelayDialog;
  delay_answer = L"1000";
  Answer({IDYES});
  EXPECT_EQ(Import(L"PICARRO_late"), FALSE);
  EXPECT_EQ(CountBoxes(L"Warning", L"PICARRO: DELAY TIME SHIFT [1000] MOVES EPOCH TIME [2147483000] OF RECORD [0] "
                                   L"BEYOND THE 32-BIT RANGE"),
            1);
  EXPECT_FALSE(Exists("Picarro_EpochTime.dat"));
  EXPECT_FALSE(Exists("Picarro_EpochTimeS.dat"));
  EXPECT_FALSE(Exists("Picarro_co2_ppm_float.dat"));
}

// The three lidar series are appended to together or not at all: a write
// that fails on one of them (here the file size limit) cuts the others back.
TEST_F(NetCdfImportTest, FailedAppendLeavesEverySeriesAsItWas) {
  NcWriteLidar("GaGe_a.nc", {10, 11}, 4, LidarValue);
  NcWriteLidar("GaGe_b.nc", {12, 13, 14}, 4, LidarValue);
  Answer({IDYES, IDNO});
  ASSERT_EQ(Import(L"GaGe_a"), TRUE);
  const std::vector<unsigned char> epoch = ReadBytes("GaGe_EpochTime.dat"), sg = ReadBytes("SG100F"),
                                   bg = ReadBytes("BG100F");
  for (int answer : {IDNO, IDYES}) {  // append, then overwrite
    SCOPED_TRACE(answer == IDNO ? "append" : "overwrite");
    {
      // Room for the 5 epoch seconds, not for 5 records of signal.
      FileSizeLimit limit(40);
      Answer({IDYES, answer});
      EXPECT_EQ(Import(L"GaGe_b"), FALSE);
    }
    EXPECT_TRUE(SawText(L"NetCDFFileRead()\n\nFAILED TO WRITE BINARY FILE [SG100F]"));
    EXPECT_EQ(ReadBytes("GaGe_EpochTime.dat"), epoch);
    EXPECT_EQ(ReadBytes("SG100F"), sg);
    EXPECT_EQ(ReadBytes("BG100F"), bg);
  }
  for (auto &e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().rfind("__vx", 0), std::string::npos) << e.path();
}

// A variable of a sensor kind that is missing is found before the epoch
// seconds are written: the kind's files keep what they held.
TEST_F(NetCdfImportTest, MissingSensorVariableWritesNothing) {
  NcWriteSensor("VAISALA_part.nc", {1, 2}, {{"Ta_air_temperature", {20, 21}}, {"mixing_ratio_h2o_pcm", {1, 2}}});
  WriteLongs("Vaisala_EpochTime.dat", {7});
  Answer({IDYES});
  EXPECT_EQ(Import(L"VAISALA_part"), FALSE);
  EXPECT_EQ(CountBoxes(L"Error", L"NetCDF Error: "), 1);
  EXPECT_EQ(ReadLongs("Vaisala_EpochTime.dat"), (std::vector<int32_t>{7}));
  EXPECT_FALSE(Exists("Vaisala_Ta_deg_cel_float.dat"));
}

// A work array sized by the file that cannot be made is named: here the
// lidar record buffer of 2^24 range bins under a limit of the address space,
// met before any series is touched.
// The address sanitizer's runtime, when the program links it (the sanitizer
// build instruments the code under test, not this source, so it is asked at
// run time).
extern "C" void *__asan_region_is_poisoned(void *beg, size_t size) __attribute__((weak));

TEST_F(NetCdfImportTest, RecordBufferThatCannotBeMadeIsNamed) {
  if (__asan_region_is_poisoned != nullptr) GTEST_SKIP() << "the address sanitizer reserves address space of its own";
  NcWriteFile("GaGe_wide.nc", true, {{"record_number", 1}, {"range_bin", 1u << 24}},
              {{"epoch_time", kRec, {5}}, {"ch1_data", kRecBin, {}}, {"ch2_data", kRecBin, {}}});
  for (const char *f : {"GaGe_EpochTime.dat", "SG100F", "BG100F"}) WriteBytes(f, {1, 2, 3, 4});
  long vm_pages = 0;
  std::ifstream("/proc/self/statm") >> vm_pages;
  ASSERT_GT(vm_pages, 0);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  rlimit lim = saved;
  // Room for the library, not for 128 MB of doubles.
  lim.rlim_cur = (rlim_t)vm_pages * (rlim_t)sysconf(_SC_PAGESIZE) + (64u << 20);
  Answer({IDYES, IDYES});  // read; overwrite
  ASSERT_EQ(setrlimit(RLIMIT_AS, &lim), 0);
  const int result = Import(L"GaGe_wide");
  setrlimit(RLIMIT_AS, &saved);
  EXPECT_EQ(result, FALSE);
  EXPECT_TRUE(SawText(L"NetCDFFileRead()\n\ndata_dpt [16777216] - CORE ALLOCATION ERROR"));
  for (const char *f : {"GaGe_EpochTime.dat", "SG100F", "BG100F"})
    EXPECT_EQ(ReadBytes(f), (std::vector<unsigned char>{1, 2, 3, 4})) << f;
}

}  // namespace
