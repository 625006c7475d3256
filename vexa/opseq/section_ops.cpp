// Section operations of the file-operation engine: cut out, delete or zero a
// section, insert a run of zeros, remove points from the end of a file, and
// write a zero-filled file for a new frequency grid.
#include <cmath>
#include <cstdint>
#include <cwchar>

#include "vexa/display/views.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

// Copies `count` points of the input starting at point `from` (fewer at the end of the file).
BOOL CopyRange(OSICTX *c, int64_t from, int64_t count) {
  if (count <= 0) return TRUE;
  if (!OsiSeekPts(c->i_fd, from)) return TRUE;
  return OsiCopyPts(c, c->i_fd, count);
}

// 2015: keep the points lo..hi, the upper end included.
void CutSection(OSICTX *c) {
  int64_t hi = c->hilim_lval;
  if (c->cmd_id == 0 && c->msg_stat &&
      ShellMessage(L"Question", L"CUT OUT SECTION FILE OPERATION\n\nEXCLUDE UPPER END POINT [YES] | [NO]?") == IDYES)
    hi -= 1;
  CopyRange(c, c->lolim_lval, hi - c->lolim_lval + 1);
}

// 2016: drop the points lo..hi, both ends included.
void DeleteSection(OSICTX *c) {
  if (!CopyRange(c, 0, c->lolim_lval)) return;
  CopyRange(c, (int64_t)c->hilim_lval + 1, INT64_MAX);
}

// 2017: zero the window [Win_Lo, Win_Hi) once, or in every sequence of Seq_Sz points.
void ZeroSection(OSICTX *c) {
  const short set = c->proc_set;
  if (c->cmd_id == 0) {
    Cnv.Seq_Sz[set] = 1;
    Cnv.Win_Lo[set] = c->lolim_lval;
    Cnv.Win_Hi[set] = c->hilim_lval;
  }
  const LONG seq = Cnv.Seq_Sz[set];
  if (!OsiSizeOk(c, L"ZERO SECTION FILE OPERATION", L"SEQUENCE SIZE", seq)) return;
  const int64_t wlo = Cnv.Win_Lo[set], whi = Cnv.Win_Hi[set];
  const bool limits = Cnv.Limit_Stat[set] != 0;
  const int64_t lo = c->lolim_lval, hi = c->hilim_lval;
  int64_t pos = 0;
  for (;;) {
    LONG n = OsiReadPts(c->i_fd, c->blk_fpt, OSI_BLK_PTS);
    if (n <= 0) break;
    for (LONG k = 0; k < n; ++k) {
      int64_t p = pos + k;
      int64_t q = seq == 1 ? p : p % seq;
      if (q < wlo || q >= whi) continue;
      if (limits && (p < lo || p >= hi)) continue;
      c->blk_fpt[k] = 0.0f;
    }
    if (!OsiWritePts(c, c->blk_fpt, n)) return;
    pos += n;
  }
}

// 2018: N zeros at the beginning (1), the end (2) or before the lower mark (3).
void AddSection(OSICTX *c) {
  const short set = c->proc_set;
  const int64_t zeros = Cnv.AvePts_LAry[set];
  short where = c->cmd_id;
  if (where == 0) {
    if (ShellMessage(L"Question", L"ADD SECTION FILE OPERATION\n\nADD SECTION TO FILE AT BEGINNING [YES] | END [NO]?") == IDYES)
      where = 1;
    else if (ShellMessage(L"Question", L"ADD SECTION TO FILE AT END [YES] | ABORT [NO]?") == IDYES)
      where = 2;
    else if (ShellMessage(L"Question", L"ADD SECTION STARTING AT LOWER MARKED POSITION [YES] | ABORT [NO]?") == IDYES)
      where = 3;
    else {
      c->ret_stat = FALSE;
      return;
    }
  }
  switch (where) {
  case 1:
    if (OsiWriteZeros(c, zeros)) OsiCopyPts(c, c->i_fd, -1);
    break;
  case 2:
    if (OsiCopyPts(c, c->i_fd, -1)) OsiWriteZeros(c, zeros);
    break;
  case 3: {
    const int64_t mark = Win.Mark_LAry[set][0];
    if (mark < 0 || mark >= c->fl_sz) {
      OsiCopyPts(c, c->i_fd, -1);
      break;
    }
    if (!OsiCopyPts(c, c->i_fd, mark)) break;
    if (!OsiWriteZeros(c, zeros)) break;
    OsiCopyPts(c, c->i_fd, -1);
    break;
  }
  default:
    c->noop = TRUE;
    break;
  }
}

// 2068: the first L - M points of the input.
void RemoveEnd(OSICTX *c) {
  const int64_t keep = (int64_t)c->fl_sz - Cnv.AvePts_LAry[c->proc_set];
  if (keep > 0) OsiCopyPts(c, c->i_fd, keep);
}

// 10173: n zeros for the output grid A2B_OutFrq_L..A2B_OutFrq_H in steps of
// A2B_OutDig_Res; the frequency axis follows the new grid and the channel
// shows the new file.
void BlankSpace(OSICTX *c) {
  const int chn = c->chn;
  if (chn < 0 || chn > 9) {
    c->noop = TRUE;
    return;
  }
  const double lo = Cnv.A2B_OutFrq_L, hi = Cnv.A2B_OutFrq_H, res = Cnv.A2B_OutDig_Res;
  if (hi == lo) {
    ShellMessage(L"Warning", L"OSIFile()\n\nBLANK SPACE FILE OPERATION\n\nOUTPUT FRQ RANGE ZERO\n\nABORTING");
    c->ret_stat = FALSE;
    return;
  }
  if (res == 0.0) {
    ShellMessage(L"Warning", L"OSIFile()\n\nBLANK SPACE FILE OPERATION\n\nOUTPUT FRQ RESOLUTION ZERO\n\nABORTING");
    c->ret_stat = FALSE;
    return;
  }
  const double cnt = std::fabs((hi - lo) / res) + 1.5;
  if (!(cnt >= 2.0) || cnt > (double)INT32_MAX) {
    // One point has no step: the grid's spacing would be a division by zero.
    ShellMessage(L"Warning",
               L"OSIFile()\n\nBLANK SPACE FILE OPERATION\n\nOUTPUT FRQ RANGE [%.10le] GIVES [%.0lf] POINTS FOR RESOLUTION "
               L"[%.10le]\n\nABORTING",
               hi - lo, std::floor(cnt), res);
    c->ret_stat = FALSE;
    return;
  }
  const int64_t n = (int64_t)cnt;
  Dsp.Init_FrqAbs = lo;
  if (Dsp.Pts_FSR == 0) Dsp.Pts_FSR = 1;
  const double fsr = (hi - lo) / (double)(n - 1) * (double)Dsp.Pts_FSR;
  if ((int64_t)(fsr * 1e10 + 0.5) != (int64_t)(Dsp.Fsr * 1e10 + 0.5) &&
      ShellMessage(L"Question",
                 L"BLANK SPACE FILE OPERATION\n\nNEW FRQ STP=[%.10le]\nCURRENT FRQ STP=[%.10le]\nARE NOT THE SAME\n\n"
                 L"CONTINUE [YES] | ABORT [NO]?",
                 fsr / Dsp.Pts_FSR, Dsp.Fsr / Dsp.Pts_FSR) != IDYES) {
    c->ret_stat = FALSE;
    return;
  }
  Dsp.Fsr = fsr;
  Dsp.Frq_Stp[3] = fsr / Dsp.Pts_FSR;
  if (!OsiWriteZeros(c, n)) return;
  DisplayActiveChannelSet((short)chn);
  if (c->out_flnm) {
    std::wcsncpy(Dsp.TFlnm[chn], c->out_flnm, 199);
    Dsp.TFlnm[chn][199] = 0;
  }
  Dsp.Dsp_Stat[chn] = TRUE;
}

} // namespace

void OsiSectionOp(OSICTX *c) {
  switch (c->id) {
  case OSI_CUTSECT: CutSection(c); break;
  case OSI_DELSECT: DeleteSection(c); break;
  case OSI_ZEROSECT: ZeroSection(c); break;
  case OSI_ADDSECT: AddSection(c); break;
  case OSI_REMOVE_END: RemoveEnd(c); break;
  case OSI_BLANK_SPACE: BlankSpace(c); break;
  default: c->noop = TRUE; break;
  }
}
