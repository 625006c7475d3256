// Point-wise value operations of the file-operation engine: scale, offset,
// offset inside a sequence window, flip, invert, square, logarithms, and the
// segment-by-segment scaling from a text file of positions and factors.
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/file.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"

namespace {

// OFFSET and AVEOFFSET with cmd_id 0 ask whether zeros stay zeros: 2 if so, else 1.
short AskZeroSkip(const OSICTX *c) {
  const TCHAR *name = c->in_flnm ? c->in_flnm : L"";
  return ShellMessage(L"Question",
                    L"OFFSET FILE OP\n\nSKIP REGIONS IN [%ls] HAVING ZERO AMPLITUDE [YES] | USE ALL VALUES [NO]?",
                    name) == IDYES
             ? 2
             : 1;
}

void Offset(OSICTX *c) {
  if (c->cmd_id == 0) c->cmd_id = AskZeroSkip(c);
  const float off = Cnv.OffSet_FAry[c->proc_set];
  const short mode = c->cmd_id;
  OsiRangedStream(c, [&](float *v, LONG n, LONG) {
    if (mode == 1) {
      for (LONG k = 0; k < n; ++k) v[k] += off;
    } else if (mode == 2) {
      for (LONG k = 0; k < n; ++k)
        if (v[k] != 0.0f) v[k] += off;
    }
  });
}

// AVEOFFSET: the addend (in double) to every value of the range, or with
// sequences only to the values whose place in their sequence lies in
// [Win_Lo, Win_Hi].
void AveOffset(OSICTX *c) {
  if (c->cmd_id == 0) c->cmd_id = AskZeroSkip(c);
  const short set = c->proc_set;
  const double add = Cnv.AveVal_DAry[set];
  const short mode = c->cmd_id;
  const LONG seq = Cnv.Seq_Sz[set];
  const LONG wlo = Cnv.Win_Lo[set], whi = Cnv.Win_Hi[set];
  OsiRangedStream(c, [&](float *v, LONG n, LONG first) {
    for (LONG k = 0; k < n; ++k) {
      if (seq > 1) {
        LONG pos = (LONG)(((int64_t)first + k) % seq);
        if (pos < wlo || pos > whi) continue;
      }
      if (mode == 1 || (mode == 2 && v[k] != 0.0f)) v[k] = (float)((double)v[k] + add);
    }
  });
}

void Square(OSICTX *c) {
  if (c->cmd_id == 0)
    c->cmd_id = ShellMessage(L"Question", L"SQUARE FILE OPERATION\n\nSQR DATA [YES] | CONVERSION OF DRAV DATA [NO]") == IDYES
                    ? 1
                    : 2;
  if (c->cmd_id == 2) {
    // The byte-swapped data conversion belongs to the format conversions.
    OsiDravConvert(c);
    return;
  }
  if (c->cmd_id != 1) {
    c->noop = TRUE;
    return;
  }
  float &scalar = Cnv.Scalar_FAry[c->proc_set];
  if (scalar != 1.0f &&
      ShellMessage(L"Question",
                 L"SQUARE FILE OPERATION\n\nSCALAR=[%lf] USED IN SCALAR * Y^2\n\nSET SCALAR TO UNITY [YES] | USE AS IS [NO]",
                 (double)scalar) == IDYES)
    scalar = 1.0f;
  const double s = scalar;
  OsiRangedStream(c, [&](float *v, LONG n, LONG) {
    for (LONG k = 0; k < n; ++k) v[k] = (float)((double)v[k] * (double)v[k] * s);
  });
}

void Invert(OSICTX *c) {
  long invalid = 0;
  OsiRangedStream(c, [&](float *v, LONG n, LONG) {
    for (LONG k = 0; k < n; ++k) {
      if (std::fabs(v[k]) > 0.0f) {
        v[k] = (float)(1.0 / (double)v[k]);
      } else {
        v[k] = 0.0f;
        ++invalid;
      }
    }
  });
  if (c->ret_stat && c->msg_stat && invalid > 0)
    ShellMessage(L"Warning", L"INVERT FILE OPERATION\n\nINVALID VALUES KEPT AT ZERO [%ld]", invalid);
}

// log10(Io / y) or ln(Io / y); with Io <= 0 the minus-log form -log(y).
void Logarithm(OSICTX *c) {
  const bool natural = c->id == OSI_NATLOG;
  const float io = Cnv.INot_FAry[c->proc_set];
  long invalid = 0;
  OsiRangedStream(c, [&](float *v, LONG n, LONG) {
    for (LONG k = 0; k < n; ++k) {
      const float y = v[k];
      bool ok;
      double arg;
      if (io > 0.0f) {
        ok = y != 0.0f && io / y > 0.0f;
        arg = (double)io / (double)y;
      } else {
        ok = y > 0.0f;
        arg = (double)y;
      }
      if (!ok) {
        v[k] = 0.0f;
        ++invalid;
        continue;
      }
      double r = natural ? std::log(arg) : std::log10(arg);
      v[k] = (float)(io > 0.0f ? r : -r);
    }
  });
  if (c->ret_stat && c->msg_stat && invalid > 0)
    ShellMessage(L"Info", L"LOG CONVERSION FILE OPERATION\n\nPOINTS WITH INVALID ARGUMENTS=[%ld]", invalid);
}

// SCALE2POS: each line "end factor" of the position file scales the points
// after the previous segment end up to and including its own end; around every
// end the values from end - S2M_WinLo through end + 1 + S2M_WinHi are held at
// the scaled value found at end - S2M_WinLo. The whole file is streamed; only
// points inside the range change.
void ScaleToPositions(OSICTX *c) {
  const short set = c->proc_set;
  const TCHAR *pos_flnm = c->cal->pos_flnm;
  // The position file is read line by line as the data reach each end and
  // checked once the data are through (and again by the engine's closing
  // phase before the result is put in place).
  CheckedInput *list = OsiOpenText(c, L"SCALE TO MARKER POSITION FILE OPERATION", pos_flnm);
  if (!list) return;
  std::wstring line;
  const int64_t win_lo = Cnv.S2M_WinLo, win_hi = Cnv.S2M_WinHi, shift = Cnv.S2M_Shift;
  const int64_t lo = c->lolim_lval, hi = c->hilim_lval;
  int64_t end = 0, prev_end = 0;
  bool prev_set = false, hold_set = false, lines_left = true;
  float hold = 0.0f;
  int64_t pos = 0;
  for (;;) {
    LONG n = OsiReadPts(c->i_fd, c->blk_fpt, OSI_BLK_PTS);
    if (n <= 0) break;
    float *v = c->blk_fpt;
    for (LONG k = 0; k < n; ++k) {
      const int64_t i = pos + k;
      if ((i == 0 || i > end) && lines_left) {
        if (!list->ReadLine(&line)) {
          lines_left = false;
        } else {
          long p_read = 0;
          float f_read = 0.0f;
          if (std::swscanf(line.c_str(), L"%ld%f", &p_read, &f_read) != 2) {
            ShellMessage(L"Warning",
                       L"SCALE TO FILE VALUES\n\nINCORRECT FILE FORMAT=[%ls]\n\nFORMAT: POSITION  SCALAR\n\nABORTING",
                       pos_flnm);
            c->ret_stat = FALSE;
            return;
          }
          end = (int64_t)p_read + shift;
          Cnv.Scalar_FAry[set] = f_read;
        }
      }
      if (i < lo || i >= hi) continue;
      v[k] *= Cnv.Scalar_FAry[set];
      if (i >= end - win_lo || (prev_set && i <= prev_end + win_hi)) {
        if (i == end - win_lo) {
          hold = v[k];
          hold_set = true;
          prev_end = end + 1;
          prev_set = true;
        }
        // A hold window entered without its first point keeps the scaled values.
        if (hold_set) v[k] = hold;
      }
    }
    if (!OsiWritePts(c, v, n)) return;
    pos += n;
  }
  OsiTextStands(c, L"SCALE TO MARKER POSITION FILE OPERATION", list);
}

} // namespace

void OsiValueOp(OSICTX *c) {
  switch (c->id) {
  case OSI_SCALE: {
    const float f = Cnv.Scalar_FAry[c->proc_set];
    OsiRangedStream(c, [f](float *v, LONG n, LONG) {
      for (LONG k = 0; k < n; ++k) v[k] *= f;
    });
    break;
  }
  case OSI_OFFSET: Offset(c); break;
  case OSI_AVEOFFSET: AveOffset(c); break;
  case OSI_FLIP: {
    const float r = Cnv.Flip_FAry[c->proc_set];
    OsiRangedStream(c, [r](float *v, LONG n, LONG) {
      for (LONG k = 0; k < n; ++k) v[k] = r - v[k];
    });
    break;
  }
  case OSI_INVERT: Invert(c); break;
  case OSI_SQR: Square(c); break;
  case OSI_LOG10:
  case OSI_NATLOG: Logarithm(c); break;
  case OSI_SCALE2POS: ScaleToPositions(c); break;
  default: c->noop = TRUE; break;
  }
}
