// HITRAN units (cm-1 in files, the display's unit in memory, whatever the
// display) and the pressure scan written against a pressure file.
#include "vexa/simulation/ht_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tests/vexa/simulation/ht_fixture.h"
#include "vexa/core/picker_links.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/vxs_file.h"

namespace {

// Factor the tests use to scale a cm-1 value into MHz: every expected MHz value below is the cm-1
// value times this.
constexpr double kU = 29979.2458;

class HtUnits : public HtFixture {
 protected:
  void SetUp() override {
    HtFixture::SetUp();
    // The line's values that the tests check are frequency 1.0, intensity 1e-20, air width 0.16,
    // self width 0.8, temperature exponent 0.7 and lower energy 200.
    BuildHitran(3, {{1.0, 1e-20f, 0.16f, 0.8f, 0.7f, -0.005f, 200.0, 11}});
    Sim.HT_HiFrqCut[3] = 20.0;
  }
  static void Display(const TCHAR *unit) { std::wcscpy(Dsp.Abs_Units_TStr, unit); }
  struct Values {
    double frq, erg, cut;
    float air, self, delta, n;
  };
  static Values Of(short s) {
    return {Sim.FI_Sim_Erg[s][0],   Sim.FI_HamErg_Vector[s][0][0], Sim.HT_HiFrqCut[s], Sim.HT_Air_Gamma[s][0],
            Sim.HT_Self_Gamma[s][0], Sim.HT_Air_Delta[s][0],       Sim.HT_Temp_Gamma[s][0]};
  }
};

TEST_F(HtUnits, ConversionFollowsTheDisplayUnit) {
  struct Case {
    const char *name;
    BOOL mhz;            // the set's unit before
    const TCHAR *display;
    BOOL cm_stat;
    BOOL mhz_after;
  } cases[] = {
      {"CmSetCmDisplay", FALSE, L"CM-1", FALSE, FALSE}, {"CmSetMhzDisplay", FALSE, L"MHz", FALSE, TRUE},
      {"MhzSetCmDisplay", TRUE, L"CM-1", FALSE, FALSE}, {"MhzSetMhzDisplay", TRUE, L"MHz", FALSE, TRUE},
      {"MhzSetToCm", TRUE, L"MHz", TRUE, FALSE},        {"CmSetToCm", FALSE, L"MHz", TRUE, FALSE},
      {"NmDisplayStays", TRUE, L"NM", FALSE, TRUE},      {"NmDisplayStillWritesCm", TRUE, L"NM", TRUE, FALSE},
  };
  // Each case rebuilds the set in cm-1. When c.mhz is set, it scales frequency, energy, cut and
  // air width by kU by hand and sets the flag. Example: "MhzSetToCm" starts at frequency kU and
  // must end at 1.0 with the flag cleared, although the display reads MHz.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BuildHitran(3, {{1.0, 1e-20f, 0.16f, 0.8f, 0.7f, -0.005f, 200.0, 11}});
    Sim.HT_HiFrqCut[3] = 20.0;
    const double f = c.mhz ? kU : 1.0;
    Sim.FI_Sim_Erg[3][0] *= f;
    Sim.FI_HamErg_Vector[3][0][0] *= f;
    Sim.HT_HiFrqCut[3] *= f;
    Sim.HT_Air_Gamma[3][0] *= (float)f;
    Sim.HT_MHz_Stat[3] = c.mhz;
    Display(c.display);
    status.clear();
    // With cm_stat TRUE the set goes to cm-1 whatever the display shows. With FALSE it follows the
    // display, but under NM it keeps its unit ("NmDisplayStays" stays in MHz) and posts the NM
    // status.
    SimHTUnitsChange(3, c.cm_stat);
    EXPECT_EQ(Sim.HT_MHz_Stat[3], c.mhz_after);
    // Tolerances are relative to the expected scale, so one bound serves both units.
    const double g = c.mhz_after ? kU : 1.0;
    EXPECT_NEAR(Sim.FI_Sim_Erg[3][0], g, 1e-9 * g);
    EXPECT_NEAR(Sim.FI_HamErg_Vector[3][0][0], 200.0 * g, 1e-9 * g);
    EXPECT_NEAR(Sim.HT_HiFrqCut[3], 20.0 * g, 1e-9 * g);
    EXPECT_NEAR(Sim.HT_Air_Gamma[3][0], 0.16f * (float)g, 1e-6 * g);
    EXPECT_FLOAT_EQ(Sim.HT_Temp_Gamma[3][0], 0.7f);  // exponents and intensities stay
    EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[3][0], 1e-20f);
    // The NM status is expected only when the set follows the display and the display is NM.
    EXPECT_EQ(HasStatus(L"3|[D] SIM [Synth] - [NM] UNITS NOT VALID FOR HITRAN"),
              !c.cm_stat && std::wstring(c.display) == L"NM");
  }
}

TEST_F(HtUnits, ThereAndBackAndOnlyHitranSets) {
  Display(L"MHz");
  SimHTUnitsChange(3, FALSE);
  const Values mhz = Of(3);
  // A round trip back to cm-1 and then to MHz again must reproduce the first MHz values: within
  // 1e-15 relative for doubles and 1e-6 for the float width.
  SimHTUnitsChange(3, TRUE);
  SimHTUnitsChange(3, FALSE);
  const Values back = Of(3);
  EXPECT_NEAR(back.frq, mhz.frq, 1e-15 * mhz.frq);
  EXPECT_NEAR(back.erg, mhz.erg, 1e-15 * mhz.erg);
  EXPECT_NEAR(back.cut, mhz.cut, 1e-15 * mhz.cut);
  EXPECT_NEAR(back.air, mhz.air, 1e-6 * mhz.air);
  // All sets: only the HITRAN set in MHz moves when the display goes to cm-1.
  BuildSet(5, {{2.0, 1.0f, 'A'}});
  Display(L"CM-1");
  // Set -1 converts all sets. Set 5 is no HITRAN set and keeps its frequency 2.0 exactly, while
  // set 3 returns to cm-1.
  SimHTUnitsChange(-1, FALSE);
  EXPECT_FALSE(Sim.HT_MHz_Stat[3]);
  EXPECT_NEAR(Sim.FI_Sim_Erg[3][0], 1.0, 1e-12);
  EXPECT_EQ(Sim.FI_Sim_Erg[5][0], 2.0);
}

// A set is written in cm-1 whatever the display holds it in (also in nm,
// where it cannot be brought back to the display's unit afterwards).
TEST_F(HtUnits, SimulationFilesHoldWavenumbers) {
  TempDir dir;
  // Installs the unit change in SimHooks for the VXS file routines; it is cleared at the end so
  // later tests start without it.
  SimHooks.SimHTUnitsChange = SimHTUnitsChange;
  for (const TCHAR *unit : {L"MHz", L"NM"}) {
    SCOPED_TRACE(std::string(unit, unit + std::wcslen(unit)));
    BuildHitran(3, {{1.0, 1e-20f, 0.16f, 0.8f, 0.7f, -0.005f, 200.0, 11}});
    std::wcscpy(Sim.Dsp_TFlnm[3], L"HtUnits");
    Display(L"MHz");
    SimHTUnitsChange(3, FALSE);
    ASSERT_TRUE(Sim.HT_MHz_Stat[3]);
    // The display changes only after the set is in MHz. Under NM the file must still come back in
    // cm-1, as the read with a CM-1 display checks.
    Display(unit);
    ASSERT_TRUE(SimFIWriteVXS(3, &Sim));
    FreeSet(3);
    Display(L"CM-1");
    ASSERT_TRUE(SimFIReadVXS(3, &Sim, FALSE, TRUE));
    EXPECT_FALSE(Sim.HT_MHz_Stat[3]);
    EXPECT_NEAR(Sim.FI_Sim_Erg[3][0], 1.0, 1e-12);
    EXPECT_NEAR(Sim.FI_HamErg_Vector[3][0][0], 200.0, 1e-9);
    EXPECT_NEAR(Sim.HT_Self_Gamma[3][0], 0.8f, 1e-6);
  }
  SimHooks.SimHTUnitsChange = nullptr;
}

// Returns the whole text file, or an empty string when it cannot be opened; the scan tests use the
// empty result to show no output was written.
std::string ReadFile(const char *name) {
  FILE *fp = std::fopen(name, "r");
  if (!fp) return "";
  std::string s;
  char buf[256];
  while (std::fgets(buf, sizeof buf, fp)) s += buf;
  std::fclose(fp);
  return s;
}

class HtScan : public HtFixture {
 protected:
  static inline std::wstring picked;
  // Installed as the file picker. It copies picked into name, or returns FALSE when picked is
  // empty, as a cancelled pick would.
  static BOOL Pick(short, TCHAR *name, HWND) {
    if (picked.empty()) return FALSE;
    std::wcscpy(name, picked.c_str());
    return TRUE;
  }
  void SetUp() override {
    HtFixture::SetUp();
    Dsp.Init_FrqAbs = 1499.995 - 400 * kRawStep;
    BuildHitran(2, {kWater});
    Sim.Dsp_Scalar[2] = 2.0;
    Win.X_View = 3;
    Win.X_Data_Init = 0;
    Win.X_Data_Sz = 800;
    // The cursor sits at column 400 of the 800 data points in view 3.
    Win.X_Cursor = 400;
    FilePickerLink.DspFileWin95 = Pick;
    picked = L"pres.bin";
    box_answer = IDYES;
  }
  void TearDown() override {
    FilePickerLink.DspFileWin95 = nullptr;
    HtFixture::TearDown();
  }
  // The coefficient at the cursor from a synthesis at self pressure p (atm).
  static double AtCursor(double p) {
    // Saves the self pressure, synthesises view 3 at pressure p and restores it. The cursor value
    // is divided by the set's scale 2.0. Example: 7.6 torr is 0.01 atm, so row 0 must match
    // AtCursor(0.01).
    const double keep = Sim.HT_Self_Pres[2];
    Sim.HT_Self_Pres[2] = p;
    std::vector<float> out;
    Run(2, 3, 0, 800, out);
    Sim.HT_Self_Pres[2] = keep;
    return out[400] / 2.0;
  }
};

TEST_F(HtScan, OneLinePerPressure) {
  TempDir dir;
  // Pressures in torr are written as raw 4-byte floats. They include a negative value, which gives
  // a row of 0 and 0, and a duplicate, which gives the same coefficient.
  const std::vector<float> torr = {7.6f, -3.0f, 76.0f, 7.6f};
  FILE *fp = std::fopen("pres.bin", "wb");
  std::fwrite(torr.data(), 4, torr.size(), fp);
  std::fclose(fp);
  ASSERT_TRUE(SimHTScanProc(2));
  std::istringstream in(ReadFile("HITRAN_AvsP.txt"));
  std::vector<std::pair<double, double>> rows;
  double p, a;
  while (in >> p >> a) rows.push_back({p, a});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_NEAR(rows[0].first, 7.6, 1e-5);
  EXPECT_NEAR(rows[0].second, AtCursor(0.01), 1e-6 * AtCursor(0.01));
  EXPECT_EQ(rows[1].first, 0.0);  // a negative pressure is taken as 0
  EXPECT_EQ(rows[1].second, 0.0);
  EXPECT_NEAR(rows[2].second, AtCursor(0.1), 1e-6 * AtCursor(0.1));
  EXPECT_EQ(rows[3].second, rows[0].second);  // the same pressure, the same coefficient
  // After the scan the self pressure is back at 0.01 and the scan flag is cleared.
  EXPECT_EQ(Sim.HT_Self_Pres[2], 0.01);
  EXPECT_FALSE(HTAbsCoeffScan_Stat[2]);
  // Each row starts with the pressure left-aligned in 20 characters plus a space, 21 in all.
  EXPECT_EQ(ReadFile("HITRAN_AvsP.txt").substr(0, 21), "7.600000e+00         ");  // "%-20.6le "
  EXPECT_TRUE(HasStatus(L"1|PRESSURE FLNM=[pres.bin] PTS=[4]"));
}

TEST_F(HtScan, DeclinedCancelledOrFailed) {
  TempDir dir;
  // Declining the confirmation returns TRUE and writes nothing. A cancelled pick or an unreadable
  // file returns FALSE.
  box_answer = IDNO;
  EXPECT_TRUE(SimHTScanProc(2));
  EXPECT_TRUE(ReadFile("HITRAN_AvsP.txt").empty());
  box_answer = IDYES;
  picked.clear();
  EXPECT_FALSE(SimHTScanProc(2));  // no file picked
  picked = L"missing.bin";
  EXPECT_FALSE(SimHTScanProc(2));  // not read
  // Column 900 lies beyond the 800 data points, so the scan aborts with a warning and leaves the
  // self pressure unchanged.
  Win.X_Cursor = 900;
  picked = L"pres.bin";
  EXPECT_FALSE(SimHTScanProc(2));
  EXPECT_TRUE(HasBox(L"Warning|[C] SIM [Synth]\n\nCURSOR OUTSIDE THE DATA WINDOW\n\nABORTING"));
  EXPECT_EQ(Sim.HT_Self_Pres[2], 0.01);
}

}  // namespace
