// Channel and single-file commands of the operation sequence: CHNSUB, the
// like commands that run one point-wise, smoothing, averaging, subtraction
// or reversal operation on one file, APPEND_FILE, SORT_FILE and MULTDIV_FILE.
#include <cwchar>
#include <string>

#include "vexa/core/text.h"
#include "vexa/numerics/ascii_files.h"
#include "vexa/numerics/phase.h"
#include "vexa/opseq/opseq_cmd.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

// Reads a number from a text argument; FALSE (value kept) for anything else.
BOOL TextToFloat(const TCHAR *text, float *v) {
  // wcstod skips leading blanks and stops at the first character it cannot use, so "2.5x" gives
  // 2.5; only text with no numeric start leaves *v as it was.
  wchar_t *end = nullptr;
  const double x = std::wcstod(text, &end);
  if (end == text) return FALSE;
  *v = (float)x;
  return TRUE;
}

// Asks for a value through the input dialog; FALSE when cancelled or unavailable.
BOOL AskValue(const TCHAR *prompt, const TCHAR *preset, TCHAR *answer, size_t size) {
  // Callers keep their current setting when this returns FALSE, whether the dialog link is missing
  // or the dialog was cancelled.
  if (!OpsLinks.DspEditPostKillDialog) return OpsNotAvailable(L"INPUT DIALOG");
  OpsPrompt(prompt);
  // The preset goes into the shared dialog string, at most 500 characters. The dialog edits that
  // string in place, and the result is copied out cut to size.
  TStrCopyCut(Dsp.EditPostKill_InputStr, 500, preset);
  if (!OpsLinks.DspEditPostKillDialog()) return FALSE;
  TStrCopyCut(answer, size, Dsp.EditPostKill_InputStr);
  return TRUE;
}

void PauseHide() {
  // Runs after several single-file operations: waits through OpsPause with 1000, then hides the
  // sequence window.
  OpsPause(1000);
  OpsHideWindow();
}

// The prompt "<keyword>: ENTER FILENAME SUB STRING?".
void KeywordPrompt(const std::wstring &kw) { OpsPrompt((kw + L": ENTER FILENAME SUB STRING?").c_str()); }

} // namespace

// Sets a display channel, or with channel -1 or -2 the marker or repeat position file, from 2 to 7
// fields. Fields not given stay unchanged, so "3 name 2.0 0.5" sets only channel 3's name,
// multiplier and offset.
BOOL OpsCmdChnSub(OPSEQRUN *r) {
  short chn = 0, color = 0;
  TCHAR name[CNV_FLNM];
  double scale = 0.0, offset = 0.0;
  LONG shown = 0, digital = 0;
  const int n = OpsArgs(r, r->args).H(&chn).S(name).D(&scale).D(&offset).L(&shown).H(&color).L(&digital).Count();
  if (n < 0) return FALSE;
  if (n < 2) return OpsCountError(r, L"CHN2SUB\n\n[%ls] WRONG NUMBER [NEED 2-7] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  if (!OpsNumber(r, name, L"CHN2SUB")) return FALSE;
  // A channel outside the display range other than -1 and -2 changes nothing, though its name has
  // already gone through OpsNumber.
  if (chn >= 0 && chn < CNV_CHNS) {
    TStrCopy(Dsp.TFlnm[chn], 200, name);
    if (n >= 3) Dsp.Mult[chn] = scale;
    if (n >= 4) Dsp.OffSet[chn] = offset;
    if (n >= 5) Dsp.Dsp_Stat[chn] = shown ? TRUE : FALSE;
    if (n >= 6) Dsp.Color_No[chn] = color;
    if (n >= 7) Dsp.Dig_Stat[chn] = digital ? TRUE : FALSE;
  } else if (chn == -1) {
    TStrCopy(Cnl.C_PosFlnm, 200, name);
    // Mark 0 here and mark 1 below are the values the AOM calibration reads from Win.Mark_LAry.
    Win.Mark_LAry[OPSEQ_SET][0] = 1;
  } else if (chn == -2) {
    TStrCopy(Aom.RepeatPos_TFlnm, 200, name);
    Win.Mark_LAry[OPSEQ_SET][1] = 1;
  }
  return TRUE;
}

// Handles the single-file commands by r->id, each starting with channel, input and output (3
// fields). The first switch reads the id's extra fields and the names pass through OpsNumber. The
// second switch picks the operation and command value, and the third cleans up after a successful
// run.
BOOL OpsCmdLike(OPSEQRUN *r) {
  const short set = OPSEQ_SET;
  short chn = 0, zero = 0;
  TCHAR in[CNV_FLNM], out[CNV_FLNM], text[OPSEQ_TOKEN_MAX + 1] = L"";
  LONG lo = 0, hi = 0;
  int n = 0;
  OpsArgs a(r, r->args);
  a.H(&chn).S(in).S(out);
  const std::wstring &kw = r->kw;
  switch (r->id) {
  case 5: // SCALE
    // SCALE takes a value token and optional lower and upper limits: 4 or 6 fields, never 5.
    n = a.S(text).L(&lo).L(&hi).Count();
    if (n < 0) return FALSE;
    if (n != 4 && n != 6)
      return OpsCountError(r, L"SCALE\n[%ls] WRONG NUMBER [NEED 4+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    break;
  case 6: // OFFSET
    n = a.S(text).H(&zero).Count();
    if (n < 0) return FALSE;
    if (n < 4) return OpsCountError(r, L"OFFSET\n\n[%ls] WRONG NUMBER [NEED 4+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    // Without a fifth field the zero flag is 0, and it becomes the OFFSET command value.
    if (n < 5) zero = 0;
    OpsReport(L"OPSEQ:   OFFSET: FIELDS=[%d]\n   ZERO STAT=[%d] PROMPT STR=[%ls]\n", n, (int)zero, text);
    break;
  case 7: // SCALE2MKS
    n = a.S(Cnl.C_PosFlnm).L(&Cnv.S2M_WinLo).L(&Cnv.S2M_WinHi).L(&Cnv.S2M_Shift).Count();
    if (n < 0) return FALSE;
    if (n != 7) return OpsCountError(r, L"SCALE2MKS\n\n[%ls] WRONG NUMBER [NEED 7] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    OpsReport(L"OPSEQ:   SCALE2MKS: FIELDS=[%d]\n   LO:HI CUT=[%ld][%ld] POS FLNM=[%ls] SHIFT=[%ld]\n", n,
              (long)Cnv.S2M_WinLo, (long)Cnv.S2M_WinHi, Cnl.C_PosFlnm, (long)Cnv.S2M_Shift);
    break;
  case 8: // SQR
  case 22: // REVERSE_FILE
    n = a.Count();
    if (n < 0) return FALSE;
    if (n != 3)
      return OpsCountError(r, r->id == 8 ? L"SQR\n\n[%ls] WRONG NUMBER [NEED 3] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls"
                                          : L"REVERSE_FILE\n\n[%ls] WRONG NUMBER [NEED 3] OF PARAMETER ARGUMENTS [%ls] "
                                            L"IN:\n%ls");
    if (r->id == 8) OpsReport(L"OPSEQ:   SQR: FIELDS=[%d]\n", n);
    break;
  case 9: // LOG10
  case 10: // NATLOG
    n = a.F(&Cnv.INot_FAry[set]).Count();
    if (n < 0) return FALSE;
    if (n != 4)
      return OpsCountError(r, r->id == 9 ? L"LOG10\n\n[%ls] WRONG NUMBER [NEED 4] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls"
                                          : L"NATLOG\n\n[%ls] WRONG NUMBER [NEED 4] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    OpsReport(r->id == 9 ? L"OPSEQ:   LOG10: FIELDS=[%d]\n   I(O)=[%lf]\n" : L"OPSEQ:   NATLOG: FIELDS=[%d]\n   I(O)=[%lf]\n",
              n, (double)Cnv.INot_FAry[set]);
    break;
  case 11: // SMOOTH
    n = a.F(&Cnv.FFT_Win).Count();
    if (n < 0) return FALSE;
    if (n != 4) return OpsCountError(r, L"SMOOTH\n\n[%ls] WRONG NUMBER [NEED 4] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    break;
  case 12: // AVERAGE
    n = a.L(&Cnv.AvePts_LAry[set]).Count();
    if (n < 0) return FALSE;
    if (n != 4) return OpsCountError(r, L"AVERAGE\n\n[%ls] WRONG NUMBER [NEED 4] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    break;
  case 13: // DEGLITCH
    n = a.F(&Cnv.Degl_Win).Count();
    if (n < 0) return FALSE;
    if (n != 4) return OpsCountError(r, L"DEGLITCH\n\n[%ls] WRONG NUMBER [NEED 4] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    break;
  default: // 14 SUBTRACT
    // Any id not listed above is parsed here as SUBTRACT, with its second file name stored for the
    // set.
    n = a.S(Cnv.Sub_TFlnm[set]).H(&zero).Count();
    if (n < 0) return FALSE;
    if (n < 4) return OpsCountError(r, L"SUBTRACT\n\n[%ls] WRONG NUMBER [NEED 4+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
    if (n < 5) zero = 0;
    OpsReport(L"OPSEQ:   SUBTRACT: FIELDS=[%d]\n   ZERO ID=[%d] SUB FLNM=[%ls]\n", n, (int)zero, Cnv.Sub_TFlnm[set]);
    break;
  }
  KeywordPrompt(kw);
  if (!OpsNumber(r, in) || !OpsNumber(r, out)) return FALSE;
  // Only SCALE2MKS and SUBTRACT carry a third name that must also go through OpsNumber.
  if (r->id == 7 && !OpsNumber(r, Cnl.C_PosFlnm)) return FALSE;
  if (r->id == 14 && !OpsNumber(r, Cnv.Sub_TFlnm[set])) return FALSE;
  WPARAM op = 0;
  short cmd = 0;
  switch (r->id) {
  case 5: {
    op = OSI_SCALE;
    // Limits apply only with six fields and a nonzero upper limit, so a line ending "1.5 100 0"
    // scales the whole file.
    const bool limits = n == 6 && hi != 0;
    OpsLimits(limits, lo, hi);
    TCHAR value[OPSEQ_TOKEN_MAX + 1];
    TStrCopyCut(value, OPSEQ_TOKEN_MAX + 1, text);
    // A "?" token asks for the scalar with preset 1.0. A cancelled dialog empties the value, and
    // TextToFloat then keeps the old scalar.
    if (std::wcscmp(text, L"?") == 0 && !AskValue(L"SCALE: ENTER SCALAR?", L"1.0", value, OPSEQ_TOKEN_MAX + 1))
      value[0] = 0;
    TextToFloat(value, &Cnv.Scalar_FAry[set]);
    break;
  }
  case 6: {
    op = OSI_OFFSET;
    cmd = zero;
    if (std::wcscmp(text, L"?") == 0) {
      TCHAR value[OPSEQ_TOKEN_MAX + 1];
      if (AskValue(L"OFFSET: ENTER VALUE TO OFFSET?", L"0.0", value, OPSEQ_TOKEN_MAX + 1))
        TextToFloat(value, &Cnv.OffSet_FAry[set]);
    } else if (std::wcscmp(text, L"AV") == 0) {
      // "AV" offsets by the negated average that AVEVALUE stores: an average of 0.3 gives an
      // offset of -0.3.
      Cnv.OffSet_FAry[set] = (float)-Cnv.AveVal_DAry[set];
    } else {
      TextToFloat(text, &Cnv.OffSet_FAry[set]);
    }
    OpsLimits(TRUE, 0, 0);
    break;
  }
  case 7: op = OSI_SCALE2POS; break;
  case 8:
    op = OSI_SQR;
    cmd = 1;
    // SQR runs with command value 1 and the scalar reset to 1.
    Cnv.Scalar_FAry[set] = 1.0f;
    break;
  case 9: op = OSI_LOG10; break;
  case 10: op = OSI_NATLOG; break;
  case 11: op = OSI_FFTSMOOTH; break;
  case 12: op = OSI_AVERAGE; break;
  case 13:
    op = OSI_DEGLITCH;
    // DEGLITCH reads Cnv.Degl_Win but also sets Cnv.FFT_Win to 4, replacing what SMOOTH or other
    // commands stored there.
    Cnv.FFT_Win = 4.0f;
    break;
  case 14:
    op = OSI_SUBTRACT;
    cmd = zero;
    break;
  // Id 22, REVERSE_FILE, reaches this default.
  default: op = OSI_REVERSE; break;
  }
  if (!OpsRunOsi(r, chn, op, in, out, cmd, FALSE)) return FALSE;
  OpsChannelShows(chn, out);
  // SCALE and REVERSE_FILE clear the limits, the second group pauses and hides the window, and
  // SMOOTH, AVERAGE and DEGLITCH do nothing more.
  switch (r->id) {
  case 5:
  case 22: OpsLimits(FALSE); break;
  case 6:
  case 7:
  case 8:
  case 9:
  case 10:
  case 14: PauseHide(); break;
  default: break;
  }
  return TRUE;
}

// Appends the second file through the set's subtract-name slot, with the last OpsRunOsi argument
// TRUE, and shows the second file on the channel afterwards.
BOOL OpsCmdAppend(OPSEQRUN *r) {
  short chn = 0;
  TCHAR in[CNV_FLNM], second[CNV_FLNM], out[CNV_FLNM];
  const int n = OpsArgs(r, r->args).H(&chn).S(in).S(second).S(out).Count();
  if (n < 0) return FALSE;
  if (n != 4) return OpsCountError(r, L"APPEND_FILE\n\n[%ls] WRONG NUMBER [NEED 4] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  OpsPrompt(L"APPENDSECT_FILE: ENTER FILENAME SUB STRING?");
  // Names go through OpsNumber in the order input, output, second, not in field order.
  if (!OpsNumber(r, in) || !OpsNumber(r, out) || !OpsNumber(r, second)) return FALSE;
  TStrCopy(Cnv.Sub_TFlnm[OPSEQ_SET], CNV_FLNM, second);
  if (!OpsRunOsi(r, chn, OSI_APPEND, in, out, 0, TRUE)) return FALSE;
  OpsChannelShows(chn, second);
  OpsLimits(FALSE);
  return TRUE;
}

BOOL OpsCmdSort(OPSEQRUN *r) {
  const short set = OPSEQ_SET;
  short chn = 0, kind = 0;
  TCHAR in[CNV_FLNM], out[CNV_FLNM];
  const int n = OpsArgs(r, r->args)
                    .H(&chn)
                    .S(in)
                    .S(out)
                    .H(&kind)
                    .L(&Cnv.Win_Lo[set])
                    .L(&Cnv.Win_Hi[set])
                    .L(&Cnv.Seq_Sz[set])
                    .L(&Cnv.Seg_Pts[set])
                    .L(&Cnv.Seg_Num[set])
                    .Count();
  if (n < 0) return FALSE;
  // Five fields at least, as the warning says; fields not given keep their settings.
  if (n < 5) return OpsCountError(r, L"SORT_FILE\n\n[%ls] WRONG NUMBER [NEED 5+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  OpsPrompt(L"SORT_FILE: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, in) || !OpsNumber(r, out)) return FALSE;
  // Kind 5 sorts through ManAsciiFileSort; any other kind becomes the command value of OSI_SORT12.
  if (kind == 5) {
    if (!ManAsciiFileSort(in, out, 1, 2)) return OpsCmdFailed(r);
  } else if (!OpsRunOsi(r, chn, OSI_SORT12, in, out, kind, FALSE)) {
    return FALSE;
  }
  OpsChannelShows(chn, out);
  OpsLimits(FALSE);
  return TRUE;
}

// Combines two files into the output through FFTwMultDivFile with the fifth field as operation
// code. A sixth field sets Cnv.FFT_PhasePrm; otherwise the stored value is used.
BOOL OpsCmdMultDiv(OPSEQRUN *r) {
  short chn = 0, op = 0;
  TCHAR first[CNV_FLNM], second[CNV_FLNM], out[CNV_FLNM];
  const int n = OpsArgs(r, r->args).H(&chn).S(first).S(second).S(out).H(&op).D(&Cnv.FFT_PhasePrm).Count();
  if (n < 0) return FALSE;
  if (n != 5 && n != 6)
    return OpsCountError(r, L"MULTDIV_FILE\n\n[%ls] WRONG NUMBER [NEED 5+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  OpsPrompt(L"MULTDIV_FILE: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, first) || !OpsNumber(r, second) || !OpsNumber(r, out)) return FALSE;
  OpsPrompt(L"COMPLEX FILE OP: ENTER FILENAME SUB STRING?");
  // The second name is also stored in the set's subtract-name slot.
  TStrCopy(Cnv.Sub_TFlnm[OPSEQ_SET], CNV_FLNM, second);
  if (!FFTwMultDivFile(first, second, out, op)) return OpsCmdFailed(r);
  OpsLimits(FALSE);
  return TRUE;
}
