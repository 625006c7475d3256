// Residual moments and the residual file: for each simulation set whose
// residual dialog asks for them, simulation minus data over the raw points of
// its channel, between the marks of the main plot or over the whole channel,
// read in blocks of one window width through the shared draw buffers and
// summed as it goes, so that the memory of a pass does not grow with the
// channel.
//
// The channel is read through the checked read of its views: a file that is
// no longer the one the views were built from (cut, regrown, rewritten, or
// written during the pass) gives no moments and no residual file, and is
// named. Only points that exist are compared: the last one is the channel's
// last raw point. A point whose data value is 0, or that was no finite
// number, is not compared; it counts as 0 and is left out of the count m the
// averaged moments divide by. With no point compared there are no moments
// ("NOT COMPUTED"), never zeros that read as a perfect fit. The residual file holds one float per raw point
// from the lower limit up to the upper limit, excluded.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/main_plot.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/display/views.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

#define VIEW_RAW 3
#define DRAW_BUFFER_PTS 20000
#define RESIDUAL_DEBUG_AREA 121

namespace {

BOOL TakesPart(short s) {
  if (Sim.Res_Stat[s] != 1) return FALSE;
  short a = Sim.Dsp_Assoc_Chn[s];
  if (a >= 0 && a <= 8 && Dsp.Dsp_Stat[a] != 1) return FALSE;
  return Sim.Res_1Mom_Stat[s] == 1 || Sim.Res_2Mom_Stat[s] == 1 || Sim.Res_Bin_WtStat[s] == 1;
}

// Factor that brings a value synthesised in the plot's own scale (a set
// without associated channel) to the units of channel d; 1 for a set drawn
// in its channel's units.
double UnitFactor(short t, short d) {
  short a = Sim.Dsp_Assoc_Chn[t];
  if (a >= 0 && a <= 8) return 1.0;
  double m = Dsp.Mult[d];
  if (m == 0.0) m = 1.0;
  return Dsp.Dig_Stat[d] ? 1.0 / (10.0 * m) : 1.0 / m;
}

// The offset subtracted once when the simulation is in the plot's scale.
double UnitOffset(short s, short d) {
  short a = Sim.Dsp_Assoc_Chn[s];
  return (a >= 0 && a <= 8) ? 0.0 : Dsp.OffSet[d];
}

// Simulation of set s (or of the whole sum when s is summed) on raw points
// f .. f + count - 1, in the units of channel d, into sim[0 .. count - 1].
void SimulationBlock(HDC hDc, short s, short d, LONG f, LONG want, LONG count, std::vector<double> *sim) {
  sim->assign((size_t)count, 0.0);
  if (Sim.Sum_Stat[s]) {
    double start = Sim.Dsp_Scalar[s] * Sim.Dsp_OffSet[s] * UnitFactor(s, d) - UnitOffset(s, d);
    for (LONG k = 0; k < count; k++) (*sim)[(size_t)k] = start;
    for (short t = 0; t < 9; t++) {
      if (!Sim.Sum_Stat[t]) continue;
      DisplayLink.SimFIPlot(hDc, 0, t, VIEW_RAW, f, want, TRUE, 0, 0);
      double g = UnitFactor(t, d);
      for (LONG k = 0; k < count; k++) (*sim)[(size_t)k] += Win.PM_DrawAry[k] * g;
    }
    return;
  }
  DisplayLink.SimFIPlot(hDc, 0, s, VIEW_RAW, f, want, TRUE, 0, 0);
  double g = UnitFactor(s, d), o = UnitOffset(s, d);
  for (LONG k = 0; k < count; k++) (*sim)[(size_t)k] = Win.PM_DrawAry[k] * g - o;
}

// The moments of a pass, gathered entry by entry so that a channel of any
// length needs no array of its points: the plain sums for the first moment
// and the plain second moment, and for the averaged second moment the mean
// and the sum of squared deviations of the single-precision entries
// (Welford's running form, exact to rounding like the two-pass one).
struct MomentSums {
  long long n = 0, rejected = 0;
  double sum = 0.0, sum_sq = 0.0;  // entries as doubles
  double sum_f = 0.0;              // entries rounded to single precision
  double mean_f = 0.0, m2_f = 0.0;
  void Add(double r) {
    n++;
    sum += r;
    sum_sq += r * r;
    const double f = (float)r;
    sum_f += f;
    const double delta = f - mean_f;
    mean_f += delta / (double)n;
    m2_f += delta * (f - mean_f);
  }
};

// The moments of set s are not known: they hold no number (NaN), which the
// dialog is marked for after the paint, so no earlier value stands as if it
// were the data's.
void MomentsUnknown(short s) {
  Sim.Res_1Mom[s] = std::nan("");
  Sim.Res_2Mom[s] = std::nan("");
}

// Rejected entries count as 0 in every sum, and the averages divide by the
// compared entries m = n - rejected. With no entry compared (every data
// value 0 or no finite number) there are no moments: a 0 would read as a
// simulation that lies on its data.
void ComputeMoments(short s, const MomentSums &ms) {
  const long long m = ms.n - ms.rejected;
  if (m < 1) {
    MomentsUnknown(s);
    return;
  }
  if (Sim.Res_1Mom_Stat[s] == 1) Sim.Res_1Mom[s] = Sim.Res_1MomAve_Stat[s] == 1 ? ms.sum / (double)m : ms.sum;
  if (Sim.Res_2Mom_Stat[s] == 1) {
    if (Sim.Res_2MomAve_Stat[s] == 1) {
      // Sum over the n entries of (entry - mean)^2 with mean = sum / m.
      const double mean = ms.sum_f / (double)m, off = ms.mean_f - mean;
      const double dev = ms.m2_f + (double)ms.n * off * off;
      Sim.Res_2Mom[s] = std::sqrt(std::fabs(dev / (double)m));
    } else {
      Sim.Res_2Mom[s] = ms.sum_sq;
    }
  }
}

RESIDUALOUTCOME Outcomes[9];

// The residual file of set s could not be written; err is the errno of the
// failure, named in the warning.
void FileWarning(short s, int err) {
  ShellMessage(L"Warning", L"[%ls] SIM [%ls] - FAILED TO OPEN BINARY FILE [%ls] FOR WRITING: %ls\n\nCONTINUING",
               Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s], Sim.Res_BinFlnm, DisplayErrorText(err).c_str());
}

// Withholds the moments of set s: the cause in status part 3; a residual
// file begun is dropped (the one on disk stays) and its request stays for
// the next pass.
void Withhold(short s, short d, const std::wstring &fault, PLATFORMREPLACE *out, BOOL file_open, BOOL rebuild) {
  if (file_open) PlatformReplaceAbandon(out);
  Outcomes[s].withheld = fault;
  MomentsUnknown(s);
  // The file first, then what follows from it; kept in the status bar until
  // the user acts, so the repaint after the rebuild does not hide it.
  std::wstring text = fault + L" - RESIDUAL OF SET [" + Sim.Chn_Lbl_TList[s] + L"] NOT COMPUTED";
  if (rebuild) text += L", VIEWS REBUILT";
  ShellStatusNotice(text.c_str());
  if (Sim.Res_Hwnd[s] != nullptr) SendMessage(Sim.Res_Hwnd[s], WM_INITDIALOG, 0, 0);
  if (rebuild) ChannelViewsRebuildAsk(d);
}

// One set's pass; FALSE when it did not run to its end.
BOOL ResidualSet(HDC hDc, short s, BOOL rebuild) {
  Outcomes[s] = RESIDUALOUTCOME{};
  Outcomes[s].ran = TRUE;
  PLATFORMREPLACE out;
  BOOL file_open = FALSE, file_ok = TRUE;
  int write_err = 0;  // errno of the first failed write
  if (Sim.Res_Bin_WtStat[s] == 1) {
    errno = 0;
    file_open = PlatformReplaceOpen(&out, Sim.Res_BinFlnm, L"__res", L"wb");
    if (!file_open) {
      const int err = errno;
      Sim.Res_Bin_WtStat[s] = 0;
      FileWarning(s, err);
    }
  }
  short d = Sim.Dsp_Assoc_Chn[s];
  if (d < 0 || d > 8) d = Win.Act_ChnNo;
  // Views about to be built again (a change already named, a channel back
  // on the display): the repaint at the end of their build computes the
  // moments; until then there are none.
  if (Dsp.VxiVxo_Upd_Stat[d] == 1) {
    if (file_open) PlatformReplaceAbandon(&out);
    Outcomes[s].withheld = L"[" + std::to_wstring(d) + L"] [" + Dsp.TFlnm[d] + L"] HAS ITS VIEWS BUILT AGAIN";
    MomentsUnknown(s);
    if (Sim.Res_Hwnd[s] != nullptr) SendMessage(Sim.Res_Hwnd[s], WM_INITDIALOG, 0, 0);
    if (rebuild) ChannelViewsRebuildAsk(d);
    return FALSE;
  }
  CHANNELREAD rd;
  std::wstring fault;
  if (!ChannelReadOpen(d, &rd, &fault)) {
    Withhold(s, d, fault, &out, file_open, rebuild);
    return FALSE;
  }
  LONG N = (LONG)rd.pts;
  LONG lower = 0, upper = N;
  if (Cnv.Limit_Stat[0]) {
    lower = (ULONG)Win.Mark_LAry[0][0] < (ULONG)N ? Win.Mark_LAry[0][0] : 0;
    upper = (Win.Mark_LAry[0][1] > lower && (ULONG)Win.Mark_LAry[0][1] <= (ULONG)N) ? Win.Mark_LAry[0][1] : N;
  }
  // The last point compared is the channel's last raw point at most.
  LONG last = upper < N - 1 ? upper : N - 1;
  DebugArea(RESIDUAL_DEBUG_AREA, L"SET=%ld LIM LOW=%ld LIM HI=%ld\n", (long)s, (long)lower, (long)upper);
  MomentSums ms;
  LONG block = Win.X_Data_Sz < DRAW_BUFFER_PTS ? Win.X_Data_Sz : DRAW_BUFFER_PTS;
  if (block < 1) block = 1;
  std::vector<double> sim;
  // Positions in 64 bits: a channel may reach the largest 32-bit position.
  for (long long f = lower; f <= last; f += block) {
    const LONG count = (LONG)((long long)last + 1 - f < block ? (long long)last + 1 - f : block);
    if (!ChannelReadBlock(&rd, (ULONG)f, Win.P_DrawAry[0], count)) {
      // Cut while it was read, or a read that failed.
      if (ChannelReadClose(&rd, &fault))
        fault = L"[" + std::to_wstring(d) + L"] [" + Dsp.TFlnm[d] + L"] COULD NOT BE READ WHOLE";
      Withhold(s, d, fault, &out, file_open, rebuild);
      return FALSE;
    }
    Win.Draw_TotPts = count;
    LONG e = (LONG)(f + block < upper ? block : upper - f);
    DebugArea(RESIDUAL_DEBUG_AREA,
              L"BEFORE PLOT - WIN_SZ=%ld TOT_PTS=%ld FL_CNT=%ld FL_CTS=%ld END_CT=%ld SUM_STAT=[%ld]=%ld\n",
              (long)block, (long)Win.Draw_TotPts, (long)f, (long)ms.n, (long)e, (long)s, (long)Sim.Sum_Stat[s]);
    SimulationBlock(hDc, s, d, (LONG)f, block, count, &sim);
    for (LONG k = 0; k < count; k++) {
      float data = Win.P_DrawAry[0][k];
      if (data != 0.0f) {
        double r = sim[(size_t)k] - data;
        ms.Add(r);
        Win.P_DrawAry[0][k] = (float)r;
        if (!Sim.Sum_Stat[s]) DebugArea(RESIDUAL_DEBUG_AREA, L"EXPT[%ld %ld]=%f SIM=%f\n", (long)(f - lower + k),
                                        (long)k, (double)data, sim[(size_t)k]);
      } else {
        ms.Add(0.0);
        ms.rejected++;
      }
    }
    DebugArea(RESIDUAL_DEBUG_AREA,
              L"WIN+SZ=%ld TOT_PTS=%ld FL_CNT=%ld FL_CTS=%ld END_CT=%ld SUM_STAT[%ld]=%ld REJ_CT=%ld\n", (long)block,
              (long)Win.Draw_TotPts, (long)f, (long)ms.n, (long)e, (long)s, (long)Sim.Sum_Stat[s],
              (long)ms.rejected);
    if (file_open && e > 0) {
      for (LONG k = 0; k < e && file_ok; k++) {
        unsigned char b[4];
        uint32_t u;
        float v = k < count ? Win.P_DrawAry[0][k] : 0.0f;
        memcpy(&u, &v, 4);
        for (int j = 0; j < 4; j++) b[j] = (unsigned char)(u >> (8 * j));
        file_ok = fwrite(b, 1, 4, out.fp) == 4;
        if (!file_ok) write_err = errno;
      }
    }
  }
  // A channel written while it was read gives nothing.
  if (!ChannelReadClose(&rd, &fault)) {
    Withhold(s, d, fault, &out, file_open, rebuild);
    return FALSE;
  }
  Outcomes[s].invalid = rd.invalid;
  Outcomes[s].nan = rd.nan;
  Outcomes[s].compared = ms.n - ms.rejected;
  if (file_open) {
    if (!file_ok) {
      PlatformReplaceAbandon(&out);
      FileWarning(s, write_err);
    } else {
      errno = 0;
      if (!PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS)) FileWarning(s, errno);
    }
    Sim.Res_Bin_WtStat[s] = 0;
  }
  ComputeMoments(s, ms);
  std::wstring text = L"ZERO POINTS REJECTED IN MOMENT CALC=[" + std::to_wstring(ms.rejected) + L"]";
  if (rd.invalid > 0) text += L" - " + ChannelInvalidText(d, rd.invalid, rd.nan);
  if (ms.n - ms.rejected < 1)
    text += std::wstring(L" - RESIDUAL OF SET [") + Sim.Chn_Lbl_TList[s] + L"] NOT COMPUTED: NO POINT COMPARED";
  ShellStatus(3, L"%ls", text.c_str());
  if (Sim.Res_Hwnd[s] != nullptr) SendMessage(Sim.Res_Hwnd[s], WM_INITDIALOG, 0, 0);
  return TRUE;
}

}  // namespace

void ResidualMomentsPass(HDC hDc, BOOL rebuild_changed) {
  for (short s = 0; s < 9; s++) Outcomes[s] = RESIDUALOUTCOME{};
  if (DisplayLink.SimFIPlot == nullptr || Win.Act_ChnNo < 0 || Win.Act_ChnNo > 8) return;
  BOOL sum_done = FALSE;
  for (short s = 0; s < 9; s++) {
    // A set that asks for moments of a channel not shown (taken off for its
    // file) has none.
    const short a = Sim.Dsp_Assoc_Chn[s];
    if (Sim.Res_Stat[s] == 1 && (Sim.Res_1Mom_Stat[s] == 1 || Sim.Res_2Mom_Stat[s] == 1) && a >= 0 && a <= 8 &&
        Dsp.Dsp_Stat[a] != 1) {
      Outcomes[s].withheld = L"[" + std::to_wstring(a) + L"] [" + Dsp.TFlnm[a] + L"] IS NOT SHOWN";
      MomentsUnknown(s);
    }
    if (!TakesPart(s)) continue;
    if (Sim.Sum_Stat[s] && sum_done) continue;
    if (ResidualSet(hDc, s, rebuild_changed) && Sim.Sum_Stat[s]) sum_done = TRUE;
  }
}

const RESIDUALOUTCOME &ResidualOutcome(short s) {
  static const RESIDUALOUTCOME none;
  return s >= 0 && s < 9 ? Outcomes[s] : none;
}

void ResidualMarkUnknownMoments(void) {
  for (short s = 0; s < 9; s++) {
    if (Sim.Res_Stat[s] != 1 || Sim.Res_Hwnd[s] == nullptr) continue;
    if (std::isnan(Sim.Res_1Mom[s])) SetDlgItemText(Sim.Res_Hwnd[s], IDC_RES_1MOM, L"NOT COMPUTED");
    if (std::isnan(Sim.Res_2Mom[s])) SetDlgItemText(Sim.Res_Hwnd[s], IDC_RES_2MOM, L"NOT COMPUTED");
  }
}
