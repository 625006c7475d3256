// Section shift and scroll of the file-operation engine: a left or right
// shift of the whole file or of the marked section with zeros filling the
// vacated points, or a rotation of the whole file, of the marked section or of
// every sequence, optionally with one shift per sequence from a shift file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

BOOL CopyRange(OSICTX *c, int64_t from, int64_t count) {
  if (count <= 0) return TRUE;
  if (!OsiSeekPts(c->i_fd, from)) return TRUE;
  return OsiCopyPts(c, c->i_fd, count);
}

// Writes the segment [start, start + size) rotated by s: from start + s to the
// end first, then its first s points. A negative s counts from the end.
BOOL RotateSegment(OSICTX *c, int64_t start, int64_t size, int64_t s) {
  if (s < 0) s += size;
  if (!CopyRange(c, start + s, size - s)) return FALSE;
  return CopyRange(c, start, s);
}

void LeftShift(OSICTX *c, int64_t s, bool limits) {
  const int64_t len = c->fl_sz;
  if (!limits) {
    int64_t kept = len - s > 0 ? len - s : 0;
    if (CopyRange(c, s, kept)) OsiWriteZeros(c, len - kept);
    return;
  }
  const int64_t lo = c->lolim_lval, hi = c->hilim_lval;
  if (lo - s < 0) {
    ShellMessage(L"Error",
               L"LEFT SHIFT FILE OPERATION\n\nSHIFTED SECTION BEYOND FILE LOWER LIMIT=[%ld]\n\nSHIFT=[%ld] NOT >= 0\n\nABORTING",
               (long)lo, (long)(lo - s));
    c->ret_stat = FALSE;
    return;
  }
  // [0, lo - s), the section [lo, hi], as many zeros as the section moved
  // away from its end, then the points after the section. The zeros are
  // written also when the section reaches the end of the file.
  const int64_t sec_end = hi < len - 1 ? hi : len - 1;
  const int64_t sec = sec_end - lo + 1 > 0 ? sec_end - lo + 1 : 0;
  if (!CopyRange(c, 0, lo - s)) return;
  if (!CopyRange(c, lo, sec)) return;
  if (!OsiWriteZeros(c, s < sec ? s : sec)) return;
  CopyRange(c, sec_end + 1, len - sec_end - 1);
}

void RightShift(OSICTX *c, int64_t s, bool limits) {
  const int64_t len = c->fl_sz;
  if (!limits) {
    int64_t zeros = s < len ? s : len;
    if (OsiWriteZeros(c, zeros)) CopyRange(c, 0, len - zeros);
    return;
  }
  const int64_t lo = c->lolim_lval, hi = c->hilim_lval;
  if (hi + s >= len) {
    ShellMessage(L"Warning",
               L"RIGHT SHIFT FILE OPERATION\n\nSHIFTED SECTION BEYOND FILE UPPER LIMIT=[%ld]\n\nSHIFT=[%ld] NOT < FLSZ=[%ld]"
               L"\n\nABORTING",
               (long)hi, (long)(hi + s), (long)len);
    c->ret_stat = FALSE;
    return;
  }
  // [0, lo), zeros over the first s places of the section, the section
  // [lo, hi], then the input from hi + s + 1 on.
  const int64_t sec = hi - lo + 1;
  if (!CopyRange(c, 0, lo)) return;
  if (!OsiWriteZeros(c, s < sec ? s : sec)) return;
  if (!CopyRange(c, lo, sec)) return;
  CopyRange(c, hi + s + 1, len - (hi + s + 1));
}

void Scroll(OSICTX *c, int64_t s, bool limits, CheckedInput *shifts) {
  const short set = c->proc_set;
  const int64_t seq = Cnv.Seq_Sz[set];
  const int64_t len = c->fl_sz;
  const TCHAR *lim_txt = limits ? L"ON" : L"OFF";
  if (seq <= 0) {
    const int64_t start = limits ? c->lolim_lval : 0;
    const int64_t size = limits ? (int64_t)c->hilim_lval - c->lolim_lval : len;
    if (std::llabs(s) > size) {
      ShellMessage(L"Warning", L"SHIFTSECT_FILE\n\nONE SEQ & FILE LIMIT %ls\n\nSHIFT POINTS=[%ld] > SEGMENT SIZE=[%ld]\n\nABORTING",
                 lim_txt, (long)s, (long)size);
      c->ret_stat = FALSE;
      return;
    }
    RotateSegment(c, start, size, s);
  } else {
    const int64_t start = limits ? c->lolim_lval : 0;
    const int64_t span = limits ? (int64_t)c->hilim_lval - c->lolim_lval : len;
    if (!limits) OpsMsgWindow(L"      SHIFT BEG2END FOR MORE THAN ONE SEGMENT\n");
    Cnv.Seq_Tot[set] = (LONG)(span / seq);
    if (std::llabs(s) > seq) {
      ShellMessage(L"Warning",
                 L"SHIFTSECT_FILE\n\nMULTIPLE SEQUENCES & FILE LIMIT %ls\n\nSHIFT POINTS=[%ld] > SEGMENT SIZE=[%ld]\n\nABORTING",
                 lim_txt, (long)s, (long)seq);
      c->ret_stat = FALSE;
      return;
    }
    const int64_t total = Cnv.Seq_Tot[set];
    int64_t written = 0;
    for (int64_t k = 0; k < total; ++k) {
      if (shifts) {
        float v;
        if (shifts->Read(&v, 1) < 1) {
          ShellMessage(L"Warning",
                     L"SHIFTSECT_FILE\n\nMULTIPLE SEQUENCES & FILE LIMIT %ls\n\nSEQUENCE NUMBER=[%ld]\n\nSHIFT POINT NOT READ "
                     L"FROM FILE=[%ls]\n\nABORTING",
                     lim_txt, (long)k, Cnv.Shift_TFlnm);
          c->ret_stat = FALSE;
          break;
        }
        s = std::isfinite(v) && std::fabs(v) < 2e9f ? (int64_t)v : INT32_MAX;
        if (std::llabs(s) > seq) {
          if (limits)
            ShellMessage(L"Warning",
                       L"SHIFTSECT_FILE\n\nMULTIPLE SEQUENCES & FILE LIMIT ON\n\nSHIFT POINTS=[%ld] > SEGMENT SIZE=[%ld]\n\n"
                       L"ABORTING",
                       (long)s, (long)seq);
          else
            ShellMessage(L"Warning",
                       L"SHIFTSECT_FILE\n\nMULTIPLE SEQUENCES & FILE LIMIT OFF\n\nSEQ=[%ld] SHIFT POINTS=[%ld] > SEGMENT "
                       L"SIZE=[%ld]\n\nABORTING",
                       (long)k, (long)s, (long)seq);
          c->ret_stat = FALSE;
          break;
        }
      }
      if (!RotateSegment(c, start + k * seq, seq, s)) return;
      ++written;
    }
    if (limits && written < total)
      ShellMessage(L"Warning",
                 L"SHIFTSECT_FILE\n\nFILE LIMIT REACHED BEFORE FULL SEQ AVE COMPLETE\n\nSEQ AVES=[%ld] & SEQ NUM "
                 L"NEEDED=[%ld]\n\nCONTINUING",
                 (long)written, (long)total);
  }
  if (Cnv.AvePts_LAry[set] > 0)
    ShellStatus(0, L"SCROLLED BEG-2-END FOR SEQUENCES=[%ld]", (long)Cnv.Seq_Tot[set]);
  else
    ShellStatus(0, L"SCROLLED END-2-BEG FOR SEQUENCES=[%ld]", (long)Cnv.Seq_Tot[set]);
}

} // namespace

void OsiShiftOp(OSICTX *c) {
  const short set = c->proc_set;
  CheckedInput *shifts = nullptr;
  if (Cnv.Shift_TFlnm[0] && OsiFileExists(Cnv.Shift_TFlnm)) {
    // Read only by a scroll, which names a file that runs out of values itself.
    shifts = OsiOpenFurther(c, L"Error", L"OSIFile()\n\nSHIFT FILE OPERATION", Cnv.Shift_TFlnm, FALSE);
    if (!shifts) return;
    if (c->msg_stat)
      ShellMessage(L"Info", L"SHIFTSECT_FILE\n\nSHIFT VALUES WILL BE READ FROM BINARY FILE (FLOAT)=[%ls]", Cnv.Shift_TFlnm);
    else
      ShellStatus(3, L"SHIFT VALUES FROM BINARY FILE (FLOAT)=[%ls]", Cnv.Shift_TFlnm);
  }

  int64_t s = c->cmd_id == 0 ? Cnv.AvePts_LAry[set] : Cnv.ShiftPts_LAry[set];
  if (c->cmd_id == -1 || c->cmd_id == -2) s *= Dsp.Pts_FSR;
  short mode = c->cmd_id < 0 ? (short)-c->cmd_id : c->cmd_id;
  if (mode == 0) {
    if (Cnv.AvePts_LAry[set] == 0) s = Dsp.Pts_FSR;
    int answer = OpsAskYesNoCancel(s >= 0 ? L"SHIFT FILE OPERATION\n\nSHIFT POINTS=[%ld]\n\nSHIFT FILE TO LEFT   [YES] |\nSHIFT "
                                            L"FILE TO RIGHT [NO] |\nSCROLL BEG-2-END [CANCEL] ?"
                                          : L"SHIFT FILE OPERATION\n\nSHIFT POINTS=[%ld]\n\nSHIFT FILE TO LEFT   [YES] |\nSHIFT "
                                            L"FILE TO RIGHT [NO] |\nSCROLL END-2-BEG [CANCEL] ?",
                                   (long)s);
    mode = answer == IDYES ? 1 : answer == IDNO ? 2 : 3;
  }
  const bool limits = Cnv.Limit_Stat[set] != 0;
  switch (mode) {
  case 1: LeftShift(c, std::llabs(s), limits); break;
  case 2: RightShift(c, std::llabs(s), limits); break;
  case 3: Scroll(c, s, limits, shifts); break;
  default: c->noop = TRUE; break;
  }
}
