// Marker files and air/vacuum wavelengths.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cal_fixture.h"
#include "platform/msgbox.h"
#include "vexa/calibration/air_wavelength.h"
#include "vexa/calibration/marker_files.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/sim_lines.h"
#include "support/readback_values.h"

namespace {

using MarkerFilesTest = CalTest;

TEST_F(MarkerFilesTest, EquallySpacedMarkers) {
  Cnl.C_Fl_Beg = 0;
  Cnl.C_Fl_End = 1000;
  Cnl.C_Fl_Inc = 100;
  ASSERT_TRUE(CreateMarkerFile());
  EXPECT_EQ(ReadText("Mks"), "100\n200\n300\n400\n500\n600\n700\n800\n900\n");
  Answer({IDNO});
  EXPECT_FALSE(CreateMarkerFile());
  Cnl.C_Fl_Inc = 0;
  EXPECT_FALSE(CreateMarkerFile());
  EXPECT_EQ(CountBoxes(L"Warning", L"MARKER SPACING [0] MUST BE POSITIVE"), 1);
  EXPECT_EQ(ReadText("Mks").size(), 36u);
}

TEST_F(MarkerFilesTest, FrequencyAndValueAtTheMarkers) {
  WriteFloats("Chn", {1.5f, 2.5f, 3.5f, 4.5f});
  wcscpy(Dsp.TFlnm[2], L"Chn");
  Dsp.Init_FrqAbs = 1000.0;
  Dsp.Frq_Stp[3] = 0.5;
  Dsp.Pts_Pxl[3] = 1.0;
  WriteText("Mks", "0\nNOTE\n3\n");
  ASSERT_TRUE(ManMks2FrqItnFile(2));
  EXPECT_EQ(ReadText("FrqItn.dat"), "   1000.00000000     1.500000e+00\n   1001.50000000     4.500000e+00\n");
  EXPECT_EQ(CountBoxes(L"Info", L"FRQ/ITN WRITTEN TO FILE [FrqItn.dat]"), 1);
  // A marker beyond the channel is refused and the older table stays.
  WriteText("Mks", "1\n4\n");
  EXPECT_FALSE(ManMks2FrqItnFile(2));
  EXPECT_EQ(CountBoxes(L"Warning", L"MARKER [4] ON LINE [2] OF [Mks] LIES OUTSIDE CHANNEL FILE [Chn] OF [4] POINTS"), 1);
  EXPECT_EQ(ReadText("FrqItn.dat"), "   1000.00000000     1.500000e+00\n   1001.50000000     4.500000e+00\n");
  // A marker with a fraction is refused, not cut to point 1.
  WriteText("Mks", "1.7\n");
  EXPECT_FALSE(ManMks2FrqItnFile(2));
  EXPECT_EQ(CountBoxes(L"Warning", L"MARKER FILE [Mks]\n\nLINE [1]: POSITION [1.7] IS NOT A WHOLE NUMBER"), 1);
  EXPECT_EQ(ReadText("FrqItn.dat"), "   1000.00000000     1.500000e+00\n   1001.50000000     4.500000e+00\n");
  ClearBoxes();
  EXPECT_FALSE(ManMks2FrqItnFile(9));
  EXPECT_TRUE(Boxes().empty());
}

// The table is read back as a line list (frequency and intensity only): the
// frequency as its eight decimals hold it, the channel's value, whatever its
// size, within a relative 1e-6 and never as 0 (before, the eight decimals
// wrote a value below 5e-9 as 0).
TEST_F(MarkerFilesTest, FrequenciesAndValuesComeBackThroughTheLineImport) {
  std::vector<float> values;
  std::string marks;
  for (double v : ReadBackValues()) {
    marks += std::to_string(values.size()) + "\n";
    values.push_back((float)v);
  }
  WriteFloats("Chn", values);
  wcscpy(Dsp.TFlnm[2], L"Chn");
  Dsp.Init_FrqAbs = 12345.678901234567;
  Dsp.Frq_Stp[3] = 1e-7;
  Dsp.Pts_Pxl[3] = 1.0;
  WriteText("Mks", marks);
  ASSERT_TRUE(ManMks2FrqItnFile(2));
  ASSERT_TRUE(SimFIAscii2Binary(0, L"FrqItn.dat", L"ASCII_FRQITN"));
  ASSERT_EQ(Sim.FI_Lines[0], (LONG)values.size());
  for (size_t k = 0; k < values.size(); k++) {
    SCOPED_TRACE(values[k]);
    char f[80];
    snprintf(f, sizeof f, "%16.8lf", FilePos2AbsFrq(3, (LONG)k));
    EXPECT_EQ(Sim.FI_Sim_Erg[0][k], std::strtod(f, nullptr));
    if (values[k] == 0.0f) {
      EXPECT_EQ(Sim.FI_Sim_Itn[0][k], 0.0f);
    } else {
      EXPECT_NE(Sim.FI_Sim_Itn[0][k], 0.0f);
      EXPECT_LE(std::fabs((double)Sim.FI_Sim_Itn[0][k] - values[k]), 1e-6 * std::fabs((double)values[k]));
    }
  }
  SimFIFreeVXS(0, &Sim, TRUE);
}

TEST_F(MarkerFilesTest, DormantMarkerWriters) {
  wcscpy(Cnl.C_MkFlnm, L"Ramp");
  WriteFloats("Ramp", {1.0f, 1.0f, -1.0f, 2.0f, 3.0f, 3.0f});
  ASSERT_TRUE(CreateXYMarkerFile());
  // Every non-negative sample that does not follow a marked one.
  EXPECT_EQ(ReadText("Mks"), "0\n3\n5\n");
  CreateFreqMarkerFile(0);
  EXPECT_EQ(ReadText("Mks"), "");
}

// Edlen's standard air at 15 C, 760 torr, dry, and moist air.
TEST(AirWavelength, RefractiveIndexOfStandardAndMoistAir) {
  EXPECT_NEAR(AirRefractiveIndex(500.0, 15.0, 760.0, 0.0) - 1.0, 2.789570e-4, 1e-10);
  EXPECT_NEAR(AirRefractiveIndex(632.8, 15.0, 760.0, 0.0) - 1.0, 2.765173e-4, 1e-10);
  EXPECT_NEAR(AirRefractiveIndex(500.0, 20.0, 760.0, 10.0) - 1.0, 2.736331e-4, 1e-10);
  double air, n;
  wlvac2air(632.991, 15.0, 760.0, 0.0, &air, &n);
  EXPECT_NEAR(air, 632.8160, 5e-5);  // the He-Ne line in air
}

// Ciddor (1996), standard dry air with its CO2 term at 300 ppm, the content
// Edlen's formula assumes.
double Ciddor(double wl) {
  const double s2 = std::pow(1000.0 / wl, 2);
  const double n1 = (5792105.0 / (238.0185 - s2) + 167917.0 / (57.362 - s2)) * 1e-8;
  return n1 * (1.0 + 0.534e-6 * (300.0 - 450.0));
}

TEST(AirWavelength, AgreesWithCiddorOverTheVisibleAndNearInfrared) {
  for (double wl = 400.0; wl <= 1064.0; wl += 33.2)
    EXPECT_NEAR(AirRefractiveIndex(wl, 15.0, 760.0, 0.0) - 1.0, Ciddor(wl), 2e-8) << wl;
}

TEST(AirWavelength, AirToVacuumAndBack) {
  for (double wl : {400.0, 589.0, 632.816, 1064.0}) {
    for (double del : {1e-7, 1e-4}) {
      double vac = 0.0, air = 0.0, n = 0.0;
      double back = wlair2vac(wl, 20.0, 750.0, 8.0, del, &vac);
      EXPECT_NEAR(back, wl, del);
      wlvac2air(vac, 20.0, 750.0, 8.0, &air, &n);
      EXPECT_NEAR(air, wl, del) << wl;
      EXPECT_GT(vac, wl);
    }
  }
}

} // namespace
