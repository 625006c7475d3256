// Whole-array and delegated operations of the file-operation engine: the
// Allan variance or deviation of the range (with text files for plotting),
// random noise added to a whole file, resampling to a new size or point
// spacing, deletion of a file or of its numbered series, and the hand-over to
// the pulse-height analysis and the saturation correction and fit.
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/array_stats.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/osi_frame.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

// The float array a whole-array operation reads, freed with the call.
struct FloatArray {
  float *p = nullptr;
  ~FloatArray() { FFree1Dim(&p); }
};

// Reads points [lo, hi) of the input (hi 0: to the end); the count goes to n.
BOOL ReadRange(OSICTX *c, FloatArray &a, ULONG lo, ULONG hi, ULONG *n, const TCHAR *what) {
  *n = 0;
  if (c->fl_sz == 0 || !ManBinFileRead(OsiInName(c), nullptr, &a.p, nullptr, ARRAY_FILE_FLOAT, lo, hi, n, TRUE) || !a.p) {
    if (c->fl_sz != 0) ShellMessage(L"Error", L"OSIFile()\n\n%ls\n\nf1_pt - CORE ALLOCATION ERROR", what);
    else ShellMessage(L"Warning", L"OSIFile()\n\n%ls\n\nINPUT FILE [%ls] HAS ZERO LENGTH\n\nABORTING", what, OsiInName(c));
    c->ret_stat = FALSE;
    return FALSE;
  }
  return TRUE;
}

void Allan(OSICTX *c) {
  const TCHAR *what = L"ALLAN VAR/DEV FILE OPERATION";
  DebugArea(OSI_DEBUG_AREA, L"ALLAN VAR/DEV FILE OPT\n");
  const BOOL dev = ShellMessage(L"Question", L"ALLAN DEVIATION [YES] | VARIANCE [NO]?") == IDYES;
  FloatArray a;
  ULONG n = 0;
  if (!ReadRange(c, a, (ULONG)c->lolim_lval, (ULONG)c->hilim_lval, &n, what)) return;
  Cnv.RSzIn_ULAry[c->proc_set] = n;
  if (n < 4) {
    // Fewer than two averaging lengths give no log-log axis.
    ShellMessage(L"Warning", L"OSIFile()\n\n%ls\n\nPOINTS=[%lu] < 4\n\nABORTING", what, (unsigned long)n);
    c->ret_stat = FALSE;
    return;
  }
  if (!AllanVarDev(a.p, nullptr, nullptr, nullptr, (LONG)n, dev, TRUE)) {
    c->ret_stat = FALSE;
    return;
  }
  const LONG m = (LONG)(n / 2);
  if (!OsiWritePts(c, a.p, m)) return;
  const TCHAR *kind = dev ? L"DEVIATION" : L"VARIANCE";
  if (ShellMessage(L"Question", L"ALLAN [%ls]\n\nSAVE LINEAR/LINEAR & LOG/LOG DATA TO XY TXT FILES?", kind) != IDYES) return;
  long bad = 0;
  for (LONG i = 0; i < m; ++i)
    if (!(a.p[i] > 0.0f)) {
      a.p[i] = 1.0f;
      ++bad;
    }
  if (bad > 0)
    ShellMessage(L"Warning", L"ALLAN VAR/DEV()\n\nINVALID LOG ARGUMENTS=[%ld] FOR LOG/LOG SCALE CONVERTED TO [1.0]", bad);
  const std::wstring lin = std::wstring(OsiOutName(c)) + L"LIN.txt";
  // The two XY tables are results the user keeps: each replaces an older
  // file of its name only when whole.
  PlatformReplaceFile out;
  if (!out.Open(lin.c_str(), L"__vxallan", L"wt")) {
    ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nFAILED TO CREATE ASCII FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING",
                 c->id, lin.c_str(), FileReason(errno));
    return;
  }
  for (LONG i = 0; i < m; ++i) FilePrintf(out.Fp(), "%le %le\n", (double)(i + 1), (double)a.p[i]);
  if (!out.Commit()) {
    ShellMessage(L"Warning", L"OSIFile()\n\nCASE ID=[%d]\n\nFAILED TO CREATE ASCII FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING",
                 c->id, lin.c_str(), FileReason(errno));
    return;
  }
  TStrCopy(Cnl.C_PosFlnm, 200, lin.c_str());
  std::vector<double> x, y, r;
  try {
    x.resize((size_t)m);
    y.resize((size_t)m);
    r.resize((size_t)m);
  } catch (const std::bad_alloc &) {
    ShellMessage(L"Error", L"OSIFile()\n\nALLAN VAR/DEV FILE OPERATION\n\nd1_pt/d2_pt/d3_pt - CORE ALLOCATION ERROR");
    c->ret_stat = FALSE;
    return;
  }
  const double scale = (double)m / std::log10((double)m);
  for (LONG i = 0; i < m; ++i) {
    x[(size_t)i] = std::log10((double)(i + 1)) * scale;
    y[(size_t)i] = std::log10((double)a.p[i]);
  }
  const std::wstring logname = std::wstring(OsiOutName(c)) + L"LOG.txt";
  if (!out.Open(logname.c_str(), L"__vxallan", L"wt")) {
    ShellMessage(L"Warning", L"OSIFile()\n\nFAILED TO CREATE ASCII FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING", logname.c_str(), FileReason(errno));
    c->ret_stat = FALSE;
    return;
  }
  if (!InterpolateFileAry(FALSE, nullptr, nullptr, m, nullptr, nullptr, nullptr, x.data(), y.data(), r.data(), FALSE)) {
    ShellMessage(L"Error", L"OSIFile()\n\nALLAN VAR/DEV FILE OPERATION\n\nINTERPOLATION FAILED");
    c->ret_stat = FALSE;
    return;
  }
  for (LONG k = 0; k < m; ++k) FilePrintf(out.Fp(), "%le %le\n", (double)k, r[(size_t)k]);
  if (!out.Commit()) {
    ShellMessage(L"Warning", L"OSIFile()\n\nFAILED TO CREATE ASCII FILE=[%ls] FOR WRITING\n\n%s\n\nABORTING", logname.c_str(), FileReason(errno));
    c->ret_stat = FALSE;
  }
}

void Noise(OSICTX *c) {
  DebugArea(OSI_DEBUG_AREA, L"NOISE FILE OPT\n");
  FloatArray a;
  ULONG n = 0;
  if (!ReadRange(c, a, 0, 0, &n, L"NOISE FILE OPERATION")) return;
  Cnv.RSzIn_ULAry[c->proc_set] = n;
  unsigned int seed;
  if (OpsNoiseSeed(&seed)) NoiseRandomSeed(seed);
  NoiseRandomAddAry(a.p, nullptr, (LONG)n, Cnv.AvePts_LAry[c->proc_set], TRUE);
  OsiWritePts(c, a.p, (LONG)n);
}

void Resize(OSICTX *c) {
  const short set = c->proc_set;
  DebugArea(OSI_DEBUG_AREA, L"RESIZE FILE OPT\n");
  Cnv.RSzIn_ULAry[set] = (ULONG)c->fl_sz;
  if (Cnv.RSFrqStpIn_DAry[set] == 0.0) Cnv.RSFrqStpIn_DAry[set] = Dsp.Fsr;
  FloatArray a, out;
  ULONG n = 0;
  if (!ReadRange(c, a, 0, 0, &n, L"RESIZE FILE OPERATION")) return;
  // A size (or factor) beyond what a LONG holds would turn negative in the
  // cast below and be taken as a factor: it is refused as the output no
  // memory can hold, as ResizeFileAry refuses one.
  if (Cnv.RSzOut_ULAry[set] > (ULONG)INT32_MAX) {
    ShellMessage(L"Error", L"ResizeFileAry()\n\nout_fpt\n\nCORE ALLOCATION ERROR");
    c->ret_stat = FALSE;
    return;
  }
  // A size given negative by a script is a factor of the input size.
  LONG o_sz = (LONG)Cnv.RSzOut_ULAry[set];
  if (Cnv.RSzScale_Stat[set]) o_sz = -o_sz;
  if (!ResizeFileAry(set, FALSE, nullptr, nullptr, Cnv.RSz_Stat[set], n, o_sz, Cnv.RSFrqStpIn_DAry[set],
                     Cnv.RSFrqStpOut_DAry[set], a.p, nullptr, &out.p, 1.0, c->msg_stat)) {
    c->ret_stat = FALSE;
    return;
  }
  OsiWritePts(c, out.p, (LONG)Cnv.RSzOut_ULAry[set]);
}

void Delete(OSICTX *c) {
  const TCHAR *name = OsiInName(c);
  if (c->cmd_id == 0 &&
      ShellMessage(L"Question", L"DEL_FILE\n\nDELETE FILE [%ls] [YES] | ABORT [NO]?", name) != IDYES)
    return;
  if (c->i_fd >= 0) ::close(c->i_fd);
  c->i_fd = -1;
  if (!Cnv.DelNumFile_Stat[c->proc_set]) {
    if (!OsiRemoveFile(name)) {
      ShellMessage(L"Warning", L"OSIFile()\n\nFAILED TO DELETE FILE [%ls]\n\nABORTING", name);
      c->ret_stat = FALSE;
    }
    return;
  }
  for (long k = 0;; ++k) {
    TCHAR numbered[MAX_PATH];
    if (!TStrPrintf(numbered, MAX_PATH, L"%ls%03ld", name, k) || !OsiFileExists(numbered)) break;
    if (!OsiRemoveFile(numbered)) {
      ShellMessage(L"Warning", L"OSIFile()\n\nFAILED TO DELETE FILE [%ls]\n\nABORTING", numbered);
      c->ret_stat = FALSE;
      return;
    }
  }
}

void Delegated(OSICTX *c) {
  BOOL ok = FALSE;
  switch (c->id) {
  case OSI_PMTDISC:
    ok = OpsLinks.PMTDiscLvl ? OpsLinks.PMTDiscLvl(c->i_fd, c->in_flnm, c->out_flnm, c->msg_stat)
                             : OpsNotAvailable(L"PMT DISC\n\nPULSE-HEIGHT ANALYSIS");
    break;
  case OSI_SATNCORR:
    ok = OpsLinks.SatnCorrFile ? OpsLinks.SatnCorrFile(c->in_flnm, c->out_flnm, c->i_fd, c->o_fd, FALSE)
                               : OpsNotAvailable(L"SATN CORR\n\nSATURATION CORRECTION");
    break;
  default:
    // The fit writes files of its own; the engine's output is not one of them.
    c->discard_output = TRUE;
    ok = OpsLinks.SatnNLLsfRun ? OpsLinks.SatnNLLsfRun(c->msg_stat) : OpsNotAvailable(L"SATN NLLSF\n\nSATURATION FIT");
    break;
  }
  if (!ok) c->ret_stat = FALSE;
}

} // namespace

void OsiArrayOp(OSICTX *c) {
  switch (c->id) {
  case OSI_ALLANVAR: Allan(c); break;
  case OSI_RANDNOISE: Noise(c); break;
  case OSI_RESIZE: Resize(c); break;
  case OSI_DELETE: Delete(c); break;
  default: Delegated(c); break;
  }
}
