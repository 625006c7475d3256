// ASCII output of a channel, a branch of the file-operation engine: the
// reduced view that the main plot shows, or the raw data averaged over groups
// of points, as a text table of frequency and value, optionally with columns
// of the simulations drawn over the channel.
#include <cstdio>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "vexa/core/line_print.h"
#include "vexa/display/views.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/core/text.h"

namespace {

// Text rows gathered and written in large pieces.
struct TextOut {
  OSICTX *c;
  std::string buf;  // rows are appended with LinePrintf: no two numbers touch
  // Writes the rows once they fill a megabyte.
  void Grown() {
    if (buf.size() > (1u << 20)) Flush();
  }
  BOOL Flush() {
    BOOL ok = OsiWriteBytes(c, buf.data(), (int64_t)buf.size());
    buf.clear();
    return ok;
  }
};

// A simulation set's spectrum on the data grid, in a scratch file that goes
// with the call.
struct SimColumn {
  short set = 0;
  TCHAR name[MAX_PATH] = {0};
  int fd = -1;
  std::unique_ptr<float[]> blk;
  double sum = 0.0;
  ~SimColumn() {
    if (fd >= 0) ::close(fd);
    if (name[0]) OsiRemoveFile(name);
  }
};

// The rows of a table: the frequency in eight decimals; a value of the
// channel or of a simulation, which spans decades, in seven digits of the
// exponent (twelve decimals wrote a value below 5e-13 as 0).
void ViewRows(OSICTX *c, double k, double o) {
  const int chn = c->chn;
  const short view = Win.X_View;
  double f1 = c->lolim_lval * Dsp.Frq_Stp[3], f2 = c->hilim_lval * Dsp.Frq_Stp[3];
  if (f1 > f2) std::swap(f1, f2);
  TextOut out{c, {}};
  EnterCriticalSection(DisplayViewLock());
  const float *v = Dsp.Fl_Pt[view][chn];
  const ULONG n = v ? DisplayViewPoints[view][chn] : 0;
  for (ULONG i = 0; i < n; ++i) {
    const double f = i * Dsp.Frq_Stp[view];
    if (f < f1 || f > f2) continue;
    LinePrintf(&out.buf, "%-12.8lf %.6e\n", Dsp.Init_FrqAbs + f, ((double)v[i] + o) * k);
    out.Grown();
  }
  LeaveCriticalSection(DisplayViewLock());
  out.Flush();
}

void AsciiOut(OSICTX *c) {
  const int chn = c->chn;
  const short cmd = c->cmd_id;
  if (cmd != 1 && (chn < 0 || chn > 9)) {
    c->noop = TRUE;
    return;
  }
  const LONG per = Cnv.AvePts_LAry[c->proc_set];
  if (!OsiSizeOk(c, L"BINARY TO ASCII CONVERSION", L"POINTS PER LINE", per)) return;
  double k = 1.0, o = 0.0;
  if (cmd != 1 &&
      ShellMessage(L"Question", L"BINARY TO ASCII CONVERSION\n\nAPPLY DISPLAY SCALAR & OFFSET [YES] OR\nUSE ORIGINAL DATA [NO]?") ==
          IDYES) {
    k = Dsp.Mult[chn];
    o = Dsp.OffSet[chn];
  }
  if (cmd != 1 && c->in_flnm && std::wcscmp(c->in_flnm, Dsp.TFlnm[chn]) == 0 && Dsp.Dsp_Stat[chn] && Win.X_View >= 0 &&
      Win.X_View < 3 &&
      ShellMessage(L"Question", L"WRITE DATA FROM\n\nCURRENTLY DISPLAYED (AVERAGED) VIEW [YES] OR\nRAW DATA [NO]?\n\nSIM "
                                L"DATA ONLY AVAILABLE FOR RAW DATA\n\n") == IDYES) {
    ViewRows(c, k, o);
    return;
  }
  std::vector<std::unique_ptr<SimColumn>> sims;
  if (cmd == 0) {
    std::vector<short> sets;
    for (short s = 0; s < 9; ++s)
      if (Sim.Dsp_Stat[s] && (Sim.Dsp_Assoc_Chn[s] == 9 || Sim.Dsp_Assoc_Chn[s] == chn)) sets.push_back(s);
    if (!sets.empty() &&
        ShellMessage(L"Question", L"SAVE SIMULATION DATA WITH\n\nEXPT DATA IN MULTI-COLUMN OUTPUT [YES] OR\nSKIP SIMULATION "
                                  L"DATA [NO]?") == IDYES) {
      if (!OpsLinks.SimFIWriteBin) {
        OpsNotAvailable(L"BINARY TO ASCII CONVERSION\n\nSIMULATED SPECTRUM");
        c->ret_stat = FALSE;
        return;
      }
      for (short s : sets) {
        auto col = std::make_unique<SimColumn>();
        col->set = s;
        TCHAR prefix[40];
        TStrPrintf(prefix, 40, L"_simtmp%ld_", (long)s);
        if (!OsiTempFile(nullptr, prefix, col->name, MAX_PATH)) col->name[0] = 0;
        if (col->name[0] && OpsLinks.SimFIWriteBin(col->name, s, TRUE)) col->fd = OsiOpenRead(col->name);
        if (col->fd < 0) {
          ShellMessage(L"Error", L"FAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nABORTING", col->name);
          c->ret_stat = FALSE;
          return;
        }
        col->blk.reset(new (std::nothrow) float[OSI_BLK_PTS]);
        if (!col->blk) return OsiNoCore(c, L"B2A", L"sim_fpt");
        sims.push_back(std::move(col));
      }
    }
  }
  TextOut out{c, {}};
  const int64_t lo = c->lolim_lval, hi = c->hilim_lval;
  const double step = Dsp.Frq_Stp[3];
  double fsum = 0.0, vsum = 0.0;
  LONG count = 0;
  int64_t pos = 0;
  for (;;) {
    LONG n = OsiReadPts(c->i_fd, c->blk_fpt, OSI_BLK_PTS);
    if (n <= 0) break;
    for (auto &s : sims)
      if (OsiReadPts(s->fd, s->blk.get(), n) < n) {
        out.Flush();
        ShellMessage(L"Warning", L"SIM FILE [%ls] WRONG SIZE\n\nABORTING", s->name);
        c->ret_stat = FALSE;
        return;
      }
    for (LONG q = 0; q < n; ++q) {
      const int64_t p = pos + q;
      if (hi != 0 && (p < lo || p >= hi)) continue;
      fsum += p * step;
      vsum += c->blk_fpt[q];
      for (auto &s : sims) s->sum += s->blk[(size_t)q];
      if (++count < per) continue;
      LinePrintf(&out.buf, "%-16.8lf %-16.6e ", Dsp.Init_FrqAbs + fsum / per, (vsum / per + o) * k);
      for (auto &s : sims) {
        LinePrintf(&out.buf, "%-16.6e ", (s->sum / per + o) * k);
        s->sum = 0.0;
      }
      out.buf += "\n";
      out.Grown();
      fsum = vsum = 0.0;
      count = 0;
    }
    pos += n;
    if (!c->ret_stat) return;
  }
  out.Flush();
}

} // namespace

void OsiAsciiOutOp(OSICTX *c) { AsciiOut(c); }
