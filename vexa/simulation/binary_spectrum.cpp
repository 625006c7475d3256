// The synthesized spectrum of a set as a channel data file.
#include "vexa/simulation/binary_spectrum.h"

#include <cstdio>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/numerics/auto_scale.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simulation/synthesis.h"

namespace {

// The point count of a new grid, used only when channel 0 has no size of its own.
constexpr ULONG kNewGridPts = 100000;

void Trace(const TCHAR *fmt, long a, long b) {
  DebugArea(115, fmt, a, b);
  DebugArea(118, fmt, a, b);
}

// Only channels 0 to 8 with a nonzero size count; the 9 that CreateGrid stores as the associated
// channel is outside this range.
bool HasData(short c) { return c >= 0 && c <= 8 && Dsp.Fl_Sz[3][c] != 0; }

// Makes channel 0 the grid of the set's lines: from the first to the last
// line frequency, the last line on the last point.
void CreateGrid(short s, const TCHAR *out_flnm) {
  if (DisplayRestoreDirHook != nullptr) DisplayRestoreDirHook();
  DisplayActiveChannelSet(0);
  // GridChannel calls this only with at least three lines and a frequency array.
  const double first = Sim.FI_Sim_Erg[s][0], last = Sim.FI_Sim_Erg[s][Sim.FI_Lines[s] - 1];
  Dsp.Init_FrqAbs = first;
  if (Dsp.Fl_Sz[3][0] == 0) Dsp.Fl_Sz[3][0] = kNewGridPts;
  const ULONG pts = Dsp.Fl_Sz[3][0];
  Dsp.Pts_FSR = 1;
  // Example: the first line at 1000 and the last at 1099.999 over 100000 points give steps of
  // 99.999 / 99999 = 0.001, so the last line lands on point 99999.
  Dsp.Fsr = (last - first) / (double)(pts > 1 ? pts - 1 : 1) * Dsp.Pts_FSR;
  Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  TStrCopyCut(Dsp.TFlnm[0], 200, out_flnm);
  Win.Act_NChns = 1;
  Win.Act_ChnList[0] = 0;
  Dsp.Dsp_Stat[0] = TRUE;
  // Nine lies outside the range HasData accepts, so on a later write this set's associated channel
  // does not choose the new grid.
  Sim.Dsp_Assoc_Chn[s] = 9;
  Win.X_View = 0;
  Win.X_Pages[0] = 1.0;
  Win.X_Pages[1] = 5.0;
  Win.View_Type[0][0] = Win.View_Type[1][0] = 0;
  Dsp.VxiVxo_Upd_Stat[0] = TRUE;
  ShellStatus(3, L"[%ls] SIM [%ls] - LENGTH/SCALAR/OFFSET SET TO CHN=[%hd]", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s],
              (short)0);
}

// The grid channel of the write, or -1 when refused or declined.
short GridChannel(short s, const TCHAR *out_flnm, BOOL *created) {
  const TCHAR *lbl = Sim.Chn_Lbl_TList[s], *nm = Sim.Dsp_TFlnm[s];
  const short a = Sim.Dsp_Assoc_Chn[s];
  *created = FALSE;
  // The associated channel comes first, then the active one; only when neither has data is a grid
  // offered.
  if (HasData(a)) {
    ShellStatus(3, L"[%ls] SIM [%ls] - LENGTH/SCALAR/OFFSET SET TO EXPT CHN=[%ld]", lbl, nm, (long)a);
    return a;
  }
  if (HasData(Win.Act_ChnNo)) {
    ShellStatus(3, L"[%ls] SIM [%ls] - LENGTH/SCALAR/OFFSET SET TO ACTIVE EXPT CHN=[%hd]", lbl, nm, (short)Win.Act_ChnNo);
    return Win.Act_ChnNo;
  }
  if (Sim.FI_Lines[s] < 3 || Sim.FI_Sim_Erg[s] == nullptr) {
    ShellMessage(L"Warning",
                 L"SIM BIN WRITE\n\n[%ls] SIM [%ls]\n\nACTIVE & ASSOCIATED CHNS HAVE ZERO LENGTHS | NUMBER OF SIM "
                 L"LINES < 3 \n\nABORTING",
                 lbl, nm);
    return -1;
  }
  if (ShellMessage(L"Question", L"SIM BIN WRITE\n\nEXP DATA DOES NOT EXIST\n\nCREATE SIM FILE [YES] | ABORT [NO]?") !=
      IDYES)
    return -1;
  CreateGrid(s, out_flnm);
  *created = TRUE;
  return 0;
}

BOOL Synth(short t, LONG p, LONG chunk, BOOL sine_stat, float *buf) {
  SIMSYNTHCALL call{};
  call.paint_id = 0;
  call.sim_set = t;
  call.win_view = 3;
  call.init_xdsp = p;
  call.x_data_sz = chunk;
  call.sine_stat = sine_stat;
  call.target = SIM_TARGET_MAIN;
  call.buf = buf;
  return SimFISynthesize(&call);
}

// Writes the N points of the grid chunk by chunk into fp; FALSE when a
// synthesis failed or a write was short.
BOOL WriteChunks(FILE *fp, short s, ULONG n, BOOL sine_stat) {
  const LONG chunk = Win.X_Data_Sz > 0 ? Win.X_Data_Sz : SIM_DRAW_PTS;
  const bool sum = Sim.Sum_Stat[s] != 0;
  std::vector<float> buf((size_t)chunk), total(sum ? (size_t)chunk : 0);
  for (ULONG p = 0; p < n; p += (ULONG)chunk) {
    // The last chunk can be short: 250000 points in chunks of 100000 give 100000, 100000 and
    // 50000. Each synthesis still fills a whole chunk, and only m points are written.
    const size_t m = (size_t)(n - p < (ULONG)chunk ? n - p : (ULONG)chunk);
    Trace(L"SimFIWriteBin() CHUNK AT [%ld] POINTS [%ld]\n", (long)p, (long)m);
    const float *out = buf.data();
    if (!sum) {
      if (!Synth(s, (LONG)p, chunk, sine_stat, buf.data())) return FALSE;
    } else {
      // The sum starts from the calling set's offset, and each set in the sum is synthesized into
      // buf and added.
      const float ofs = (float)(Sim.Dsp_Scalar[s] * Sim.Dsp_OffSet[s]);
      for (float &v : total) v = ofs;
      for (short t = 0; t < SIM_SETS; t++) {
        if (!Sim.Sum_Stat[t]) continue;
        Trace(L"SimFIWriteBin() SUMMED SET [%ld] CHUNK AT [%ld]\n", (long)t, (long)p);
        if (!Synth(t, (LONG)p, chunk, sine_stat, buf.data())) return FALSE;
        for (size_t k = 0; k < total.size(); k++) total[k] += buf[k];
      }
      out = total.data();
    }
    if (fwrite(out, sizeof(float), m, fp) != m) return FALSE;
  }
  return TRUE;
}

}  // namespace

namespace {

// The writer of both forms: a kept file through the replace-file writer
// (synced, then renamed over an older one), a scratch file plainly in place.
BOOL WriteBin(TCHAR *out_flnm, short sim_set, BOOL sine_stat, bool scratch) {
  const short s = sim_set;
  if (Debug.Func_Stat == 1) DebugPrint(2, L"SimFIWriteBin()", 0);
  BOOL created = FALSE;
  // A set index outside 0 to SIM_SETS - 1 is refused without a message.
  short c = s >= 0 && s < SIM_SETS ? GridChannel(s, out_flnm, &created) : -1;
  if (c < 0) {
    if (Debug.Func_Stat == 1) DebugPrint(2, L"SimFIWriteBin()", 1);
    return FALSE;
  }
  const TCHAR *lbl = Sim.Chn_Lbl_TList[s], *nm = Sim.Dsp_TFlnm[s];
  PLATFORMREPLACE r;
  // A scratch file is opened directly on out_flnm; a kept one goes through the replace writer,
  // which leaves the target as it is until the commit.
  FILE *fp = scratch ? _wfopen(out_flnm, L"wb") : PlatformReplaceOpen(&r, out_flnm, L"__simbin", L"wb") ? r.fp : nullptr;
  if (fp == nullptr) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nFAILED TO CREATE BINARY FILE [%ls] FOR WRITING\n\nABORTING", lbl,
                 nm, out_flnm);
    if (Debug.Func_Stat == 1) DebugPrint(2, L"SimFIWriteBin()", 1);
    return FALSE;
  }
  const bool sum = Sim.Sum_Stat[s] != 0;
  if (sum) {
    ShellStatus(0, L"SIM [%ls] OFFSET USED FOR ALL", nm);
    // Sets in the sum that have no lines are taken out of the sum for good, not only for this
    // write.
    for (short t = 0; t < SIM_SETS; t++)
      if (Sim.Sum_Stat[t] && Sim.FI_Lines[t] == 0) Sim.Sum_Stat[t] = FALSE;
  }
  // The point count is the size of the chosen grid channel.
  BOOL ok = WriteChunks(fp, s, Dsp.Fl_Sz[3][c], sine_stat);
  // A set with no lines gets a message only; the file written for it stays.
  if (Sim.FI_Lines[s] == 0) ShellMessage(L"Info", L"[%ls] SIM [%ls]\n\nSIM HAS ZERO LINES\n\nCONTINUUING", lbl, nm);
  if (scratch) {
    // A failed close counts as a failed write, and a failed scratch file is removed.
    if (fclose(fp) != 0) ok = FALSE;
    if (!ok) _wremove(out_flnm);
  } else if (!ok) {
    // The temporary file is dropped and the old file stays.
    PlatformReplaceAbandon(&r);
  } else {
    ok = PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS);
  }
  if (!ok) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nFAILED TO WRITE BINARY FILE [%ls]\n\nABORTING", lbl, nm, out_flnm);
    if (Debug.Func_Stat == 1) DebugPrint(2, L"SimFIWriteBin()", 1);
    return FALSE;
  }
  ShellStatus(3, sum ? L"BINARY FORM OF SUM OF SIMS WRITTEN" : L"BINARY FORM OF SIM WRITTEN");
  // Only a newly created grid starts a view rebuild and an automatic scale and offset, and only
  // while the thread of function slot 0 is not running.
  if (created && !Mti.FuncThread_Stat[0] && DisplayViewBuildStart(FALSE, TRUE)) CnvAutoScalarOffSetChn(-1);
  if (Debug.Func_Stat == 1) DebugPrint(2, L"SimFIWriteBin()", 1);
  return TRUE;
}

}  // namespace

BOOL SimFIWriteBin(TCHAR *out_flnm, short sim_set, BOOL sine_stat) { return WriteBin(out_flnm, sim_set, sine_stat, false); }

BOOL SimFIWriteBinScratch(TCHAR *out_flnm, short sim_set, BOOL sine_stat) {
  return WriteBin(out_flnm, sim_set, sine_stat, true);
}
