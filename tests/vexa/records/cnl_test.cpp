// Start values of the calibration record: every run begins from them.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <type_traits>

#include "vexa/records/cnl.h"

namespace {

// Integer members keep the 32-bit width of the files and tools that share them.
static_assert(std::is_same_v<decltype(Cnl.C_Ave_Pts), LONG> && sizeof(LONG) == 4);
// Mks_UPts must be an unsigned 4-byte integer, so ChildPlots compares the unsigned counts there
// against 0u rather than a signed 0. Together with the LONG check above, a build where either type
// widens fails here at compile time.
static_assert(std::is_same_v<decltype(Cnl.Mks_UPts), ULONG> && sizeof(ULONG) == 4);
// Mks_Pos is a pointer to LONG rather than an array, so Settings checks its start value against
// nullptr instead of listing it in the double table.
static_assert(std::is_same_v<decltype(Cnl.Mks_Pos), LONG *>);
// N_Vm_Mult is a float, and Settings widens it to double. Its start value 1.0 is exact in float,
// so the exact comparison there holds after the widening.
static_assert(std::is_same_v<decltype(Cnl.N_Vm_Mult), float>);
// Only C_PosFlnm's length is asserted, yet the FileNames loop reads indices up to 199 of every
// name member. This 200-element size is therefore the bound that loop assumes for all of the name
// buffers.
static_assert(sizeof(Cnl.C_PosFlnm) == 200 * sizeof(TCHAR));

// Each name member is copied into a std::wstring and compared with its start text, and then the
// tail past that text is checked. Building a std::wstring from a const TCHAR * compiles only where
// TCHAR is wchar_t, so this test needs a Unicode build.
TEST(CnlDefaults, FileNames)
{
  // The name column is there only for the failure messages, because the member pointer alone would
  // not show which field went wrong.
  struct Case {
    const TCHAR *member;
    const wchar_t *name;
    const wchar_t *expect;
  };
  // C_CStr starts empty, so for it the tail check covers the whole buffer from index 0.
  const Case cases[] = {
      {Cnl.C_MkFlnm, L"C_MkFlnm", L"AOMRampF"},
      {Cnl.C_PosFlnm, L"C_PosFlnm", L"Mks"},
      {Cnl.C_Ascii_TFlnm, L"C_Ascii_TFlnm", L"PLOT.dat"},
      {Cnl.C_CStr, L"C_CStr", L""},
      {Cnl.L_InFlnm, L"L_InFlnm", L"PmtF"},
      {Cnl.L_OutFlnm, L"L_OutFlnm", L"PmtFl"},
      {Cnl.N_InFlnm, L"N_InFlnm", L"PmtF"},
      {Cnl.N_OutFlnm, L"N_OutFlnm", L"PmtFo"},
      {Cnl.N_NrmFlnm, L"N_NrmFlnm", L"UVPowPDF"},
      {Cnl.S_Fit_SigFlnm, L"S_Fit_SigFlnm", L"SG100F_AveISatn1Ave"},
      {Cnl.S_Fit_PowFlnm, L"S_Fit_PowFlnm", L"BG100F_AveISatn1Ave"},
      {Cnl.S_Cor_InFlnm, L"S_Cor_InFlnm", L"SG100F_AveI"},
      {Cnl.S_Cor_OutFlnm, L"S_Cor_OutFlnm", L"SG100F_AveIL"},
  };
  for (const Case &c : cases) {
    // EXPECT rather than ASSERT lets the zero-tail check still run for a name whose text differs.
    EXPECT_EQ(std::wstring(c.member), c.expect) << std::wstring(c.name);
    // The rest of the buffer is zero, so a name written over it later ends cleanly.
    for (size_t i = std::wcslen(c.expect); i < 200; i++) ASSERT_EQ(c.member[i], 0) << std::wstring(c.name) << " " << i;
  }
}

// Every setting is widened to double so that ints, shorts, floats and doubles can share one table.
// Members passed without a cast are compared as stored: 1.0 / 3.0 and 0.1 match only if the member
// holds exactly the double those expressions round to.
TEST(CnlDefaults, Settings)
{
  // value is read from the record when the table is built, while expect is the literal it must
  // equal.
  struct Case {
    const char *name;
    double value;
    double expect;
  };
  const Case cases[] = {
      {"C_NegPeak_Stat", (double)Cnl.C_NegPeak_Stat, 0},
      {"C_CutMinOnly_Stat", (double)Cnl.C_CutMinOnly_Stat, 1},
      {"C_CutMinMax_Stat", (double)Cnl.C_CutMinMax_Stat, 0},
      {"C_Ave_Pts", (double)Cnl.C_Ave_Pts, 8},
      {"C_Intv_Pts", (double)Cnl.C_Intv_Pts, 0},
      {"Mks_UPts", (double)Cnl.Mks_UPts, 0},
      {"C_CutOff", Cnl.C_CutOff, 1.0},
      {"C_Cut_ValScalar", Cnl.C_Cut_ValScalar, 1.0 / 3.0},
      {"C_Slope_Red", Cnl.C_Slope_Red, 0.1},
      {"C_Jump_Diff", Cnl.C_Jump_Diff, 0.5},
      {"C_Child_Ascii_XScl", Cnl.C_Child_Ascii_XScl, 1.0},
      {"C_Fl_Beg", (double)Cnl.C_Fl_Beg, 0},
      {"C_Fl_End", (double)Cnl.C_Fl_End, 0},
      {"C_Fl_Inc", (double)Cnl.C_Fl_Inc, 100},
      {"C_Pts_FSR", (double)Cnl.C_Pts_FSR, 5},
      {"mk_inc", Cnl.mk_inc, 100.0},
      {"mk_start", Cnl.mk_start, 0.0},
      {"mk_end", Cnl.mk_end, 10000.0},
      {"L_Fin_Mk", (double)Cnl.L_Fin_Mk, 0},
      {"L_Pts_FSR", (double)Cnl.L_Pts_FSR, 100},
      {"L_FSR", Cnl.L_FSR, 250.0},
      {"L_Frq_Stp", Cnl.L_Frq_Stp, 0.1},
      {"N_PcOfs_Stat", (double)Cnl.N_PcOfs_Stat, 0},
      {"N_PowNeg_Stat", (double)Cnl.N_PowNeg_Stat, 0},
      {"N_Vm_Mult", (double)Cnl.N_Vm_Mult, 1.0},
      {"N_Vs_Ofs", (double)Cnl.N_Vs_Ofs, 0.0},
      {"N_Vp_Ofs", (double)Cnl.N_Vp_Ofs, 0.0},
      {"N_Vp_Thresh", (double)Cnl.N_Vp_Thresh, 0.0},
      {"N_LsfRejLv", Cnl.N_LsfRejLv, 10.0},
      {"S_Fit_Alpha_Stat", (double)Cnl.S_Fit_Alpha_Stat, 1},
      {"S_Fit_M_Stat", (double)Cnl.S_Fit_M_Stat, 1},
      {"S_Fit_B_Stat", (double)Cnl.S_Fit_B_Stat, 1},
      {"S_Fit_Alpha", Cnl.S_Fit_Alpha, 0.1},
      {"S_Fit_M", Cnl.S_Fit_M, 1000.0},
      {"S_Fit_B", Cnl.S_Fit_B, 100.0},
      {"S_Fit_M_SD", Cnl.S_Fit_M_SD, 0.0},
      {"S_Cor_Alpha", Cnl.S_Cor_Alpha, 0.1},
      {"S_Cor_M", Cnl.S_Cor_M, 1000.0},
      {"S_Cor_B", Cnl.S_Cor_B, 100.0},
  };
  // EXPECT_EQ reports every wrong start value in one run, each labelled by its member name.
  for (const Case &c : cases) EXPECT_EQ(c.value, c.expect) << c.name;
  // Pointer members cannot go through the double table, so they are checked against nullptr one by
  // one.
  EXPECT_EQ(Cnl.Mks_Pos, nullptr);
  EXPECT_EQ(Cnl.Mks_Dif, nullptr);
  EXPECT_EQ(Cnl.Dialog_Hwnd, nullptr);
}

// The child plot arrays are indexed by window set (0 to 9) and window kind (0 to 2), and the
// per-curve arrays add a curve index (0 to 3). Kind 0 is the TIME window, as the comment on the
// horizontal interval below shows.
TEST(CnlDefaults, ChildPlots)
{
  for (int w = 0; w < 10; w++) {
    for (int k = 0; k < 3; k++) {
      // SCOPED_TRACE attaches the set and kind to every failure inside this scope, so the inner
      // checks need not repeat them.
      SCOPED_TRACE(testing::Message() << "window set " << w << " kind " << k);
      // One value spans 2.5e-12 in TIME windows and 1e6 in FREQ and DATA windows.
      EXPECT_EQ(Cnl.C_Dsp_Horz_Intv[w][k], k == 0 ? 2.5e-12 : 1000000.0);
      // The Y multiplier starts at 1 for every window, unlike the horizontal interval, which
      // depends on the kind.
      EXPECT_EQ(Cnl.C_Dsp_Y_Mult[w][k], 1.0);
      EXPECT_EQ(Cnl.C_Child_Data_Type[w][k], 0);
      EXPECT_EQ(Cnl.C_Child_AsciiDsp_Stat[w][k], 0);
      // C_Tot_UPts is compared with 0u, which matches an unsigned element type without a
      // sign-compare warning.
      EXPECT_EQ(Cnl.C_Tot_UPts[w][k], 0u);
      // Both draw buffers start null for every window and kind.
      EXPECT_EQ(Cnl.X_Draw_DAry[w][k], nullptr);
      EXPECT_EQ(Cnl.Y_Draw_DAry4[w][k], nullptr);
      for (int curve = 0; curve < 4; curve++) {
        // Only the last window set's TIME window starts with the bottom flag.
        EXPECT_EQ(Cnl.C_Dsp_Bot_Stat[w][k][curve], (w == 9 && k == 0) ? 1 : 0) << "curve " << curve;
        // Every curve starts with the range -1 to 1 and no offset, independent of its set and
        // kind.
        EXPECT_EQ(Cnl.C_Dsp_Y_Min[w][k][curve], -1.0);
        EXPECT_EQ(Cnl.C_Dsp_Y_Max[w][k][curve], 1.0);
        EXPECT_EQ(Cnl.C_Dsp_Y_Ofs[w][k][curve], 0.0);
      }
    }
  }
  // C_Dsp_Y_Max_Extra holds one value per curve and has no window index, so it is checked outside
  // the window loops.
  for (int curve = 0; curve < 4; curve++) EXPECT_EQ(Cnl.C_Dsp_Y_Max_Extra[curve], 0.0);
}

} // namespace
