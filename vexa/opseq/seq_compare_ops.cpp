// Sequence comparison, ratio and block averaging of the file-operation
// engine: the RMS difference of every sequence from a reference sequence (and
// on request each sequence aligned to it by cross-correlation), every
// sequence divided by a reference sequence, and the mean of every
// AvePts_LAry consecutive points. The sequence length is AvePts_LAry of the
// set; the reference is the start of the set's second input Sub_TFlnm.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"

namespace {

const TCHAR *InName(const OSICTX *c) { return c->in_flnm ? c->in_flnm : L""; }

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

BOOL LengthOk(OSICTX *c, const TCHAR *what, LONG len) {
  if (len >= 1) return TRUE;
  ShellMessage(L"Warning", L"%ls\n\nSEQUENCE SIZE (PTS TO AVE)=[%ld] NOT > 0\n\nABORTING", what, (long)len);
  c->ret_stat = FALSE;
  return FALSE;
}

// Writes n floats to an extra output file of an operation.
BOOL WriteExtra(OSICTX *c, int fd, const float *v, LONG n, const std::wstring &name) {
  const char *p = (const char *)v;
  int64_t left = (int64_t)n * 4;
  while (left > 0) {
    ssize_t w = ::write(fd, p, (size_t)left);
    if (w <= 0) {
      ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nFAILED TO WRITE BINARY FILE=[%ls]\n\nABORTING", c->id,
                   name.c_str());
      c->ret_stat = FALSE;
      return FALSE;
    }
    p += w;
    left -= w;
  }
  return TRUE;
}

// s > 0 moves the points s places towards the end, s < 0 |s| places towards
// the start; the places left free become 0.
void ShiftSeq(const float *in, float *out, LONG len, LONG s) {
  for (LONG i = 0; i < len; ++i) {
    const int64_t from = (int64_t)i - s;
    out[i] = (from >= 0 && from < len) ? in[from] : 0.0f;
  }
}

void SeqCompare(OSICTX *c) {
  const short set = c->proc_set;
  const LONG len = Cnv.AvePts_LAry[set];
  const LONG rad = Cnv.CCRad_LAry[set];
  if (!LengthOk(c, L"SEQUENCE COMPARE FILE OPERATION", len)) return;
  Fd ref;
  ref.fd = OsiOpenRead(Cnv.Sub_TFlnm[set]);
  if (ref.fd < 0) {
    ShellMessage(L"Warning", L"SEQUENCE COMPARE FILE OPERATION\n\nFAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nABORTING",
                 Cnv.Sub_TFlnm[set]);
    c->ret_stat = FALSE;
    return;
  }
  if (rad > 0 && !OpsLinks.CrossCorrArys) {
    OpsNotAvailable(L"SEQUENCE COMPARE FILE OPERATION\n\nCROSS CORRELATION");
    c->ret_stat = FALSE;
    return;
  }
  const std::wstring cc_name = std::wstring(Cnv.Sub_TFlnm[set]) + L"cc";
  Fd cc;
  if (rad > 0) {
    cc.fd = OsiCreateWrite(cc_name.c_str());
    if (cc.fd < 0) {
      ShellMessage(L"Warning", L"SEQUENCE COMPARE FILE OPERATION\n\nFAILED TO CREATE BINARY FILE [%ls] FOR WRITING\n\nABORTING",
                   cc_name.c_str());
      c->ret_stat = FALSE;
      return;
    }
  }
  const LONG ref_pts = OsiFdPts(ref.fd);
  if (ref_pts < len) {
    // Also an empty reference, of which no number of sequences can be formed.
    ShellMessage(L"Error", L"SEQUENCE COMPARE FILE OPERATION\n\nPREMATURE EOF IN [%ls]\n\nABORTING", Cnv.Sub_TFlnm[set]);
    c->ret_stat = FALSE;
    return;
  }
  const long q = (long)(c->fl_sz / ref_pts);
  std::unique_ptr<float[]> a(new (std::nothrow) float[(size_t)len]), b(new (std::nothrow) float[(size_t)len]);
  std::unique_ptr<double[]> sums(new (std::nothrow) double[(size_t)q + 1]);
  std::unique_ptr<float[]> pos(new (std::nothrow) float[(size_t)q + 1]);
  if (!a || !b || !sums || !pos) {
    ShellMessage(L"Error", L"OSIFile()\n\nSEQUENCE COMPARE FILE OPERATION\n\nf1_pt/f2_pt/d1_pt - CORE ALLOCATION ERROR");
    c->ret_stat = FALSE;
    return;
  }
  float *seq = a.get(), *refseq = b.get();
  if (OsiReadSeq(ref.fd, refseq, len) < len) {
    ShellMessage(L"Error", L"SEQUENCE COMPARE FILE OPERATION\n\nPREMATURE EOF IN [%ls]\n\nABORTING", Cnv.Sub_TFlnm[set]);
    c->ret_stat = FALSE;
    return;
  }
  if (!OsiSeekPts(c->i_fd, c->lolim_lval)) return;
  long done = 0;
  for (int64_t idx = c->lolim_lval; idx < c->hilim_lval && done < q; idx += len) {
    LONG n = OsiReadSeq(c->i_fd, seq, len);
    if (n < len) {
      ShellMessage(L"Warning",
                   L"SEQUENCE COMPARE FILE OPERATION\n\nPREMATURE EOF IN [%ls]\n\nSEQUENCES=[%ld]\nPOINTS READ IN LAST "
                   L"SEQUENCE [%ld]=[%ld]\n\nCONTINUING",
                   InName(c), done, (long)len, (long)n);
      break;
    }
    double s = 0.0;
    for (LONG i = 0; i < len; ++i) {
      const float d = seq[i] - refseq[i];
      s += (double)d * (double)d;
    }
    sums[(size_t)done] = s;
    if (rad > 0) {
      LONG k = rad;
      if (!OpsLinks.CrossCorrArys(seq, refseq, (ULONG)len, rad, 0.0, &k, nullptr)) {
        c->ret_stat = FALSE;
        return;
      }
      pos[(size_t)done] = (float)k;
    }
    ++done;
  }
  for (long n = 0; n < done; ++n) {
    const float rms = (float)std::sqrt(sums[(size_t)n] / (double)len);
    if (!OsiWritePts(c, &rms, 1)) return;
  }
  if (rad <= 0) return;
  if (!WriteExtra(c, cc.fd, pos.get(), (LONG)done, cc_name)) return;
  const std::wstring ccf_name = std::wstring(InName(c)) + L"ccf";
  Fd ccf;
  ccf.fd = OsiCreateWrite(ccf_name.c_str());
  if (ccf.fd < 0) {
    ShellMessage(L"Warning", L"SEQUENCE COMPARE FILE OPERATION\n\nFAILED TO CREATE BINARY FILE=[%ls] FOR WRITING\n\nABORTING",
                 ccf_name.c_str());
    c->ret_stat = FALSE;
    return;
  }
  if (!OsiSeekPts(c->i_fd, c->lolim_lval)) return;
  for (long n = 0; n < done; ++n) {
    if (OsiReadSeq(c->i_fd, seq, len) < len) break;
    ShiftSeq(seq, refseq, len, (LONG)pos[(size_t)n] - rad);
    if (!WriteExtra(c, ccf.fd, refseq, len, ccf_name)) return;
  }
}

void SeqRatio(OSICTX *c) {
  const short set = c->proc_set;
  const LONG len = Cnv.AvePts_LAry[set];
  if (!LengthOk(c, L"SEQUENCE RATIO FILE OPERATION", len)) return;
  Fd ref;
  ref.fd = OsiOpenRead(Cnv.Sub_TFlnm[set]);
  if (ref.fd < 0) {
    ShellMessage(L"Warning", L"SEQUENCE RATIO FILE OPERATION\n\nFAILED TO OPEN BINARY FILE [%ls] FOR READING\n\nABORTING",
                 Cnv.Sub_TFlnm[set]);
    c->ret_stat = FALSE;
    return;
  }
  std::unique_ptr<float[]> a(new (std::nothrow) float[(size_t)len]), b(new (std::nothrow) float[(size_t)len]);
  if (!a || !b) {
    ShellMessage(L"Error", L"OSIFile()\n\nSEQRATIO\n\nf1_pt/f2_pt - CORE ALLOCATION ERROR");
    c->ret_stat = FALSE;
    return;
  }
  float *seq = a.get(), *refseq = b.get();
  if (OsiReadSeq(ref.fd, refseq, len) < len) {
    ShellMessage(L"Error", L"SEQUENCE RATIO FILE OPERATION\n\nPREMATURE EOF IN [%ls]\n\nABORTING", Cnv.Sub_TFlnm[set]);
    c->ret_stat = FALSE;
    return;
  }
  if (!OsiSeekPts(c->i_fd, c->lolim_lval)) return;
  for (int64_t idx = c->lolim_lval; idx < c->hilim_lval; idx += len) {
    if (OsiReadSeq(c->i_fd, seq, len) < len) {
      ShellMessage(L"Warning", L"SEQUENCE RATIO FILE OPERATION\n\nPREMATURE EOF IN [%ls]\n\nABORTING", InName(c));
      c->ret_stat = FALSE;
      return;
    }
    for (LONG i = 0; i < len; ++i) seq[i] = refseq[i] != 0.0f ? seq[i] / refseq[i] : 0.0f;
    if (!OsiWritePts(c, seq, len)) return;
  }
}

// 2012: the mean of every AvePts_LAry points of the range, read from the
// start of the input; a last shorter group is written with a warning.
void Average(OSICTX *c) {
  const LONG per = Cnv.AvePts_LAry[c->proc_set];
  if (per < 1) {
    ShellMessage(L"Warning", L"AVERAGE FILE OPERATION\n\nPOINTS TO AVERAGE=[%ld] NOT > 0\n\nABORTING", (long)per);
    c->ret_stat = FALSE;
    return;
  }
  std::vector<float> out;
  out.reserve(OSI_BLK_PTS);
  double sum = 0.0;
  LONG count = 0;
  int64_t pos = 0;
  const int64_t lo = c->lolim_lval, hi = c->hilim_lval;
  for (;;) {
    LONG n = OsiReadPts(c->i_fd, c->blk_fpt, OSI_BLK_PTS);
    if (n <= 0) break;
    const int64_t a = pos < lo ? lo - pos : 0;
    const int64_t b = pos + n > hi ? hi - pos : n;
    for (int64_t k = a; k < b; ++k) {
      sum += c->blk_fpt[k];
      if (++count == per) {
        out.push_back((float)(sum / per));
        sum = 0.0;
        count = 0;
      }
    }
    pos += n;
    if (out.size() >= (size_t)OSI_BLK_PTS) {
      if (!OsiWritePts(c, out.data(), (LONG)out.size())) return;
      out.clear();
    }
  }
  if (count > 0) out.push_back((float)(sum / count));
  if (!OsiWritePts(c, out.data(), (LONG)out.size())) return;
  if (count > 0)
    ShellMessage(L"Warning", L"AVERAGE FILE OPERATION\n\nUNEVEN INTERVAL IN AVERAGE\n\n[%ld] != [%ld]\n\nCONTINUING",
                 (long)count, (long)per);
}

} // namespace

void OsiSeqCompareOp(OSICTX *c) {
  switch (c->id) {
  case OSI_SEQCMP: SeqCompare(c); break;
  case OSI_SEQRATIO: SeqRatio(c); break;
  default: Average(c); break;
  }
}
