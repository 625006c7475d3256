// Default values of the display record and the conversions between file
// positions, screen columns and frequencies on the one shared frequency axis.
#include "vexa/records/dsp.h"

#include <cmath>

#include "vexa/records/text_init.h"
#include "vexa/records/win.h"

// Builds every default at compile time; members not set here stay zero from the value
// initialisation, so only channel 8 starts digitised and only channel 8's multiplier differs from
// 1 (0.001).
static constexpr DSPDEF DspDefaults() {
  DSPDEF d{};
  d.WorkingFileRead_Stat = 0;
  RecTextInit(d.VXOIM_TFlnm, L"DARURAR");
  d.ScrUpdate_Stat = 1;
  d.SetCWDPath_Stat = 1;
  d.VXOIM_Stat = 1;
  d.Dig_Stat[8] = 1;
  for (int c = 0; c < 9; c++) RecTextInit(d.TFlnm[c], L"Nothing");
  RecTextInit(d.TFlnm[9], L"None");
  for (int c = 0; c < 10; c++) d.Mult[c] = 1.0;
  d.Mult[8] = 0.001;
  d.FixOffSetAll_Stat = 1;
  for (int c = 0; c < 10; c++) d.FixOffSet_Stat[c] = 1;
  d.Line_Width = 1;
  d.White_Bkg_Stat = 1;
  d.X_Scalar = 1.0;
  d.Pts_FSR = 1;
  d.Pts_Pxl[0] = 100.0;
  d.Pts_Pxl[1] = 10.0;
  d.Pts_Pxl[2] = 10.0;
  d.Pts_Pxl[3] = 1.0;
  d.Init_FrqAbs = 0.0;
  d.Fsr = 100.0;
  d.Frq_Stp[0] = 1.0;
  d.Frq_Stp[1] = 2.5;
  d.Frq_Stp[2] = 2.5;
  d.Frq_Stp[3] = 5.0;
  RecTextInit(d.Date_TStr, L"00-00-0000");
  RecTextInit(d.Time_TStr, L"00:00");
  RecTextInit(d.Comment_TStr, L"INFORMATION");
  const TCHAR *units[4] = {L"MHz", L"CM-1", L"NM", L"EOL"};
  const TCHAR *units_l[4] = {L"MHz", L"cm-1", L"nm", L"EOL"};
  const TCHAR *harm[5] = {L"1ST", L"2ND", L"3RD", L"4TH", L"EOL"};
  for (int i = 0; i < 4; i++) RecTextInit(d.Abs_Units_TList[i], units[i]);
  for (int i = 0; i < 4; i++) RecTextInit(d.Abs_Units_TListL[i], units_l[i]);
  for (int i = 0; i < 5; i++) RecTextInit(d.Abs_Harmonic_TList[i], harm[i]);
  RecTextInit(d.Abs_Units_TStr, L"MHz");
  RecTextInit(d.Abs_Harmonic_TStr, L"1ST");
  return d;
}

// constinit needs DspDefaults to run at compile time, so any step added there that is not
// constexpr stops the build.
constinit DSPDEF Dsp = DspDefaults();

// Rounds half up: adds 0.5 and truncates toward zero to 32 bits; values
// beyond the 32-bit range are held at its ends.
static LONG RoundHalfUp(double x) {
  // Truncation toward zero makes negative halves round up: 2.5 gives 3, -2.5 gives -2.0 and so -2.
  // The negated comparison also sends NaN to INT32_MIN.
  double t = x + 0.5;
  if (!(t > -2147483648.0)) return INT32_MIN;
  if (t >= 2147483647.0) return INT32_MAX;
  return (LONG)t;
}

// Rounds half away from zero to 32 bits.
static LONG RoundHalfAway(double t) {
  // Halves go away from zero on both sides: 2.5 gives 3, -2.5 gives -3.
  double r = t >= 0 ? t + 0.5 : t - 0.5;
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (r >= 2147483647.0) return INT32_MAX;
  return (LONG)r;
}

// Divisors that are exactly 0.0 are replaced by 1.0 in the record itself, so a
// record with an unset axis still converts.
static double PtsPxl(short view) {
  if (Dsp.Pts_Pxl[view] == 0.0) Dsp.Pts_Pxl[view] = 1.0;
  return Dsp.Pts_Pxl[view];
}

static double FrqStp(short view) {
  if (Dsp.Frq_Stp[view] == 0.0) Dsp.Frq_Stp[view] = 1.0;
  return Dsp.Frq_Stp[view];
}

static double Fsr() {
  if (Dsp.Fsr == 0.0) Dsp.Fsr = 1.0;
  return Dsp.Fsr;
}

double ScreenPos2RelFrq(short view, LONG pos) {
  double ppx = PtsPxl(view);
  // The data window start is turned from raw points into columns before adding pos. Example:
  // X_Data_Init 1000, Pts_Pxl 10, pos 5 gives 105 times Frq_Stp. The step is read without the zero
  // guard, so a zero step yields 0.
  return (pos + Win.X_Data_Init / ppx) * Dsp.Frq_Stp[view];
}

LONG CurPos2FilePos(short view, LONG pos) {
  // Pts_Pxl is read unguarded here. Example: X_Data_Init 1000, pos 5, Pts_Pxl 10 gives 1050.
  return RoundHalfUp(Win.X_Data_Init + pos * Dsp.Pts_Pxl[view]);
}

LONG RelFrq2ScreenPos(short view, double relfrq) {
  double stp = FrqStp(view);
  double ppx = PtsPxl(view);
  return RoundHalfUp(relfrq / stp - Win.X_Data_Init / ppx);
}

double ScreenPos2AbsFrq(short view, LONG x_data_init, LONG pos) {
  double ppx = PtsPxl(view);
  return Dsp.Init_FrqAbs + (pos + x_data_init / ppx) * Dsp.Frq_Stp[view];
}

LONG FilePos2CurPos(short view, LONG pos) {
  double ppx = PtsPxl(view);
  // Example: pos 1057, X_Data_Init 1000, Pts_Pxl 10 gives 5.7, rounded to 6.
  return RoundHalfUp(((double)pos - Win.X_Data_Init) / ppx);
}

LONG AbsFrq2ScreenPos(short view, LONG x_data_init, double frq) {
  double stp = FrqStp(view);
  double ppx = PtsPxl(view);
  // Rounding half away from zero treats columns left of the window the same as those right of it,
  // so a column just below 0 stays negative and AbsFrq2ScreenCtr rejects it.
  return RoundHalfAway((frq - Dsp.Init_FrqAbs) / stp - x_data_init / ppx);
}

double FilePos2RelFrq(short view, LONG pos) {
  double ppx = PtsPxl(view);
  return pos / ppx * Dsp.Frq_Stp[view];
}

double FilePos2AbsFrq(short view, LONG pos) {
  double ppx = PtsPxl(view);
  return Dsp.Init_FrqAbs + pos / ppx * Dsp.Frq_Stp[view];
}

ULONG AbsFrq2FilePos(short active_chn, double frq) {
  double fsr = Fsr();
  // Fsr spans Pts_FSR raw points. With the defaults (Fsr 100, Pts_FSR 1), a frequency 250 above
  // Init_FrqAbs gives 2.5, rounded to 3. The upper clamp uses the raw view's size, Fl_Sz[3].
  LONG p = RoundHalfUp((frq - Dsp.Init_FrqAbs) / fsr * Dsp.Pts_FSR);
  if (p < 0) return 0;
  if (active_chn >= 0 && active_chn <= 8 && (ULONG)p >= Dsp.Fl_Sz[3][active_chn])
    return Dsp.Fl_Sz[3][active_chn];
  return (ULONG)p;
}

ULONG SeekFlPos(short view, short active_chn, double freq) {
  double stp = FrqStp(view);
  // Divides by the view's step but clamps against the raw point count.
  LONG p = RoundHalfUp((freq - Dsp.Init_FrqAbs) / stp);
  if (p < 0) return 0;
  if (active_chn >= 0 && active_chn <= 9 && (ULONG)p >= Dsp.Fl_Sz[3][active_chn])
    return Dsp.Fl_Sz[3][active_chn];
  return (ULONG)p;
}

double SeekFlFreq(short view, LONG pos) {
  // pos counts view points, so no Pts_Pxl scaling applies.
  return Dsp.Init_FrqAbs + pos * Dsp.Frq_Stp[view];
}

BOOL AbsFrq2ScreenCtr(short view, short exp_chn, double frq, LONG *x_data_init, LONG *x_cursor) {
  ULONG p = AbsFrq2FilePos(exp_chn, frq);
  double ppx = PtsPxl(view);
  // The window starts half a plot width of raw points before p. Example: p 5000, X_Data_Sz 400,
  // Pts_Pxl 10 gives 3000; with 6000 raw points the bound is 2000, so init becomes 2000.
  LONG init = RoundHalfUp((double)p - (Win.X_Data_Sz / 2.0) * ppx);
  if (init < 0) init = 0;
  double fl_sz = (exp_chn >= 0 && exp_chn <= 9) ? (double)Dsp.Fl_Sz[3][exp_chn] : 0.0;
  double bound = fl_sz - Win.X_Data_Sz * ppx;
  if ((double)init > bound) init = (LONG)std::trunc(bound);
  LONG col = AbsFrq2ScreenPos(view, init, frq);
  // Catches frequencies that the clamping of init pushed out of the plot.
  if (col < 0 || col >= Win.X_Data_Sz) return FALSE;
  *x_data_init = init;
  *x_cursor = col;
  return TRUE;
}

// One frequency in the stored unit and harmonic, brought to the fundamental in MHz.
static double ToFundamentalMHz(double a) {
  // A harmonic of 0 means the fundamental (h 1). Unit 1 is cm-1 at 29979.2458 MHz each. Unit 2 is
  // nm, taken through 1e7 / nm to cm-1. A zero nm gives 0 instead of dividing by zero.
  double h = Dsp.Abs_Harmonic + 1.0;
  switch (Dsp.Abs_Units) {
    case 1:
      return a * 29979.2458 / h;
    case 2:
      return a != 0.0 ? 1e7 / (a * h) * 29979.2458 : 0.0;
    default:
      return a / h;
  }
}

double Units2Dsp(double unit, double unit2) {
  // Each term is converted on its own and the results are summed, since the nm conversion is not
  // linear. Example: stored cm-1, display MHz, both fundamental: (2, 0) gives 59958.4916.
  if (Dsp.Abs_Units == Dsp.Dsp_Units && Dsp.Abs_Harmonic == Dsp.Dsp_Harmonic) return unit + unit2;
  double m = ToFundamentalMHz(unit);
  double m2 = ToFundamentalMHz(unit2);
  double h = Dsp.Dsp_Harmonic + 1.0;
  switch (Dsp.Dsp_Units) {
    case 1:
      return (m + m2) / 29979.2458 * h;
    case 2: {
      double d = m != 0.0 ? 1e7 / (m / 29979.2458 * h) : 0.0;
      double d2 = m2 != 0.0 ? 1e7 / (m2 / 29979.2458 * h) : 0.0;
      return d + d2;
    }
    default:
      return (m + m2) * h;
  }
}
