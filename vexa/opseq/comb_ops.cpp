// Comb integration of the file-operation engine: every sequence reduced to
// the means (or sums) of a comb of equally spaced windows, the window edges
// listed as marker positions, and on request an X:Y text file of window
// centres and values.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/file.h"
#include "vexa/core/line_print.h"
#include "vexa/core/text.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"

namespace {

// Every window bound: the value plus 0.5, truncated.
LONG Rnd(double x) { return (LONG)(x + 0.5); }

// The X:Y text file: a new one replaces an older file of its name when it is
// whole (Close); one that is appended to grows in place and is synced at its
// close.
struct XyFile {
  // The name is the input's name plus ".txt".
  std::wstring name;
  // Used when hi was negative. `append` is used when only lo was negative.
  PlatformReplaceFile fresh;
  FILE *append = nullptr;
  // Null when neither file could be opened; Comb then writes no X:Y file.
  FILE *Fp() const { return append ? append : fresh.Fp(); }
  // Returns FALSE when nothing was opened. The append handle is cleared first so the destructor
  // does not close it a second time.
  BOOL Close() {
    if (append == nullptr) return fresh.IsOpen() ? fresh.Commit() : FALSE;
    FILE *fp = append;
    append = nullptr;
    return PlatformCloseSynced(fp, name.c_str());
  }
  // Closes an append file left open by an early return, without the sync that Close does.
  ~XyFile() {
    if (append) std::fclose(append);
  }
};

// Writes the edge positions into the marker-position file named after the output.
void WritePositions(OSICTX *c, const std::vector<LONG> &edges) {
  // The name is recorded in Cnl.C_PosFlnm before the file is created, so it is set even if the
  // create fails.
  const std::wstring name = std::wstring(OsiOutName(c)) + L".mks";
  TStrCopy(Cnl.C_PosFlnm, 200, name.c_str());
  // A marker-position file the calibration reads: it replaces an older one
  // only when whole.
  PlatformReplaceFile out;
  if (!out.Open(name.c_str(), L"__vxmks", L"wt")) {
    ShellMessage(L"Warning", L"COMB INTG FILE OPERATION\n\nFAILED TO CREATE POSITION FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING",
                 name.c_str(), FileReason(errno));
    return;
  }
  for (LONG e : edges) FilePrintf(out.Fp(), "%ld\n", (long)e);
  if (!out.Commit())
    ShellMessage(L"Warning", L"COMB INTG FILE OPERATION\n\nFAILED TO CREATE POSITION FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING",
                 name.c_str(), FileReason(errno));
  // A window whose first and last points both fall in a sequence adds two edges, so an odd total
  // means some window was cut short.
  if (edges.size() % 2 != 0)
    ShellMessage(L"Warning", L"COMB INTG FILE OPERATION\n\nPOSITION FLNM=[%ls]\n\nUNEVEN NUMBER OF LIMITS=[%ld]",
                 name.c_str(), (long)edges.size());
}

// Reduces each sequence of Seq_Sz points to the values of windows 0..j, whose centres lie at lo,
// lo+sp, lo+2sp and so on, and collects every window's edge positions along the way.
void Comb(OSICTX *c) {
  const short set = c->proc_set;
  const LONG seq = Cnv.Seq_Sz[set];
  if (c->fl_sz == 0) {
    ShellMessage(L"Warning", L"COMB INTG FILE OPERATION\n\nINPUT FILE=[%ls] HAS ZERO LENGTH\n\nABORTING", OsiInName(c));
    c->ret_stat = FALSE;
    return;
  }
  // The negated test also rejects a spacing that is NaN.
  if (seq < 1 || !(Cnv.CombSpacing_DAry[set] > 0.0)) {
    ShellMessage(L"Warning", L"COMB INTG FILE OPERATION\n\nSEQ SIZE=[%ld] AND COMB SPACING=[%lf] MUST BE > 0\n\nABORTING",
                 (long)seq, Cnv.CombSpacing_DAry[set]);
    c->ret_stat = FALSE;
    return;
  }
  bool sums = false;
  // The sign is stored back positive into the set's settings, so a later call on this set computes
  // means unless the width is negated again.
  if (Cnv.CombWidth_LAry[set] < 0) {
    sums = true;
    Cnv.CombWidth_LAry[set] = -Cnv.CombWidth_LAry[set];
  }
  XyFile xy;
  xy.name = std::wstring(OsiInName(c)) + L".txt";
  const std::wstring &xy_name = xy.name;
  // lo and hi are references into Cnv. A negative hi asks for a new X:Y file; a negative lo with a
  // non-negative hi asks to append. Both are then stored as non-negative whole numbers: -10.7
  // becomes 10.
  double &lo = Cnv.CombLimLo_DAry[set], &hi = Cnv.CombLimHi_DAry[set];
  if (lo < 0.0 || hi < 0.0) {
    if (hi < 0.0) {
      // A failed open only warns. The comb still runs, and no X:Y file is written.
      if (!xy.fresh.Open(xy_name.c_str(), L"__vxxy", L"wt"))
        ShellMessage(L"Warning",
                     L"COMB INTG FILE OPERATION\n\nFAILED TO OPEN ASCII MARKER POSITION FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING",
                     xy_name.c_str(), FileReason(errno));
    } else {
      xy.append = _wfopen(xy_name.c_str(), L"at");
      if (!xy.append)
        ShellMessage(L"Warning",
                     L"COMB INTG FILE OPERATION\n\nFAILED TO OPEN ASCII MARKER POSITION FILE=[%ls] FOR APPENDING\n\n%s\n\nABORTING",
                     xy_name.c_str(), FileReason(errno));
    }
    lo = std::fabs(std::trunc(lo));
    hi = std::fabs(std::trunc(hi));
  }
  const double sp = Cnv.CombSpacing_DAry[set];
  const LONG w = Cnv.CombWidth_LAry[set];
  // Points per window. For example, w = 3 gives 7.
  const LONG full = 2 * w + 1;
  if (c->msg_stat &&
      ShellMessage(L"Question",
                   L"COMB INTG FILE OPERATION\n\nCOMB SPACING=[%lf]\nINTEGRAND REGION SIZE(2*WIDTH+1)=[%ld]\nFILE START "
                   L"POSITION=[%ld]\n\nCONTINUE [YES] | ABORT [NO]",
                   sp, (long)full, (long)Rnd(lo + c->lolim_lval - w)) != IDYES) {
    c->ret_stat = FALSE;
    return;
  }
  // Gives the number of windows plus a margin. For example, lo=10, hi=110 and sp=20 give 7. A
  // result below 1, one of 1e8 or more, or NaN becomes 0 and is reported as an allocation error.
  // The arrays are given at least one element each.
  const double kd = (hi - lo) / sp + 2.0;
  const LONG k_tot = kd >= 1.0 && kd < 1e8 ? (LONG)kd : 0;
  std::unique_ptr<double[]> wsum(new (std::nothrow) double[(size_t)(k_tot > 0 ? k_tot : 1)]);
  std::unique_ptr<LONG[]> wcnt(new (std::nothrow) LONG[(size_t)(k_tot > 0 ? k_tot : 1)]);
  std::unique_ptr<float[]> vals(new (std::nothrow) float[(size_t)(k_tot > 0 ? k_tot : 1)]);
  std::unique_ptr<float[]> buf(new (std::nothrow) float[(size_t)seq]);
  std::vector<LONG> edges;
  if (k_tot <= 0 || !wsum || !wcnt || !vals || !buf) {
    ShellMessage(L"Error",
                 L"OSIFile()\n\nCOMB INTEGRATE FILE OPERATION\n\nINPUT FLNM=[%ls]\n\nd1_pt[%ld]/f1_pt[%ld]/f2_pt[%ld]/"
                 L"l1_pt[%ld] - CORE ALLOCATION ERROR",
                 OsiInName(c), (long)k_tot, (long)seq, (long)k_tot, (long)((c->fl_sz / seq) * 2 * k_tot));
    c->ret_stat = FALSE;
    return;
  }
  // Resets lo and hi in the set's settings as well as for this run.
  if (Rnd(hi - lo) > seq) {
    ShellMessage(L"Warning",
                 L"COMB INTG FILE OPERATION\n\nINPUT FLNM=[%ls]\n\nWINDOW SIZE=[%ld] LARGER THAN SEQ SIZE=[%ld]\n\n"
                 L"RESET TO SEQ SIZE\n\nCONTINUING",
                 OsiInName(c), (long)Rnd(hi - lo), (long)seq);
    lo = 0.0;
    hi = (double)seq;
  }
  LONG j = 0;
  long done = 0;
  // If the seek fails, no sequence is processed, but the position file is still written, with no
  // edges.
  if (OsiSeekPts(c->i_fd, c->lolim_lval)) {
    for (int64_t first = c->lolim_lval; first < c->hilim_lval && c->ret_stat; first += seq) {
      LONG n = OsiReadSeq(c->i_fd, buf.get(), seq);
      // A short final read ends the run, and its partial sequence is dropped.
      if (n < seq) {
        ShellMessage(L"Warning",
                     L"COMB INTG FILE OPERATION\n\nINPUT FLNM=[%ls]\n\nPREMATURE EOF\n\nSEQ TOTAL=[%ld]\n\nREAD "
                     L"EXPECTED=[%ld] NOT EQUAL TO ACTUAL=[%ld]\n\nCONTINUING",
                     OsiInName(c), done, (long)seq, (long)n);
        break;
      }
      for (LONG k = 0; k < k_tot; ++k) {
        wsum[(size_t)k] = 0.0;
        wcnt[(size_t)k] = 0;
      }
      j = 0;
      // Window j covers Rnd(ctr-w)..Rnd(ctr+w).
      double ctr = lo;
      bool aborted = false;
      const LONG p_end = Rnd(hi + w);
      for (LONG p = 0; p < seq && p <= p_end && j < k_tot; ++p) {
        // Moves to the next window at the point just before its first point. For example, with
        // lo=10, w=3 and sp=20, window 0 covers 7..13; at p=26, j becomes 1, the centre becomes 30
        // and the window covers 27..33. Before moving, the count of the window that is finished is
        // checked.
        if (Rnd(p - lo) > 0 && Rnd(p - lo + w) == Rnd((j + 1) * sp) - 1) {
          if (wcnt[(size_t)j] != full &&
              ShellMessage(L"Question",
                           L"COMB INTG FILE OPERATION\n\nINPUT FLNM=[%ls]\n\nINTV=[%ld] & WINDOW LOW=[%lf]\n\nINTG "
                           L"LOOP=[%ld] NOT EQUAL TO INTG WINDOW SIZE=[%ld]\n\nADJUST WINDOW SIZE | LIMIITS\n\nCONTINUE "
                           L"[YES] | ABORT [NO]?",
                           OsiInName(c), (long)j, lo, (long)wcnt[(size_t)j], (long)full) != IDYES) {
            aborted = true;
            break;
          }
          ++j;
          ctr = lo + j * sp;
          if (j >= k_tot) break;
        }
        const LONG a = Rnd(ctr - w), b = Rnd(ctr + w);
        if (p >= a && p <= b) {
          wsum[(size_t)j] += buf[(size_t)p];
          ++wcnt[(size_t)j];
          // Edges are file positions (first + p) of each window's first and last points.
          if (p == a || p == b) edges.push_back((LONG)(first + p));
        }
      }
      if (aborted) {
        c->ret_stat = FALSE;
        break;
      }
      // With only one window, the switch check never ran, so that window's count is checked here.
      if (j == 0 && wcnt[0] != full &&
          ShellMessage(L"Question",
                       L"COMB INTG FILE OPERATION\n\nFLNM=[%ls]\n\n[%ld] INTG SUM=[%ld] NOT EQUAL TO WINDOW SZ=[%ld]\n\n"
                       L"ADJUST WINDOW SZ\n\nCONTINUE [YES] | ABORT [NO]?",
                       OsiInName(c), (long)j, (long)wcnt[0], (long)full) != IDYES) {
        c->ret_stat = FALSE;
        break;
      }
      // The scan above stops as soon as j reaches k_tot, so this catches a comb that ran past its
      // window count.
      if (j >= k_tot) {
        ShellMessage(L"Warning", L"COMB INTG FILE OPERATION\n\nCOUNT=[%ld]>=INTERVAL TOT=[%ld]\n\nPROGRAM BUG\n\nABORTING",
                     (long)j, (long)k_tot);
        c->ret_stat = FALSE;
        break;
      }
      for (LONG k = 0; k <= j; ++k) {
        const LONG cnt = wcnt[(size_t)k];
        // A mean divides by the points actually gathered; an empty window gives 0.
        vals[(size_t)k] = sums ? (float)wsum[(size_t)k] : (cnt > 0 ? (float)(wsum[(size_t)k] / cnt) : 0.0f);
      }
      // A write failure ends the run; the edges gathered so far are still written.
      if (!OsiWritePts(c, vals.get(), j + 1)) break;
      ++done;
    }
  }
  WritePositions(c, edges);
  if (!xy.Fp()) return;
  // j comes from the last sequence, but edges come from every sequence. The X:Y file is written
  // only when the edge pairs match one sequence's windows, as for a single sequence: 5 values and
  // 10 edges.
  if ((size_t)(j + 1) != edges.size() / 2) {
    ShellMessage(L"Warning", L"COMB INTG FILE OPERATION\n\n[%ls] X:Y FILE NOT WRITTEN\n\nINTEGRALS=[%ld] != LIMITS/2=[%ld]",
                 xy_name.c_str(), (long)(j + 1), (long)(edges.size() / 2));
    return;
  }
  // The window's centre (a point position) in six decimals; its value, an
  // integral or mean of the channel that spans decades, in seven digits of
  // the exponent.
  for (size_t k = 0; k < edges.size() / 2; ++k)
    FilePrintf(xy.Fp(), "%lf %le\n", ((double)edges[2 * k] + (double)edges[2 * k + 1]) / 2.0, (double)vals[k]);
  // Commits a new file or syncs an appended one; either failure is reported with the same warning.
  if (!xy.Close())
    ShellMessage(L"Warning", L"COMB INTG FILE OPERATION\n\nFAILED TO OPEN ASCII MARKER POSITION FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING",
                 xy_name.c_str(), FileReason(errno));
}

} // namespace

// Engine entry point for comb integration.
void OsiCombOp(OSICTX *c) { Comb(c); }
