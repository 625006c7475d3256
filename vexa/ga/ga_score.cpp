// The GA experimental data file and the overall-scalar fit of a simulation
// set against it.
#include "vexa/ga/ga_score.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/ga/ga_file.h"
#include "vexa/ga/ga_links.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/numerics/linear_fit.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/constants.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_text.h"

short Sine_Set = -1;

namespace {

#define GA_SCORE_SCRATCH L"Sim__Tmp.bin"
#define GA_SCORE_LOG L"LLsf.log"
#define GA_EXPORT_CASE 10171

BOOL AwgScore(void) {
  short sel = Ga[0].Score_Func_Sel;
  return sel >= 0 && sel < 4 && wcscmp(Ga[0].Score_Func_TList[sel], L"AWG") == 0;
}

// The data grid a set is synthesised on, and the synthesis's result.
struct GridSynth {
  short set;
  short chn;
  ULONG points;
  double start;
  double step;
  BOOL written;
};

// Runs on the GUI thread: the display grid of the set's channel becomes the
// data grid for the one synthesis and is put back at once, so neither a paint
// nor a dialog ever sees the data grid.
void SynthesiseOnGrid(void *arg) {
  GridSynth *q = (GridSynth *)arg;
  const ULONG size = Dsp.Fl_Sz[3][q->chn];
  const double init = Dsp.Init_FrqAbs, fsr = Dsp.Fsr, step = Dsp.Frq_Stp[3];
  Dsp.Fl_Sz[3][q->chn] = q->points;
  Dsp.Init_FrqAbs = q->start;
  Dsp.Frq_Stp[3] = q->step;
  Dsp.Fsr = q->step * Dsp.Pts_FSR;
  TStrSet(Sim.FI_BinFlnm, GA_SCORE_SCRATCH);
  q->written = OpsLinks.SimFIWriteBin(Sim.FI_BinFlnm, q->set, FALSE);
  Dsp.Fl_Sz[3][q->chn] = size;
  Dsp.Init_FrqAbs = init;
  Dsp.Fsr = fsr;
  Dsp.Frq_Stp[3] = step;
}

// Waits until a view build that is under way has finished: it reads the
// display grid from its own thread. The wait serves the GUI thread's
// messages, so a builder that reports to it is never held up.
void WaitForViewBuilder(void) {
  if (Mti.FuncThread_Stat[0] == 0) return;
  HANDLE tick = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  while (Mti.FuncThread_Stat[0] != 0) WaitForSingleObject(tick, 20);
  CloseHandle(tick);
}

// Working memory of the scalar fits of one thread: the data file's columns,
// the synthesised spectrum, the observation and derivative rows and the
// fit's own arrays, sized by the largest data file met and kept for the next
// fit (a GA run fits every generation against the same file).
struct GASCOREWORK {
  std::vector<double> frq;
  std::vector<float> itn;
  WorkArray<float> sim;
  WorkArray<double> obs, dvs;
  LSFCYCWORK lsf;
};
thread_local GASCOREWORK ga_score_work;

// The arrays of one fit, in the thread's working memory.
struct ScoreWork {
  double *frq = nullptr;
  float *itn = nullptr;
  float *sim = nullptr;
  double *obs = nullptr;
  double *dvs = nullptr;
};

// Both columns of the data file into frq and itn (their memory kept): every
// line that starts with two numbers. The file is streamed line by line
// through the checked input and checked once read. FALSE (with msg_stat the
// Warning) when it cannot be opened, is no regular file, or changed or ended
// short while it was read; no columns then.
BOOL ReadDataColumns(const TCHAR *flnm, std::vector<double> *frq, std::vector<float> *itn, BOOL msg_stat) {
  frq->clear();
  itn->clear();
  CheckedInput in;
  if (!in.Open(flnm)) {
    if (msg_stat == 1 && in.Absent())
      ShellMessage(L"Warning", L"ManAsciiFileRead()\n\nFAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nABORTING", flnm);
    else if (msg_stat == 1)
      ShellMessage(L"Warning", L"ManAsciiFileRead()\n\nASCII FILE [%ls] %ls\n\nABORTING", flnm, in.OpenFault().c_str());
    return FALSE;
  }
  std::string line;
  while (in.ReadLine(&line)) {
    const char *text = line.c_str();
    char *end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text) continue;
    char *end2 = nullptr;
    float w = std::strtof(end, &end2);
    if (end2 == end) continue;
    frq->push_back(v);
    itn->push_back(w);
  }
  const std::wstring cause = in.Fault();
  if (cause.empty()) return TRUE;
  frq->clear();
  itn->clear();
  if (msg_stat == 1) ShellMessage(L"Warning", L"ManAsciiFileRead()\n\nASCII FILE [%ls] %ls\n\nABORTING", flnm, cause.c_str());
  return FALSE;
}

// The observation and derivative rows of the fit.
void FitRows(short s, ULONG n, short P, const ScoreWork &w) {
  const double b0 = Sim.Dsp_Scalar[s] * Sim.Dsp_OffSet[s];
  for (ULONG i = 0; i < n; i++) {
    double *d = w.dvs + (size_t)i * P;
    for (short k = 1; k < P; k++) d[k] = 0.0;
    if (P > 1) d[1] = 1.0;
    if (w.itn[i] == 0.0f) {
      w.obs[i] = 0.0;
      d[0] = 0.0;
    } else {
      double x = w.frq[i] - Sim.Dsp_Intercept[s];
      double t = Sim.Dsp_Slope[s] * x;
      w.obs[i] = w.itn[i] - b0 - t;
      d[0] = w.sim[i] - b0 - t;
      if (Sine_Set >= 0 && Sine_Set <= 8) {
        short k0 = Sine_Set;
        double A = Sim.Dsp_SineAmp[k0][0], p = Sim.Dsp_SinePeriod_Beg[k0][0], phi = Sim.Dsp_SinePhase[k0][0];
        w.obs[i] -= A * (1.0 + std::sin(2.0 * PIE * (x * p + phi)));
      }
    }
    DebugArea(DEBUG_AREA_GA, L"[%ld] EXP:SIM DVS=[%10.5le] [%10.5le]\n", (long)i, w.obs[i], d[0]);
  }
}

}  // namespace

BOOL GaReadDataColumns(const TCHAR *flnm, double **frq, float **itn, ULONG *n, BOOL msg_stat) {
  *n = 0;
  std::vector<double> f;
  std::vector<float> y;
  if (!ReadDataColumns(flnm, &f, &y, msg_stat)) return FALSE;
  LONG count = (LONG)f.size();
  if (DAlloc1Dim(frq, count + 1) != 1 || FAlloc1Dim(itn, count + 1) != 1) {
    ShellMessage(L"Error", L"ManAsciiFileRead()/io_dptpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  if (count > 0) {
    std::memcpy(*frq, f.data(), f.size() * sizeof(double));
    std::memcpy(*itn, y.data(), y.size() * sizeof(float));
  }
  *n = (ULONG)count;
  return TRUE;
}

BOOL GaWriteAsciiDataFile(GADEF *gapt) {
  if (Debug.Func_Stat == 1) DebugPrint(1, L"GaWriteAsciiDataFile()", 0);
  const TCHAR *data = gapt->ExptData_TFlnm;
  if (gapt->Num_Gen == 0) {
    if (ShellMessage(L"Question",
                     L"GaWriteAsciiDataFile()\n\nRUNNING TRIPLET LINE FIT PROGRAM\n\nCONTINUE [YES] | ABORT [NO]?") != IDYES)
      return FALSE;
    gapt->ExptDisk_Stat = 1;
    return TRUE;
  }
  if (AwgScore()) return TRUE;
  long gens = (long)gapt->Num_Gen;
  if (PlatformFileExists(data)) {
    if (gapt->ExptDisk_Stat == 1)
      return ShellMessage(L"Question",
                          L"STARTING GA RUN FOR [%ld] GENERATIONS\n\nDATA FILE [%ls] WILL BE USED\n\nCONTINUE [YES] | "
                          L"ABORT [NO]?",
                          gens, data) == IDYES;
    int a = SimAskYesNoCancel(L"STARTING GA RUN FOR [%ld] GENERATIONS\n\nDATA FILE [%ls] EXISTS\n\nOVERWRITE [YES] | "
                              L"USE FILE [NO] | ABORT [CANCEL]?",
                              gens, data);
    if (a == IDCANCEL) return FALSE;
    if (a == IDNO) {
      gapt->ExptDisk_Stat = 1;
      return TRUE;
    }
  } else if (gapt->ExptDisk_Stat == 1) {
    gapt->ExptDisk_Stat = 0;
    ShellMessage(L"Warning",
                 L"FAILED TO OPEN ASCII DATA FILE [%ls] FOR READING\n\nDISK STAT NOW UNCHECKED SO RETRY\n\nABORTING",
                 data);
    return FALSE;
  } else {
    short act = Win.Act_ChnNo >= 0 && Win.Act_ChnNo <= 9 ? Win.Act_ChnNo : 9;
    if (ShellMessage(L"Question",
                     L"STARTING GA RUN FOR [%ld] GENERATIONS\n\nDATA FILE [%ls] WILL BE CREATED FROM DISPLAYED DATA "
                     L"[%ls]\n\nCONTINUE [YES] | ABORT [NO]?",
                     gens, data, Dsp.TFlnm[act]) != IDYES)
      return FALSE;
  }
  short act = Win.Act_ChnNo >= 0 && Win.Act_ChnNo <= 9 ? Win.Act_ChnNo : 9;
  if (!OSIFile(0, act, GA_EXPORT_CASE, Dsp.TFlnm[act], gapt->ExptData_TFlnm, 2, TRUE, TRUE)) return FALSE;
  gapt->ExptDisk_Stat = 1;
  if (Debug.Func_Stat == 1) DebugPrint(1, L"GaWriteAsciiDataFile()", 1);
  return TRUE;
}

BOOL GaLsfScore(GADEF *gapt, short sim_set, short lsf_totprms, double *lsf_prms, BOOL *lsf_stat, double lsf_rejlv) {
  const short s = sim_set, P = lsf_totprms;
  if (s < 0 || s > 8 || P < 1) return FALSE;
  const short c = Sim.Dsp_Assoc_Chn[s];
  if (c < 0 || c > 8) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nASSOCIATED EXPT CHN IN SIM CONTROL DIALOG MUST BE DEFINED\n\nABORTING",
                 SimLbl(s), SimName(s));
    return FALSE;
  }
  const TCHAR *data = gapt->ExptData_TFlnm;
  if (!PlatformFileExists(data)) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nASCII FILE [%ls] NEEDED FOR FIT NOT PRESENT\n\nABORTING", SimLbl(s),
                 SimName(s), data);
    return FALSE;
  }
  GASCOREWORK &kept = ga_score_work;
  ScoreWork w;
  try {
    if (!ReadDataColumns(data, &kept.frq, &kept.itn, TRUE)) return FALSE;
  } catch (const std::bad_alloc &) {
    ShellMessage(L"Error", L"ManAsciiFileRead()/io_dptpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  const ULONG n = (ULONG)kept.frq.size();
  if (n <= 1) return FALSE;
  w.frq = kept.frq.data();
  w.itn = kept.itn.data();
  if (Ga[0].Expt_FrqScalar_Stat == 1)
    for (ULONG i = 1; i < n; i++) w.frq[i] = w.frq[0] + Ga[0].Expt_FrqScalar * (w.frq[i] - w.frq[0]);
  const double step = (w.frq[n - 1] - w.frq[0]) / (double)(n - 1);
  if (step == 0.0 || !std::isfinite(step)) {
    ShellMessage(L"Warning",
                 L"[%ls] SIM [%ls]\n\nEXPT DATA FILE [%ls] HAS EQUAL FIRST AND LAST FREQUENCIES\n\nABORTING", SimLbl(s),
                 SimName(s), data);
    return FALSE;
  }
  if (OpsLinks.SimFIWriteBin == nullptr) return OpsNotAvailable(L"GaLsfScore()\n\nSIMULATED SPECTRUM");
  WaitForViewBuilder();
  GridSynth q = {s, c, n, w.frq[0], step, FALSE};
  GaOnGuiThread(SynthesiseOnGrid, &q);
  if (!q.written) {
    ShellMessage(L"Warning", L"GaLsfScore()\n\nFAILED TO WRITE BINARY SIM FILE [%ls]\n\nABORTING", GA_SCORE_SCRATCH);
    _wremove(GA_SCORE_SCRATCH);
    return FALSE;
  }
  ULONG k = 0;
  BOOL read = ManBinFileReadKept(GA_SCORE_SCRATCH, &kept.sim, &w.sim, 0, 0, &k, TRUE);
  _wremove(GA_SCORE_SCRATCH);
  if (!read) return FALSE;
  DebugArea(DEBUG_AREA_GA, L"EXPT SZ=[%lu] SIM SZ=[%lu]\n", (unsigned long)n, (unsigned long)k);
  if (k != n) {
    ShellMessage(L"Warning", L"EXPT DATA FILE [%ls] SZ [%lu] != SIM FILE SZ [%lu]\n\nABORTING", data, (unsigned long)n,
                 (unsigned long)k);
    return FALSE;
  }
  if ((int64_t)n * P <= INT32_MAX) {
    w.obs = kept.obs.Size(n);
    w.dvs = kept.dvs.Size((long long)n * P);
  }
  if (!w.obs || !w.dvs) {
    ShellMessage(L"Error", L"GaLsfScore()/expitnD_ary/dvsD_ary - CORE ALLOCATION ERROR");
    return FALSE;
  }
  LsfLogRun log(GA_SCORE_LOG);
  if (!log.Open()) {
    ShellMessage(L"Warning", L"FAILED TO OPEN LOG FILE [%ls] FOR WRITING\n\nABORTING", GA_SCORE_LOG);
    return FALSE;
  }
  FitRows(s, n, P, w);
  if (!LsfCycWith((LONG)n, P, lsf_stat, lsf_prms, w.obs, w.dvs, lsf_rejlv, &kept.lsf)) {
    ShellMessage(L"Warning", L"LSF ROUTINE FAILED\n\nABORTING");
    return FALSE;
  }
  DebugArea(DEBUG_AREA_GA, L"LSF PRM[0]=%lf\n", lsf_prms[0]);
  Win.Mark_LAry[0][0] = (LONG)AbsFrq2FilePos(c, w.frq[0]);
  Win.Mark_LAry[0][1] = (LONG)AbsFrq2FilePos(c, w.frq[n - 1]);
  return TRUE;
}

BOOL GaScoreResults(GADEF *gapt, short sim_set) {
  if (sim_set < 0 || sim_set > 8) return FALSE;
  TStrSet(LsfPrm_TStr[0], L"MULT");
  TStrSet(LsfPrm_TStr[1], L"OFFSET");
  double prm[2] = {1.0, 0.0};
  BOOL stat[2] = {TRUE, FALSE};
  if (!GaLsfScore(gapt, sim_set, 2, prm, stat, 1e20)) return FALSE;
  const double old = Sim.Dsp_Scalar[sim_set], now = prm[0] * old;
  Sim.Dsp_Scalar[sim_set] = now;
  if (now != 0.0) Sim.Dsp_OffSet[sim_set] *= old / now;
  return TRUE;
}
