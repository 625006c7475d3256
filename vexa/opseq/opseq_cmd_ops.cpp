// File-operation commands of the operation sequence: BBMWSEQSPLIT, COMBINTG,
// SEQDUP, SEQCMP, RESIZE_FILE, LECROYDELETE, S2F_FILE, L2F_FILE, D2F_FILE,
// DELETE_FILE, REPACK_FILE, SCLOFS_FILE and MIXINGRATIO_FILE: each fills the
// settings of its operation for the interpreter's set and runs it once.
#include <cmath>
#include <cwchar>
#include <string>

#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/opseq/opseq_cmd.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

BOOL OpsCmdFileOp(OPSEQRUN *r) {
  const short set = OPSEQ_SET;
  short chn = 0, code = 0;
  TCHAR in[CNV_FLNM], out[CNV_FLNM], extra[CNV_FLNM];
  LONG lo = 0, hi = 0, value = 0, del = 0;
  double xscale = 1.0;
  int n = 0;
  WPARAM op = 0;
  short cmd = 0;
  BOOL prompt = FALSE;
  bool limits = false, keep_limits = false;
  OpsArgs a(r, r->args);
  // Every id reads the channel and the input name first. Id 50 (DELETE_FILE) has no output name,
  // so its field counts start at two where the other ids start at three.
  a.H(&chn).S(in);
  if (r->id != 50) a.S(out);
  switch (r->id) {
  case 34: // BBMWSEQSPLIT
    n = a.L(&Cnv.Seq_Sz[set])
            .D(&Dsp.Frq_Stp[3])
            .D(&Cnv.BB_SegStp)
            .D(&Cnv.BB_Ctr)
            .D(&Cnv.BB_Width)
            .D(&Cnv.BB_Gap)
            .S(extra)
            .L(&lo)
            .L(&hi)
            .Count();
    // A negative count ends the command with FALSE, and no count error message is raised for it.
    if (n < 0) return FALSE;
    if (n != 9 && n != 10 && n != 12)
      return OpsCountError(r, L"BBMWSEQSPLIT\n\n[%ls] WRONG NUMBER [NEED 9+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    // Twelve fields with a high mark of zero are handled as ten: the limits stay off, but the name
    // in field ten is still used.
    if (n == 12 && hi == 0) n = 10;
    OpsPrompt(L"BBMWSEQSPLIT: ENTER FILENAME SUB STRING?");
    op = OSI_BBSPLIT;
    limits = n == 12;
    keep_limits = true;
    break;
  case 36: // COMBINTG
    n = a.D(&Cnv.CombSpacing_DAry[set])
            .L(&Cnv.CombWidth_LAry[set])
            .D(&Cnv.CombLimLo_DAry[set])
            .D(&Cnv.CombLimHi_DAry[set])
            .L(&Cnv.Seq_Sz[set])
            .D(&xscale)
            .L(&lo)
            .L(&hi)
            .Count();
    if (n < 0) return FALSE;
    if (n != 8 && n != 9 && n != 11)
      return OpsCountError(r, L"COMBINTG\n\n[%ls] WRONG NUMBER [NEED 8+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    // With eight fields the scalar field is absent, so the factor is 1.0 and none of the scaling
    // below runs.
    if (n == 8) xscale = 1.0;
    OpsReport(L"OPSEQ:   COMBINTG: FIELDS=[%d]\n   SPACING=[%lf] WIDTH=[%ld]\n   INTG WIN LO:HI=[%lf][%lf] SEQ SZ=[%ld]\n   "
              L"X SCALAR=[%lf]\n",
              n, Cnv.CombSpacing_DAry[set], (long)Cnv.CombWidth_LAry[set], Cnv.CombLimLo_DAry[set],
              Cnv.CombLimHi_DAry[set], (long)Cnv.Seq_Sz[set], xscale);
    // When the scalar is given, it scales the spacing, both integration limits and the sequence
    // size, and a zero scalar counts as 1. For example, Seq_Sz 1000 with a scalar of 2.5 gives
    // 2500. A product whose magnitude is 2e9 or more stores a size of 0.
    if (n != 8) {
      if (xscale == 0.0) xscale = 1.0;
      Cnv.CombSpacing_DAry[set] *= xscale;
      Cnv.CombLimLo_DAry[set] *= xscale;
      Cnv.CombLimHi_DAry[set] *= xscale;
      const double sz = std::trunc((double)Cnv.Seq_Sz[set] * xscale);
      Cnv.Seq_Sz[set] = std::fabs(sz) < 2e9 ? (LONG)sz : 0;
    }
    OpsPrompt(L"COMBINTG: ENTER FILENAME SUB STRING?");
    op = OSI_COMBINTG;
    // The limits are set only when all eleven fields are there, which means both lo and hi were
    // given.
    limits = n == 11;
    break;
  case 38: // SEQDUP
    n = a.L(&Cnv.AvePts_LAry[set]).L(&Cnv.Seq_Sz[set]).Count();
    if (n < 0) return FALSE;
    if (n != 5) return OpsCountError(r, L"SEQDUP\n\n[%ls] WRONG NUMBER [NEED 5] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    OpsPrompt(L"SEQDUP: ENTER FILENAME SUB STRING?");
    op = OSI_SEQDUP;
    cmd = 1;
    prompt = TRUE;
    break;
  case 39: // SEQCMP
    n = a.S(Cnv.Sub_TFlnm[set]).L(&Cnv.AvePts_LAry[set]).L(&Cnv.CCRad_LAry[set]).L(&lo).L(&hi).Count();
    if (n < 0) return FALSE;
    if (n != 6 && n != 8)
      return OpsCountError(r, L"SEQCMP\n\n[%ls] WRONG NUMBER [NEED 6+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    if (n == 8 && hi == 0) n = 6;
    OpsPrompt(L"SEQCMP: ENTER FILENAME SUB STRING?");
    op = OSI_SEQCMP;
    limits = n == 8;
    break;
  case 41: // RESIZE_FILE
    n = a.L(&value).D(&Cnv.RSFrqStpIn_DAry[set]).D(&Cnv.RSFrqStpOut_DAry[set]).Count();
    if (n < 0) return FALSE;
    if (n != 6) return OpsCountError(r, L"RESIZE_FILE\n\n[%ls] WRONG NUMBER [NEED 6] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    OpsPrompt(L"RESIZE_FILE: ENTER FILENAME SUB STRING?");
    // The sign of the field picks the scale mode, and its magnitude is the output size. Resizing
    // is flagged only above 1. For example, -4 gives scale TRUE, out 4 and resize TRUE, while 1
    // gives scale FALSE, out 1 and resize FALSE.
    Cnv.RSzScale_Stat[set] = value < 0 ? TRUE : FALSE;
    Cnv.RSzOut_ULAry[set] = (ULONG)std::labs((long)value);
    Cnv.RSz_Stat[set] = std::labs((long)value) > 1 ? TRUE : FALSE;
    op = OSI_RESIZE;
    // RESIZE_FILE also skips the limit call before the run, so the limits already in force are
    // neither changed nor cleared.
    keep_limits = true;
    break;
  case 42: // LECROYDELETE
    n = a.L(&Cnv.Seq_Sz[set]).L(&Cnv.AvePts_LAry[set]).L(&lo).L(&hi).Count();
    if (n < 0) return FALSE;
    if (n != 5 && n != 7)
      return OpsCountError(r, L"LECROYDELETE\n\n[%ls] WRONG NUMBER [NEED 5+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    if (n == 7 && hi == 0) n = 5;
    OpsPrompt(L"LECROYDELETE: ENTER FILENAME SUB STRING?");
    op = OSI_LECROYDEL;
    limits = n == 7;
    keep_limits = true;
    break;
  case 47: // S2F_FILE
  case 48: // L2F_FILE
    n = a.H(&code).I(&Cnv.Bipolar_Stat).I(&Cnv.Bit16_Stat).Count();
    if (n < 0) return FALSE;
    if (n != 5 && n != 6)
      return OpsCountError(r, r->id == 47 ? L"S2F_FILE\n\n[%ls] WRONG NUMBER [NEED 6] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls"
                                           : L"L2F_FILE\n\n[%ls] WRONG NUMBER [NEED 6] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    // A code of 0 asks the user. YES converts directly and stores FALSE; NO converts to ADC
    // voltage and stores TRUE. A code of 1 stores TRUE and any other code stores FALSE. The code
    // is also passed on as the command value.
    if (code == 0)
      Cnv.ADCConv_Stat =
          ShellMessage(L"Question", r->id == 47 ? L"SHORT TO FLT (4-BYTE) FILE OPERATION\n\nCONVERT DATA DIRECTLY [YES] | "
                                                  L"CONVERT FROM DIGITAL TO ADC VOLTAGE [NO] ?"
                                                : L"LONG TO FLOAT (4-BYTE) FILE OPERATION\n\nCONVERT DATA DIRECTLY [YES] | "
                                                  L"CONVERT FROM DIGITAL TO ADC VOLTAGE [NO] ?") == IDYES
              ? FALSE
              : TRUE;
    else
      Cnv.ADCConv_Stat = code == 1 ? TRUE : FALSE;
    op = r->id == 47 ? OSI_SHORT2FLOAT : OSI_LONG2FLOAT;
    cmd = code;
    break;
  case 49: // D2F_FILE
    n = a.Count();
    if (n < 0) return FALSE;
    if (n != 3) return OpsCountError(r, L"D2F_FILE\n\n[%ls] WRONG NUMBER [NEED 3] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    op = OSI_DOUBL2FLOAT;
    break;
  case 50: // DELETE_FILE
    n = a.L(&del).Count();
    if (n < 0) return FALSE;
    if (n != 2 && n != 3)
      return OpsCountError(r, L"DELETE_FILE\n\n[%ls] WRONG NUMBER [NEED 2+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    // The delete flag changes only when its field is given. After the run it is set back to FALSE
    // whatever the outcome.
    if (n == 3) Cnv.DelNumFile_Stat[set] = del ? TRUE : FALSE;
    op = OSI_DELETE;
    cmd = 1;
    break;
  case 51: // REPACK_FILE
    n = a.L(&Cnv.Seq_Tot[set]).L(&Cnv.Seq_Sz[set]).L(&Cnv.Seg_Num[set]).L(&Cnv.Seg_Pts[set]).Count();
    if (n < 0) return FALSE;
    if (n != 7) return OpsCountError(r, L"REPACK_FILE\n\n[%ls] WRONG NUMBER [NEED 7+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    op = OSI_REPACK;
    break;
  case 52: // SCLOFS_FILE
    n = a.S(extra).L(&Cnv.Seq_Sz[set]).Count();
    if (n < 0) return FALSE;
    if (n != 5) return OpsCountError(r, L"SCLOFS_FILE\n\n[%ls] WRONG NUMBER [NEED 5] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    OpsReport(L"OPSEQ:   SCLOFS_FILE: FIELDS=[%d]\n   FUNCTION FLNM=[%ls] SEQ SIZE=[%ld]\n", n, extra, (long)Cnv.Seq_Sz[set]);
    op = OSI_SCLOFS;
    break;
  default: // 53 MIXINGRATIO_FILE
    n = a.S(extra).D(&Cnv.MixingRatioScl_DAry[set]).Count();
    if (n < 0) return FALSE;
    if (n != 5)
      return OpsCountError(r, L"MIXINGRATIO_FILE\n\n[%ls] WRONG NUMBER [NEED 5] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    OpsReport(L"OPSEQ:   MIXINGRATIO_FILE: FIELDS=[%d]\n   SCALAR=[%lf]\n", n, Cnv.MixingRatioScl_DAry[set]);
    op = OSI_MIXINGRATIO;
    break;
  }
  // The names are expanded only after the count checks and the prompt. Any failed expansion ends
  // the command before anything runs.
  if (!OpsNumber(r, in)) return FALSE;
  if (r->id != 50 && !OpsNumber(r, out)) return FALSE;
  switch (r->id) {
  case 34:
    // With nine fields, or with the literal name "None", the segment name is left empty instead of
    // being expanded.
    if (n == 9 || std::wcscmp(extra, L"None") == 0) {
      Cnv.Seg_TFlnm[0] = 0;
    } else {
      if (!OpsNumber(r, extra)) return FALSE;
      TStrCopy(Cnv.Seg_TFlnm, CNV_FLNM, extra);
    }
    break;
  case 39:
    // The comparison name was parsed straight into Cnv, so it is expanded in place there.
    if (!OpsNumber(r, Cnv.Sub_TFlnm[set])) return FALSE;
    break;
  case 52:
    if (!OpsNumber(r, extra)) return FALSE;
    TStrCopy(Cnv.SclOfs_TFlnm[set], CNV_FLNM, extra);
    break;
  case 53:
    if (!OpsNumber(r, extra)) return FALSE;
    TStrCopy(Cnv.MixingRatio_TFlnm[set], CNV_FLNM, extra);
    break;
  default: break;
  }
  // Every id except RESIZE_FILE sets the limits here. Where the limits flag is false this turns
  // them off, so the run never inherits stale limits.
  if (r->id != 41) OpsLimits(limits, lo, hi);
  const BOOL ok = OpsRunOsi(r, chn, op, in, r->id == 50 ? nullptr : out, cmd, prompt);
  // The flag is cleared before the result is checked, so a failed delete does not leave it set.
  if (r->id == 50) Cnv.DelNumFile_Stat[set] = FALSE;
  if (!ok) return FALSE;
  if (r->id != 50) OpsChannelShows(chn, out);
  // BBMWSEQSPLIT, RESIZE_FILE and LECROYDELETE keep their limits after a successful run; every
  // other id clears them.
  if (!keep_limits) OpsLimits(FALSE);
  if (r->id == 36) OpsHideWindow();
  if (r->id == 52)
    OpsMsgWindow(L"      FUNCTION NAME=[%ls]\n      PRM[1]=[%lf] PRM[2]=[%lf] PRM[3]=[%lf]\n", Cnv.SclOfsFunc_TStr[set],
                 Cnv.SclOfsPrm1_DAry[set], Cnv.SclOfsPrm2_DAry[set], Cnv.SclOfsPrm3_DAry[set]);
  // The two function-file operations leave their report on screen for three seconds before the
  // window is hidden.
  if (r->id == 52 || r->id == 53) {
    OpsPause(3000);
    OpsHideWindow();
  }
  return TRUE;
}
