// Import, averaging and replacement commands of the operation sequence:
// ASCII2BIN, AVEDSPFILES, AVEVALUE and SEQREP.
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/opseq/opseq_cmd.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/numerics/range_stats.h"
#include "vexa/opseq/channel_average.h"
#include "vexa/opseq/replace_file.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

// Imports an ASCII file through the import link into the binary output slot 1, with x and y in
// converter columns 0 and 1 and columns 2 and 3 cleared.
BOOL OpsCmdAscii2Bin(OPSEQRUN *r) {
  short chn = 0, xcol = 0, ycol = 0;
  TCHAR in[CNV_FLNM], out[CNV_FLNM];
  LONG lo = 0, hi = 0;
  const int n = OpsArgs(r, r->args)
                    .H(&chn)
                    .S(in)
                    .S(out)
                    .H(&xcol)
                    .H(&ycol)
                    .L(&lo)
                    .L(&hi)
                    .D(&Cnv.A2B_Min_FrqSp)
                    .D(&Cnv.A2B_Max_FrqSp)
                    .D(&Cnv.A2B_OutDig_Res)
                    .Count();
  if (n < 0) return FALSE;
  if (n != 10) return OpsCountError(r, L"ASCII2BIN\n\n[%ls] WRONG NUMBER [NEED 10] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  OpsPrompt(L"ASC2BIN: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, in) || !OpsNumber(r, out)) return FALSE;
  TStrCopy(Cnv.A2B_Ascii_Path, CNV_PATH, in);
  TStrCopy(Cnv.A2B_Bin_TFlnm[1], CNV_FLNM, out);
  Cnv.A2B_Cnv_Chn[0] = xcol;
  Cnv.A2B_Cnv_Chn[1] = ycol;
  Cnv.A2B_Cnv_Chn[2] = 0;
  Cnv.A2B_Cnv_Chn[3] = 0;
  Cnv.A2B_FlAppend_Stat[1] = FALSE;
  // lo and hi serve twice: as header and trailer line counts and as the output frequency limits.
  Cnv.A2B_Header_Lns = lo;
  Cnv.A2B_Tailer_Lns = hi;
  Cnv.A2B_OutFrq_L = lo;
  Cnv.A2B_OutFrq_H = hi;
  // This summary is shown whatever r->msg_stat holds.
  ShellMessage(L"Info", L"ASCII2BIN PRMS\n\nX COL=[%hd] Y COL=[%hd]\n\nLIM_HI=[%ld] LIM_LO=[%ld]\n\nOUT RES=[%lf]", xcol, ycol,
               (long)Cnv.A2B_Header_Lns, (long)Cnv.A2B_Tailer_Lns, Cnv.A2B_OutDig_Res);
  if (!OpsLinks.CnvA2BFile) return OpsCmdMissing(r, L"ASCII2BIN\n\nASCII SPECTRUM IMPORT");
  if (!OpsLinks.CnvA2BFile(2, FALSE, FALSE)) return OpsCmdFailed(r);
  OpsChannelShows(chn, out);
  return TRUE;
}

// Averages the channel files into Cnv.AveOut_TFlnm. The 13 fields are channel, output name, zero
// flag and file set, followed by one flag per channel.
BOOL OpsCmdAveDspFiles(OPSEQRUN *r) {
  short chn = 0, zero = 0, file_set = 0;
  int flags[CNV_CHNS] = {0};
  OpsArgs a(r, r->args);
  a.H(&chn).S(Cnv.AveOut_TFlnm).H(&zero).H(&file_set);
  for (int &f : flags) a.I(&f);
  const int n = a.Count();
  if (n < 0) return FALSE;
  if (n != 13)
    return OpsCountError(r, L"AVEDSPFILES\n\n[%ls] WRONG NUMBER [NEED 13] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  OpsPrompt(L"AVEDSPFILES: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, Cnv.AveOut_TFlnm)) return FALSE;
  // file_set below 0 turns every channel on, 0 or 1 take the flags, and above 1 keeps the current
  // switches. From 1 up, each active channel also gets its display name from set 0's output names.
  // For example, file_set 1 with only the first flag set enables channel 0 alone and copies its
  // name.
  for (int k = 0; k < CNV_CHNS; ++k) {
    if (file_set < 0)
      Cnv.Cnv_Stat[k] = TRUE;
    else if (file_set <= 1)
      Cnv.Cnv_Stat[k] = flags[k] ? TRUE : FALSE;
    if (file_set >= 1 && Cnv.Cnv_Stat[k]) TStrCopy(Dsp.TFlnm[k], 200, Cnv.Out_TFlnm[0][k]);
  }
  if (!AveDspFiles(zero, file_set)) return OpsCmdFailed(r);
  OpsChannelShows(chn, Cnv.AveOut_TFlnm);
  return TRUE;
}

// Measures a file over the window and stores the low average, minimum or maximum by mode; mode 3
// only merges the two normalization offsets.
BOOL OpsCmdAveValue(OPSEQRUN *r) {
  const short set = OPSEQ_SET;
  short chn = 0, mode = 0;
  TCHAR name[CNV_FLNM];
  const int n = OpsArgs(r, r->args).H(&chn).S(name).L(&Cnv.Win_Lo[set]).L(&Cnv.Win_Hi[set]).H(&mode).Count();
  if (n < 0) return FALSE;
  if (n != 5) return OpsCountError(r, L"AVEVALUE\n\n[%ls] WRONG NUMBER [NEED 5] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  OpsPrompt(L"AVEVALUE: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, name)) return FALSE;
  if (mode == 3) {
    // Example: offsets 0.2 and 0.4 both become 0.3, and no file is measured.
    const float mean = (Cnl.N_Vp_Ofs + Cnl.N_Vs_Ofs) / 2.0f;
    Cnl.N_Vp_Ofs = Cnl.N_Vs_Ofs = mean;
  } else {
    // Slot 9 is used unless the channel is a display channel, or an existing file matches a
    // display channel's name, in which case the first match is used.
    short slot = 9;
    if (chn >= 0 && chn < CNV_CHNS) {
      slot = chn;
    } else if (PlatformFileExists(name)) {
      for (short k = 0; k < CNV_CHNS; ++k)
        if (std::wcscmp(Dsp.TFlnm[k], name) == 0) {
          slot = k;
          break;
        }
    }
    ShellStatus(2, L"OFS VALUE IN CHN=[%ld]", (long)slot);
    // The statistics are the base of a later offset or normalization: a
    // failed measurement fails the command instead of passing old values on.
    if (!FileGetAveValue(slot, TRUE, name, Cnv.Win_Lo[set], Cnv.Win_Hi[set])) {
      // A file changed while it was measured was named by the measurement.
      if (FileGetAveValueFailure().reported)
        return OpsFail(r, L"AVEVALUE\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING");
      return OpsFail(r, L"AVEVALUE\n\nINVALID FLNM=[%ls]\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING", name);
    }
    // Modes 0 and -2 store the low average that OFFSET AV uses, and 1 and 2 set the Vp and Vs
    // offsets. Modes -1 and -3 take the minimum or maximum and also overwrite the low or high
    // average; other modes store nothing.
    switch (mode) {
    case 0: Cnv.AveVal_DAry[set] = Win.CW_LoAve[slot]; break;
    case 1: Cnl.N_Vp_Ofs = (float)Win.CW_LoAve[slot]; break;
    case 2: Cnl.N_Vs_Ofs = (float)Win.CW_LoAve[slot]; break;
    case -1:
      Cnv.AveVal_DAry[set] = Win.CW_MinVal[slot];
      Win.CW_LoAve[slot] = Win.CW_MinVal[slot];
      break;
    case -2: Cnv.AveVal_DAry[set] = Win.CW_LoAve[slot]; break;
    case -3:
      Cnv.AveVal_DAry[set] = Win.CW_MaxVal[slot];
      Win.CW_HiAve[slot] = Win.CW_MaxVal[slot];
      break;
    default: break;
    }
  }
  OpsChannelShows(chn, name);
  return TRUE;
}

BOOL OpsCmdSeqRep(OPSEQRUN *r) {
  const short set = OPSEQ_SET;
  short chn = 0, mode = 0;
  TCHAR in[CNV_FLNM], out[CNV_FLNM];
  LONG lo = 0, hi = 0;
  const int n = OpsArgs(r, r->args)
                    .H(&chn)
                    .S(in)
                    .S(out)
                    .L(&Cnv.Seg_Num[set])
                    .L(&Cnv.Seq_Sz[set])
                    .L(&lo)
                    .L(&hi)
                    .H(&mode)
                    .Count();
  if (n < 0) return FALSE;
  if (n != 8) return OpsCountError(r, L"SEQREP\n\n[%ls] WRONG NUMBER [NEED 8] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  OpsPrompt(L"SEQREP_FILE: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, in) || !OpsNumber(r, out)) return FALSE;
  // Any mode other than 0 or 1 runs as mode 1.
  if (mode != 0 && mode != 1) mode = 1;
  // The segment count and sequence size just read into the set's records are passed with the
  // limits to CnvReplaceFile.
  if (!CnvReplaceFile(set, mode, 0, in, out, Cnv.Seg_Num[set], Cnv.Seq_Sz[set], lo, hi, FALSE)) return OpsCmdFailed(r);
  OpsChannelShows(chn, out);
  OpsLimits(FALSE);
  return TRUE;
}
