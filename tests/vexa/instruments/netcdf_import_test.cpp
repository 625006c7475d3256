// The netCDF import against fixtures written with the library: instrument
// kinds, the listing, epoch seconds, the lidar series (created and appended),
// the sensor series, the gas analyzer's delay shift and dry-air check, and
// the failures that end an import.
#include <cmath>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <sstream>

#include "instr_fixture.h"
#include "nc_fixtures.h"
#include "platform/msgbox.h"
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

TEST_F(NetCdfImportTest, LidarFileWithoutBackgroundKeepsTheSignalAndFails) {
  NcWriteLidar("gage_x.nc", {5, 6}, 4, LidarValue, false);
  Answer({IDYES});
  EXPECT_EQ(Import(L"gage_x"), FALSE);
  EXPECT_EQ(CountBoxes(L"Error", L"NetCDF Error: "), 1);
  EXPECT_EQ(ReadFloats("SG100F").size(), 8u);
  EXPECT_FALSE(Exists("BG100F"));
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
  EXPECT_TRUE(SawText(L"NetCDFFilePostProc()\n\nFAILED TO OPEN BINARY FILE [Gage_EpochTime.dat]"));
}

TEST_F(NetCdfImportTest, NameEndingInNcGetsTheExtensionOnceMore) {
  NcWriteLidar("GaGe_x.nc.nc", {3}, 2, LidarValue);
  Answer({IDYES, IDNO});
  EXPECT_EQ(Import(L"GaGe_x.nc"), TRUE);
  EXPECT_NE(MsgWindow().find(L"FILE=[GaGe_x.nc.nc]"), std::wstring::npos);
  // A missing file is the library's error.
  EXPECT_EQ(Import(L"GaGe_missing"), FALSE);
  EXPECT_EQ(CountBoxes(L"Error", L"NetCDF Error: "), 1);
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
  NcWriteSensor("picarro_2.nc", {1, 2}, {{"co2_data", {1, 2}}});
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

}  // namespace
