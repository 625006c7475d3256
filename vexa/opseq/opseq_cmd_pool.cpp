// Alignment and co-adding commands of the operation sequence and the
// interpreter's side of the worker pool: SEQCOADD (in line, or over numbered
// files on the pool), SEQCCFILEFIX (drift correction in line or on the pool),
// SEQCC2FILE and COADD_FILE.
#include <climits>
#include <cstdint>
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "platform/thread.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/threads.h"
#include "vexa/opseq/opseq_cmd.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/records/cnv.h"
#include "vexa/records/mti.h"

namespace {

// Job 37 of a pool worker: the sequence co-adding of one numbered file with
// the values of the job, in the worker's set and without limits.
BOOL PoolCoaddStep(short set, TCHAR *in, TCHAR *out) {
  // The abort request is checked before any field of the worker's set is touched.
  OpsAbortBind(TRUE);
  if (OpsAbortPending()) return FALSE;
  // The values are read in the order OpsCmdSeqCoadd stores them: size, total, window low, window
  // high.
  Cnv.Seq_Sz[set] = Mti.Set_LVal[0];
  Cnv.Seq_Tot[set] = Mti.Set_LVal[1];
  Cnv.Win_Lo[set] = Mti.Set_LVal[2];
  Cnv.Win_Hi[set] = Mti.Set_LVal[3];
  // The limit flag is saved, cleared for the run and restored whatever the result, so the set
  // keeps its earlier flag.
  const BOOL limits = Cnv.Limit_Stat[set];
  Cnv.Limit_Stat[set] = FALSE;
  TCHAR in_buf[CNV_FLNM], out_buf[CNV_FLNM];
  // The worker runs on its own copies of the job's names. If a copy fails, the step ends with
  // FALSE and OSIFile is never called.
  BOOL ok = TStrCopy(in_buf, CNV_FLNM, in) && TStrCopy(out_buf, CNV_FLNM, out) &&
            OSIFile(set, -1, OSI_SEQCOADD, in_buf, out_buf, 0, FALSE, FALSE);
  Cnv.Limit_Stat[set] = limits;
  return ok;
}

// Job 43: the drift correction of one numbered recording.
BOOL PoolFileFixStep(short set, BOOL cpy, TCHAR *in, TCHAR *out, TCHAR *cci, TCHAR *num, short pnum, short bnum,
                     short enm, short bave, short eave) {
  OpsAbortBind(TRUE);
  // A missing drift-correction link fails the step just as a pending abort does.
  if (OpsAbortPending() || !OpsLinks.CrossCorrSeqFileFix) return FALSE;
  return OpsLinks.CrossCorrSeqFileFix(set, cpy, in, out, cci, num, pnum, bnum, enm, bave, eave);
}

// Runs the job described in Mti on Mti.Proc_Use workers and ends the pool:
// start, wait for every worker, end and join them. FALSE when the pool could
// not be made or a worker failed.
BOOL PoolRun(const TCHAR *kw) {
  // Both step callbacks are registered before each pool is made, whichever job it runs.
  VxMPISetCoadd(PoolCoaddStep);
  VxMPISetFileFix(PoolFileFixStep);
  const short asked = Mti.Proc_Use;
  if (!VxMPICreate(asked)) {
    TCHAR line[200];
    TStrPrintf(line, 200, L"OPSEQ:   MTI %ls:   THREADS FAILED TO START=[%ld]\n", kw, (long)asked);
    DspMsgPostLine(line);
    // After a failed start, the pool is destroyed with the requested count to release any workers
    // that did start.
    VxMPIDestroy(asked);
    return FALSE;
  }
  // Every later loop uses the value of Mti.Proc_Use as it stands after creation.
  const short n = Mti.Proc_Use;
  for (short i = 0; i < n; ++i) SetEvent(Mti.BufReady_EHwnd[i]);
  TCHAR line[200];
  TStrPrintf(line, 200, L"OPSEQ:   MTI %ls:   MTI THREADS STARTED=[%ld]\n\nWAITING FOR COMPLETION\n", kw, (long)n);
  DspMsgPostLine(line);
  // Signalling each worker's ready event starts the job. The wait then blocks with no timeout
  // until every done event is set.
  WaitForMultipleObjects((DWORD)n, Mti.BufDone_EHwnd, TRUE, INFINITE);
  BOOL ok = TRUE;
  // Failures are checked only after all workers have finished, so one failed worker does not cut
  // the others short.
  for (short i = 0; i < n; ++i)
    if (VxMPIWorkerFailed(i)) ok = FALSE;
  // For each worker, the alive event and then the ready event are set before VxMPIDestroy joins
  // them.
  for (short i = 0; i < n; ++i) SetEvent(Mti.Alive_EHwnd[i]);
  for (short i = 0; i < n; ++i) SetEvent(Mti.BufReady_EHwnd[i]);
  TStrPrintf(line, 200, L"OPSEQ:   MTI %ls:   MTI THREADS COMPLETE=[%ld]\n", kw, (long)n);
  DspMsgPostLine(line);
  VxMPIDestroy(n);
  return ok;
}

// The worker count is the magnitude of the field, held between 1 and MTI_POOL_MAX. For example, a
// channel of -4 gives 4 workers and 0 gives 1.
short PoolSize(long v) {
  if (v < 0) v = -v;
  if (v < 1) v = 1;
  if (v > MTI_POOL_MAX) v = MTI_POOL_MAX;
  return (short)v;
}

// A stem used as written must still be a name in the data folder, and its
// numbered files never the script or its log.
BOOL StemOk(OPSEQRUN *r, const TCHAR *stem) {
  const std::wstring n = stem;
  // A bare name is not empty, has no '/', '\\' or ':', and is not "." or "..". Only such a name
  // goes on to the script and log check.
  if (!n.empty() && n.find_first_of(L"/\\:") == std::wstring::npos && n != L"." && n != L"..")
    return OpsStemNotScriptOrLog(r, stem);
  return OpsFail(r, L"%ls\n\nFILE NAME [%ls] IS NOT A BARE NAME IN THE DATA FOLDER\n\nOPERATIONAL SEQUENCE COMMAND "
                    L"FAILED\n\nABORTING",
                 r->kw.c_str(), stem);
}

// The pool works through the numbered inputs "<stem>000", "<stem>001", ...
// up to the first missing one: without "<stem>000" it would do nothing and
// report success. FALSE after the warning.
BOOL PoolHasInputs(OPSEQRUN *r, const TCHAR *stem) {
  TCHAR first[CNV_FLNM + 8];
  // The first input is the stem followed by "000". The buffer is eight characters longer than a
  // name to hold the number.
  TStrPrintf(first, CNV_FLNM + 8, L"%ls%03ld", stem, 0L);
  if (PlatformFileExists(first)) return TRUE;
  return OpsFail(r, L"%ls\n\nNO NUMBERED INPUT FILE: [%ls] DOES NOT EXIST\n\nNOTHING DONE\n\nABORTING", r->kw.c_str(),
                 first);
}

} // namespace

// SEQCOADD runs either in line on OPSEQ_SET or, with a negative channel, on the worker pool. The
// option field is either a sequence count or the name of a segment file.
BOOL OpsCmdSeqCoadd(OPSEQRUN *r) {
  const short set = OPSEQ_SET;
  short chn = 0;
  TCHAR in[CNV_FLNM], out[CNV_FLNM], option[CNV_FLNM];
  LONG lo = 0, hi = 0;
  int n = OpsArgs(r, r->args)
              .H(&chn)
              .S(in)
              .S(out)
              .L(&Cnv.Seq_Sz[set])
              .S(option)
              .L(&Cnv.Win_Lo[set])
              .L(&Cnv.Win_Hi[set])
              .L(&lo)
              .L(&hi)
              .Count();
  if (n < 0) return FALSE;
  // The accepted field counts are 5, 7 and 9.
  if (n < 5 || n == 6 || n == 8)
    return OpsCountError(r, L"SEQCOADD\n\n[%ls] WRONG NUMBER [NEED 5+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  // Nine fields with a zero high mark fall back to seven, and seven or more fields with a zero
  // window high fall back to five. For example, nine fields with Win_Hi 0 end up as five.
  if (n == 9 && hi == 0) n = 7;
  if (n >= 7 && Cnv.Win_Hi[set] == 0) n = 5;
  Cnv.Seg_TFlnm[0] = 0;
  const BOOL numeric = OpsLooksNumeric(option);
  // The window spans the sequences of a group: a product that leaves the
  // range of a point index is refused.
  const long long total = numeric ? std::wcstoll(option, nullptr, 10) : 2;
  const BOOL total_fits = total >= INT32_MIN && total <= INT32_MAX;
  const long long high = total_fits ? (long long)Cnv.Seq_Sz[set] * total : 0;
  if (!total_fits || high < INT32_MIN || high > INT32_MAX)
    return OpsFail(r,
                   L"SEQCOADD\n\nSEQUENCE SIZE [%ld] x SEQUENCES [%.40ls] OUT OF THE RANGE OF A POINT INDEX IN [%ls]:\n"
                   L"%ls\n\nABORTING",
                   (long)Cnv.Seq_Sz[set], numeric ? option : L"2", r->script_name.c_str(), r->args.c_str());
  if (numeric) {
    Cnv.Seq_Tot[set] = (LONG)total;
    // With five fields the window is not given, so it is set to cover the whole group, from 0 to
    // the product.
    if (n == 5) {
      Cnv.Win_Lo[set] = 0;
      Cnv.Win_Hi[set] = (LONG)high;
    }
  }
  // A negative channel selects the pool, and its magnitude is the number of workers.
  if (chn < 0) {
    // Both stems must be bare names that are not the script or its log, and the first numbered
    // input must exist.
    if (!StemOk(r, in) || !StemOk(r, out) || !PoolHasInputs(r, in)) return FALSE;
    Mti.Proc_Use = PoolSize(chn);
    Mti.ProcDef_ID = 0;
    Mti.ProcDef_Sub_ID = MTI_SEQCOADD;
    TStrCopy(Mti.Set_Flnm[0], 200, in);
    TStrCopy(Mti.Set_Flnm[1], 200, out);
    Mti.Set_LVal[0] = Cnv.Seq_Sz[set];
    Mti.Set_LVal[1] = Cnv.Seq_Tot[set];
    Mti.Set_LVal[2] = Cnv.Win_Lo[set];
    Mti.Set_LVal[3] = Cnv.Win_Hi[set];
    // The settings are copied into sets 2 through Proc_Use, stopping before CNV_SETS.
    for (short s = 2; s <= Mti.Proc_Use && s < CNV_SETS; ++s) {
      Cnv.Seq_Sz[s] = Cnv.Seq_Sz[set];
      Cnv.Seq_Tot[s] = Cnv.Seq_Tot[set];
      Cnv.Win_Lo[s] = Cnv.Win_Lo[set];
      Cnv.Win_Hi[s] = Cnv.Win_Hi[set];
    }
    OpsReport(L"OPSEQ:   MTI SEQCOADD: FIELDS=[%d]\n", n);
    const BOOL ok = PoolRun(L"SEQCOADD");
    // The pause and the hidden window follow the pool run whether it succeeded or not.
    OpsPause(3000);
    OpsHideWindow();
    return ok ? TRUE : OpsCmdFailed(r);
  }
  // A non-numeric option is taken as the segment file name. Two sequences are then assumed, with a
  // window of 0 to high; for example, Seq_Sz 1000 gives 0 to 2000.
  if (!numeric) {
    Cnv.Seq_Tot[set] = 2;
    OpsPrompt(L"SEQCOADD: ENTER FILENAME SUB STRING?");
    if (!OpsNumber(r, option)) return FALSE;
    TStrCopy(Cnv.Seg_TFlnm, CNV_FLNM, option);
    Cnv.Win_Lo[set] = 0;
    Cnv.Win_Hi[set] = (LONG)high;
  }
  OpsPrompt(L"SEQCOADD: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, in) || !OpsNumber(r, out)) return FALSE;
  // Limits apply only with nine fields, which after the fallback above means a non-zero high mark.
  OpsLimits(n == 9, lo, hi);
  if (!OpsRunOsi(r, chn, OSI_SEQCOADD, in, out, 0, FALSE)) return FALSE;
  OpsChannelShows(chn, out);
  OpsLimits(FALSE);
  return TRUE;
}

// SEQCCFILEFIX runs the drift correction. A negative mode runs it on the pool, mode 0 runs the
// file fix in line, and a mode of 1 or more runs the array fix with the mode as its copy flag.
BOOL OpsCmdSeqCCFileFix(OPSEQRUN *r) {
  const short set = OPSEQ_SET;
  LONG mode = 0, resize = 0, del = 0;
  TCHAR names[4][CNV_FLNM];
  short nums[5] = {0, 0, 0, 0, 0};
  const int n = OpsArgs(r, r->args)
                    .L(&mode)
                    .S(names[0])
                    .S(names[1])
                    .S(names[2])
                    .S(names[3])
                    .L(&Cnv.Seq_Sz[set])
                    .L(&Cnv.Seg_Pts[set])
                    .L(&Cnv.CCRad_LAry[set])
                    .D(&Cnv.CCDamp_DAry[set])
                    .L(&Cnv.CCNStps_LAry[set])
                    .L(&Cnv.Win_Lo[set])
                    .L(&Cnv.Win_Hi[set])
                    .L(&resize)
                    .H(&nums[0])
                    .H(&nums[1])
                    .H(&nums[2])
                    .H(&nums[3])
                    .H(&nums[4])
                    .L(&del)
                    .Count();
  if (n < 0) return FALSE;
  if (n != 19) return OpsCountError(r, L"SEQCCFILEFIX\n\n[%ls] WRONG NUMBER [NEED 19] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  // The delete flag is set in this set before the branch, and the pool branch copies it to each
  // worker's set.
  Cnv.DelNumFile_Stat[set] = del ? TRUE : FALSE;
  OpsPrompt(L"SEQCCFILEFIX: ENTER FILENAME SUB STRING?");
  for (TCHAR *name : names)
    if (!OpsNumber(r, name)) return FALSE;
  // The sign of the resize field picks scale mode. A magnitude of 1 or less is stored as 1 and
  // leaves RSz_Stat as it was; a larger one sets it TRUE. For example, -3 gives scale TRUE, out 3
  // and resize TRUE.
  Cnv.RSzScale_Stat[set] = resize < 0 ? TRUE : FALSE;
  Cnv.RSzOut_ULAry[set] = (ULONG)(resize < 0 ? -(long)resize : (long)resize);
  if (Cnv.RSzOut_ULAry[set] <= 1)
    Cnv.RSzOut_ULAry[set] = 1;
  else
    Cnv.RSz_Stat[set] = TRUE;
  BOOL ok;
  if (mode < 0) {
    if (!OpsLinks.CrossCorrSeqFileFix) return OpsCmdMissing(r, L"SEQCCFILEFIX\n\nDRIFT CORRECTION");
    // Names one to three get only the script and log check. The input stem instead has to have its
    // "000" file present.
    for (int k = 1; k < 4; ++k)
      if (!OpsStemNotScriptOrLog(r, names[k])) return FALSE;
    if (!PoolHasInputs(r, names[0])) return FALSE;
    Mti.Proc_Use = PoolSize(mode);
    Mti.ProcDef_ID = 0;
    Mti.ProcDef_Sub_ID = MTI_SEQCCFILEFIX;
    for (int k = 0; k < 4; ++k) TStrCopy(Mti.Set_Flnm[k], 200, names[k]);
    // The five numbers reach the workers through Mti.Set_SVal in the order they were parsed.
    for (int k = 0; k < 5; ++k) Mti.Set_SVal[k] = nums[k];
    for (short s = 2; s <= Mti.Proc_Use && s < CNV_SETS; ++s) {
      Cnv.Seq_Sz[s] = Cnv.Seq_Sz[set];
      Cnv.Seg_Pts[s] = Cnv.Seg_Pts[set];
      Cnv.CCRad_LAry[s] = Cnv.CCRad_LAry[set];
      Cnv.CCDamp_DAry[s] = Cnv.CCDamp_DAry[set];
      Cnv.CCNStps_LAry[s] = Cnv.CCNStps_LAry[set];
      Cnv.Win_Lo[s] = Cnv.Win_Lo[set];
      Cnv.Win_Hi[s] = Cnv.Win_Hi[set];
      Cnv.DelNumFile_Stat[s] = Cnv.DelNumFile_Stat[set];
      Cnv.RSz_Stat[s] = Cnv.RSz_Stat[set];
      Cnv.RSzScale_Stat[s] = Cnv.RSzScale_Stat[set];
      Cnv.RSzOut_ULAry[s] = Cnv.RSzOut_ULAry[set];
    }
    OpsReport(L"OPSEQ:   MTI SEQCCFILEFIX: FIELDS=[%d]\n   IN FLNM=[%ls]\n", n, names[0]);
    ok = PoolRun(L"SEQCCFILEFIX");
  } else {
    OpsReport(L"OPSEQ:   SEQCCFILEFIX: FIELDS=[%d]\n   IN FLNM=[%ls]\n", n, names[0]);
    MTIFILEFIXPROC fix = mode >= 1 ? OpsLinks.CrossCorrSeqAryFix : OpsLinks.CrossCorrSeqFileFix;
    if (!fix) return OpsCmdMissing(r, L"SEQCCFILEFIX\n\nDRIFT CORRECTION");
    ok = fix(set, mode >= 1 ? (BOOL)mode : FALSE, names[0], names[1], names[2], names[3], nums[0], nums[1], nums[2],
             nums[3], nums[4]);
  }
  // The pause, the hidden window and the cleared limits follow both branches, whether the fix
  // succeeded or not.
  OpsPause(3000);
  OpsHideWindow();
  OpsLimits(FALSE);
  return ok ? TRUE : OpsCmdFailed(r);
}

BOOL OpsCmdSeqCC2File(OPSEQRUN *r) {
  const short set = OPSEQ_SET;
  short chn = 0;
  TCHAR first[CNV_FLNM], second[CNV_FLNM];
  LONG lo = 0, hi = 0;
  int n = OpsArgs(r, r->args)
              .H(&chn)
              .S(first)
              .S(second)
              .S(Cnv.Shift_TFlnm)
              .L(&Cnv.Seq_Sz[set])
              .L(&Cnv.CCRad_LAry[set])
              .D(&Cnv.CCDamp_DAry[set])
              .L(&Cnv.CCNStps_LAry[set])
              .L(&Cnv.CCOfs_LAry[set])
              .L(&Cnv.Win_Lo[set])
              .L(&Cnv.Win_Hi[set])
              .L(&lo)
              .L(&hi)
              .Count();
  if (n < 0) return FALSE;
  if (n < 11 || n == 12)
    return OpsCountError(r, L"SEQCC2FILE\n\n[%ls] WRONG NUMBER [NEED 11+] OF PARAMETER ARGUMENTS | SHIFT FLNM INVALID [%ls] "
                            L"IN:\n%ls");
  OpsReport(L"OPSEQ:   SEQCC2FILE: FIELDS=[%d]\n    IN FLNM=[%ls]\n", n, first);
  // Thirteen fields with a zero high mark are handled as eleven, so the limits stay off. This
  // fallback is applied only after the report, which shows the raw count.
  if (n == 13 && hi == 0) n = 11;
  OpsPrompt(L"SEQCC2FILE: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, first) || !OpsNumber(r, second) || !OpsNumber(r, Cnv.Shift_TFlnm)) return FALSE;
  OpsLimits(n == 13, lo, hi);
  if (!OpsLinks.CrossCorr2Files) return OpsCmdMissing(r, L"SEQCC2FILE\n\nTWO-FILE CROSS CORRELATION");
  if (!OpsLinks.CrossCorr2Files(set, first, second, Cnv.Shift_TFlnm, FALSE)) return OpsCmdFailed(r);
  // The channel shows the second file.
  OpsChannelShows(chn, second);
  OpsLimits(FALSE);
  OpsPause(3000);
  OpsHideWindow();
  return TRUE;
}

// COADD_FILE passes the three expanded names and the first and last numbers to the co-adding link
// unchanged. On success the limits are cleared before the channel shows the output.
BOOL OpsCmdCoaddFile(OPSEQRUN *r) {
  short chn = 0, first = 0, last = 0;
  TCHAR in[CNV_FLNM], out[CNV_FLNM], counts[CNV_FLNM];
  const int n = OpsArgs(r, r->args).H(&chn).S(in).S(out).S(counts).H(&first).H(&last).Count();
  if (n < 0) return FALSE;
  if (n != 6) return OpsCountError(r, L"COADD_FILE\n\n[%ls] WRONG NUMBER [NEED 6] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  OpsPrompt(L"COADD_FILE: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, in) || !OpsNumber(r, out) || !OpsNumber(r, counts)) return FALSE;
  if (!OpsLinks.ManBinFileCoadd) return OpsCmdMissing(r, L"COADD_FILE\n\nCO-ADDING OF NUMBERED FILES");
  if (!OpsLinks.ManBinFileCoadd(in, out, counts, first, last, TRUE)) return OpsCmdFailed(r);
  OpsLimits(FALSE);
  OpsChannelShows(chn, out);
  return TRUE;
}
