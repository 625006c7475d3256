// Sequence co-adding and duplication of the file-operation engine: groups of
// consecutive sequences averaged into one sequence each (all of the range,
// groups of a fixed count, or groups listed in a segment table), sequences
// that are entirely zero skipped; and every sequence written several times.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/file.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/numerics/data_limits.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnv.h"
#include "vexa/core/text.h"

namespace {

// A sequence length below 1 cannot advance a sequence stream.
BOOL SeqSizeOk(OSICTX *c, const TCHAR *what, LONG seq) { return OsiSizeOk(c, what, L"SEQUENCE SIZE", seq); }

// The running sum of one group: sequences added in double, all-zero ones counted apart.
struct GroupSum {
  // One double per point of a sequence, sized to Seq_Sz by SeqCoadd, so that many float sequences
  // are summed in double precision.
  std::vector<double> sum;
  // active counts the sequences of the group with at least one nonzero point, and zero counts the
  // all-zero ones. Only active divides the mean.
  long active = 0, zero = 0;
  // Group-relative numbers: first_active is the first active sequence and last_used is the last
  // sequence added, active or zero. Both are -1 while the group is empty.
  long first_active = -1, last_used = -1;
  // Point index of the start of the last all-zero sequence, or 0 when there was none.
  long last_zero_idx = 0;

  // Must run before each group. The size of sum is kept, so only the values and counters reset.
  void Clear() {
    std::fill(sum.begin(), sum.end(), 0.0);
    active = zero = 0;
    first_active = last_used = -1;
    last_zero_idx = 0;
  }
  // number is the sequence's place in its group and abs_idx is its starting point in the file. An
  // all-zero sequence still adds into sum, which leaves the sum unchanged.
  void Add(const float *seq, LONG len, long number, long abs_idx) {
    bool all_zero = true;
    for (LONG k = 0; k < len; ++k) {
      sum[(size_t)k] += seq[k];
      if (seq[k] != 0.0f) all_zero = false;
    }
    if (all_zero) {
      ++zero;
      last_zero_idx = abs_idx;
    } else {
      ++active;
      // Set once, when the first nonzero sequence arrives.
      if (active == 1) first_active = number;
    }
    last_used = number;
  }
  // The mean over the active sequences, or zeros when none was active.
  void Mean(float *out, LONG len) const {
    // Example: three sequences whose point k holds 2, 0 (an all-zero sequence) and 4 give active 2
    // and a mean of 3. The zero sequence does not pull the mean down.
    for (LONG k = 0; k < len; ++k) out[k] = active > 0 ? (float)(sum[(size_t)k] / (double)active) : 0.0f;
  }
};

// One group of the whole range (Seq_Tot 1).
void CoaddSingle(OSICTX *c, float *seq, GroupSum &g) {
  const LONG len = Cnv.Seq_Sz[c->proc_set];
  // A failed seek returns with nothing written and ret_stat unchanged.
  if (!OsiSeekPts(c->i_fd, c->lolim_lval)) return;
  long number = 0;
  // Sequences start at lolim, lolim + len and so on while the start is below hilim. With lolim 0,
  // hilim 10 and len 4, the starts are 0, 4 and 8, and the last sequence is read whole past hilim.
  for (int64_t idx = c->lolim_lval; idx < c->hilim_lval; idx += len, ++number) {
    LONG n = OsiReadSeq(c->i_fd, seq, len);
    // A short read ends the group but keeps the sequences already summed, which are still averaged
    // and written.
    if (n < len) {
      ShellMessage(L"Warning",
                   L"SEQUENCE COADD FILE OPERATION\n\nPREMATURE EOF IN [%ls]\n\nLAST POINTS READ=[%ld] IN LAST SEQ OF "
                   L"SZ=[%ld]\n\nFULL SEQUENCES COADDED=[%ld]\n\nCONTINUING",
                   OsiInName(c), (long)n, (long)len, g.active);
      break;
    }
    g.Add(seq, len, number, (long)idx);
    // Checked after every sequence: an abort clears ret_stat and nothing is written.
    if (OpsAbortPending()) {
      c->ret_stat = FALSE;
      return;
    }
  }
  // With no active sequence the output gets nothing, so the result file stays empty.
  if (g.active > 0) {
    g.Mean(seq, len);
    if (!OsiWritePts(c, seq, len)) return;
  }
  if (c->msg_stat)
    ShellMessage(L"Warning",
                 L"SEQUENCE COADD FILE OPERATION (SINGLE SEG)\n\nINPUT BINARY FILE=[%ls]\nSEQUENCES PROCESSED=[%ld]\n\n"
                 L"ZERO SEQS SKIPPED=[%ld]\n\nSEQ AVERAGES WRITTEN=[%ld]",
                 OsiInName(c), g.active, g.zero, g.active > 0 ? 1L : 0L);
}

// Reads up to `count` sequences of a group from `*idx` (stopping at the high
// limit) into g, using those whose start offset in the group lies in
// [wlo, whi]. FALSE after a short read (with its warning); *read counts the
// sequences read.
BOOL ReadGroup(OSICTX *c, float *seq, GroupSum &g, int64_t *idx, long count, LONG wlo, LONG whi, long *read,
               long groups_written) {
  const short set = c->proc_set;
  const LONG len = Cnv.Seq_Sz[set];
  *read = 0;
  // Stops at count sequences, or earlier when the next start reaches hilim, so the last group of a
  // range can be short.
  for (long s = 0; s < count && *idx < c->hilim_lval; ++s) {
    LONG n = OsiReadSeq(c->i_fd, seq, len);
    // The short sequence is neither counted nor summed, and *idx stays at its start.
    if (n < len) {
      ShellMessage(L"Warning",
                   L"SEQUENCE COADD FILE OPERATION\n\nPREMATURE EOF IN [%ls]\n\nLAST POINTS READ=[%ld] IN LAST SEQ OF "
                   L"SZ=[%ld]\n\nIN LAST COADDED SECTION OF SZ=[%ld],\nFULL SEQUENCES COADDED=[%ld] OUT OF [%ld] "
                   L"NEEDED\n\nSEQUENCE AVERAGES WRITTEN=[%ld]\n\nCONTINUING",
                   OsiInName(c), (long)n, (long)len, (long)len * count, *read, count, groups_written);
      return FALSE;
    }
    const int64_t off = (int64_t)s * len;
    // wlo and whi are point offsets from the group start, both included. With len 100, wlo 0 and
    // whi 200, sequences 0 to 2 are summed and later ones are read but skipped.
    if (off >= wlo && off <= whi) g.Add(seq, len, s, (long)*idx);
    ++*read;
    *idx += len;
  }
  return TRUE;
}

// Groups of Seq_Tot sequences.
void CoaddGroups(OSICTX *c, float *seq, GroupSum &g) {
  const short set = c->proc_set;
  // tot is at least 2 here, because SeqCoadd sends a total of 1 (or 0) to CoaddSingle and rejects
  // negative totals.
  const LONG len = Cnv.Seq_Sz[set];
  const long tot = Cnv.Seq_Tot[set];
  if (!OsiSeekPts(c->i_fd, c->lolim_lval)) return;
  int64_t idx = c->lolim_lval;
  long groups = 0, active_total = 0;
  bool complete = true, zero_group = false;
  // A short read ends the loop after its partial group has been written.
  while (idx < c->hilim_lval && complete && c->ret_stat) {
    g.Clear();
    long read = 0;
    complete = ReadGroup(c, seq, g, &idx, tot, Cnv.Win_Lo[set], Cnv.Win_Hi[set], &read, groups) != 0;
    // Unlike the table mode, a group with no active sequence still writes one sequence of zeros.
    if (g.active == 0) zero_group = true;
    g.Mean(seq, len);
    if (!OsiWritePts(c, seq, len)) return;
    ++groups;
    active_total += g.active;
    // Groups that were cut short, had fewer than tot sequences or held zero sequences are reported
    // in the message window.
    if (!complete || read < tot || g.zero > 0)
      OpsMsgWindow(L"SEQUENCE COADD OF [%ls]\n   TOTAL SEQS PROCESSED=[%ld]\n   COADDS=[%ld] IN SEQ RANGE=[%ld]-[%ld] "
                   L"OF [%ld]\n   ZERO TOT=[%ld] LAST IDX=[%ld]\n   WIN_LO=[%ld] WIN_HI=[%ld]\n   BEG*SEQ SZ=[%ld] "
                   L"END*SEQ SZ=[%ld]\n",
                   OsiInName(c), active_total, g.active, g.first_active, g.last_used, tot, g.zero, g.last_zero_idx,
                   (long)Cnv.Win_Lo[set], (long)Cnv.Win_Hi[set], g.first_active * (long)len,
                   (g.last_used + 1) * (long)len);
  }
  if (!c->ret_stat) return;
  if (c->msg_stat)
    ShellMessage(L"Info",
                 L"SEQUENCE COADD FILE OPERATION (MULTIPLE SEGS)\n\nINPUT BINARY FILE=[%ls]\nSEQUENCES PROCESSED=[%ld]\n"
                 L"SEQUENCE AVERAGES WRITTEN=[%ld]",
                 OsiInName(c), active_total, groups);
  // The answer to the question is not used: it only holds the summary until the user replies when
  // some group was all zeros.
  if (zero_group)
    ShellMessage(L"Question", L"FINISH [YES] | [NO]?");
  else
    OpsPause(1000);
  // Hides the message window that the per-group reports may have opened.
  ShellMsgWindowShow(FALSE);
}

// Groups listed in the segment table Cnv.Seg_TFlnm.
void CoaddTable(OSICTX *c, float *seq, GroupSum &g) {
  const short set = c->proc_set;
  const LONG len = Cnv.Seq_Sz[set];
  // The table is read line by line as the groups are summed and checked once
  // they are (and again by the engine's closing phase before the result is
  // put in place).
  CheckedInput *table = OsiOpenText(c, L"SEQUENCE COADD FILE OPERATION", Cnv.Seg_TFlnm);
  if (!table) return;
  std::wstring text;
  if (!OsiSeekPts(c->i_fd, c->lolim_lval)) return;
  int64_t idx = c->lolim_lval;
  // -1 means no marker. It is set by a one-number table line.
  int64_t pending = -1; // point index of a single-sequence marker
  long table_sum = 0, groups = 0, active_total = 0;
  bool complete = true;
  while (idx < c->hilim_lval && complete && c->ret_stat) {
    // A new table line is read only when no marker lies at or beyond the current point. Otherwise
    // the single-sequence groups continue. Example with len 100 from point 0 and a line "500": the
    // sequences at 0 to 300 are written one by one, the one at 400 is dropped, the one at 500 is
    // written, and then the next line is read.
    if (pending < idx) {
      if (!table->ReadLine(&text)) break;
      const TCHAR *line = text.c_str();
      long a = 0, b = 0;
      // Two numbers give a group of b sequences (a itself is not used). One number is a marker.
      // Anything else fails the run unless the line is blank.
      int got = std::swscanf(line, L"%ld%ld%*ld", &a, &b);
      if (got >= 2) {
        Cnv.Seq_Tot[set] = (LONG)b;
        table_sum += b;
        pending = -1;
      } else if (got == 1) {
        Cnv.Seq_Tot[set] = 1;
        pending = a;
      } else {
        // A blank line leaves Seq_Tot as it was, so it repeats the previous group size.
        bool blank = true;
        for (const TCHAR *p = line; *p; ++p)
          if (!std::iswspace(*p)) blank = false;
        if (!blank) {
          ShellMessage(L"Warning",
                       L"SEQUENCE COADD FILE OPERATION\n\nSCAN ERROR IN [%ls]\n\nSCAN RETURNED=[%ld]\n\nCOADDING STOPPED & "
                       L"CONTINUING",
                       Cnv.Seg_TFlnm, (long)got);
          c->ret_stat = FALSE;
          break;
        }
      }
      Cnv.Win_Lo[set] = 0;
      // The window spans the whole group, (tot - 1) * len <= whi, so every sequence read is
      // summed.
      Cnv.Win_Hi[set] = len * Cnv.Seq_Tot[set];
    }
    const long tot = Cnv.Seq_Tot[set];
    // A size of 0 or a negative size in the table stops the run before any read.
    if (tot < 1) {
      ShellMessage(L"Warning", L"SEQUENCE COADD FILE OPERATION\n\nGROUP SIZE=[%ld] IN [%ls] NOT > 0\n\nABORTING", tot,
                   Cnv.Seg_TFlnm);
      c->ret_stat = FALSE;
      break;
    }
    g.Clear();
    long read = 0;
    complete = ReadGroup(c, seq, g, &idx, tot, Cnv.Win_Lo[set], Cnv.Win_Hi[set], &read, groups) != 0;
    // A dropped group writes nothing and asks no question. The loop condition still checks
    // complete.
    if (pending >= idx && pending < idx + len) continue; // the marker falls in the next sequence: drop this group
    // Unlike the fixed-size mode, a group with no active sequence writes nothing and only warns.
    if (g.active > 0) {
      g.Mean(seq, len);
      if (!OsiWritePts(c, seq, len)) return;
      ++groups;
      active_total += g.active;
      ShellStatus(1, L"SEQS [%ld]-[%ld] COADDS=[%ld] (ZERO=[%ld]) OF [%ld]", g.first_active, g.last_used, g.active,
                  g.zero, tot);
    } else {
      ShellMessage(L"Warning", L"SEQUENCE COADD\n\nNO SEQS COADDED IN FILE=[%ls]", OsiInName(c));
    }
    // Answering NO stops the run as failed.
    if ((!complete || read < tot || g.zero > 0) &&
        ShellMessage(L"Question",
                     L"SEQ COADD OF [%ls]\n\nTOTAL SEQS PROCESSED=[%ld]\n\nCOADDS=[%ld] IN SEQ RANGE=[%ld]-[%ld] OF "
                     L"[%ld]\n\nZERO TOT=[%ld] LAST IDX=[%ld]\n\nWIN_LO=[%ld] WIN_HI=[%ld]\n\nBEG*SEQ SZ=[%ld] END*SEQ "
                     L"SZ=[%ld]\n\nCONTINUE [YES] | ABORT [NO]?",
                     OsiInName(c), active_total, g.active, g.first_active, g.last_used, tot, g.zero,
                     g.last_zero_idx + (long)c->lolim_lval, (long)Cnv.Win_Lo[set], (long)Cnv.Win_Hi[set],
                     g.first_active * (long)len, (g.last_used + 1) * (long)len) != IDYES) {
      c->ret_stat = FALSE;
      break;
    }
  }
  // The table must still match what was read. Otherwise the routine returns at once.
  if (c->ret_stat && !OsiTextStands(c, L"SEQUENCE COADD FILE OPERATION", table)) return;
  // The cross-checks run only when two-number lines gave a sequence sum.
  if (c->ret_stat && table_sum > 0) {
    const TCHAR *head = L"SEQUENCE COADD FILE OPERATION\n\n";
    TCHAR tail[600];
    TStrPrintf(tail, 600,
                  L"IN TXT FILE=[%ls], CURRENT SEQUENCE SUM=[%ld]\nSEQUENCES PROCESSED=[%ld]\n\nSEQUENCE AVERAGES "
                  L"WRITTEN=[%ld]",
                  Cnv.Seg_TFlnm, table_sum, active_total, groups);
    bool more_data = false;
    // When the sums agree, one more full sequence in the input still marks the run failed. The
    // probe reads from where the loop stopped.
    if (table_sum == active_total) {
      std::vector<float> probe((size_t)len);
      more_data = OsiReadSeq(c->i_fd, probe.data(), len) == len;
    }
    if (table_sum != active_total || more_data) {
      ShellMessage(L"Warning", L"%ls%ls%ls", head,
                   table_sum != active_total ? L"TXT FILE SEQUENCE SUM > BIN FILE READ SZ\n\n"
                                             : L"TXT FILE SEQUENCE SUM < BIN FILE READ SZ\n\n",
                   tail);
      c->ret_stat = FALSE;
    }
    // A line left unread in the table also fails the run.
    if (table->ReadLine(&text)) {
      ShellMessage(L"Warning", L"%lsADDITIONAL LINE=[%ls] IN TXT FILE\n\n%ls", head, text.c_str(), tail);
      c->ret_stat = FALSE;
    }
    if (c->ret_stat) ShellMessage(L"Info", L"%ls%ls", head, tail);
  }
  if (c->ret_stat && c->msg_stat)
    ShellMessage(L"Info",
                 L"SEQUENCE COADD FILE OPERATION (MULTIPLE SEGS)\n\nINPUT BIN FILE=[%ls]\nSEQUENCES PROCESSED=[%ld]\n"
                 L"SEQUENCE AVERAGES WRITTEN=[%ld]",
                 OsiInName(c), active_total, groups);
}

void SeqCoadd(OSICTX *c) {
  const short set = c->proc_set;
  const LONG len = Cnv.Seq_Sz[set];
  if (!SeqSizeOk(c, L"SEQUENCE COADD FILE OPERATION", len)) return;
  // A negative total is rejected before any allocation. A total of 0 is mapped to 1 below.
  if (Cnv.Seq_Tot[set] < 0) {
    ShellMessage(L"Warning", L"SEQUENCE COADD FILE OPERATION\n\nSEQUENCE TOTAL=[%ld] < 0\n\nABORTING",
                 (long)Cnv.Seq_Tot[set]);
    c->ret_stat = FALSE;
    return;
  }
  std::unique_ptr<float[]> seq(new (std::nothrow) float[(size_t)len]);
  GroupSum g;
  bool sum_ok = true;
  try {
    // assign reports a failed allocation by throwing, whereas the nothrow new returns null. Both
    // failures end in OsiNoCore.
    g.sum.assign((size_t)len, 0.0);
  } catch (const std::bad_alloc &) {
    sum_ok = false;
  }
  if (!seq || !sum_ok) return OsiNoCore(c, L"SEQUENCE COADD FILE OPERATION", L"f1_pt/d1_pt");
  // A total of 0 means one group over the whole range.
  if (Cnv.Seq_Tot[set] == 0) Cnv.Seq_Tot[set] = 1;
  // Totals of 2 or more use the segment table when Seg_TFlnm is set, and fixed groups of Seq_Tot
  // otherwise. The table's lines then overwrite Seq_Tot.
  if (Cnv.Seq_Tot[set] == 1)
    CoaddSingle(c, seq.get(), g);
  else if (Cnv.Seg_TFlnm[0] == 0)
    CoaddGroups(c, seq.get(), g);
  else
    CoaddTable(c, seq.get(), g);
}

void SeqDup(OSICTX *c) {
  const short set = c->proc_set;
  // Interactive use takes as the sequence either the marked range, seeking to its start, or the
  // whole file.
  if (c->cmd_id == 0) {
    if (Cnv.Limit_Stat[set]) {
      Cnv.Seq_Sz[set] = c->hilim_lval - c->lolim_lval;
      OsiSeekPts(c->i_fd, c->lolim_lval);
    } else {
      Cnv.Seq_Sz[set] = c->fl_sz;
    }
  }
  const LONG len = Cnv.Seq_Sz[set];
  if (!SeqSizeOk(c, L"SEQUENCE DUPLICATE FILE OPERATION", len)) return;
  // A reference: the converted copy count is stored back into Cnv.AvePts_LAry.
  LONG &copies = Cnv.AvePts_LAry[set];
  if (copies > 0) {
    // A positive value is an output size in points. For example, 1000 with len 250 gives 4 copies.
    // A non-multiple warns and truncates, so 1100 also gives 4.
    if (copies % len != 0)
      ShellMessage(L"Error", L"OSIFile()\n\nSEQUENCE DUPLICATE FILE OPERATION\n\nOUTPUT SIZE=[%ld] NOT MULTIPLE OF INPUT "
                             L"SIZE TO DUPLICATE=[%ld]\n\n%lsCONTINUING",
                   (long)copies, (long)len,
                   c->cmd_id == 0 ? L"USE LIMIT MARKS TO DEFINE INPUT SIZE TO DUPLICATE\n\n" : L"");
    copies /= len;
  } else {
    // The most negative count has no positive twin: far beyond the limit anyway.
    copies = copies == INT32_MIN ? INT32_MAX : -copies;
  }
  if (copies == 0) {
    ShellMessage(L"Error", L"OSIFile()\n\nSEQUENCE DUPLICATE FILE OPERATION\n\nNUMBER OF DUPLICATES IS ZERO\n\nABORTING");
    c->ret_stat = FALSE;
    return;
  }
  // The output holds every sequence read, copies times: checked before
  // anything is written.
  const int64_t range = (int64_t)c->hilim_lval - c->lolim_lval;
  // The range, capped by the file size when that is known.
  const int64_t in_pts = std::min<int64_t>(range, c->fl_sz > 0 ? (int64_t)c->fl_sz : range);
  if (len > in_pts) {
    ShellMessage(L"Error",
                 L"OSIFile()\n\nSEQUENCE DUPLICATE FILE OPERATION\n\nSEQUENCE SIZE=[%ld] EXCEEDS THE [%lld] POINTS TO READ "
                 L"FROM [%ls]\n\nABORTING",
                 (long)len, (long long)in_pts, OsiInName(c));
    c->ret_stat = FALSE;
    return;
  }
  // Only whole sequences count. With a range of 1000, len 300 and 2 copies: 1000 / 300 = 3
  // sequences, 900 points, 1800 output points.
  const int64_t out_pts = (in_pts / len) * len * (int64_t)copies;
  if (out_pts > DATA_NEW_POINTS_MAX) {
    ShellMessage(L"Error",
                 L"OSIFile()\n\nSEQUENCE DUPLICATE FILE OPERATION\n\nOUTPUT OF [%lld] POINTS ([%ld] DUPLICATES OF [%lld] "
                 L"POINTS) EXCEEDS THE LIMIT OF [%ld] POINTS\n\nABORTING",
                 (long long)out_pts, (long)copies, (long long)(in_pts / len * len), (long)DATA_NEW_POINTS_MAX);
    c->ret_stat = FALSE;
    return;
  }
  std::unique_ptr<float[]> seq(new (std::nothrow) float[(size_t)len]);
  if (!seq) return OsiNoCore(c, L"SEQUENCE DUPLICATE FILE OPERATION", L"f1_pt/f2_pt");
  int64_t done = 0;
  long seqs = 0;
  while (done < range) {
    // A read of no points ends cleanly, but a partial sequence fails the run.
    LONG n = OsiReadSeq(c->i_fd, seq.get(), len);
    if (n <= 0) break;
    if (n < len) {
      ShellMessage(L"Warning",
                   L"SEQUENCE DUPLICATE FILE OPERATION\n\nPREMATURE EOF IN [%ls]\n\nSIZE READ [%ld] != SEQUENCE SIZE "
                   L"[%ld]\n\nABORTING",
                   OsiInName(c), (long)n, (long)len);
      c->ret_stat = FALSE;
      return;
    }
    // Each sequence is written copies times in a row, giving A A B B rather than A B A B.
    for (LONG k = 0; k < copies; ++k)
      if (!OsiWritePts(c, seq.get(), len)) return;
    done += len;
    ++seqs;
  }
  if (c->msg_stat)
    ShellMessage(L"Warning",
                 L"SEQUENCE COADD FILE OPERATION\n\nSEQUENCES DUPLICATED=[%ld] OF SIZE=[%ld] BY [%ld] TIMES & WRITTEN TO "
                 L"FILE=[%ls]",
                 seqs, (long)len, (long)copies, c->out_flnm ? c->out_flnm : L"");
}

} // namespace

void OsiSeqCoaddOp(OSICTX *c) {
  // Every id other than OSI_SEQCOADD goes to duplication.
  if (c->id == OSI_SEQCOADD)
    SeqCoadd(c);
  else
    SeqDup(c);
}
