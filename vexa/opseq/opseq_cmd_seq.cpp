// Sequence, FFT and section commands of the operation sequence: CHOPSEQ_FILE,
// FFTWINSEQ, FFTSEQ_ARY, FFTSEQ_FILE, ZEROSECT_FILE, ADDSECT_FILE,
// SHIFTSECT_FILE, REPSECT_FILE, and CUTSECT_FILE with its loop over
// numbered sections.
#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/file.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/opseq/opseq_cmd.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/opseq/replace_file.h"
#include "vexa/records/cnv.h"

// Each id fills its settings in OPSEQ_SET and checks its count. The names are expanded, and then
// one operation runs; any other id is handled as REPSECT_FILE.
BOOL OpsCmdSeqLike(OPSEQRUN *r) {
  const short set = OPSEQ_SET;
  short chn = 0, where = 0, kind = 0;
  TCHAR in[CNV_FLNM], out[CNV_FLNM];
  LONG lo = 0, hi = 0, fit = 0;
  int n = 0;
  OpsArgs a(r, r->args);
  a.H(&chn).S(in).S(out);
  switch (r->id) {
  case 1: // CHOPSEQ_FILE
    n = a.L(&Cnv.Seq_Sz[set]).L(&Cnv.SeqBeg_LAry[set]).L(&Cnv.SeqEnd_LAry[set]).Count();
    if (n < 0) return FALSE;
    if (n != 6)
      return OpsCountError(r, L"CHOPSEQ_FILE\n\n[%ls] WRONG NUMBER [NEED 6] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    OpsReport(L"OPSEQ:   CHOPSECT_FILE: FIELDS=[%d]\n   SEQ BEG:END=[%ld][%ld]\n   SEQ SZ=[%ld]\n", n,
              (long)Cnv.SeqBeg_LAry[set], (long)Cnv.SeqEnd_LAry[set], (long)Cnv.Seq_Sz[set]);
    OpsPrompt(L"CHOPSECT FILE: ENTER FILENAME SUB STRING?");
    break;
  case 2: // FFTWINSEQ
    n = a.L(&Cnv.Seq_Sz[set])
            .H(&Cnv.FFT_WinFunc_ID)
            .D(&Cnv.FFT_WinFunc_Prm)
            .L(&Cnv.Win_Lo[set])
            .L(&Cnv.Win_Hi[set])
            .L(&lo)
            .L(&hi)
            .Count();
    if (n < 0) return FALSE;
    if (n != 8 && n != 10)
      return OpsCountError(r, L"FFTWINSEQ\n\n[%ls] WRONG NUMBER [NEED 8+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    OpsReport(L"OPSEQ:   FFTWINSEQ: FIELDS=[%d]\n   WIN LO:HI=[%ld][%ld]\n   SEQ SZ=[%ld]\n", n, (long)Cnv.Win_Lo[set],
              (long)Cnv.Win_Hi[set], (long)Cnv.Seq_Sz[set]);
    OpsPrompt(L"FFTWINSEQ: ENTER FILENAME SUB STRING?");
    break;
  case 3: // FFTSEQ_ARY
  case 4: // FFTSEQ_FILE
    n = a.L(&Cnv.Win_Lo[set])
            .L(&Cnv.Win_Hi[set])
            .L(&Cnv.Seq_Sz[set])
            .L(&Cnv.FFTInSz_LAry[set])
            .D(&Cnv.FFT_SmpRate_GHz)
            .H(&Cnv.FFTOut_ID)
            .L(&lo)
            .L(&hi)
            .Count();
    if (n < 0) return FALSE;
    if (n != 9 && n != 11)
      return OpsCountError(r, r->id == 3 ? L"FFTSEQ_ARY\n\n[%ls] WRONG NUMBER [NEED 9+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls"
                                          : L"FFTSEQ_FILE\n\n[%ls] WRONG NUMBER [NEED 9+] OF PARAMETER ARGUMENTS [%ls] "
                                            L"IN:\n%ls");
    if (r->id == 4)
      OpsReport(L"OPSEQ:   FFTSEQ_FILE: FIELDS=[%d]\n   WIN LO:HI=[%ld][%ld] SEQ SZ=[%ld]\n   FFT IN SZ=[%ld] SMP "
                L"RATE=[%lf] OUT ID=[%hd]\n",
                n, (long)Cnv.Win_Lo[set], (long)Cnv.Win_Hi[set], (long)Cnv.Seq_Sz[set], (long)Cnv.FFTInSz_LAry[set],
                Cnv.FFT_SmpRate_GHz, Cnv.FFTOut_ID);
    OpsPrompt(r->id == 3 ? L"FFTSEQ_ARY: ENTER FILENAME SUB STRING?" : L"FFTSEQ_FILE: ENTER FILENAME SUB STRING?");
    break;
  case 17: // ZEROSECT_FILE
    n = a.L(&Cnv.Win_Lo[set]).L(&Cnv.Win_Hi[set]).L(&Cnv.Seq_Sz[set]).L(&lo).L(&hi).Count();
    if (n < 0) return FALSE;
    // ZEROSECT_FILE accepts 5, 6 or 8 fields. Six fields give a sequence size without limits, and
    // seven fields are refused.
    if (n != 5 && n != 6 && n != 8)
      return OpsCountError(r, L"ZEROSECT_FILE\n\n[%ls] WRONG NUMBER [NEED 5+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    OpsPrompt(L"ZEROSECT_FILE: ENTER FILENAME SUB STRING?");
    break;
  case 18: // ADDSECT_FILE
    n = a.H(&where).L(&Cnv.AvePts_LAry[set]).L(&lo).L(&hi).Count();
    if (n < 0) return FALSE;
    if (n != 5 && n != 7)
      return OpsCountError(r, L"ADDSECT_FILE\n\n[%ls] WRONG NUMBER [NEED 5+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    OpsPrompt(L"ADDSECT_FILE: ENTER FILENAME SUB STRING?");
    break;
  case 19: // SHIFTSECT_FILE
    n = a.L(&Cnv.ShiftPts_LAry[set]).H(&kind).L(&Cnv.Seq_Sz[set]).S(Cnv.Shift_TFlnm).L(&fit).L(&lo).L(&hi).Count();
    if (n < 0) return FALSE;
    // The shift field is read as a file name, so a value that looks numeric is refused together
    // with a wrong count.
    if ((n != 8 && n != 10) || OpsLooksNumeric(Cnv.Shift_TFlnm))
      return OpsCountError(r, L"SHIFTSECT_FILE\n\n[%ls] WRONG NUMBER [NEED 8+] OF PARAMETER ARGUMENTS | SHIFT FLNM INVALID "
                              L"[%ls] IN:\n%ls");
    OpsPrompt(L"SHIFTSECT_FILE: ENTER FILENAME SUB STRING?");
    break;
  default: // 20 REPSECT_FILE
    n = a.L(&lo).L(&hi).Count();
    if (n < 0) return FALSE;
    if (n != 5) return OpsCountError(r, L"REPSECT_FILE\n\n[%ls] WRONG NUMBER [NEED 5] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    OpsPrompt(L"REPSECT_FILE: ENTER FILENAME SUB STRING?");
    break;
  }
  // Both names are expanded for every id before an operation is chosen, REPSECT_FILE included.
  if (!OpsNumber(r, in) || !OpsNumber(r, out)) return FALSE;
  WPARAM op = 0;
  short cmd = 0;
  BOOL prompt = FALSE;
  switch (r->id) {
  case 1:
    op = OSI_CHOPSEQ;
    cmd = 1;
    break;
  case 2:
    op = OSI_FFTWINSEQ;
    // FFTWINSEQ turns limits on with ten fields even when the high mark is zero.
    OpsLimits(n == 10, lo, hi);
    // For window ids 1 and -1, a parameter outside (0, 1] becomes 0.5. For example, 0 becomes 0.5
    // and 1.0 is kept.
    if ((Cnv.FFT_WinFunc_ID == 1 || Cnv.FFT_WinFunc_ID == -1) &&
        (Cnv.FFT_WinFunc_Prm <= 0.0 || Cnv.FFT_WinFunc_Prm > 1.0))
      Cnv.FFT_WinFunc_Prm = 0.5;
    break;
  case 3:
    op = OSI_SEQFFT;
    // FFTSEQ_ARY needs a non-zero high mark for its limits, while FFTSEQ_FILE takes them whenever
    // eleven fields are given.
    OpsLimits(n == 11 && hi != 0, lo, hi);
    break;
  case 4:
    op = OSI_FFT;
    OpsLimits(n == 11, lo, hi);
    break;
  case 17:
    op = OSI_ZEROSECT;
    cmd = 1;
    prompt = TRUE;
    // Limits need all eight fields, a non-zero high mark and a non-zero sequence size. Otherwise
    // this set's limit flag is cleared directly.
    if (n == 8 && hi != 0 && Cnv.Seq_Sz[set] != 0) {
      OpsLimits(TRUE, lo, hi);
    } else {
      Cnv.Limit_Stat[set] = FALSE;
    }
    // A sequence size that is absent (five fields) or zero becomes 1.
    if (n == 5 || Cnv.Seq_Sz[set] == 0) Cnv.Seq_Sz[set] = 1;
    break;
  case 18:
    op = OSI_ADDSECT;
    cmd = where;
    prompt = TRUE;
    OpsLimits(n == 7 && hi != 0, lo, hi);
    break;
  case 19:
    op = OSI_SHIFTSECT;
    // A kind of zero is passed as command 1, and any other kind is passed as it is.
    cmd = kind == 0 ? 1 : kind;
    prompt = TRUE;
    if (!OpsNumber(r, Cnv.Shift_TFlnm)) return FALSE;
    OpsLimits(n == 10 && hi != 0, lo, hi);
    OpsReport(L"OPSEQ:   SHIFTSECT_FILE: FIELDS=[%d]\n   SEQ SZ=[%ld] SHIFT PTS=[%ld] SHIFT ID=[%d] SHIFT FLNM=[%ls]\n", n,
              (long)Cnv.Seq_Sz[set], (long)Cnv.ShiftPts_LAry[set], (int)cmd, Cnv.Shift_TFlnm);
    break;
  default:
    // REPSECT_FILE does not go through OpsRunOsi. It passes lo and hi to CnvReplaceFile directly
    // and clears the limits after success.
    if (!CnvReplaceFile(OPSEQ_SET, 1, 0, in, out, 1, 0, lo, hi, FALSE)) return OpsCmdFailed(r);
    OpsChannelShows(chn, out);
    OpsLimits(FALSE);
    return TRUE;
  }
  if (!OpsRunOsi(r, chn, op, in, out, cmd, prompt)) return FALSE;
  OpsChannelShows(chn, out);
  // ADDSECT_FILE keeps its limits after the run.
  if (r->id != 18) OpsLimits(FALSE);
  if (r->id == 1 || r->id == 4) {
    OpsPause(1000);
    OpsHideWindow();
  }
  if (r->id == 19) OpsHideWindow();
  return TRUE;
}

namespace {

// Output name of section k: the output followed by "%03ld".
BOOL SectionName(OPSEQRUN *r, const TCHAR *out, long k, TCHAR (&name)[CNV_FLNM]) {
  // The section number has at least three digits; for example, "sect" with k 7 gives "sect007" and
  // k 1000 gives "sect1000". A name that does not fit fails, as does one that is the script or its
  // log.
  if (!TStrPrintf(name, CNV_FLNM, L"%ls%03ld", out, k))
    return OpsFail(r, L"CUTSECT_FILE\n\nSECTION NAME [%ls%03ld] TOO LONG\n\nABORTING", out, k);
  return OpsNotScriptOrLog(r, name);
}

// A section whose high mark (inclusive) lies below its low mark would keep a
// single point: refused with a warning.
BOOL SectionOk(OPSEQRUN *r, long long lo, long long hi, const TCHAR *where) {
  // Equal marks pass and keep one point. For example, low 100 and high 99 are refused, while 100
  // and 100 are accepted.
  if (hi >= lo) return TRUE;
  return OpsFail(r,
                 L"CUTSECT_FILE\n\nSECTION [%lld]-[%lld] %ls IS REVERSED: ITS HIGH MARK LIES BELOW ITS LOW MARK\n\n"
                 L"OPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING",
                 lo, hi, where);
}

// Keeps the marked section of the input in the numbered file `name`.
BOOL CutInto(OPSEQRUN *r, short chn, TCHAR *in, TCHAR *name) {
  // Numbered sections pass prompt TRUE, while the single section cut further down passes FALSE.
  return OpsRunOsi(r, chn, OSI_CUTSECT, in, name, 1, TRUE);
}

} // namespace

// CUTSECT_FILE cuts sections in one of three ways: between consecutive positions of a list file,
// once per sequence across a range, or as a single section into the output itself.
BOOL OpsCmdCutSect(OPSEQRUN *r) {
  short chn = 0;
  TCHAR in[CNV_FLNM], out[CNV_FLNM];
  LONG cut_lo = 0, cut_hi = 0, ept = 0, seq = 0, lo = 0, hi = 0;
  const int n = OpsArgs(r, r->args)
                    .H(&chn)
                    .S(in)
                    .S(out)
                    .L(&cut_lo)
                    .L(&cut_hi)
                    .L(&ept)
                    .L(&seq)
                    .S(Cnv.Seg_TFlnm)
                    .L(&lo)
                    .L(&hi)
                    .Count();
  if (n < 0) return FALSE;
  // The field counts mean: 6 gives the cut marks and the end-point flag, 7 adds the sequence
  // length, 8 adds the list name, and 10 adds lo and hi.
  if (n != 6 && n != 7 && n != 8 && n != 10)
    return OpsCountError(r, L"CUTSECT_FILE\n\n[%ls] WRONG NUMBER [NEED 6+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  if (seq < 0)
    return OpsFail(r, L"CUTSECT_FILE\n\nSEQUENCE LENGTH=[%ld] < 0 IN [%ls]:\n%ls\n\nABORTING", (long)seq,
                   r->script_name.c_str(), r->args.c_str());
  OpsReport(L"OPSEQ:   CUTSECT_FILE: FIELDS=[%d]\n   LO:HI CUT=[%ld][%ld] EPT_STAT=[%ld] SEQ_SZ=[%ld]\n   SEQ_FLNM=[%ls]\n",
            n, (long)cut_lo, (long)cut_hi, (long)ept, (long)seq, Cnv.Seg_TFlnm);
  OpsPrompt(L"CUT OUT SECT: ENTER FILENAME SUBSTITUTION STRING?");
  if (!OpsNumber(r, in) || !OpsNumber(r, out)) return FALSE;
  const bool have_list = Cnv.Seg_TFlnm[0] != 0;
  if (have_list && !OpsNumber(r, Cnv.Seg_TFlnm)) return FALSE;
  // An end-point flag of 1 makes the high mark exclusive. For example, a cut of 100 to 200 gives
  // limits of 100 to 199.
  const LONG dec = ept == 1 ? 1 : 0;
  // A list that is not there leaves the sequence or the single section; any
  // other name is read as the list, checked as every text input.
  PLATFORMINPUT found;
  if (have_list) PlatformInputProbe(Cnv.Seg_TFlnm, &found);
  if (have_list && found.kind != PLATFORM_INPUT_MISSING && found.kind != PLATFORM_INPUT_DANGLING) {
    OpsMsgWindow(L"      MULTIPLE SECTIONING BASED ON POSITIONS IN ASCII FILE=[%ls]\n", Cnv.Seg_TFlnm);
    OpsLog(r, L"CUTSECT_FILE\n\nUSING ASCII FILE=[%ls] FOR SECTIONING\n", Cnv.Seg_TFlnm);
    ULONGLONG bytes = 0;
    // The input length is counted in 4-byte points. If the file cannot be stat'ed the length is 0,
    // and then no section is cut.
    const int64_t length = StatFile9564(in, &bytes) ? (int64_t)(bytes / 4) : 0;
    // The positions of the list, read line by line up to the first line
    // without one, and taken once the list is found as it was: the sections
    // are cut from one state of it or none.
    CheckedInput list;
    std::wstring fault = CheckedOpenText(&list, Cnv.Seg_TFlnm);
    std::vector<long> positions;
    std::wstring line;
    long value = 0;
    // Reading stops at the first line that does not begin with an integer. An open or read fault
    // aborts before any cut.
    while (fault.empty() && list.ReadLine(&line) && std::swscanf(line.c_str(), L"%ld", &value) == 1)
      positions.push_back(value);
    if (fault.empty()) fault = CheckedTextFault(list);
    if (!fault.empty())
      return OpsFail(r, L"CUTSECT_FILE\n\n%ls\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING", fault.c_str());
    size_t next = 0;
    long start = 0, k = 0;
    int64_t total = 0;
    // Each pair of neighbouring positions bounds one section. For example, 0, 100, 250 with the
    // flag at 0 gives 0 to 100 and 100 to 250. Cutting stops when the list runs out or the summed
    // widths reach the input length.
    if (next < positions.size()) {
      start = positions[next++];
      while (total < length) {
        if (next >= positions.size()) break;
        const long end = positions[next++];
        if (!SectionOk(r, start, (long long)end - dec, L"OF THE POSITION FILE")) return FALSE;
        OpsLimits(TRUE, (LONG)start, (LONG)(end - dec));
        total += end - start;
        start = end;
        // A section is cut only while the list is as it was read.
        const std::wstring changed = CheckedTextFault(list);
        if (!changed.empty())
          return OpsFail(r, L"CUTSECT_FILE\n\n%ls\n\nSECTIONS FROM [%ld] ON NOT CUT\n\nABORTING", changed.c_str(), k);
        TCHAR name[CNV_FLNM];
        // Section files are numbered from 000 in the order of the list.
        if (!SectionName(r, out, k, name) || !CutInto(r, chn, in, name)) return FALSE;
        ++k;
      }
    }
  } else if (seq != 0) {
    if (!SectionOk(r, cut_lo, (long long)cut_hi - dec, L"OF EVERY SEQUENCE")) return FALSE;
    OpsMsgWindow(L"      MULTIPLE SECTIONING BASED ON SEQUENCE SZ=[%ld]\n", (long)seq);
    // A zero high mark covers the whole input: lo becomes 0 and hi becomes its point count, capped
    // at INT32_MAX. It is 0 when the stat fails, and then no section is cut.
    if (hi == 0) {
      lo = 0;
      ULONGLONG bytes = 0;
      hi = StatFile9564(in, &bytes) ? (LONG)std::min<ULONGLONG>(bytes / 4, INT32_MAX) : 0;
    }
    OpsMsgWindow(L"         LO:HI LIMIT=[%ld][%ld]\n", (long)lo, (long)hi);
    long k = 0;
    // For example, lo 0, hi 1000, seq 250 and cut 10 to 60 with the flag at 0 give four files,
    // with limits 10–60, 260–310, 510–560 and 760–810.
    for (int64_t p = lo; p < hi; p += seq, ++k) {
      OpsLimits(TRUE, (LONG)(p + cut_lo), (LONG)(p + cut_hi - dec));
      TCHAR name[CNV_FLNM];
      if (!SectionName(r, out, k, name) || !CutInto(r, chn, in, name)) return FALSE;
    }
  } else {
    if (!SectionOk(r, cut_lo, (long long)cut_hi - dec, L"TO CUT")) return FALSE;
    OpsMsgWindow(L"      ONE SEGMENT\n");
    OpsLimits(TRUE, cut_lo, cut_hi - dec);
    // With no list and no sequence length, the single section goes to the output name itself,
    // without a number.
    if (!OpsRunOsi(r, chn, OSI_CUTSECT, in, out, 1, FALSE)) return FALSE;
    OpsChannelShows(chn, out);
  }
  // Only the success paths reach the cleared limits, the pause and the hidden window; every
  // failure returns earlier.
  OpsLimits(FALSE);
  OpsPause(1000);
  OpsHideWindow();
  return TRUE;
}
