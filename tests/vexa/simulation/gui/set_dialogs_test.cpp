// The per-set dialogs of the synthesis (1201 scalar/offset/slope, 1203 sine
// baseline, 1280 Chebyshev/power/chirp, 1300 line shape) driven as a user
// does: one table of the range-slider examples (bounds, factors, re-centring,
// slider ends, number formats, the special rules of each dialog), then the
// creator scheme: refresh without moving, hiding what was never made, calls
// from another thread, the colour bars.
#include <cmath>
#include <functional>
#include <thread>

#include "tests/vexa/simulation/gui/sim_gui_fixture.h"
#include "support/dialog_test_util.h"
#include "vexa/records/lsf.h"

namespace {

// The four dialogs of set s.
enum Kind { SOS, SINE, CHEBY, LS };

// Opens the dialog of kind k for set s with show TRUE. It stores the creator's returned state in
// that kind's TrackBar_Stat slot and returns the handle the creator left in the matching
// TrackBar_Hwnd slot, so a null return means no window was made.
HWND Open(Kind k, short s) {
  switch (k) {
    case SOS: Sim.SOS_TrackBar_Stat[s] = SimScalarOffSetDialog(s, TRUE, Win.Parent_Hwnd); return Sim.SOS_TrackBar_Hwnd[s];
    case SINE: Sim.Sine_TrackBar_Stat[s] = SimFuncSineDialog(s, TRUE, Win.Parent_Hwnd); return Sim.Sine_TrackBar_Hwnd[s];
    case CHEBY:
      Sim.Cheby_TrackBar_Stat[s] = SimChebyPrmDialog(s, TRUE, Win.Parent_Hwnd);
      return Sim.Cheby_TrackBar_Hwnd[s];
    default: Sim.LS_TrackBar_Stat[s] = SimLineShapeDialog(s, TRUE, Win.Parent_Hwnd); return Sim.LS_TrackBar_Hwnd[s];
  }
}

std::wstring T(HWND dlg, int id) { return DialogText(dlg, id); }
// Re-sends WM_INITDIALOG, which the cases use as the dialog's refresh: the clamping of bounds, the
// number formats and the raised order are all checked after it.
void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }
// Reads one status-bar part into a zeroed buffer of 600 characters; the Chebyshev case reads part
// 3 and the line-shape case part 2.
std::wstring Status(int part) {
  TCHAR text[600] = {};
  SendMessage(Win.StatusBar_Hwnd, SB_GETTEXT, (WPARAM)part, (LPARAM)text);
  return text;
}
// Returns the raw trackbar position; in these cases -10000 is the top and 0 the bottom.
LONG SliderPos(HWND dlg, int id) { return (LONG)SendDlgItemMessage(dlg, id, TBM_GETPOS, 0, 0); }

// One row of the parameterised table. setup writes records before Open, so the dialog's first init
// sees them; drive acts through controls after the first pump; check asserts after the second
// pump. name becomes the test's name.
struct SliderCase {
  const char *name;
  Kind kind;
  std::function<void(short s)> setup;                 // records before the dialog opens
  std::function<void(HWND dlg, short s)> drive;       // what the user does
  std::function<void(HWND dlg, short s)> check;
};

// Tolerance for values built from square roots and powers, where exact equality of doubles cannot
// be expected.
constexpr double kEps = 1e-12;

std::vector<SliderCase> SliderCases() {
  return {
      // Scalar, offset and slope (1201).
      {"ZeroScalarShowsOne", SOS, [](short s) { Sim.Dsp_Scalar[s] = 0.0; }, [](HWND, short) {},
       [](HWND dlg, short s) {
         // A zero scalar is replaced by 1 when the dialog opens, and the field shows six decimals.
         EXPECT_EQ(Sim.Dsp_Scalar[s], 1.0);
         EXPECT_EQ(T(dlg, IDC_SOS_SCALAR), L"1.000000");
       }},
      {"TypedZeroScalarKeepsTheOffset", SOS, [](short s) { Sim.Dsp_OffSet[s] = 3.0; },
       [](HWND dlg, short) { TestType(dlg, IDC_SOS_SCALAR, L"0"); },
       [](HWND dlg, short s) {
         // Typing 0 leaves the offset unscaled; the scalar becomes 1 only at the refresh.
         EXPECT_EQ(Sim.Dsp_OffSet[s], 3.0);
         Refresh(dlg);
         EXPECT_EQ(Sim.Dsp_Scalar[s], 1.0);
       }},
      {"ScalarChangeKeepsTheDrawnOffset", SOS,
       [](short s) {
         Sim.Dsp_Scalar[s] = 2.0;
         Sim.Dsp_OffSet[s] = 1.5;
       },
       [](HWND dlg, short) { TestType(dlg, IDC_SOS_SCALAR, L"4"); },
       [](HWND dlg, short s) {
         // With scalar 2 and offset 1.5 the product is 3; typing 4 keeps that product, so the
         // offset becomes 3 / 4 = 0.75.
         EXPECT_EQ(Sim.Dsp_OffSet[s], 0.75);
         // With FIX pressed the offset is held: typing 8 leaves 0.75 instead of giving 3 / 8.
         TestClick(dlg, IDC_SOS_FIX);
         TestType(dlg, IDC_SOS_SCALAR, L"8");
         EXPECT_EQ(Sim.Dsp_OffSet[s], 0.75);
       }},
      {"NegativeScalarRange", SOS, [](short s) { Sim.Dsp_Scalar[s] = -3.0; }, [](HWND, short) {},
       [](HWND dlg, short s) {
         // The range is the value times and divided by the default factor 2, kept in ascending
         // order: -3 gives -6 and -1.5.
         EXPECT_EQ(Sim.SOS_Range[s][0][0], -6.0);
         EXPECT_EQ(Sim.SOS_Range[s][1][0], -1.5);
         EXPECT_EQ(T(dlg, IDC_SOS_SCALAR_LO), L"-6.000000");
       }},
      {"TypedUpperBounds", SOS, [](short s) { Sim.Dsp_OffSet[s] = 1.0; },
       [](HWND dlg, short) { TestType(dlg, IDC_SOS_OFFSET_HI, L"0.5"); },
       [](HWND dlg, short s) {
         EXPECT_EQ(Sim.SOS_Range[s][1][2], 1.0);  // raised back to the value
         TestType(dlg, IDC_SOS_OFFSET_HI, L"-4");  // below the lower bound 0
         // A typed upper bound below the lower one becomes the new lower bound, and the upper
         // bound stays at the value 1.
         EXPECT_EQ(Sim.SOS_Range[s][0][2], -4.0);
         EXPECT_EQ(Sim.SOS_Range[s][1][2], 1.0);
       }},
      {"ScalarFactorX2AndHalf", SOS, [](short s) { Sim.Dsp_Scalar[s] = 2.0; },
       [](HWND dlg, short) { TestClick(dlg, IDC_SOS_SCALAR_X2); },
       [](HWND dlg, short s) {
         // The numbers fit a factor that X2 squares and D2 takes the root of. Factor 2 becomes 4,
         // giving 2 / 4 and 2 x 4; two D2 presses give 4, then 2, then the square root of 2, hence
         // 2 / sqrt 2 and 2 sqrt 2.
         EXPECT_EQ(Sim.SOS_Range[s][0][0], 0.5);
         EXPECT_EQ(Sim.SOS_Range[s][1][0], 8.0);
         TestClick(dlg, IDC_SOS_SCALAR_D2);
         TestClick(dlg, IDC_SOS_SCALAR_D2);
         EXPECT_NEAR(Sim.SOS_Range[s][0][0], 2.0 / std::sqrt(2.0), kEps);
         EXPECT_NEAR(Sim.SOS_Range[s][1][0], 2.0 * std::sqrt(2.0), kEps);
       }},
      {"TinySlopeBoundsAreZeroAndEqualOnesRecentre", SOS, [](short) {},
       [](HWND dlg, short s) {
         // The bounds are written after opening and followed by Refresh, so the zeroing of tiny
         // bounds is checked on the refresh path and not at creation.
         Sim.SOS_Range[s][0][1] = -1e-16;
         Sim.SOS_Range[s][1][1] = 1e-16;
         Refresh(dlg);
       },
       [](HWND dlg, short s) {
         EXPECT_EQ(Sim.SOS_Range[s][0][1], -1.0);  // equal after zeroing: re-centred on 0 +- 1
         EXPECT_EQ(Sim.SOS_Range[s][1][1], 1.0);
         // A zero slope still uses the four-digit exponent format.
         EXPECT_EQ(T(dlg, IDC_SOS_SLOPE), L"0.0000e+00");
       }},
      {"SliderEndsAndMiddle", SOS, [](short s) { Sim.Dsp_OffSet[s] = 0.0; },
       [](HWND dlg, short) { TestScroll(dlg, IDC_SOS_OFFSET_TB, SB_TOP); },
       [](HWND dlg, short s) {
         // Around offset 0 the range is -1 to 1: SB_TOP moves to the upper bound and SB_BOTTOM to
         // the lower.
         EXPECT_EQ(Sim.Dsp_OffSet[s], 1.0);
         EXPECT_EQ(T(dlg, IDC_SOS_OFFSET), L"1.00000");  // written at once in the format of a moving slider
         TestScroll(dlg, IDC_SOS_OFFSET_TB, SB_BOTTOM);
         EXPECT_EQ(Sim.Dsp_OffSet[s], -1.0);
         // -5000 is halfway through the travel from 0 to -10000, so it gives the middle of the
         // range, 0.
         TestDrag(dlg, IDC_SOS_OFFSET_TB, -5000);
         EXPECT_EQ(Sim.Dsp_OffSet[s], 0.0);
       }},
      {"RefreshFormats", SOS,
       [](short s) {
         Sim.Dsp_Scalar[s] = 0.005;
         Sim.Dsp_OffSet[s] = 0.5;
         Sim.Dsp_Slope[s] = 100.0;
       },
       [](HWND, short) {},
       [](HWND dlg, short) {
         // The format follows the magnitude: 0.005 and 100 get a mantissa and exponent, while 0.5
         // gets six fixed decimals. The intercept field uses nine digits.
         EXPECT_EQ(T(dlg, IDC_SOS_SCALAR), L"5.0000e-03");
         EXPECT_EQ(T(dlg, IDC_SOS_OFFSET), L"0.500000");
         EXPECT_EQ(T(dlg, IDC_SOS_SLOPE), L"1.0000e+02");
         EXPECT_EQ(T(dlg, IDC_SIM_INTERCEPT), L"0.000000000e+00");
       }},
      {"ColourStep", SOS,
       [](short s) {
         // From 3 one step up passes 2, which is the background's number, so it lands on 1.
         Win.BKGFillBrush_Color_No = 2;
         Sim.Color_No[s] = 3;
       },
       [](HWND dlg, short) { TestScroll(dlg, IDC_SIM_RGB, SB_LINEUP); },
       [](HWND, short s) { EXPECT_EQ(Sim.Color_No[s], 1); }},
      {"ChannelChoice", SOS, [](short) {}, [](HWND dlg, short) { TestSelect(dlg, IDC_SIM_CHN, 6); },
       [](HWND, short s) { EXPECT_EQ(Sim.Dsp_Assoc_Chn[s], 6); }},
      // Sine baseline (1203).
      {"SineDefaultsFromTheAxis", SINE,
       [](short s) {
         // The expected period start and the six ranges below are derived by the dialog from this
         // step and point count alone.
         Dsp.Frq_Stp[3] = 0.01;
         Dsp.Fl_Sz[3][s] = 20000;
       },
       [](HWND, short) {},
       [](HWND dlg, short s) {
         EXPECT_NEAR(Sim.Dsp_SinePeriod_Beg[s][0], 1.0, kEps);
         // Row k holds Sine_Range index k, with the lower bound in column 0 and the upper bound in
         // column 1.
         const double want[6][2] = {{0.05, 0.2}, {0.5, 2.0}, {0.0, 2.0}, {-1.0, 1.0}, {0.0, 0.0125}, {0.0, 100.0}};
         for (int k = 0; k < 6; k++) {
           EXPECT_NEAR(Sim.Sine_Range[s][0][k], want[k][0], kEps) << k;
           EXPECT_NEAR(Sim.Sine_Range[s][1][k], want[k][1], kEps) << k;
         }
         // Controls of parameter k sit at their base id plus k, matching index k of Sine_Range.
         EXPECT_EQ(T(dlg, IDC_SINE_HI + 1), L"2.00000");
         EXPECT_EQ(T(dlg, IDC_SINE_VALUE + 1), L"1.000000");
         EXPECT_EQ(T(dlg, IDC_SINE_LO + 4), L"0.000e+00");
       }},
      {"DampingRangeFromZero", SINE,
       [](short s) {
         Dsp.Frq_Stp[3] = 0.01;  // damping half-width 5 / (0.01 x 250) / 2 = 1
         Dsp.Fl_Sz[3][s] = 250;
       },
       [](HWND dlg, short s) {
         Sim.Dsp_SineDamp[s] = 0.001;
         TestClick(dlg, IDC_SIM_CENTER);
       },
       [](HWND, short s) {
         // Centring on 0.001 with half-width 1 would give -0.999 to 1.001; the lower bound is
         // clipped to 0.
         EXPECT_EQ(Sim.Sine_Range[s][0][4], 0.0);
         EXPECT_NEAR(Sim.Sine_Range[s][1][4], 1.001, kEps);
       }},
      {"EndPeriodRangeFollowsThePeriod", SINE, [](short) {}, [](HWND, short) {},
       [](HWND, short s) {
         // Index 2's range starts at 0, and its upper bound copies that of index 1.
         EXPECT_EQ(Sim.Sine_Range[s][0][2], 0.0);
         EXPECT_EQ(Sim.Sine_Range[s][1][2], Sim.Sine_Range[s][1][1]);
       }},
      {"SameComponentSwaps", SINE,
       [](short s) {
         // Selecting component 0 exchanges the two components' amplitudes and start periods.
         // Selecting 1 afterwards only records the choice, and the amplitudes stay exchanged.
         Sim.Dsp_SineAmp[s][0] = 0.4;
         Sim.Dsp_SineAmp[s][1] = 0.7;
         Sim.Dsp_SinePeriod_Beg[s][1] = 3.0;
       },
       [](HWND dlg, short) { TestSelect(dlg, IDC_SINE_SET, 0); },
       [](HWND dlg, short s) {
         EXPECT_EQ(Sim.Dsp_SineAmp[s][0], 0.7);
         EXPECT_EQ(Sim.Dsp_SineAmp[s][1], 0.4);
         EXPECT_EQ(Sim.Dsp_SinePeriod_Beg[s][0], 3.0);
         TestSelect(dlg, IDC_SINE_SET, 1);
         EXPECT_EQ(Sim.Sine_Set[s], 1);
         EXPECT_EQ(Sim.Dsp_SineAmp[s][0], 0.7);
       }},
      {"ChirpTimeBoundIsNotWidened", SINE, [](short) {},
       [](HWND dlg, short s) {
         Sim.Dsp_SineChirp_Time[s] = 5.0;
         Sim.Dsp_SineDamp[s] = 0.5;
         // The typed upper bound 3 lies below the chirp time 5. It is kept without being widened,
         // and the slider sits at its top. The damping bound 0.00001 lies below the damping 0.5,
         // so it is raised to the value.
         TestType(dlg, IDC_SINE_HI + 5, L"3");
         TestType(dlg, IDC_SINE_HI + 4, L"0.00001");
       },
       [](HWND dlg, short s) {
         EXPECT_EQ(Sim.Sine_Range[s][1][5], 3.0);
         EXPECT_EQ(Sim.Dsp_SineChirp_Time[s], 5.0);
         EXPECT_EQ(SliderPos(dlg, IDC_SINE_TB + 5), -10000);  // at the top
         EXPECT_EQ(Sim.Sine_Range[s][1][4], Sim.Dsp_SineDamp[s]);
       }},
      {"TinyPhaseBoundsAreZero", SINE, [](short) {},
       [](HWND dlg, short s) {
         // A lower bound of 1e-16 is zeroed at refresh; when both bounds are 1e-16 they zero to
         // equal values and are opened to -1 and 1.
         Sim.Sine_Range[s][0][3] = 1e-16;
         Sim.Sine_Range[s][1][3] = 0.5;
         Refresh(dlg);
       },
       [](HWND dlg, short s) {
         EXPECT_EQ(Sim.Sine_Range[s][0][3], 0.0);
         EXPECT_EQ(T(dlg, IDC_SINE_LO + 3), L"0.000e+00");
         Sim.Sine_Range[s][0][3] = Sim.Sine_Range[s][1][3] = 1e-16;  // equal: re-centred
         Refresh(dlg);
         EXPECT_EQ(Sim.Sine_Range[s][0][3], -1.0);
         EXPECT_EQ(Sim.Sine_Range[s][1][3], 1.0);
       }},
      {"ChildWindowNotAvailable", SINE, [](short) {}, [](HWND dlg, short) { TestClick(dlg, IDC_SINE_FFT); },
       [](HWND dlg, short) {
         // Pressing FFT leaves the child off in both status records, and the box is unchecked
         // after a refresh.
         EXPECT_EQ(Sim.Sine_ChildFFT_Stat, 0);
         EXPECT_EQ(Win.Child_Stat[9][0], 0);
         Refresh(dlg);
         EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_SINE_FFT), (UINT)BST_UNCHECKED);
       }},
      {"ClosingLeavesTheVoigtFit", SINE, [](short s) { Lsf.Sine_Active_Stat[s] = 1; },
       [](HWND dlg, short) { TestKey(dlg, VK_ESCAPE); },
       [](HWND dlg, short s) {
         // Escape hides the window without destroying it, and it clears both the fit's sine state
         // and the dialog's own state.
         EXPECT_EQ(Lsf.Sine_Active_Stat[s], 0);
         EXPECT_EQ(Sim.Sine_TrackBar_Stat[s], 0);
         EXPECT_FALSE(IsWindowVisible(dlg));
       }},
      // Chebyshev, power normalisation and chirp (1280).
      {"OrderRaisedAtRefresh", CHEBY, [](short) {}, [](HWND dlg, short) { TestType(dlg, IDC_CHB_ORDER, L"0"); },
       [](HWND dlg, short s) {
         // A typed order of 0 is stored as it is and raised to 1 only at refresh.
         EXPECT_EQ(Sim.Cheby_Order[s], 0);
         Refresh(dlg);
         EXPECT_EQ(Sim.Cheby_Order[s], 1);
         EXPECT_EQ(T(dlg, IDC_CHB_ORDER), L"1");
       }},
      {"DefinitionIsNotAvailable", CHEBY,
       [](short s) {
         // Starts defined, with a 1 by 2 coefficient array. Each of the two presses raises the
         // warning, and afterwards the array is null and the state cleared.
         Sim.Cheby_DefStat[s] = 1;
         DAlloc2Dim(&Sim.Cheby_Coef[s], 1, 2);
       },
       [](HWND dlg, short) {
         TestClick(dlg, IDC_CHB_DEF);
         TestClick(dlg, IDC_CHB_DEF);
       },
       [](HWND, short s) {
         EXPECT_EQ(Sim.Cheby_Coef[s], nullptr);
         EXPECT_EQ(Sim.Cheby_DefStat[s], 0);
         EXPECT_EQ(Status(3), L"CHEBYSHEV FUNCTION UNDEFINED");
         int warned = 0;
         // Adds each comparison as 0 or 1, so warned is the number of matching boxes.
         for (const TestBoxRecord &b : TestBoxResponderRecords()) warned += b.text == L"OPTION NOT YET FUNCTIONAL - SORRY";
         EXPECT_EQ(warned, 2);
       }},
      {"RateFormats", CHEBY, [](short) {}, [](HWND, short) {},
       [](HWND dlg, short s) {
         // The default rate range of -1 to 1 uses fixed five-decimal bounds. A range starting at 0
         // switches the bounds to exponent format and the value to a four-digit exponent.
         EXPECT_EQ(T(dlg, IDC_CHB_LO), L"-1.00000");
         EXPECT_EQ(T(dlg, IDC_CHB_HI), L"1.00000");
         EXPECT_EQ(T(dlg, IDC_CHB_VALUE), L"0.000000");
         Sim.Chirp_Range[s][0][0] = 0.0;
         Sim.Chirp_Range[s][1][0] = 2.0;
         Refresh(dlg);
         EXPECT_EQ(T(dlg, IDC_CHB_LO), L"0.000e+00");
         EXPECT_EQ(T(dlg, IDC_CHB_HI), L"2.000e+00");
         EXPECT_EQ(T(dlg, IDC_CHB_VALUE), L"0.0000e+00");
       }},
      {"RateBoundsAreNotExchanged", CHEBY, [](short s) { Sim.Dsp_ChirpRate[s] = 0.5; },
       [](HWND dlg, short) { TestType(dlg, IDC_CHB_HI, L"-7"); },
       [](HWND, short s) { EXPECT_EQ(Sim.Chirp_Range[s][1][0], 0.5); }},
      {"RefreshMakesTheSetActive", CHEBY, [](short) { Sim.Act_ChnNo = 0; }, [](HWND, short) {},
       [](HWND, short s) { EXPECT_EQ(Sim.Act_ChnNo, s); }},
      {"PowerFileAndFactorOnlyWhenTyped", CHEBY, [](short) { Sim.PowNrm_Mult = 1.0 / 3.0; },
       [](HWND dlg, short) {
         // A kill-focus with unchanged text must leave the factor as it was; exact equality with
         // 1/3 shows no print-and-reparse happened.
         SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDC_CHB_NRM_MULT, EN_KILLFOCUS), 0);  // left unchanged
         // Only the text before the first space is kept as the file name.
         TestType(dlg, IDC_CHB_NRM_FLNM, L"Power.bin extra");
       },
       [](HWND, short) {
         EXPECT_EQ(Sim.PowNrm_Mult, 1.0 / 3.0);
         EXPECT_STREQ(Sim.PowNrm_TFlnm, L"Power.bin");
       }},
      // Line shape (1300).
      {"GaussianWidthRange", LS, [](short s) { Sim.LS_Gau_FWHM[s] = 0.5; }, [](HWND, short) {},
       [](HWND dlg, short s) {
         // The range is the width times and divided by 2^0.1 = 1.071773, so 0.5 gives 0.466516 and
         // 0.535887. X2 makes the factor 2^0.2 = 1.148698, giving 0.435275 and 0.574349, and the
         // width itself stays 0.5.
         EXPECT_EQ(T(dlg, IDC_LS_LO), L"0.466516");
         EXPECT_EQ(T(dlg, IDC_LS_HI), L"0.535887");
         EXPECT_EQ(T(dlg, IDC_LS_WIDTH), L"0.500000");
         TestClick(dlg, IDC_LS_X2);
         EXPECT_EQ(T(dlg, IDC_LS_LO), L"0.435275");
         EXPECT_EQ(T(dlg, IDC_LS_HI), L"0.574349");
         EXPECT_EQ(Sim.LS_Gau_FWHM[s], 0.5);
       }},
      {"SmallWidthFormat", LS, [](short s) { Sim.LS_Lor_FWHM[s] = 0.0005; }, [](HWND, short) {},
       [](HWND dlg, short) { EXPECT_EQ(T(dlg, IDC_LS_WIDTH + 1), L"5.00e-04"); }},
      {"ZeroWidthKeepsItsBounds", LS, [](short) {}, [](HWND, short) {},
       [](HWND dlg, short s) {
         // A zero width keeps the default bounds 0 and 1, and the slider rests at the bottom
         // position.
         EXPECT_EQ(Sim.LS_Gau_Range[s][0], 0.0);
         EXPECT_EQ(Sim.LS_Gau_Range[s][1], 1.0);
         EXPECT_EQ(SliderPos(dlg, IDC_LS_TB), 0);  // at the bottom
       }},
      {"EqualBoundsOpenByOne", LS, [](short s) { Sim.LS_Gau_FWHM[s] = 2.0; },
       [](HWND dlg, short) {
         // Equal typed bounds of 2 are opened upward by one, to 2 and 3.
         TestType(dlg, IDC_LS_LO, L"2");
         TestType(dlg, IDC_LS_HI, L"2");
       },
       [](HWND, short s) {
         EXPECT_EQ(Sim.LS_Gau_Range[s][0], 2.0);
         EXPECT_EQ(Sim.LS_Gau_Range[s][1], 3.0);
       }},
      {"NegativeWidthStoredAsMagnitude", LS, [](short) {}, [](HWND dlg, short) { TestType(dlg, IDC_LS_WIDTH, L"-0.3"); },
       [](HWND, short s) { EXPECT_EQ(Sim.LS_Gau_FWHM[s], 0.3); }},
      {"SliderTopGivesTheUpperBound", LS, [](short s) { Sim.LS_Lor_FWHM[s] = 1.0; },
       [](HWND dlg, short) { TestScroll(dlg, IDC_LS_TB + 1, SB_TOP); },
       [](HWND dlg, short s) {
         // A Lorentzian width of 1 has its upper bound at 1 x 2^0.1, which SB_TOP selects and the
         // field prints with six decimals.
         EXPECT_NEAR(Sim.LS_Lor_FWHM[s], std::pow(2.0, 0.1), kEps);
         EXPECT_EQ(T(dlg, IDC_LS_WIDTH + 1), L"1.071773");
       }},
      {"IndividualWidthsWithoutSelection", LS, [](short s) { Sim.FI_LS_IdvWidth_Stat[s] = 1; },
       [](HWND dlg, short) { TestType(dlg, IDC_LS_WIDTH, L"0.7"); },
       [](HWND dlg, short s) {
         // With individual widths on and no line selected, refresh blanks the width and
         // area-or-peak fields, and the typed 0.7 is not kept: the width stays 0.
         Refresh(dlg);
         EXPECT_EQ(T(dlg, IDC_LS_WIDTH), L"");
         EXPECT_EQ(T(dlg, IDC_LS_AREAPEAK_VAL), L"");
         EXPECT_EQ(Sim.LS_Gau_FWHM[s], 0.0);
       }},
      {"HitranAlwaysNormalised", LS, [](short s) { Sim.HT_Global_Stat[s] = 1; },
       [](HWND dlg, short) { TestClick(dlg, IDC_LS_NORM); },
       [](HWND dlg, short s) {
         // For a HITRAN set the NORM press is refused: the shape stays normalised and checked, and
         // exactly one warning is raised.
         EXPECT_EQ(Sim.LS_Nrm_Stat[s], 1);
         EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_LS_NORM), (UINT)BST_CHECKED);
         int warned = 0;
         for (const TestBoxRecord &b : TestBoxResponderRecords()) warned += b.text == L"HITRAN LINESHAPE ALWAYS NORMALIZED";
         EXPECT_EQ(warned, 1);
       }},
      {"AreaOrPeakOfTheSelectedLine", LS,
       [](short s) {
         Sim.FI_QN_Sel[s] = 1;
         Sim.FI_AreaPeak_FAry[s][0][1] = 0.25f;
         Sim.FI_AreaPeak_FAry[s][1][1] = 4.0f;
       },
       [](HWND, short) {},
       [](HWND dlg, short s) {
         EXPECT_EQ(T(dlg, IDC_LS_AREAPEAK_VAL), L"4.0000e+00");
         TestClick(dlg, IDC_LS_AREAPEAK);
         EXPECT_EQ(Sim.FI_AreaPeak_Stat[s], 1);
         EXPECT_EQ(T(dlg, IDC_LS_AREAPEAK_VAL), L"2.5000e-01");
         EXPECT_EQ(Status(2), L"INTEGRATED AREA DISPLAYED");
       }},
  };
}

// The simulation fixture, fed one SliderCase per instance.
class SliderExamples : public SimGuiTest, public ::testing::WithParamInterface<SliderCase> {};

// Every case runs on set 2, which gets three points before setup. The pumps after opening and
// after driving let queued messages finish before the next step.
TEST_P(SliderExamples, Behave) {
  const SliderCase &c = GetParam();
  const short s = 2;
  MakeSet(s, {1001.0, 1002.0, 1003.0});
  c.setup(s);
  HWND dlg = Open(c.kind, s);
  ASSERT_NE(dlg, nullptr) << c.name;
  TestPump();
  c.drive(dlg, s);
  TestPump();
  c.check(dlg, s);
}

// Each case's name becomes the suffix of its test name, for example
// Parts/SliderExamples.Behave/ZeroScalarShowsOne.
INSTANTIATE_TEST_SUITE_P(Parts, SliderExamples, ::testing::ValuesIn(SliderCases()),
                         [](const ::testing::TestParamInfo<SliderCase> &i) { return std::string(i.param.name); });

class Creators : public SimGuiTest {};

// A shown dialog is refreshed by another show and neither moved nor made
// anew; a dialog never made is not made by hiding it; a window no set owns
// is answered FALSE.
TEST_F(Creators, ShowRefreshesInPlaceAndHideNeverCreates) {
  // Hiding a line-shape dialog that was never opened returns FALSE and leaves its handle null.
  EXPECT_FALSE(SimLineShapeDialog(4, FALSE, Win.Parent_Hwnd));
  EXPECT_EQ(Sim.LS_TrackBar_Hwnd[4], nullptr);
  HWND dlg = Open(SOS, 4);
  ASSERT_NE(dlg, nullptr);
  // Moves the window to a known place, so the second show can be checked not to reposition it.
  MoveWindow(dlg, 40, 50, 300, 420, TRUE);
  RECT before;
  GetWindowRect(dlg, &before);
  Sim.Dsp_Scalar[4] = 7.0;
  // A second show returns TRUE, keeps the same handle and refreshes the scalar field to 7.
  EXPECT_TRUE(SimScalarOffSetDialog(4, TRUE, Win.Parent_Hwnd));
  EXPECT_EQ(Sim.SOS_TrackBar_Hwnd[4], dlg);
  EXPECT_EQ(T(dlg, IDC_SOS_SCALAR), L"7.000000");
  RECT after;
  GetWindowRect(dlg, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_FALSE(SimScalarOffSetDialog(4, FALSE, Win.Parent_Hwnd));
  EXPECT_FALSE(IsWindowVisible(dlg));
  // The proc answers FALSE for a window stored for no set, here the parent, and for a dialog of
  // another kind.
  EXPECT_EQ(SimScalarOffSetProc(Win.Parent_Hwnd, WM_INITDIALOG, 0, 0), FALSE);
  EXPECT_EQ(SimLineShapeProc(dlg, WM_INITDIALOG, 0, 0), FALSE);  // the window of another dialog kind
}

// A load on another thread brings the set's dialogs up to date: the work is
// done on the GUI thread, where the refusals' boxes are raised too.
TEST_F(Creators, DialogBookkeepingFromAWorker) {
  MakeSet(3, {1001.0});
  Sim.Dsp_Stat[3] = 1;
  Sim.SOS_TrackBar_Stat[3] = 1;
  Sim.ABC_TrackBar_Stat[3] = 1;
  SimDialogLink.QorABCDervDialog = StandInDialog<203>;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    SimModelessDialogUpdate(3, FALSE);
    done = true;
  });
  // The test thread pumps while it waits, because the update's work is carried out on the GUI
  // thread; waiting in join alone would leave that work unprocessed.
  ASSERT_TRUE(TestPumpUntil([&] { return done.load(); }, 10000));
  worker.join();
  ASSERT_NE(Sim.SOS_TrackBar_Hwnd[3], nullptr);
  EXPECT_TRUE(IsWindowVisible(Sim.SOS_TrackBar_Hwnd[3]));
  // The ABC dialog is refused: its state is cleared and exactly one box is raised, on the GUI
  // thread.
  EXPECT_EQ(Sim.ABC_TrackBar_Stat[3], 0);
  std::vector<TestBoxRecord> boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].on_gui_thread);
  EXPECT_EQ(boxes[0].text, L"[D] SIM [NoName]\n\nDERIVATIVES NOT FOUND\n\nRERUN qor TO USE TRACKBARS\n\nOPTION DISABLED");
}

// A colour change repaints the colour bars of the set's open dialogs with the
// new brush.
TEST_F(Creators, ColourBarsFollowTheSet) {
  // With the background at 0, one step down from 3 gives 4 without any skip.
  Win.BKGFillBrush_Color_No = 0;
  Sim.Color_No[1] = 3;
  HWND sos = Open(SOS, 1), ls = Open(LS, 1);
  TestPump();
  TestScroll(sos, IDC_SIM_RGB, SB_LINEDOWN);
  TestPump();
  EXPECT_EQ(Sim.Color_No[1], 4);
  // For both open dialogs of set 1, the pixel at the centre of the swatch in a saved image must
  // have colour 4.
  for (HWND dlg : {sos, ls}) {
    RECT r;
    GetWindowRect(GetDlgItem(dlg, IDC_SIM_SWATCH), &r);
    // The centre is moved from screen to the dialog's client coordinates in order to index the
    // saved image.
    POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(dlg, &mid);
    std::wstring png = PlatformFromUtf8((dir_->Path() / "bar.png").string());
    ASSERT_TRUE(TestSaveWindowPng(dlg, png));
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(TestReadPng(png, &w, &h, &px));
    // The pixels are row-major with width w. Bits 16, 8 and 0 of p give red, green and blue, which
    // RGB packs again for comparison with SimColor(4).
    uint32_t p = px[(size_t)mid.y * w + mid.x];
    EXPECT_EQ(RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff), SimColor(4));
  }
}

}  // namespace
