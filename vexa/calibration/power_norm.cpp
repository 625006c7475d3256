// Power normalization fit.
#include "vexa/calibration/power_norm.h"

#include <algorithm>
#include <cwchar>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/calibration/cal_common.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/linear_fit.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/numerics/range_stats.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/lsf.h"
#include "vexa/records/win.h"

namespace {

// The AC copy of the signal: its low-pass copy (name followed by "f")
// subtracted, in a scratch file of a unique name. FALSE after the message of
// the operation that failed; the scratch file is then gone.
BOOL AcSignal(short proc_set, TCHAR *in_flnm, TCHAR *scratch, size_t scratch_sz) {
  if (!CalNameJoin(Cnv.Sub_TFlnm[proc_set], in_flnm, L"f", L"LsfPowerNrm()")) return FALSE;
  if (!OSIFile(proc_set, -1, OSI_FFTSMOOTH, in_flnm, Cnv.Sub_TFlnm[proc_set], 0, FALSE, FALSE)) return FALSE;
  if (!PlatformTempFileName(L"", L"__vxlsfpow", scratch, scratch_sz)) {
    ShellMessage(L"Warning", L"LsfPowerNrm()\n\nFAILED TO CREATE SCRATCH FILE\n\nABORTING");
    return FALSE;
  }
  if (!OSIFile(proc_set, -1, OSI_SUBTRACT, in_flnm, scratch, 0, FALSE, FALSE)) {
    _wremove(scratch);
    return FALSE;
  }
  return TRUE;
}

} // namespace

BOOL LsfPowerNrm(short proc_set, TCHAR *In_TFlnm, TCHAR *Nrm_TFlnm, LONG mark_lo, LONG mark_hi, double lsf_rejlv) {
  if (proc_set < 0 || proc_set >= CNV_SETS) return FALSE;
  if (mark_hi < mark_lo) std::swap(mark_lo, mark_hi);
  if (mark_lo == mark_hi) {
    mark_lo = 0;
    mark_hi = (LONG)CalFilePoints(In_TFlnm);
  }
  // An average that cannot be measured as the file stands (cut or rewritten
  // while read: its own message names it) leaves Vm and Vp as they were.
  if (!FileGetAveValue(0, TRUE, In_TFlnm, mark_lo, mark_hi) || !FileGetAveValue(0, FALSE, Nrm_TFlnm, mark_lo, mark_hi)) {
    if (!FileGetAveValueFailure().reported)
      ShellMessage(L"Error", L"LsfPowerNrm()\n\nAVERAGE VALUE ERROR\n\nINPUT FILE DOES NOT EXIST\n\nABORTING");
    return FALSE;
  }
  const double vs_ave = Win.CW_LoAve[0], vp_ave = Win.CW_HiAve[0];
  const bool ac = Cnl.N_AC_Stat == 1;
  TCHAR scratch[600] = L"";
  if (ac && !AcSignal(proc_set, In_TFlnm, scratch, 600)) return FALSE;
  const TCHAR *sig_flnm = ac ? scratch : In_TFlnm;
  CalArray<float> sig, pow;
  ULONG n_sig = 0, n_pow = 0;
  BOOL read = ManBinFileRead(sig_flnm, nullptr, sig.Addr(), nullptr, ARRAY_FILE_FLOAT, (ULONG)mark_lo, (ULONG)mark_hi,
                             &n_sig, TRUE) &&
              ManBinFileRead(Nrm_TFlnm, nullptr, pow.Addr(), nullptr, ARRAY_FILE_FLOAT, (ULONG)mark_lo, (ULONG)mark_hi,
                             &n_pow, TRUE);
  if (ac) _wremove(scratch);
  if (!read) return FALSE;
  const ULONG n = std::min(n_sig, n_pow);
  CalArray<double> itn, dvs;
  if (!itn.Alloc(n) || !dvs.Alloc(2LL * n)) {
    ShellMessage(L"Error", L"LsfPowerNrm()/itn_dary/dvs_dary\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  const TCHAR *log_flnm = L"LLsf.log";
  LsfLogRun log(log_flnm);
  if (!log.Open()) {
    ShellMessage(L"Error", L"LsfPowerNrm()\n\nFAILED TO CREATE FIT LOG [%ls]\n\nABORTING", log_flnm);
    return FALSE;
  }
  TStrCopy(LsfPrm_TStr[0], 10, L"Vm");
  TStrCopy(LsfPrm_TStr[1], 10, L"Vp");
  double p[2] = {1.0, 0.0};
  if (Cnl.N_Vm_Mult != 0.0f) {
    p[0] = vs_ave / Cnl.N_Vm_Mult;
    p[1] = ac ? -(p[0] * Cnl.N_Vp_Ofs + vs_ave) : -(p[0] * Cnl.N_Vp_Ofs);
  }
  ShellMessage(L"Info", L"NRM FIT\n\nFIT SZ=[%lu] Vs AVE=[%e] Vp AVE=[%e]\n\nINIT Vm SCALAR=[%le]\nINIT Vp OFFSET=[%lf]",
               (unsigned long)n, vs_ave, vp_ave, p[0], p[1]);
  for (ULONG i = 0; i < n; i++) {
    itn[i] = sig[i];
    dvs[2 * (size_t)i] = pow[i];
    dvs[2 * (size_t)i + 1] = 1.0;
  }
  BOOL vary[2] = {1, 1};
  const BOOL fitted = LsfCyc((LONG)n, 2, vary, p, itn.Get(), dvs.Get(), lsf_rejlv);
  if (!fitted) return FALSE;
  if (p[0] == 0.0) {
    Cnl.N_Vm_Mult = 1.0f;
    Cnl.N_Vp_Ofs = 0.0f;
    ShellMessage(L"Warning", L"LsfPowerNrm()\n\nFITTED SCALAR ZERO\n\nABORTING");
    return FALSE;
  }
  Cnl.N_Vm_Mult = (float)(vs_ave / p[0]);
  Cnl.N_Vp_Ofs = (float)(ac ? -(p[1] + vs_ave) / p[0] : -p[1] / p[0]);
  CalTrace(CAL_AREA_THZ, L"VS_AVE=%lf (S)PRM[0]=[%lf] (O)PRM[1]=[%lf]", vs_ave, p[0], p[1]);
  return TRUE;
}
