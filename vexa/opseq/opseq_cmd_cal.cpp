// Peak, jump, axis-calibration, normalization and linearization commands of
// the operation sequence: PEAKFIND, JUMPFIND, CALIB, NORMALIZE, LINEARIZE,
// THZLINEARIZE, REPEATLINEARIZE / NLLSF_FIT and the AOM calibration handler
// that no keyword reaches. They fill the calibration records from the script
// and call the calibration routines through their link slots.
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>

#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/opseq/opseq_cmd.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

// Reads the next argument line of a command with several lines into r->args.
BOOL NextLine(OPSEQRUN *r) {
  std::wstring line;
  // If no further argument line can be read, r->args keeps the previous line and the FALSE makes
  // the calling command stop at once.
  if (!OpsNextArgLine(r, &line)) return FALSE;
  r->args = line;
  return TRUE;
}

// Role channels index the file names of the interpreter's set: 0 to 8 only.
BOOL RolesOk(OPSEQRUN *r, const short *roles, int n, const TCHAR *name) {
  // Each role is checked through the channel just parsed into Aom.Radio_Chn. So this must run
  // after the role line is read and before RoleFile uses that channel as an index. The first
  // out-of-range channel fails the command, quoting the script name and the line.
  for (int k = 0; k < n; ++k)
    if (Aom.Radio_Chn[roles[k]] < 0 || Aom.Radio_Chn[roles[k]] >= CNV_CHNS)
      return OpsFail(r, L"%ls\n\nROLE CHANNEL=[%d] NOT 0 TO 8 IN [%ls]:\n%ls\n\nABORTING", name,
                     (int)Aom.Radio_Chn[roles[k]], r->script_name.c_str(), r->args.c_str());
  return TRUE;
}

// Gives the writable file-name slot of the interpreter's set for the channel assigned to a role,
// so writing a role's name overwrites that channel's converter output name.
TCHAR *RoleFile(short role) { return Cnv.Out_TFlnm[OPSEQ_SET][Aom.Radio_Chn[role]]; }

BOOL AxisStepOk(OPSEQRUN *r, const TCHAR *name) {
  // Only zero is rejected; every caller later divides Dsp.Fsr by Dsp.Pts_FSR to set the per-point
  // step, so a negative count passes here.
  if (Dsp.Pts_FSR != 0) return TRUE;
  return OpsFail(r, L"%ls\n\nPOINTS PER FREE SPECTRAL RANGE IS 0\n\nABORTING", name);
}

// The ramp line: ramp settings, the axis and the marker-position file.
int ReadRampLine(OPSEQRUN *r) {
  // Eight fields are written straight into the AOM, display and marker records. Callers need
  // exactly 8 and give up at once on a negative count. Dsp.Pts_FSR and Dsp.Fsr read here feed the
  // step the callers set afterwards.
  return OpsArgs(r, r->args)
      .I(&Aom.RmpCal_Stat)
      .S(Aom.RmpCal_TFlnm)
      .D(&Aom.RF_Scalar)
      .I(&Aom.RF_RevRmp_Stat)
      .D(&Aom.MarkLock_Volt)
      .L(&Dsp.Pts_FSR)
      .D(&Dsp.Fsr)
      .S(Cnl.C_PosFlnm)
      .Count();
}

// The six roles of the repeat and AOM linearizations, in the order of the script.
const short kSixRoles[6] = {0, 4, 1, 3, 2, 6};

// Lines 2 and 3 (channels and files of the six roles) and the ramp line.
BOOL ReadSixRoles(OPSEQRUN *r, const std::wstring &name, bool roles_on_first_line) {
  const std::wstring need6 = name + L"\n\n[%ls] WRONG NUMBER [NEED 6] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls";
  const std::wstring need8 = name + L"\n\n[%ls] WRONG NUMBER [NEED 8] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls";
  // AOMLINEARIZE passes its roles on the keyword line already in r->args; the repeat commands read
  // them from the next line.
  if (!roles_on_first_line && !NextLine(r)) return FALSE;
  OpsArgs roles(r, r->args);
  // Channels are parsed in kSixRoles order, so the line's first field sets role 0, the second role
  // 4, then roles 1, 3, 2 and 6.
  for (short role : kSixRoles) roles.H(&Aom.Radio_Chn[role]);
  int n = roles.Count();
  if (n < 0) return FALSE;
  if (n != 6) return OpsCountError(r, need6.c_str());
  // The channels must be checked before the file line, since RoleFile indexes the file-name array
  // with them.
  if (!RolesOk(r, kSixRoles, 6, name.c_str())) return FALSE;
  if (!NextLine(r)) return FALSE;
  OpsArgs files(r, r->args);
  for (short role : kSixRoles) files.S(RoleFile(role), CNV_FLNM);
  n = files.Count();
  if (n < 0) return FALSE;
  if (n != 6) return OpsCountError(r, need6.c_str());
  OpsPrompt((name + L": ENTER FILENAME SUB STRING?").c_str());
  // Each of the six names goes through OpsNumber under the prompt set above, and the first failure
  // stops the command.
  for (short role : kSixRoles)
    if (!OpsNumber(r, RoleFile(role), name.c_str())) return FALSE;
  if (!NextLine(r)) return FALSE;
  n = ReadRampLine(r);
  if (n < 0) return FALSE;
  if (n != 8) return OpsCountError(r, need8.c_str());
  // Of the ramp line's two names only the marker-position name goes through OpsNumber;
  // Aom.RmpCal_TFlnm is used as written.
  return OpsNumber(r, Cnl.C_PosFlnm, name.c_str());
}

} // namespace

// Reads the marker-position and marker names and the peak settings, then runs the peak finder on
// the interpreter's set. It then reads the marker positions back and takes their average spacing
// as the points per free spectral range.
BOOL OpsCmdPeakFind(OPSEQRUN *r) {
  const int n = OpsArgs(r, r->args)
                    .S(Cnl.C_PosFlnm)
                    .S(Cnl.C_MkFlnm)
                    .L(&Cnl.C_Ave_Pts)
                    .D(&Cnl.C_Cut_ValScalar)
                    .D(&Cnl.C_Slope_Red)
                    .I(&Cnl.C_NegPeak_Stat)
                    .I(&Cnl.C_CutMinOnly_Stat)
                    .I(&Cnl.C_CutMinMax_Stat)
                    .Count();
  if (n < 0) return FALSE;
  if (n != 8) return OpsCountError(r, L"PEAKFIND\n\n[%ls] WRONG NUMBER [NEED 8] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  OpsPrompt(L"PEAKFIND: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, Cnl.C_PosFlnm) || !OpsNumber(r, Cnl.C_MkFlnm)) return FALSE;
  // Both link slots are checked before either is called, so a missing reader fails the command
  // before the peak finder runs.
  if (!OpsLinks.PeakFindHWHM || !OpsLinks.CsMkOpenRead) return OpsCmdMissing(r, L"PEAKFIND\n\nPEAK FINDER");
  if (!OpsLinks.PeakFindHWHM(OPSEQ_SET)) return OpsCmdFailed(r);
  // The marker spacing becomes the axis: a failed read or a spacing of 0 fails the command.
  if (!OpsLinks.CsMkOpenRead(TRUE) || Cnl.C_Ave_Dif == 0)
    return OpsFail(r, L"PEAKFIND\n\nMARKER POSITIONS [%ls] NOT READ | AVE DIFF=[%ld]\n\nOPERATIONAL SEQUENCE COMMAND "
                      L"FAILED\n\nABORTING",
                   Cnl.C_PosFlnm, (long)Cnl.C_Ave_Dif);
  // Example: markers 250 points apart on average give Dsp.Pts_FSR = 250, which later steps such as
  // Dsp.Fsr / Dsp.Pts_FSR use.
  Dsp.Pts_FSR = Cnl.C_Ave_Dif;
  return TRUE;
}

// The first field is stored in Cnl.RmpWave_Proc and handed to the jump-point finder together with
// the interpreter's set, after the three names are passed through OpsNumber in order.
BOOL OpsCmdJumpFind(OPSEQRUN *r) {
  const int n = OpsArgs(r, r->args)
                    .H(&Cnl.RmpWave_Proc)
                    .S(Cnl.C_PosFlnm)
                    .S(Cnl.C_MkFlnm)
                    .S(Aom.WaveMeter_TFlnm)
                    .D(&Cnl.C_Jump_Diff)
                    .L(&Cnl.C_Ave_Pts)
                    .L(&Cnl.C_Intv_Pts)
                    .Count();
  if (n < 0) return FALSE;
  if (n != 7) return OpsCountError(r, L"JUMPFIND\n\n[%ls] WRONG NUMBER [NEED 7] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  OpsPrompt(L"JUMPFIND: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, Cnl.C_PosFlnm) || !OpsNumber(r, Cnl.C_MkFlnm) || !OpsNumber(r, Aom.WaveMeter_TFlnm)) return FALSE;
  if (!OpsLinks.JumpPointFind) return OpsCmdMissing(r, L"JUMPFIND\n\nJUMP-POINT FINDER");
  if (!OpsLinks.JumpPointFind(OPSEQ_SET, Cnl.RmpWave_Proc)) return OpsCmdFailed(r);
  return TRUE;
}

// Sets the frequency axis from four fields: free spectral range, points per range, a frequency and
// the point position it belongs to.
BOOL OpsCmdCalib(OPSEQRUN *r) {
  double fsr = 0.0, frq = 0.0;
  LONG pts = 0, pos = 0;
  const int n = OpsArgs(r, r->args).D(&fsr).L(&pts).D(&frq).L(&pos).Count();
  if (n < 0) return FALSE;
  if (n != 4) return OpsCountError(r, L"CALIB\n\n[%ls] WRONG NUMBER [NEED 4] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  // Checked before any record changes, so a bad line leaves Dsp untouched and the step below never
  // divides by zero or a negative count.
  if (pts <= 0)
    return OpsFail(r, L"CALIB\n\nPOINTS PER FREE SPECTRAL RANGE=[%ld] NOT > 0 IN [%ls]:\n%ls\n\nABORTING", (long)pts,
                   r->script_name.c_str(), r->args.c_str());
  Dsp.Fsr = fsr;
  Dsp.Pts_FSR = pts;
  const double step = fsr / pts;
  // Slot 3 of Dsp.Frq_Stp holds the per-point step, as in the other axis commands of this file.
  Dsp.Frq_Stp[3] = step;
  // Both branches put the start pos·|step| below frq. With fsr=1.5 and pts=300 the step is 0.005,
  // and frq=100, pos=200 give Init_FrqAbs=99. With fsr=-1.5 the step is -0.005, and 100 +
  // 200·(-0.005) is again 99. With fsr=0, Init_FrqAbs is frq.
  Dsp.Init_FrqAbs = fsr > 0.0 ? frq - pos * step : frq + pos * step;
  return TRUE;
}

// Reads 13 fields: channel, the input, output and normalization names, flags, multiplier, two
// offset tokens, threshold, fit switch and Cnv.FFT_Win. It settles the normalization values,
// optionally runs the power fit, then runs the normalization from input to output.
BOOL OpsCmdNormalize(OPSEQRUN *r) {
  short chn = 0;
  TCHAR in[CNV_FLNM], out[CNV_FLNM], vp[OPSEQ_TOKEN_MAX + 1], vs[OPSEQ_TOKEN_MAX + 1];
  float vm = 0.0f, vc = 0.0f;
  LONG fit = 0;
  const int n = OpsArgs(r, r->args)
                    .H(&chn)
                    .S(in)
                    .S(out)
                    .S(Cnl.N_NrmFlnm)
                    .I(&Cnl.N_PowNeg_Stat)
                    .I(&Cnl.N_PcOfs_Stat)
                    .F(&vm)
                    .S(vp)
                    .S(vs)
                    .F(&vc)
                    .L(&fit)
                    .I(&Cnl.N_AC_Stat)
                    .F(&Cnv.FFT_Win)
                    .Count();
  if (n < 0) return FALSE;
  if (n != 13) return OpsCountError(r, L"NORMALIZE\n\n[%ls] WRONG NUMBER [NEED 13] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  OpsPrompt(L"NORMALIZE: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, in) || !OpsNumber(r, out) || !OpsNumber(r, Cnl.N_NrmFlnm)) return FALSE;
  // A zero multiplier with no fit request keeps every dialog value, the threshold included, and
  // switches the power fit off. The Vp, Vs and Vc fields are then ignored.
  if (vm == 0.0f && fit == 0) {
    Cnl.N_LsfPow_Stat = FALSE;
    if (r->msg_stat)
      ShellMessage(L"Info", L"NORMALIZE\n\nDIALOG VALUES USED\n\nVm=[%f]\nVp=[%f]\nVs=[%f]\nVc=[%f]", (double)Cnl.N_Vm_Mult,
                   (double)Cnl.N_Vp_Ofs, (double)Cnl.N_Vs_Ofs, (double)Cnl.N_Vp_Thresh);
  } else {
    Cnl.N_LsfPow_Stat = fit ? TRUE : FALSE;
    Cnl.N_Vm_Mult = vm;
    Cnl.N_Vp_Thresh = vc;
    // Each offset token replaces its offset only when OpsLooksNumeric accepts it. So Vp=0.25 with
    // a non-numeric Vs sets N_Vp_Ofs to 0.25 and keeps N_Vs_Ofs as the cursor dialog left it.
    const BOOL vp_num = OpsLooksNumeric(vp), vs_num = OpsLooksNumeric(vs);
    if (vp_num) Cnl.N_Vp_Ofs = (float)std::wcstod(vp, nullptr);
    if (vs_num) Cnl.N_Vs_Ofs = (float)std::wcstod(vs, nullptr);
    if (r->msg_stat && (!vp_num || !vs_num))
      ShellMessage(L"Info", L"NORMALIZE\n\nCURSOR DIALOG VALUES USED FOR OFFSETS\n\nVm=[%f]\nVp=[%f]\nVs=[%f]\nVc=[%f]",
                   (double)Cnl.N_Vm_Mult, (double)Cnl.N_Vp_Ofs, (double)Cnl.N_Vs_Ofs, (double)Cnl.N_Vp_Thresh);
  }
  // A zero multiplier left by either branch becomes 1, so the normalization never multiplies by 0.
  if (Cnl.N_Vm_Mult == 0.0f) Cnl.N_Vm_Mult = 1.0f;
  if (Cnl.N_LsfPow_Stat) {
    // The fit's rejection level Cnl.N_LsfRejLv is the value REPEATLINEARIZE and LSFFIT set from
    // their script line.
    if (!OpsLinks.LsfPowerNrm) return OpsCmdMissing(r, L"NORMALIZE\n\nPOWER FIT");
    // A failed fit would normalize with the multiplier and offsets as they stand.
    if (!OpsLinks.LsfPowerNrm(OPSEQ_SET, in, Cnl.N_NrmFlnm, 0, 0, Cnl.N_LsfRejLv)) return OpsCmdFailed(r);
  }
  // The channel shows the output only after a successful run; a failed operation returns FALSE
  // with the display unchanged.
  if (!OpsRunOsi(r, chn, OSI_NORMALIZE, in, out, 0, FALSE)) return FALSE;
  OpsChannelShows(chn, out);
  return TRUE;
}

// Reads the channel, input, output and marker-position names, the axis values and optional limits.
// It then builds the cubic-spline linearization from the marker positions.
BOOL OpsCmdLinearize(OPSEQRUN *r) {
  short chn = 0;
  TCHAR in[CNV_FLNM], out[CNV_FLNM], pos[CNV_FLNM];
  LONG lo = 0, hi = 0;
  int n = OpsArgs(r, r->args).H(&chn).S(in).S(out).S(pos).L(&Dsp.Pts_FSR).D(&Dsp.Fsr).L(&lo).L(&hi).Count();
  if (n < 0) return FALSE;
  // Six fields run without limits and eight with them; seven would give a lower limit without an
  // upper one, so it is rejected.
  if (n < 6 || n == 7)
    return OpsCountError(r, L"LINEARIZE\n\n[%ls] WRONG NUMBER [NEED 6+] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  // An upper limit of 0 means no limits: eight fields ending "100 0" run like six fields.
  if (n == 8 && hi == 0) n = 6;
  OpsPrompt(L"LINEARIZE: ENTER FILENAME SUB STRING?");
  if (!OpsNumber(r, in) || !OpsNumber(r, out) || !OpsNumber(r, pos)) return FALSE;
  // Checked before the names are copied and before the division that sets the step.
  if (!AxisStepOk(r, L"LINEARIZE")) return FALSE;
  TStrCopy(Cnl.L_InFlnm, 200, in);
  TStrCopy(Cnl.L_OutFlnm, 200, out);
  TStrCopy(Cnl.C_PosFlnm, 200, pos);
  Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  if (n == 8) {
    OpsLimits(TRUE, lo, hi);
    Cnl.L_NearMk_Stat = TRUE;
  } else {
    OpsLimits(FALSE);
    Cnl.L_Fin_Mk = 0;
    Cnl.L_NearMk_Stat = FALSE;
  }
  if (!OpsLinks.CsMkOpenRead || !OpsLinks.CsF2ISetup) return OpsCmdMissing(r, L"LINEARIZE\n\nMARKER-SPLINE LINEARIZATION");
  if (!OpsLinks.CsMkOpenRead(TRUE)) {
    ShellMessage(L"Warning",
                 L"LINEARIZE\n\nMARKER POSITIONS NOT DEFINED | DIFFERENCE ZERO\n\nCHECK MARKER POSITION FLNM=[%ls]\n\nABORTING",
                 Cnl.C_PosFlnm);
    return FALSE;
  }
  // A result of 0 from CsF2ISetup is the failure case. Both failures here warn through
  // ShellMessage and return FALSE rather than going through OpsFail.
  if (OpsLinks.CsF2ISetup() == 0) {
    ShellMessage(L"Warning", L"LINEARIZE\n\nCUBIC SPLINE LINEARIZATION FAILED");
    return FALSE;
  }
  // Limits set for the spline setup are cleared once it succeeds.
  OpsLimits(FALSE);
  return TRUE;
}

// Reads three lines: the channels of roles 0, 1 and 4; their file names with the wavemeter file
// and interval settings; and the begin, end and start frequencies. It then fixes the axis and
// calls the wavemeter linearization with 1 and then 2.
BOOL OpsCmdTHzLinearize(OPSEQRUN *r) {
  static const short kRoles[3] = {0, 1, 4};
  const TCHAR *need3 = L"THZLINEARIZE\n\n[%ls] WRONG NUMBER [NEED 3] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls";
  // Channels come in role order 0, 1, 4, but the next line gives the files in order 0, 4, 1.
  int n = OpsArgs(r, r->args).H(&Aom.Radio_Chn[0]).H(&Aom.Radio_Chn[1]).H(&Aom.Radio_Chn[4]).Count();
  if (n < 0) return FALSE;
  if (n != 3) return OpsCountError(r, need3);
  if (!RolesOk(r, kRoles, 3, L"THZLINEARIZE") || !NextLine(r)) return FALSE;
  n = OpsArgs(r, r->args)
          .S(RoleFile(0), CNV_FLNM)
          .S(RoleFile(4), CNV_FLNM)
          .S(RoleFile(1), CNV_FLNM)
          .S(Aom.WaveMeter_TFlnm)
          .D(&Aom.THz_FrqRangeMin)
          .L(&Aom.THz_ItnTotPts)
          .D(&Aom.THz_OutFrqStp)
          .F(&Cnv.FFT_Win)
          .D(&Aom.THz_MinResIntv)
          .Count();
  if (n < 0) return FALSE;
  if (n != 9) return OpsCountError(r, L"THZLINEARIZE\n\n[%ls] WRONG NUMBER [NEED 9] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls");
  OpsPrompt(L"THZLINEARIZE: ENTER FILENAME SUB STRING?");
  const TCHAR *failed = L"THZLINEARIZE\n\nOPERATIONAL SEQUENCE CMD FAILED\n\nABORTING";
  for (short role : {(short)0, (short)4, (short)1})
    if (!OpsNumber(r, RoleFile(role), L"THZLINEARIZE", failed)) return FALSE;
  // The three role names go through OpsNumber in file order with the shared failure message, and
  // the wavemeter name follows.
  if (!OpsNumber(r, Aom.WaveMeter_TFlnm, L"THZLINEARIZE", failed)) return FALSE;
  if (!NextLine(r)) return FALSE;
  n = OpsArgs(r, r->args).D(&Aom.THz_BegFrq).D(&Aom.THz_EndFrq).D(&Dsp.Init_FrqAbs).Count();
  if (n < 0) return FALSE;
  if (n != 3) return OpsCountError(r, need3);
  // Must be positive, because the element count is divided by it below.
  if (Aom.THz_ItnTotPts <= 0)
    return OpsFail(r, L"THZLINEARIZE\n\nPOINTS PER INTERVAL=[%ld] NOT > 0\n\nABORTING", (long)Aom.THz_ItnTotPts);
  // The axis is fixed at 100 points per range spanning 100 output steps, so the per-point step
  // equals THz_OutFrqStp: 0.01 gives Fsr 1.0 and Frq_Stp[3] 0.01.
  Dsp.Pts_FSR = 100;
  Dsp.Fsr = 100.0 * Aom.THz_OutFrqStp;
  Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  ULONGLONG bytes = 0;
  // The role-0 file is counted in 4-byte elements, capped at INT32_MAX, and is 0 when StatFile9564
  // fails. For example, 400000 bytes give 100000 elements, and THz_ItnTotPts=1000 then gives
  // THz_UpperMk=100.
  const LONG elements = StatFile9564(RoleFile(0), &bytes) ? (LONG)std::min<ULONGLONG>(bytes / 4, INT32_MAX) : 0;
  Aom.THz_LowerMk = 0;
  Aom.THz_UpperMk = elements / Aom.THz_ItnTotPts;
  Aom.THz_FrqTotPts = Aom.THz_UpperMk - Aom.THz_LowerMk;
  if (!OpsLinks.THzLinearization) return OpsCmdMissing(r, L"THZLINEARIZE\n\nWAVEMETER LINEARIZATION");
  // The call with 2 runs only when the call with 1 succeeded; either failure fails the command.
  if (!OpsLinks.THzLinearization(OPSEQ_SET, 1, FALSE) || !OpsLinks.THzLinearization(OPSEQ_SET, 2, FALSE))
    return OpsCmdFailed(r);
  return TRUE;
}

// REPEATLINEARIZE and the keyword labelled LSFFIT share this body. It reads a debug switch, the
// six role lines, the ramp line and a 16-field settings line. It then calls the wavemeter
// linearization with 3 and rebuilds the axis from the output step.
BOOL OpsCmdRepeatLinearize(OPSEQRUN *r) {
  const bool repeat = r->kw == L"REPEATLINEARIZE";
  const std::wstring name = repeat ? L"REPEATLINEARIZE" : L"LSFFIT";
  TCHAR word[OPSEQ_TOKEN_MAX + 1] = L"";
  if (OpsArgs(r, r->args).S(word).Count() < 0) return FALSE;
  // The first field must be exactly TRUE or FALSE as written. TRUE opens the sequence area's debug
  // output before anything else is read.
  if (std::wcscmp(word, L"TRUE") != 0 && std::wcscmp(word, L"FALSE") != 0)
    return OpsFail(r, L"DEBUG STRING MISSING IN [%ls] - TRUE | FALSE NEEDED\n%ls", r->script_name.c_str(), r->args.c_str());
  if (std::wcscmp(word, L"TRUE") == 0) DebugOpenClose(DEBUG_AREA_OPSEQ, TRUE, FALSE);
  if (!ReadSixRoles(r, name, false)) return FALSE;
  if (!NextLine(r)) return FALSE;
  const int n = OpsArgs(r, r->args)
                    .I(&Aom.Marker_Stat)
                    .I(&Aom.MarkerLock_Stat)
                    .I(&Aom.WaveMeter_Stat)
                    .S(Aom.WaveMeter_TFlnm)
                    .S(Aom.RepeatPos_TFlnm)
                    .D(&Aom.THz_BegFrq)
                    .D(&Aom.THz_EndFrq)
                    .L(&Aom.THz_ItnTotPts)
                    .F(&Cnv.FFT_Win)
                    .D(&Aom.THz_FrqRangeMin)
                    .D(&Aom.THz_OutFrqStp)
                    .D(&Aom.THz_MinResIntv)
                    .D(&Aom.FSR_Scalar)
                    .D(&Cnv.CCDamp_DAry[OPSEQ_SET])
                    .L(&Cnv.CCNStps_LAry[OPSEQ_SET])
                    .D(&Cnl.N_LsfRejLv)
                    .Count();
  if (n < 0) return FALSE;
  if (n != 16)
    return OpsCountError(r, (name + L"\n\n[%ls] WRONG NUMBER [NEED 16] OF PARAMETER ARGUMENTS [%ls] IN:\n%ls").c_str());
  if (!OpsNumber(r, Aom.WaveMeter_TFlnm, name.c_str()) || !OpsNumber(r, Aom.RepeatPos_TFlnm, name.c_str())) return FALSE;
  // Dsp.Pts_FSR comes from the ramp line read in ReadSixRoles and must not be 0 for the step set
  // at the end.
  if (!AxisStepOk(r, name.c_str())) return FALSE;
  Aom.Out_Frq_Stp = Aom.THz_OutFrqStp;
  if (repeat) {
    // Only REPEATLINEARIZE clears the message text and shows the message window, and it is hidden
    // again only after success.
    Dsp.MsgPostKill_DspStr[0] = 0;
    Dsp.MsgPostKill_Stat = ShellMsgWindowShow(TRUE);
  }
  if (!OpsLinks.THzLinearization) return OpsCmdMissing(r, (name + L"\n\nWAVEMETER LINEARIZATION").c_str(), name.c_str());
  if (!OpsLinks.THzLinearization(OPSEQ_SET, 3, FALSE)) return OpsCmdFailed(r, name.c_str());
  // The axis keeps the ramp line's points per range and spans that many output steps. Pts_FSR=250
  // with THz_OutFrqStp=0.004 gives Fsr=1.0, a start of 0 and a step of 0.004.
  Dsp.Fsr = Aom.THz_OutFrqStp * Dsp.Pts_FSR;
  Dsp.Init_FrqAbs = 0.0;
  Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  if (repeat) OpsHideWindow();
  return TRUE;
}

// Reads the roles from the line already in r->args, then the file line and the ramp line. It sets
// the output step from the ramp axis and calls the AOM calibration with the set's two mark values.
BOOL OpsCmdAomLinearize(OPSEQRUN *r) {
  const std::wstring name = L"AOMLINEARIZE";
  if (!ReadSixRoles(r, name, true)) return FALSE;
  if (!AxisStepOk(r, name.c_str())) return FALSE;
  // Example: Fsr 1.5 and Pts_FSR 300 from the ramp line give an output step of 0.005.
  Aom.Out_Frq_Stp = Dsp.Fsr / Dsp.Pts_FSR;
  if (!OpsLinks.AomCalibrate) return OpsCmdMissing(r, L"AOMLINEARIZE\n\nAOM CALIBRATION", name.c_str());
  // Win.Mark_LAry entries 0 and 1 are set to 1 by CHNSUB with channel -1 and -2; otherwise they
  // hold whatever they held before.
  if (!OpsLinks.AomCalibrate(OPSEQ_SET, Win.Mark_LAry[OPSEQ_SET][0], Win.Mark_LAry[OPSEQ_SET][1], FALSE, FALSE, FALSE,
                             TRUE))
    return OpsCmdFailed(r, name.c_str());
  return TRUE;
}
