// Matching of the sensor series to the lidar records: the rule against a
// brute-force reference on random grids, the worked example with its zero
// filling, misses everywhere, a failure that stops later matching, and the
// questions that skip or abort.
#include <random>

#include "instr_fixture.h"
#include "platform/msgbox.h"
#include "vexa/instruments/sensor_match.h"

namespace {

// The rule as stated: from the search position on, the first sensor record of
// the same second; a match keeps the position there, a miss sets it to 0.
std::vector<long long> BruteForce(const std::vector<int32_t> &grid, const std::vector<int32_t> &times) {
  std::vector<long long> out;
  size_t p = 0;
  for (int32_t g : grid) {
    long long hit = -1;
    for (size_t k = p; k < times.size(); k++)
      if (times[k] == g) {
        hit = (long long)k;
        break;
      }
    out.push_back(hit);
    p = hit >= 0 ? (size_t)hit : 0;
  }
  return out;
}

TEST(SensorMatchRule, RandomGridsAgreeWithTheBruteForceRule) {
  std::mt19937 rng(27);
  std::vector<uint32_t> order;  // working memory kept from call to call
  for (int trial = 0; trial < 400; trial++) {
    SCOPED_TRACE(trial);
    // Sensor seconds with repeats and gaps, ascending in the first half of
    // the trials and stepping back now and then in the second; a grid that
    // mostly walks forward but steps back, repeats seconds and has seconds
    // the sensor lacks.
    std::vector<int32_t> times, grid;
    int32_t t = 1000;
    int m = 1 + (int)(rng() % 60);
    for (int k = 0; k < m; k++) {
      t += (int32_t)(rng() % 3);  // 0: a repeat, 2: a gap
      if (trial >= 200 && rng() % 8 == 0) t -= (int32_t)(rng() % 6);
      times.push_back(t);
    }
    int32_t g = 998;
    int n = (int)(rng() % 80);
    for (int i = 0; i < n; i++) {
      int step = (int)(rng() % 10);
      g += step < 6 ? 1 : step < 8 ? 0 : step == 8 ? -5 : 3;
      grid.push_back(g);
    }
    std::vector<long long> got((size_t)n);
    long long misses = SensorMatchIndex(grid.data(), grid.size(), times.data(), times.size(), got.data(), &order);
    std::vector<long long> want = BruteForce(grid, times);
    EXPECT_EQ(got, want);
    EXPECT_EQ(misses, std::count(want.begin(), want.end(), -1));
  }
}

TEST(SensorMatchRule, AGridSecondBeforeTheLastMatchIsAMiss) {
  // After a match the search goes on from that record, so an earlier second
  // is not found even though the sensor has it; after the miss the search
  // starts again at record 0 and finds it.
  std::vector<int32_t> times = {10, 11, 12}, grid = {12, 10, 10};
  std::vector<long long> got(3);
  EXPECT_EQ(SensorMatchIndex(grid.data(), 3, times.data(), 3, got.data()), 1);
  EXPECT_EQ(got, (std::vector<long long>{2, -1, 0}));
}

class SensorMatchTest : public InstrTest {
protected:
  void Vaisala(const std::vector<int32_t> &times) {
    WriteLongs("Vaisala_EpochTime.dat", times);
    std::vector<float> ta, pa, h2o;
    for (int32_t t : times) {
      ta.push_back(t * 0.5f);
      pa.push_back(700.0f + t);
      h2o.push_back(t * 0.25f);
    }
    WriteFloats("Vaisala_Ta_deg_cel_float.dat", ta);
    WriteFloats("Vaisala_Pa_Torr_float.dat", pa);
    WriteFloats("Vaisala_h2o_PCM_float.dat", h2o);
  }
};

TEST_F(SensorMatchTest, WorkedExampleWithZerosFilledAtTheBeginning) {
  // The import writes "GaGe_EpochTime.dat"; the matching finds it as
  // "Gage_EpochTime.dat".
  WriteLongs("GaGe_EpochTime.dat", {100, 101, 101, 102});
  Vaisala({101, 102});
  Answer({IDYES, IDYES, IDNO, IDNO, IDYES});  // weather station; zeros at the beginning; skip; skip; FINISH
  EXPECT_EQ(NetCDFFilePostProc(), TRUE);
  EXPECT_EQ(ReadFloats("Vaisala_Ta_deg_cel_floatC.dat"), (std::vector<float>{50.5f, 50.5f, 50.5f, 51.0f}));
  EXPECT_EQ(ReadFloats("Vaisala_Pa_Torr_floatC.dat"), (std::vector<float>{801, 801, 801, 802}));
  EXPECT_TRUE(SawText(L"VAISALA DATA - ZERO VALUES PRESENT\n\nMODIFY ZEROS AT BEGINNING [YES] | AT END [NO] | NO "
                      L"CHANGE [CANCEL] ?"));
  std::wstring msg = MsgWindow();
  EXPECT_NE(msg.find(L"\nVAISALA: PRES/TEMP/WATER PCM FILES CREATED\n"), std::wstring::npos);
  EXPECT_NE(msg.find(L"VAISALA:\n   VAISALA EPOCH TIME SIZE\t\t=[2]\n   GAGE EPOCH TIME SIZE\t\t=[4]\n   VAISALA "
                     L"EPOCH TIME MATCHES\t=[4]\n   VAISALA EPOCH TIME MISSING\t=[1]\n"),
            std::wstring::npos);
  EXPECT_EQ(msg_lines_.front(), L"<HIDE>");
  EXPECT_EQ(msg_lines_.back(), L"<HIDE>");
}

TEST_F(SensorMatchTest, ZerosKeptOrFilledAtTheEnd) {
  WriteLongs("Gage_EpochTime.dat", {101, 102, 103, 104});
  Vaisala({101, 102});
  Answer({IDYES, IDCANCEL, IDNO, IDNO, IDNO});
  EXPECT_EQ(NetCDFFilePostProc(), TRUE);
  EXPECT_EQ(ReadFloats("Vaisala_h2o_PCM_floatC.dat"), (std::vector<float>{25.25f, 25.5f, 0.0f, 0.0f}));
  Answer({IDYES, IDNO, IDNO, IDNO, IDNO});
  EXPECT_EQ(NetCDFFilePostProc(), TRUE);
  EXPECT_EQ(ReadFloats("Vaisala_h2o_PCM_floatC.dat"), (std::vector<float>{25.25f, 25.5f, 25.5f, 25.5f}));
}

TEST_F(SensorMatchTest, AllMissesGiveZerosWithoutTheQuestion) {
  WriteLongs("Gage_EpochTime.dat", {1, 2, 3});
  WriteLongs("Thorlabs_EpochTime.dat", {50, 51});
  WriteFloats("Thorlabs_temperature_int.dat", {20, 21});
  WriteFloats("Thorlabs_partial_pressure_h2o_magnus.dat", {5, 6});
  Answer({IDNO, IDNO, IDYES, IDYES});
  EXPECT_EQ(NetCDFFilePostProc(), TRUE);
  EXPECT_EQ(ReadFloats("Thorlabs_temperature_intC.dat"), (std::vector<float>{0, 0, 0}));
  EXPECT_NE(MsgWindow().find(L"THORLABS EPOCH TIME MISSING\t=[3]"), std::wstring::npos);
}

TEST_F(SensorMatchTest, GasAnalyzerMatchesWetAndDrySeriesOnShiftedTimes) {
  WriteLongs("Gage_EpochTime.dat", {10, 11, 12});
  WriteLongs("Picarro_EpochTimeS.dat", {10, 11, 12});
  WriteFloats("Picarro_co2_ppm_float.dat", {400, 401, 402});
  WriteFloats("Picarro_ch4_ppm_float.dat", {1.9f, 1.91f, 1.92f});
  // A series shorter than the epoch times leaves its missing values 0.
  WriteFloats("Picarro_h2o_PCM_float.dat", {0.5f});
  WriteFloats("Picarro_co2dry_ppm_float.dat", {404, 405, 406});
  WriteFloats("Picarro_ch4dry_ppm_float.dat", {1.95f, 1.96f, 1.97f});
  Answer({IDNO, IDYES, IDNO, IDYES});
  EXPECT_EQ(NetCDFFilePostProc(), TRUE);
  EXPECT_EQ(ReadFloats("Picarro_co2_ppm_floatSC.dat"), (std::vector<float>{400, 401, 402}));
  EXPECT_EQ(ReadFloats("Picarro_h2o_PCM_floatSC.dat"), (std::vector<float>{0.5f, 0, 0}));
  EXPECT_EQ(ReadFloats("Picarro_ch4dry_ppm_floatSC.dat"), (std::vector<float>{1.95f, 1.96f, 1.97f}));
  std::wstring msg = MsgWindow();
  EXPECT_NE(msg.find(L"PICARRO (WET):\n"), std::wstring::npos);
  EXPECT_NE(msg.find(L"PICARRO (DRY):\n"), std::wstring::npos);
  EXPECT_TRUE(SawText(L"POST PROCESSS DATA\n\nCONVERT PICARRO DATA [YES] | SKIP [NO] | ABORT [CANCEL] ?"));
}

TEST_F(SensorMatchTest, AMissingSeriesStopsEveryLaterMatching) {
  WriteLongs("Gage_EpochTime.dat", {101, 102});
  Vaisala({101, 102});
  std::filesystem::remove("Vaisala_Ta_deg_cel_float.dat");
  WriteLongs("Thorlabs_EpochTime.dat", {101, 102});
  WriteFloats("Thorlabs_temperature_int.dat", {20, 21});
  WriteFloats("Thorlabs_partial_pressure_h2o_magnus.dat", {5, 6});
  Answer({IDYES, IDNO, IDYES, IDYES});
  EXPECT_EQ(NetCDFFilePostProc(), TRUE);
  EXPECT_TRUE(SawText(L"NetCDFFilePostProc()\n\nFAILED TO OPEN BINARY FILE [Vaisala_Ta_deg_cel_float.dat]\n\nTHE FILE DOES NOT EXIST"));
  // No series of the failed group nor of a later pass is put in place.
  EXPECT_FALSE(Exists("Vaisala_Pa_Torr_floatC.dat"));
  EXPECT_FALSE(Exists("Thorlabs_temperature_intC.dat"));
  EXPECT_NE(MsgWindow().find(L"VAISALA EPOCH TIME MATCHES\t=[0]\n   VAISALA EPOCH TIME MISSING\t=[0]"),
            std::wstring::npos);
}

TEST_F(SensorMatchTest, AbortWritesNothingAndMissingFilesFail) {
  WriteLongs("Gage_EpochTime.dat", {1});
  Answer({IDCANCEL});
  EXPECT_EQ(NetCDFFilePostProc(), TRUE);
  EXPECT_FALSE(Exists("Vaisala_Ta_deg_cel_floatC.dat"));
  // An accepted pass without its epoch times ends the run with FALSE.
  Answer({IDYES});
  EXPECT_EQ(NetCDFFilePostProc(), FALSE);
  EXPECT_TRUE(SawText(L"NetCDFFilePostProc()\n\nFAILED TO OPEN BINARY FILE [Vaisala_EpochTime.dat]\n\nTHE FILE DOES NOT EXIST"));
}

}  // namespace
