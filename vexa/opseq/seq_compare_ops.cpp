// Sequence comparison, ratio and block averaging of the file-operation
// engine: the RMS difference of every sequence from a reference sequence (and
// on request each sequence aligned to it by cross-correlation), every
// sequence divided by a reference sequence, and the mean of every
// AvePts_LAry consecutive points. The sequence length is AvePts_LAry of the
// set; the reference is the start of the set's second input Sub_TFlnm.
#include <cerrno>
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

BOOL LengthOk(OSICTX *c, const TCHAR *what, LONG len) { return OsiSizeOk(c, what, L"SEQUENCE SIZE (PTS TO AVE)", len); }

// Writes n floats to an extra output file of an operation (a result the user
// keeps: written beside its name, put in place by CommitExtra when whole).
BOOL ExtraFailed(OSICTX *c, const std::wstring &name) {
  ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nFAILED TO WRITE BINARY FILE=[%ls]\n\nABORTING", c->id,
               name.c_str());
  c->ret_stat = FALSE;
  return FALSE;
}
BOOL WriteExtra(OSICTX *c, PlatformReplaceFile &f, const float *v, LONG n, const std::wstring &name) {
  return f.Write(v, sizeof(float), (size_t)n) ? TRUE : ExtraFailed(c, name);
}
BOOL CommitExtra(OSICTX *c, PlatformReplaceFile &f, const std::wstring &name) {
  return f.Commit() ? TRUE : ExtraFailed(c, name);
}

// Opens the reference file Sub_TFlnm of the set, a further input of the
// call; `what` heads the messages. Null after a message.
CheckedInput *OpenReference(OSICTX *c, const TCHAR *what) {
  return OsiOpenFurther(c, L"Warning", what, Cnv.Sub_TFlnm[c->proc_set]);
}

// Reads the reference sequence: the first len points of the reference file.
BOOL ReadReference(OSICTX *c, const TCHAR *what, CheckedInput *in, float *ref, LONG len) {
  if (len > 0 && in->Read(ref, len) == len) return TRUE;
  ShellMessage(L"Error", L"%ls\n\nPREMATURE EOF IN [%ls]\n\nABORTING", what, Cnv.Sub_TFlnm[c->proc_set]);
  c->ret_stat = FALSE;
  return FALSE;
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
  const TCHAR *what = L"SEQUENCE COMPARE FILE OPERATION";
  if (!LengthOk(c, what, len)) return;
  CheckedInput *const ref = OpenReference(c, what);
  if (!ref) return;
  if (rad > 0 && !OpsLinks.CrossCorrArys) {
    OpsNotAvailable(L"SEQUENCE COMPARE FILE OPERATION\n\nCROSS CORRELATION");
    c->ret_stat = FALSE;
    return;
  }
  const std::wstring cc_name = std::wstring(Cnv.Sub_TFlnm[set]) + L"cc";
  PlatformReplaceFile cc;
  if (rad > 0) {
    if (!cc.Open(cc_name.c_str(), L"__vxcc", L"wb")) {
      ShellMessage(L"Warning", L"SEQUENCE COMPARE FILE OPERATION\n\nFAILED TO CREATE BINARY FILE [%ls] FOR WRITING\n\n%s\n\nABORTING",
                   cc_name.c_str(), FileReason(errno));
      c->ret_stat = FALSE;
      return;
    }
  }
  const LONG ref_pts = ref->Pts();
  // An empty reference gives no number of sequences: refused as too short.
  const long q = ref_pts > 0 ? (long)(c->fl_sz / ref_pts) : 0;
  std::unique_ptr<float[]> a(new (std::nothrow) float[(size_t)len]), b(new (std::nothrow) float[(size_t)len]);
  std::unique_ptr<double[]> sums(new (std::nothrow) double[(size_t)q + 1]);
  std::unique_ptr<float[]> pos(new (std::nothrow) float[(size_t)q + 1]);
  if (!a || !b || !sums || !pos) return OsiNoCore(c, L"SEQUENCE COMPARE FILE OPERATION", L"f1_pt/f2_pt/d1_pt");
  float *seq = a.get(), *refseq = b.get();
  if (!ReadReference(c, what, ref, refseq, len)) return;
  long done = OsiSeqStream(
      c, seq, len,
      [&](float *v, long number) {
        if (number >= q) return false;
        double s = 0.0;
        for (LONG i = 0; i < len; ++i) {
          const float d = v[i] - refseq[i];
          s += (double)d * (double)d;
        }
        sums[(size_t)number] = s;
        if (rad <= 0) return true;
        LONG k = rad;
        if (!OpsLinks.CrossCorrArys(v, refseq, (ULONG)len, rad, 0.0, &k, nullptr)) return false;
        pos[(size_t)number] = (float)k;
        return true;
      },
      [&](LONG n, long seqs) {
        ShellMessage(L"Warning",
                     L"SEQUENCE COMPARE FILE OPERATION\n\nPREMATURE EOF IN [%ls]\n\nSEQUENCES=[%ld]\nPOINTS READ IN LAST "
                     L"SEQUENCE [%ld]=[%ld]\n\nCONTINUING",
                     OsiInName(c), seqs, (long)len, (long)n);
      });
  if (done >= q) {
    // Reaching the number of sequences of the reference is the normal end.
    done = q;
    c->ret_stat = TRUE;
  }
  if (!c->ret_stat) return;
  for (long n = 0; n < done; ++n) {
    const float rms = (float)std::sqrt(sums[(size_t)n] / (double)len);
    if (!OsiWritePts(c, &rms, 1)) return;
  }
  if (rad <= 0) return;
  if (!WriteExtra(c, cc, pos.get(), (LONG)done, cc_name) || !CommitExtra(c, cc, cc_name)) return;
  const std::wstring ccf_name = std::wstring(OsiInName(c)) + L"ccf";
  PlatformReplaceFile ccf;
  if (!ccf.Open(ccf_name.c_str(), L"__vxccf", L"wb")) {
    ShellMessage(L"Warning", L"SEQUENCE COMPARE FILE OPERATION\n\nFAILED TO CREATE BINARY FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING",
                 ccf_name.c_str(), FileReason(errno));
    c->ret_stat = FALSE;
    return;
  }
  if (!OsiSeekPts(c->i_fd, c->lolim_lval)) return;
  for (long n = 0; n < done; ++n) {
    if (OsiReadSeq(c->i_fd, seq, len) < len) break;
    ShiftSeq(seq, refseq, len, (LONG)pos[(size_t)n] - rad);
    if (!WriteExtra(c, ccf, refseq, len, ccf_name)) return;
  }
  CommitExtra(c, ccf, ccf_name);
}

void SeqRatio(OSICTX *c) {
  const short set = c->proc_set;
  const LONG len = Cnv.AvePts_LAry[set];
  const TCHAR *what = L"SEQUENCE RATIO FILE OPERATION";
  if (!LengthOk(c, what, len)) return;
  CheckedInput *const ref = OpenReference(c, what);
  if (!ref) return;
  std::unique_ptr<float[]> a(new (std::nothrow) float[(size_t)len]), b(new (std::nothrow) float[(size_t)len]);
  if (!a || !b) return OsiNoCore(c, L"SEQRATIO", L"f1_pt/f2_pt");
  float *seq = a.get(), *refseq = b.get();
  if (!ReadReference(c, what, ref, refseq, len)) return;
  OsiSeqStream(
      c, seq, len,
      [&](float *v, long) {
        for (LONG i = 0; i < len; ++i) v[i] = refseq[i] != 0.0f ? v[i] / refseq[i] : 0.0f;
        return OsiWritePts(c, v, len) != 0;
      },
      [&](LONG, long) {
        ShellMessage(L"Warning", L"SEQUENCE RATIO FILE OPERATION\n\nPREMATURE EOF IN [%ls]\n\nABORTING", OsiInName(c));
        c->ret_stat = FALSE;
      });
}

// 2012: the mean of every AvePts_LAry points of the range, read from the
// start of the input; a last shorter group is written with a warning.
void Average(OSICTX *c) {
  const LONG per = Cnv.AvePts_LAry[c->proc_set];
  if (!OsiSizeOk(c, L"AVERAGE FILE OPERATION", L"POINTS TO AVERAGE", per)) return;
  std::vector<float> out;
  out.reserve(OSI_BLK_PTS);
  double sum = 0.0;
  LONG count = 0;
  int64_t pos = 0;
  const int64_t lo = c->lolim_lval, hi = c->hilim_lval;
  // The range ends the reading: points beyond it take no part.
  while (pos < hi) {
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
