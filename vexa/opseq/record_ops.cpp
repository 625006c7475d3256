// Sequence record operations of the file-operation engine: keep a range of
// sequences, drop the last points of every sequence, interleave the frequency
// steps of several process segments, expand each value into a sequence of a
// function of it, and split alternate points into two files.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/file.h"
#include "vexa/core/text.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

// 2001: the reads numbered SeqBeg_LAry .. SeqEnd_LAry - 1, from the start of the input.
void Chop(OSICTX *c) {
  const short set = c->proc_set;
  const LONG len = Cnv.Seq_Sz[set];
  if (!OsiSizeOk(c, L"CHOP SEQUENCE FILE OPERATION", L"SEQ SZ", len)) return;
  std::unique_ptr<float[]> seq(new (std::nothrow) float[(size_t)len]);
  if (!seq) return OsiNoCore(c, L"CHOP SEQUENCE FILE OPERATION", L"f1_pt");
  if (!OsiSeekPts(c->i_fd, 0)) return;
  // Sequences are counted from point 0 of the file. With Seq_Sz 100, begin 2 and end 4, the output
  // is points 200 to 399. A short last sequence is still written when it is in range, and it ends
  // the loop.
  for (long i = 0;; ++i) {
    LONG n = OsiReadSeq(c->i_fd, seq.get(), len);
    if (n <= 0) break;
    if (i >= Cnv.SeqBeg_LAry[set] && i < Cnv.SeqEnd_LAry[set] && !OsiWritePts(c, seq.get(), n)) return;
    if (n < len) break;
  }
}

// 2042: the first Seq_Sz - AvePts_LAry points of every sequence.
void LeCroyDelete(OSICTX *c) {
  const short set = c->proc_set;
  const LONG len = Cnv.Seq_Sz[set];
  if (!OsiSizeOk(c, L"LECROY DELETE FILE OPERATION", L"SEQ SZ", len)) return;
  const LONG drop = Cnv.AvePts_LAry[set];
  // A count equal to Seq_Sz is accepted and leaves every sequence empty in the output.
  if (drop < 0 || drop > len) {
    ShellMessage(L"Warning", L"LECROY DELETE FILE OPERATION\n\nPOINTS TO DELETE=[%ld] OUTSIDE 0 TO SEQ SZ=[%ld]\n\nABORTING",
                 (long)drop, (long)len);
    c->ret_stat = FALSE;
    return;
  }
  std::unique_ptr<float[]> seq(new (std::nothrow) float[(size_t)len]);
  if (!seq) return OsiNoCore(c, L"LECROY DELETE FILE OPERATION", L"f1_pt");
  if (!OsiSeekPts(c->i_fd, 0)) return;
  long done = 0;
  // The number of sequences comes from the window, ceil((hilim - lolim) / Seq_Sz): 0..1000 with
  // Seq_Sz 100 gives 10. Reading still starts at point 0. Running out early warns and stops
  // without clearing ret_stat.
  for (int64_t pos = c->lolim_lval; pos < c->hilim_lval; pos += len) {
    LONG n = OsiReadSeq(c->i_fd, seq.get(), len);
    if (n < len) {
      ShellMessage(L"Warning",
                   L"LECROY DELETE FILE OPERATION\n\nPREMATURE EOF IN [%ls]\n\nSEQUENCES=[%ld]\nPOINTS READ IN LAST "
                   L"SEQUENCE OF SIZE [%ld] = [%ld]\n\nCONTINUING",
                   OsiInName(c), done, (long)len, (long)n);
      break;
    }
    // Only the leading points stay: Seq_Sz 500 with 20 to delete writes 480 per sequence.
    if (!OsiWritePts(c, seq.get(), len - drop)) return;
    ++done;
  }
}

// 2051: step k of every segment in turn, for the steps that end before the segment's end.
void Repack(OSICTX *c) {
  const short set = c->proc_set;
  // t, the points of one frequency step, is computed in 64 bits and must fit a LONG, as it sizes
  // the buffer and each read.
  const int64_t t64 = (int64_t)Cnv.Seq_Sz[set] * Cnv.Seq_Tot[set];
  const TCHAR *what = L"OSIFile()\n\nREPACK FILE OPERATION";
  if (!OsiSizeOk(c, what, L"SEQ SZ", Cnv.Seq_Sz[set]) || !OsiSizeOk(c, what, L"SEQ TOT", Cnv.Seq_Tot[set]) ||
      !OsiSizeOk(c, what, L"SEG PTS", Cnv.Seg_Pts[set]) || !OsiSizeOk(c, what, L"SEG NUM", Cnv.Seg_Num[set]))
    return;
  if (t64 > INT32_MAX) {
    OsiSizeOk(c, what, L"SEQ SZ x SEQ TOT", -1);
    return;
  }
  const LONG t = (LONG)t64;
  std::unique_ptr<float[]> buf(new (std::nothrow) float[(size_t)t]);
  if (!buf) return OsiNoCore(c, L"REPACK FILE OPERATION", L"f1_pt");
  long k = 0;
  // Steps run while the next one would still end inside a segment. Seg_Pts 1000 and t 300 give
  // steps 0 to 2; with t 250 the fourth step, which ends exactly at 1000, is left out. Step k of
  // segment m starts at k t + m Seg_Pts, so the output holds step 0 of every segment, then step 1,
  // and so on.
  for (; (int64_t)(k + 1) * t < Cnv.Seg_Pts[set] && c->ret_stat; ++k) {
    for (LONG m = 0; m < Cnv.Seg_Num[set]; ++m) {
      const int64_t at = (int64_t)k * t + (int64_t)m * Cnv.Seg_Pts[set];
      LONG n = OsiSeekPts(c->i_fd, at) ? OsiReadSeq(c->i_fd, buf.get(), t) : 0;
      // A failed seek counts as a read of no points. The error clears ret_stat, which also stops
      // the outer loop.
      if (n < t) {
        ShellMessage(L"Error",
                     L"OSIFile()\n\nREPACK FILE OPERATION\n\nSEQUENCE TOTAL SZ=[%ld] NOT READ=[%ld]\n\nSEQ_CT=[%ld] "
                     L"SEQSEG_OFS=[%ld]\n\nABORTING",
                     (long)t, (long)n, k, (long)at);
        c->ret_stat = FALSE;
        break;
      }
      if (!OsiWritePts(c, buf.get(), t)) return;
    }
  }
  ShellStatus(3, L"REPACK - FRQ STPS=[%ld]", k);
  OpsMsgWindow(L"REPACK OF [%ls]\n   FRQ REPEATS=[%ld]\n   TOT FRQ SZ=[%ld]\n   PROC NUM=[%ld]\n   PROC SZ=[%ld]\n   FRQ "
               L"SEQ SZ=[%ld]\n   FRQ STPS=[%ld]\n   WIN_LO=[%ld] WIN_HI=[%ld]\n",
               OsiInName(c), (long)Cnv.Seq_Tot[set], (long)Cnv.Seq_Sz[set], (long)Cnv.Seg_Num[set], (long)Cnv.Seg_Pts[set],
               (long)t, k, (long)Cnv.Win_Lo[set], (long)Cnv.Win_Hi[set]);
  OpsPause(5000);
}

// The next non-empty line of the function file into `line`; FALSE at its end.
bool NextLine(CheckedInput *in, std::wstring *line) {
  // Lines holding only white space count as empty.
  while (in->ReadLine(line)) {
    for (const TCHAR *p = line->c_str(); *p; ++p)
      if (!std::iswspace(*p)) return true;
  }
  return false;
}

// 2052: every input value v becomes Seq_Sz copies of p1 v + p2 (LINEAR) or
// p1 exp(p2 v) + p3 (EXPONENTIAL), the function and parameters read from the
// function file.
void ScaleOffsetExpand(OSICTX *c) {
  const short set = c->proc_set;
  // The parameters are zeroed first so that a failed file leaves zeros, not the values of an
  // earlier run.
  Cnv.SclOfsPrm1_DAry[set] = Cnv.SclOfsPrm2_DAry[set] = Cnv.SclOfsPrm3_DAry[set] = 0.0;
  const LONG len = Cnv.Seq_Sz[set];
  if (!OsiSizeOk(c, L"OSIFile()\n\nSCLOFS_FILE FILE OPERATION", L"SEQ SZ", len)) return;
  std::vector<float> seq;
  try {
    seq.resize((size_t)len);
  } catch (const std::bad_alloc &) {
    ShellMessage(L"Error", L"OSIFile()\n\nSCLOFS_FILE FILE OPERATION\n\nf1_pt - CORE ALLOCATION ERROR");
    c->ret_stat = FALSE;
    return;
  }
  const TCHAR *fname = Cnv.SclOfs_TFlnm[set];
  // The function and its parameters: the first two lines of the file that
  // are not empty, taken once the file is found as it was.
  CheckedInput *in = OsiOpenText(c, L"SCALE & OFFSET FILE", fname);
  if (!in) return;
  std::wstring first, second;
  const bool has_first = NextLine(in, &first), has_second = has_first && NextLine(in, &second);
  if (!OsiTextStands(c, L"SCALE & OFFSET FILE", in)) return;
  const TCHAR *line = has_first ? first.c_str() : nullptr;
  long count = 0;
  bool linear = false;
  bool ok = false;
  if (line) {
    TCHAR word[200] = {0};
    // The function is the first word of the first line, at most 199 characters, matched exactly
    // and case-sensitively. It is stored even when it is neither name.
    if (std::swscanf(line, L"%199ls", word) == 1) TStrCopy(Cnv.SclOfsFunc_TStr[set], 200, word);
    linear = std::wcscmp(word, L"LINEAR") == 0;
    if (!linear && std::wcscmp(word, L"EXPONENTIAL") != 0) {
      ShellMessage(L"Warning", L"SCALE & OFFSET FILE\n\nINCORRECT FUNCTION IN [%ls]\n\nFUNCTION OPTIONS:\n   LINEAR | "
                               L"EXPONENTIAL\n\nABORTING",
                   fname);
    } else if ((line = has_second ? second.c_str() : nullptr) != nullptr) {
      double p1, p2, p3;
      int got = std::swscanf(line, L"%lf%lf%lf", &p1, &p2, &p3);
      // LINEAR needs two numbers and ignores a third; EXPONENTIAL needs exactly three. A second
      // line of "1.5 2" gives slope 1.5 and intercept 2.
      if (linear && got >= 2) {
        count = 2;
        Cnv.SclOfsPrm1_DAry[set] = p1;
        Cnv.SclOfsPrm2_DAry[set] = p2;
        ok = true;
      } else if (!linear && got == 3) {
        count = 3;
        Cnv.SclOfsPrm1_DAry[set] = p1;
        Cnv.SclOfsPrm2_DAry[set] = p2;
        Cnv.SclOfsPrm3_DAry[set] = p3;
        ok = true;
      } else {
        // count is the number of values read, for the message below.
        count = got > 0 ? got : 0;
        if (linear)
          ShellMessage(L"Warning", L"SCALE & OFFSET FILE\n\nINCORRECT FUNCTION PARAMETERS IN [%ls]\n\nFORMAT:\n   LINEAR: "
                                   L"SLOPE INTERCEPT\n\nABORTING",
                       fname);
        else
          ShellMessage(L"Warning", L"SCALE & OFFSET FILE\n\nINCORRECT FUNCTION PARAMETERS=[%ls]\n\nFORMAT:\n   EXPONENTIAL: "
                                   L"PRE EXP OFFSET\n\nABORTING",
                       fname);
      }
    }
  }
  // A wrong function word also reaches this point, after its own message.
  if (!ok) {
    ShellMessage(L"Warning", L"SCALE & OFFSET FILE\n\nINCORRECT FUNCTION PRMS IN [%ls]\n   SCAN CT=[%ld]\n\nABORTING", fname,
                 count);
    c->ret_stat = FALSE;
    return;
  }
  const double p1 = Cnv.SclOfsPrm1_DAry[set], p2 = Cnv.SclOfsPrm2_DAry[set], p3 = Cnv.SclOfsPrm3_DAry[set];
  // Reads on from the input's current position to its end. Each value expands to Seq_Sz equal
  // points, so the output is Seq_Sz times as long: LINEAR 2 1 with Seq_Sz 3 turns 4 into 9, 9, 9.
  for (;;) {
    LONG n = OsiReadPts(c->i_fd, c->blk_fpt, OSI_BLK_PTS);
    if (n <= 0) break;
    for (LONG q = 0; q < n; ++q) {
      const double v = c->blk_fpt[q];
      const float y = (float)(linear ? p1 * v + p2 : p1 * std::exp(p2 * v) + p3);
      std::fill(seq.begin(), seq.end(), y);
      if (!OsiWritePts(c, seq.data(), len)) return;
    }
  }
}

} // namespace

// Sort 1:2 (option 0): the points alternately into base + "_001" and base +
// "_002", the alternation slipping by one point after every I points when an
// out-of-sync interval I is given.
BOOL SortFile(short proc_set, short opt_sel, int i_fd, int o_fd, TCHAR *baseout_flnm) {
  (void)proc_set;
  (void)o_fd;
  if (opt_sel != 0) {
    ShellMessage(L"Warning", L"SortFile()\n\nOPTION=[%d] NOT AVAILABLE\n\nABORTING", (int)opt_sel);
    return FALSE;
  }
  if (!OpsLinks.DspEditPostKillDialog) return OpsNotAvailable(L"SortFile()\n\nINPUT DIALOG");
  TStrCopyCut(Dsp.EditPostKill_DspStr, 500, L"ADD OUT-OF-SYNC: INTERVAL?");
  TStrPrintf(Dsp.EditPostKill_InputStr, 500, L"%ld", 0L);
  // A cancelled dialog writes nothing and still counts as success.
  if (!OpsLinks.DspEditPostKillDialog()) return TRUE;
  long interval = 0;
  // A non-number or a negative interval means 0, which gives no slip.
  if (std::swscanf(Dsp.EditPostKill_InputStr, L"%ld", &interval) != 1 || interval < 0) interval = 0;
  const std::wstring base = baseout_flnm ? baseout_flnm : L"";
  const std::wstring n1 = base + L"_001", n2 = base + L"_002";
  // Both halves replace older files of their names only when complete.
  PlatformReplaceFile o1, o2;
  if (!o1.Open(n1.c_str(), L"__vxsort", L"wb") || !o2.Open(n2.c_str(), L"__vxsort", L"wb")) {
    ShellMessage(L"Warning", L"SortFile()\n\nFAILED TO CREATE BINARY OUTPUT FILES [%ls] | [%ls] FOR WRITING\n\n%s\n\nABORTING",
                 n1.c_str(), n2.c_str(), FileReason(errno));
    return FALSE;
  }
  std::unique_ptr<float[]> in(new (std::nothrow) float[OSI_BLK_PTS]), a(new (std::nothrow) float[OSI_BLK_PTS]),
      b(new (std::nothrow) float[OSI_BLK_PTS]);
  if (!in || !a || !b) {
    ShellMessage(L"Error", L"SortFile()/in_fpt/out1_fpt/out2_fpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  // t counts the points placed and o the slips. Both carry across blocks, so the alternation
  // continues at block edges. A point goes to the first file when t + o is even.
  int64_t t = 0, o = 0;
  for (;;) {
    LONG n = OsiReadPts(i_fd, in.get(), OSI_BLK_PTS);
    if (n <= 0) break;
    LONG q = 0, na = 0, nb = 0;
    while (q < n) {
      if ((t + o) % 2 == 0) {
        a[(size_t)na++] = in[(size_t)q++];
        ++t;
      }
      if (q < n && (t + o) % 2 != 0) {
        b[(size_t)nb++] = in[(size_t)q++];
        ++t;
      }
      // The slip test runs once per pass, after up to two points are placed. With interval 4,
      // points 0 to 3 go first, second, first, second; then o becomes 1 and point 4 also goes to
      // the second file.
      if (interval != 0 && t % interval == 0) ++o;
    }
    if (!o1.Write(a.get(), sizeof(float), (size_t)na) || !o2.Write(b.get(), sizeof(float), (size_t)nb)) {
      ShellMessage(L"Warning", L"SortFile()\n\nFAILED TO WRITE BINARY OUTPUT FILES [%ls] | [%ls]\n\nABORTING", n1.c_str(),
                   n2.c_str());
      return FALSE;
    }
    if (OpsAbortPending()) return FALSE;
  }
  // Each half replaces its target only on Commit, and a failure on either one fails the sort.
  if (!o1.Commit() || !o2.Commit()) {
    ShellMessage(L"Warning", L"SortFile()\n\nFAILED TO WRITE BINARY OUTPUT FILES [%ls] | [%ls]\n\nABORTING", n1.c_str(),
                 n2.c_str());
    return FALSE;
  }
  return TRUE;
}

// Dispatches a record operation by c->id. Every other id runs the sort of option 0 on c->out_flnm
// and clears ret_stat when it fails.
void OsiRecordOp(OSICTX *c) {
  switch (c->id) {
  case OSI_CHOPSEQ: Chop(c); break;
  case OSI_LECROYDEL: LeCroyDelete(c); break;
  case OSI_REPACK: Repack(c); break;
  case OSI_SCLOFS: ScaleOffsetExpand(c); break;
  default:
    if (!SortFile(c->proc_set, 0, c->i_fd, -1, c->out_flnm)) c->ret_stat = FALSE;
    break;
  }
}
