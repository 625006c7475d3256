// Two-file point operations of the file-operation engine: subtraction and
// multiplication by a second file inside the range, appending a file, and the
// correction by a mixing ratio. The data file and the second file are read
// side by side in blocks from their first points. The second file is a further
// input of the frame: refused when it is no data file or holds no point, and
// a result it changed under is never put in place.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <unistd.h>

#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"

const TCHAR *OsiSecondInput(int id, short set, const OSICALPRM *cal) {
  switch (id) {
  case OSI_NORMALIZE: return cal ? cal->nrm_flnm : nullptr;
  case OSI_SUBTRACT:
  case OSI_MULTIPLY:
  case OSI_APPEND: return Cnv.Sub_TFlnm[set];
  case OSI_MIXINGRATIO: return Cnv.MixingRatio_TFlnm[set];
  default: return nullptr;
  }
}

namespace {

// Streams the data file and the second file side by side. For each block it
// calls fn(data, second, count, first position); the first block whose counts
// differ is confirmed by `ask(nd - ns)` (Yes continues with the shorter count
// for the rest of the files, No ends with FALSE), so the question comes once
// however many blocks follow. A second file that ends before the length it
// had at its open was cut while it was read: the stream stops there without
// a question, and the frame's check of the inputs names it. Every changed
// block is written.
template <class Ask, class F> void PairStream(OSICTX *c, CheckedInput *second, float *s_blk, Ask &&ask, F &&fn) {
  int64_t pos = 0;
  bool confirmed = false;
  for (;;) {
    LONG nd = OsiReadPts(c->i_fd, c->blk_fpt, OSI_BLK_PTS);
    if (nd <= 0) break;
    LONG ns = second->Read(s_blk, OSI_BLK_PTS);
    LONG n = nd;
    if (nd != ns) {
      if (ns < nd && pos + (ns > 0 ? ns : 0) < second->Bytes() / 4) break;
      if (!confirmed && !ask((long)nd - (long)ns)) {
        c->ret_stat = FALSE;
        break;
      }
      confirmed = true;
      n = nd < ns ? nd : ns;
    }
    fn(c->blk_fpt, s_blk, n, pos);
    if (!OsiWritePts(c, c->blk_fpt, n)) break;
    pos += nd;
  }
}

void SubtractMultiply(OSICTX *c) {
  const short set = c->proc_set;
  const TCHAR *in_name = c->in_flnm ? c->in_flnm : L"";
  if (c->id == OSI_SUBTRACT && c->cmd_id == 0)
    c->cmd_id = ShellMessage(L"Question",
                           L"SUBTRACT FILE OP\n\nSKIP REGIONS IN [%ls] HAVING ZERO AMPLITUDE [YES] | USE ALL VALUES [NO]?",
                           in_name) == IDYES
                    ? 2
                    : 1;
  CheckedInput *const second = OsiOpenFurther(c, L"Warning", L"MULTIPLY | SUBTRACT FILE OPERATION", Cnv.Sub_TFlnm[set]);
  if (!second) return;
  float *const s_blk = OsiSecondBlock(c);
  if (!s_blk) {
    ShellMessage(L"Error", L"OSIFile()\n\nMULTIPLY | SUBTRACT FILE OPERATION\n\nf1_pt - CORE ALLOCATION ERROR");
    c->ret_stat = FALSE;
    return;
  }
  const float scalar = Cnv.Scalar_FAry[set];
  if (c->id == OSI_MULTIPLY)
    ShellMessage(L"Info", L"MULTIPLY | SUBTRACT FILE OPERATION\n\nOVERALL SCALE FACTOR USED=[%f]", (double)scalar);
  auto ask = [&](long diff) {
    return ShellMessage(L"Question",
                      L"MULTIPLY | SUBTRACT FILE OPERATION\n\nFILE SIZES OF\n[%ls] &\n[%ls] ARE DIFFERENT BY >[%ld]\n\n"
                      L"CONTINUE [YES] | ABORT [NO]",
                      in_name, Cnv.Sub_TFlnm[set], diff) == IDYES;
  };
  const int64_t lo = c->lolim_lval, hi = c->hilim_lval;
  const short mode = c->cmd_id;
  const bool multiply = c->id == OSI_MULTIPLY;
  PairStream(c, second, s_blk, ask, [&](float *d, const float *s, LONG n, int64_t pos) {
    int64_t a = lo > pos ? lo - pos : 0;
    int64_t b = hi - pos < n ? hi - pos : n;
    for (int64_t k = a; k < b; ++k) {
      if (multiply)
        d[k] = (float)((double)d[k] * (double)s[k] * (double)scalar);
      else if (mode == 1)
        d[k] = d[k] - s[k];
      else if (mode == 2 && d[k] != 0.0f)
        d[k] = d[k] - s[k];
    }
  });
}

// APPEND: the data followed by the second file. Without an output name the
// second file is appended to the input file itself. Only as many points as the
// second file holds when the operation starts are copied, so a file appended
// to itself is doubled once and never reads what is being appended.
// Returns the points written.
int64_t CopySecond(OSICTX *c, CheckedInput *second) {
  int64_t done = 0;
  for (int64_t left = second->Pts(); left > 0;) {
    const LONG n = second->Read(c->blk_fpt, left < OSI_BLK_PTS ? (LONG)left : OSI_BLK_PTS);
    if (n <= 0 || !OsiWritePts(c, c->blk_fpt, n)) break;
    left -= n;
    done += n;
  }
  return done;
}

void Append(OSICTX *c) {
  const short set = c->proc_set;
  CheckedInput *const second = OsiOpenFurther(c, L"Warning", L"APPEND FILE OPERATION", Cnv.Sub_TFlnm[set]);
  if (!second) return;
  if (c->out_flnm) {
    if (!OsiCopyPts(c, c->i_fd, -1)) return;
    CopySecond(c, second);
    return;
  }
  // In place the input's length at the open is where the appended part
  // begins: a failed append is cut off again.
  const long long kept_bytes = c->in_info ? c->in_info->size : 0;
  ::close(c->i_fd);
  c->i_fd = -1;
  c->o_fd = c->in_flnm ? OsiOpenAppend(c->in_flnm) : -1;
  if (c->o_fd < 0) {
    ShellMessage(L"Warning", L"APPEND_FILE\n\nFAILED TO OPEN FILE [%ls] FOR APPENDING", c->in_flnm ? c->in_flnm : L"");
    c->ret_stat = FALSE;
    return;
  }
  const int64_t appended = CopySecond(c, second);
  // A file appended to itself grew by what was written to it, and only by that.
  if (c->ret_stat && SameOpenFile(second->Fd(), c->o_fd)) second->Grew(appended * 4);
  if (c->ret_stat) OsiInputsStand(c, c->in_flnm);
  if (!c->ret_stat) {
    // The file keeps the length it had: nothing half appended stays on it.
    if (::ftruncate(c->o_fd, (off_t)kept_bytes) != 0)
      ShellMessage(L"Warning", L"APPEND_FILE\n\nFAILED TO CUT FILE [%ls] BACK TO [%lld] BYTES\n\n%s", c->in_flnm,
                   kept_bytes, FileReason(errno));
    ::close(c->o_fd);
    c->o_fd = -1;
    return;
  }
  // The file grows in place under its own name: what was appended is on the
  // disk when the operation reports success.
  if (!PlatformSyncWritten(c->o_fd)) OsiReportCloseFailure(c);
  if (::close(c->o_fd) != 0) OsiReportCloseFailure(c);
  c->o_fd = -1;
  if (c->ret_stat) PlatformSyncFolderOf(c->in_flnm);
}

void MixingRatio(OSICTX *c) {
  const short set = c->proc_set;
  float *const s_blk = OsiSecondBlock(c);
  if (!s_blk) {
    ShellMessage(L"Error", L"OSIFile()\n\nMIXINGRATIO_FILE\n\nf1_pt - CORE ALLOCATION ERROR");
    c->ret_stat = FALSE;
    return;
  }
  CheckedInput *const second = OsiOpenFurther(c, L"Warning", L"MIXINGRATIO_FILE", Cnv.MixingRatio_TFlnm[set]);
  if (!second) return;
  const TCHAR *in_name = c->in_flnm ? c->in_flnm : L"";
  auto ask = [&](long diff) {
    return ShellMessage(L"Question",
                      L"MIXINGRATIO_FILE\n\nFILE SIZES OF\n[%ls] &\n[%ls]\nARE DIFFERENT BY [%ld]\n\nCONTINUE [YES] | ABORT [NO]?",
                      in_name, Cnv.MixingRatio_TFlnm[set], diff) == IDYES;
  };
  const double scl = Cnv.MixingRatioScl_DAry[set];
  long processed = 0, invalid = 0;
  PairStream(c, second, s_blk, ask, [&](float *d, const float *m, LONG n, int64_t) {
    for (LONG k = 0; k < n; ++k) {
      double f = 1.0 - (double)m[k] * scl;
      if (f > 0.0)
        d[k] = (float)((double)d[k] / f);
      else
        ++invalid;
    }
    processed += n;
  });
  if (processed > 0 && invalid == processed)
    ShellMessage(L"Warning", L"MIXING RATIO INVALID DATA TOT=[%ld]\n\nORIGINAL DATA PRESERVED\n\nCONTINUING", invalid);
}

// NORMALIZE: signal d over power q, N = Vm (d - Vs) / (q - Vp), with points
// of too little power cut to 0.
void Normalize(OSICTX *c) {
  const OSICALPRM &n = *c->cal;
  CheckedInput *const power = OsiOpenFurther(c, L"Warning", L"NORMALIZE", n.nrm_flnm);
  if (!power) return;
  float *const s_blk = OsiSecondBlock(c);
  if (!s_blk) {
    ShellMessage(L"Error", L"OSIFile()\n\nNORMALIZE\n\nf1_pt - CORE ALLOCATION ERROR");
    c->ret_stat = FALSE;
    return;
  }
  float cut = 0.0f;
  if (!n.pc_ofs_stat) {
    if ((!n.pow_neg_stat && n.vp_thresh >= n.vp_ofs) || (n.pow_neg_stat && n.vp_ofs >= n.vp_thresh))
      cut = n.vp_thresh - n.vp_ofs;
    else if (n.vp_thresh != 0.0f)
      ShellMessage(L"Info", L"CUT THRESHOLD IGNORED");
  }
  const TCHAR *in_name = c->in_flnm ? c->in_flnm : L"";
  auto ask = [&](long diff) {
    return ShellMessage(L"Question",
                      L"NORMALIZE\n\nFILE SIZES OF\n[%ls] &\n[%ls]\nARE DIFFERENT BY [%ld]\n\nCONTINUE [YES] | ABORT [NO]?",
                      in_name, n.nrm_flnm, diff) == IDYES;
  };
  long processed = 0, cut_tot = 0;
  double sum_raw = 0.0, sum_nrm = 0.0;
  PairStream(c, power, s_blk, ask, [&](float *d, const float *q, LONG cnt, int64_t) {
    for (LONG k = 0; k < cnt; ++k) {
      float y;
      if (n.pc_ofs_stat) {
        y = (float)((double)q[k] * (1.0 - (double)n.vp_ofs));
        if ((!n.pow_neg_stat && n.vp_thresh >= y) || (n.pow_neg_stat && y >= n.vp_thresh))
          cut = n.vp_thresh - q[k] * n.vp_ofs;
        else
          cut = 0.0f;
      } else {
        y = q[k] - n.vp_ofs;
      }
      ++processed;
      if (y == 0.0f || (!n.pow_neg_stat && y < cut) || (n.pow_neg_stat && y > cut)) {
        d[k] = 0.0f;
        ++cut_tot;
        continue;
      }
      if (!n.pc_ofs_stat) sum_raw += d[k];
      d[k] = n.vm_mult * (d[k] - n.vs_ofs) / y;
      if (!n.pc_ofs_stat) sum_nrm += d[k];
    }
  });
  if (cut_tot == processed)
    ShellMessage(L"Warning", L"NORMALIZE FILE OPERATION\n\nNORM FILE=[%ls]\n\nALL DATA=[%ld] BELOW CUT & ZEROED\n\nCONTINUING",
               OsiOutName(c), cut_tot);
  else if (c->msg_stat && sum_nrm != 0.0)
    ShellMessage(L"Info",
               L"NORMALIZE FILE OPERATION\n\nNORM FILE=[%ls]\n\nNORM DATA ZEROED BELOW CUT=[%ld] OF [%ld]\n\n"
               L"UNITY RATIO=[%lf]\nSCALAR         =[%lf]\n\nOFFSETS\nSIGNAL   =[%lf]\nPOWER   =[%lf]\nCUTOFF  =[%lf]",
               OsiOutName(c), cut_tot, processed, sum_raw / sum_nrm * (double)n.vm_mult, (double)n.vm_mult,
               (double)n.vs_ofs, (double)n.vp_ofs, (double)cut);
}

} // namespace

void OsiTwoFileOp(OSICTX *c) {
  switch (c->id) {
  case OSI_SUBTRACT:
  case OSI_MULTIPLY: SubtractMultiply(c); break;
  case OSI_APPEND: Append(c); break;
  case OSI_MIXINGRATIO: MixingRatio(c); break;
  case OSI_NORMALIZE: Normalize(c); break;
  default: c->noop = TRUE; break;
  }
}
