// The shared state of the running fit, its log and its result files.
#include "vexa/fitting/fit_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cwchar>
#include <mutex>
#include <string>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/fitting/fit_links.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

namespace {

// Holds the one fit run allowed at a time and the files its workers share. FitRunClaim takes the
// run under run_lock, clears the set's abort request and every worker's first-sequence flag, and
// closes files left from before. FitRunSetWorkers then counts the workers, and the last
// FitWorkerEnd clears the run flag, closes the log and releases the claim. During the run each
// worker keeps its channel and its _FUN file open in fit_files[proc_set]. An abort request stays
// set until the next claim, so FitRunSetStat cannot turn the run flag back on.
const TCHAR kLogName[] = L"NLLsf.log";

std::mutex run_lock;
short run_kind = 0;
short run_set = -1;
std::atomic<bool> run_seq{false};
// One abort request per set 0..8; FitAbort sets it and only FitRunClaim for that set clears it.
std::atomic<bool> abort_request[9];
// Workers whose function file has had its first sequence in this run.
bool fun_started[30];

// The files a worker keeps open through a run, so that a sequence fit of many
// ringdowns neither opens its channel for every window nor its function file
// for every sequence: the channel (and its whole floats when opened) and the
// function file after its first sequence; with the window's floats.
struct FITFILES {
  // The channel: a regular file only, whose size and time at the open are
  // checked at every window, so that no fit of a run mixes two versions.
  CheckedInput in;
  // Once set, every later read in the run returns KEPT_CHANGED without reading, so the warning
  // shows once; Close clears it.
  bool in_changed = false;  // the change was reported: the run's reads fail
  // Whole floats in the channel at its open: its byte size divided by 4, with a trailing partial
  // float ignored.
  long long in_points = 0;
  std::wstring in_name;
  int fun_fd = -1;
  WorkArray<float> window;
  void Close() {
    in.Close();
    in_changed = false;
    // The function series grew in place through the run: on the disk once
    // it is closed.
    if (fun_fd >= 0) PlatformSyncWritten(fun_fd);
    if (fun_fd >= 0) ::close(fun_fd);
    fun_fd = -1;
    in_points = 0;
    in_name.clear();
  }
};
// One entry per worker, proc_set 0..29, indexed like fun_started.
FITFILES fit_files[30];

void CloseRunFiles() {
  for (FITFILES &f : fit_files) f.Close();
}

// Appends n floats to the open file name as ManBinFileWrite appends them (the
// file's little-endian floats are the host's); FALSE after its Warning.
BOOL AppendFloats(int fd, const float *v, LONG n, const TCHAR *name) {
  const char *b = (const char *)v;
  size_t left = (size_t)n * sizeof(float);
  // write may take fewer bytes than asked, so the loop goes on after the bytes written, and a call
  // interrupted by a signal is retried.
  while (left > 0) {
    const ssize_t w = ::write(fd, b, left);
    if (w < 0 && errno == EINTR) continue;
    // A return of 0 also counts as failure, which keeps the loop from spinning without progress.
    if (w <= 0) {
      ShellMessage(L"Warning", L"ManBinFileWrite()\n\nFAILED TO CREATE BINARY FILE [%ls] FOR WRITING\n\nABORTING", name);
      return FALSE;
    }
    b += w;
    left -= (size_t)w;
  }
  return TRUE;
}

// What the kept channel gave for a window.
enum KeptRead { KEPT_READ, KEPT_CANNOT, KEPT_CHANGED };

// Reads the window [beg, end) of the open channel into Lsf.Obl_Itn[p] as
// ManBinFileRead would; KEPT_CANNOT when the kept descriptor cannot serve it,
// KEPT_CHANGED (after the warning, once a run) when the channel was written
// to since the run opened it.
KeptRead ReadKeptWindow(short p, LONG beg, LONG end, ULONG *count) {
  FITFILES &f = fit_files[p];
  // A kept descriptor for another file name is dropped, so a run that switches Lsf.TFlnm reads the
  // new file.
  if (f.in.IsOpen() && f.in_name != Lsf.TFlnm) f.Close();
  if (!f.in.IsOpen()) {
    if (!f.in.Open(Lsf.TFlnm)) {
      f.Close();
      return KEPT_CANNOT;
    }
    f.in_points = f.in.Bytes() / 4;
    f.in_name = Lsf.TFlnm;
  }
  if (f.in_changed) return KEPT_CHANGED;
  // A window outside the whole floats, e.g. beg=900, end=1100 of a 1000-point channel, is left to
  // ManBinFileRead and its own range rules.
  if (beg < 0 || end <= beg || end > f.in_points) return KEPT_CANNOT;
  const size_t n = (size_t)(end - beg);
  float *w = f.window.Size((long long)n);
  // pread reads at the byte offset without moving a shared file position, and a short read counts
  // as failure.
  const bool got = w && ::pread(f.in.Fd(), w, n * 4, (off_t)beg * 4) == (ssize_t)(n * 4);
  // Fault is checked even after a failed read, so a channel shortened or rewritten since its open
  // is reported as a change rather than retried through ManBinFileRead.
  const std::wstring cause = f.in.Fault();
  if (!cause.empty()) {
    f.in_changed = true;
    ShellMessage(L"Warning", L"NLLSF\n\nINPUT FILE [%ls] %ls\n\nABORTING", f.in.Name(), cause.c_str());
    return KEPT_CHANGED;
  }
  if (!got) return KEPT_CANNOT;
  // Each float of the window is copied into the resized Lsf.Obl_Itn[p].
  if (DReAlloc1Dim(&Lsf.Obl_Itn[p], (LONG)n) != 1) return KEPT_CANNOT;
  for (size_t k = 0; k < n; k++) Lsf.Obl_Itn[p][k] = w[k];
  *count = (ULONG)n;
  return KEPT_READ;
}

FILE *run_log = nullptr;

FITTHREADCREATEPROC thread_create = CreateThread;
std::atomic<int> run_workers{0};

// Set indexes 0..8; the run-flag and abort functions ignore or refuse any other.
BOOL SetIndex(short s) { return s >= 0 && s < 9; }

}  // namespace

BOOL FitRunClaim(short kind, short sim_set) {
  // Under run_lock, two fits started at once cannot both see run_kind 0.
  std::lock_guard<std::mutex> hold(run_lock);
  if (run_kind != 0) {
    const TCHAR *lbl = SetIndex(run_set) ? Sim.Chn_Lbl_TList[run_set] : L"?";
    ShellMessage(L"Info", L"NLLSF CALC RUNNING FOR SIM [%ls]\n\nUSE ABORT TO STOP", lbl);
    return FALSE;
  }
  run_kind = kind;
  run_set = sim_set;
  if (SetIndex(sim_set)) abort_request[sim_set] = false;
  // Each worker's next function sequence then replaces its _FUN file instead of appending to the
  // previous run's.
  for (bool &f : fun_started) f = false;
  // Files still kept from before are closed, so the run reopens its channel and takes its size and
  // time afresh.
  CloseRunFiles();
  return TRUE;
}

BOOL FitThreadStart(LPTHREAD_START_ROUTINE fn, LPVOID param) {
  HANDLE thread = thread_create(nullptr, 0, fn, param, 0, nullptr);
  if (thread == nullptr) return FALSE;
  // The handle is closed right away; the thread runs on and signals its end only through
  // FitWorkerEnd.
  SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
  CloseHandle(thread);
  return TRUE;
}

void FitThreadSetCreator(FITTHREADCREATEPROC creator) { thread_create = creator ? creator : CreateThread; }

void FitRunSetWorkers(int workers) { run_workers = workers; }

void FitWorkerEnd(short proc_set, short sim_set) {
  // The worker's own busy flag is cleared whether or not it is the last one.
  if (proc_set >= 0 && proc_set < 30) Lsf.ProcRun_Stat[proc_set] = 0;
  // fetch_sub returns the count before the decrement: with 3 workers the first two ends see 3 and
  // 2 and return, and the end that sees 1 finishes the run; a count of 0 or below also finishes
  // it.
  if (run_workers.fetch_sub(1) > 1) return;
  run_workers = 0;
  FitRunSetStat(sim_set, FALSE);
  FitLogClose();
  FitRunRelease();
}

void FitRunRelease(void) {
  std::lock_guard<std::mutex> hold(run_lock);
  run_kind = 0;
  run_set = -1;
  CloseRunFiles();
}

CheckedInput *FitSeriesInput(short sim_set, int k) {
  // Fixed slots for sets 0..8 and the three series; nullptr outside that range.
  static CheckedInput series[9][3];
  return sim_set >= 0 && sim_set < 9 && k >= 0 && k < 3 ? &series[sim_set][k] : nullptr;
}

std::wstring FitSeriesFault(short sim_set) {
  if (sim_set < 0 || sim_set >= 9) return L"";
  // Only series switched on and open are checked, in the order pressure, temperature, path; the
  // first fault found is the one reported.
  const BOOL on[3] = {Lsf.UpdHT_Pres_Stat[sim_set], Lsf.UpdHT_Temp_Stat[sim_set], Lsf.UpdHT_Path_Stat[sim_set]};
  for (int k = 0; k < 3; k++) {
    const CheckedInput *in = FitSeriesInput(sim_set, k);
    if (!on[k] || !in->IsOpen()) continue;
    const std::wstring cause = in->Fault();
    if (!cause.empty()) return std::wstring(L"INPUT FILE [") + in->Name() + L"] " + cause;
  }
  return L"";
}

BOOL FitWindowRead(short p, LONG beg, LONG end, ULONG *count) {
  // A worker outside 0..29 has no kept files and goes straight to ManBinFileRead.
  const KeptRead kept = p >= 0 && p < 30 ? ReadKeptWindow(p, beg, end, count) : KEPT_CANNOT;
  if (kept == KEPT_READ) return TRUE;
  *count = 0;
  // A changed channel is not read again through ManBinFileRead: its warning was already shown and
  // the run's reads fail.
  if (kept == KEPT_CHANGED) return FALSE;
  // Any other case, such as a failed open or a window past the file's end, is read once through
  // ManBinFileRead, which shows its own messages.
  return end > beg && ManBinFileRead(Lsf.TFlnm, nullptr, nullptr, &Lsf.Obl_Itn[p], ARRAY_FILE_FLOAT, (ULONG)beg,
                                     (ULONG)end, count, TRUE);
}

short FitRunKind(void) {
  std::lock_guard<std::mutex> hold(run_lock);
  return run_kind;
}

short FitRunSet(void) {
  std::lock_guard<std::mutex> hold(run_lock);
  return run_set;
}

void FitRunSetSeq(BOOL seq_stat) { run_seq = seq_stat != 0; }
BOOL FitRunSeq(void) { return run_seq ? TRUE : FALSE; }

BOOL FitRunStat(short sim_set) {
  if (!SetIndex(sim_set)) return FALSE;
  // atomic_ref over the plain Lsf field lets the workers and the dialog thread read and store the
  // flag as one value.
  return std::atomic_ref<BOOL>(Lsf.Run_Stat[sim_set]).load() ? TRUE : FALSE;
}

void FitRunSetStat(short sim_set, BOOL stat) {
  if (!SetIndex(sim_set)) return;
  // TRUE is stored only while no abort request stands for the set.
  BOOL v = (stat && !abort_request[sim_set]) ? TRUE : FALSE;
  std::atomic_ref<BOOL>(Lsf.Run_Stat[sim_set]).store(v);
}

void FitAbort(short sim_set) {
  if (!SetIndex(sim_set)) return;
  abort_request[sim_set] = true;
  // Because the request is set first, any FitRunSetStat that reads it after this point stores
  // FALSE.
  std::atomic_ref<BOOL>(Lsf.Run_Stat[sim_set]).store(FALSE);
}

BOOL FitAborted(short sim_set) { return SetIndex(sim_set) && abort_request[sim_set] ? TRUE : FALSE; }

BOOL FitLogOpen(void) {
  // A log still open from an earlier call is closed first, and "wt" then truncates any older log.
  FitLogClose();
  run_log = _wfopen(kLogName, L"wt");
  if (run_log == nullptr) {
    ShellMessage(L"Warning", L"FAILED TO OPEN [%ls] FOR WRITING\n\nABORTING", kLogName);
    return FALSE;
  }
  return TRUE;
}

BOOL FitLogIsOpen(void) { return run_log != nullptr; }

void FitLogPrintf(const TCHAR *fmt, ...) {
  // Nothing is written while the log is closed, so steps may log without checking.
  if (run_log == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  VFileWPrintf(run_log, fmt, ap);
  va_end(ap);
}

void FitLogFlush(void) {
  if (run_log) fflush(run_log);
}

// The log is written as the fit goes (a failed fit's log tells why) and is
// on the disk, with its name, once it is closed.
void FitLogClose(void) {
  if (run_log) PlatformCloseSynced(run_log, kLogName);
  run_log = nullptr;
}

namespace {

void Format(TCHAR *text, size_t n, const TCHAR *fmt, va_list ap) {
  TStrVPrintf(text, n, fmt, ap);
}

}  // namespace

namespace {

// Formats and shows one message box; returns the button.
int ShowV(const TCHAR *caption, const TCHAR *fmt, va_list ap) {
  TCHAR text[1200];
  Format(text, 1200, fmt, ap);
  // The formatted text is passed as the argument of "%ls", so a percent sign in it is shown as it
  // is and not read as a format.
  return ShellMessage(caption, L"%ls", text);
}

}  // namespace

BOOL FitWarn(const TCHAR *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  ShowV(L"Warning", fmt, ap);
  va_end(ap);
  return FALSE;
}

BOOL FitRefuse(short sim_set, const TCHAR *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  ShowV(L"Warning", fmt, ap);
  va_end(ap);
  FitRunSetStat(sim_set, FALSE);
  return FALSE;
}

BOOL FitAsk(short sim_set, const TCHAR *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int answer = ShowV(L"Question", fmt, ap);
  va_end(ap);
  // Any answer but Yes, a closed box included, counts as No.
  if (answer == IDYES) return TRUE;
  FitRunSetStat(sim_set, FALSE);
  return FALSE;
}

void FitSequenceCount(LONG m0, LONG m1) {
  const LONG sz = Lsf.Seq_Sz;
  // Example with Seq_Sz=100 and Seg_Pts=300: marks 0..1000 span more than a segment, so the window
  // is 0..300, Seg_Tot=1000/300=3 and Seq_No=(300/100)*3=9.
  if (m1 - m0 > Lsf.Seg_Pts) {
    Lsf.Mark_Beg[0] = 0;
    Lsf.Mark_End[0] = Lsf.Seg_Pts;
    Lsf.Seg_Tot = (m1 - m0) / Lsf.Seg_Pts;
    if (Lsf.Seg_Tot < 1) Lsf.Seg_Tot = 1;
    // A segment shorter than one sequence is raised to one before the sequences per segment are
    // counted.
    if (Lsf.Seg_Pts < sz) Lsf.Seg_Pts = sz;
    Lsf.Seq_No = (Lsf.Seg_Pts / sz) * Lsf.Seg_Tot;
    if (Lsf.Seq_No < 1) Lsf.Seq_No = 1;
  } else {
    // Marks 150..420 with Seq_Sz=100 round down to 100..400, giving Seg_Tot=1 and Seq_No=3.
    Lsf.Mark_Beg[0] = (m0 / sz) * sz;
    Lsf.Mark_End[0] = (m1 / sz) * sz;
    // Marks inside one sequence, e.g. 150..180, both round to 100; the end moves to 200, so Seq_No
    // is 1.
    if (Lsf.Mark_End[0] == Lsf.Mark_Beg[0]) Lsf.Mark_End[0] = Lsf.Mark_Beg[0] + sz;
    Lsf.Seg_Tot = 1;
    Lsf.Seq_No = (Lsf.Mark_End[0] - Lsf.Mark_Beg[0]) / sz;
  }
}

BOOL FitSizesCheck(short s, BOOL seq_stat) {
  // The segment size and update interval matter only in a sequence fit.
  if (Lsf.Seq_Sz > 0 && (!seq_stat || (Lsf.Seg_Pts > 0 && Lsf.SeqCyc_Upd > 0))) return TRUE;
  return FitRefuse(s, L"NLLSF FIT\n\nSEQ SZ=[%ld] SEG SZ=[%ld] UPD=[%ld] MUST BE ABOVE ZERO\n\nABORTING",
                   (long)Lsf.Seq_Sz, (long)Lsf.Seg_Pts, (long)Lsf.SeqCyc_Upd);
}

BOOL FitWindowCheck(short s) {
  const LONG beg = Lsf.Fit_Beg[0], end = Lsf.Fit_End[0];
  // A reversed window would make a huge unsigned point count.
  if (end <= beg || beg < 0) return FitRefuse(s, L"NLLSF FIT\n\nFIT INTERVAL NOT MARKED\n\nABORTING");
  // Example: beg=10, end=60 gives Fit_USz=50 and passes with Seq_Sz=100, while an end of 100 or
  // more is refused.
  Lsf.Fit_USz = (ULONG)(end - beg);
  if (beg < Lsf.Seq_Sz && end < Lsf.Seq_Sz) return TRUE;
  return FitRefuse(s,
                   L"NLLSF FIT PROC=[%hd]\n\nMARKED INTERVAL=[%ld] TO [%ld] EXCEEDS SEQ SZ=[%ld]\n\nMARK FIT "
                   L"INTERVAL WITHIN FIRST SEQUENCE\n\nABORTING",
                   (short)0, (long)beg, (long)end, (long)Lsf.Seq_Sz);
}

short FitCovariance(short p, short s, MrqModelFn model) {
  double chisq = 0.0, alamda = 0.0;
  // The arrays are passed one element early for mrqmin's 1-based indexing; the chi-square it
  // returns is dropped.
  return mrqmin(p, s, Lsf.Obl_XXX[p] - 1, Lsf.Obl_Itn[p] - 1, Lsf.Obl_Sig[p] - 1, (LONG)Lsf.Fit_USz,
                Lsf.FitFix_Prms[p], Lsf.Tot_Prms[p], Lsf.Prm_IdxList[p], Lsf.Fit_Prms[p], Lsf.Covar[p], Lsf.Alpha[p],
                &chisq, model, nullptr, &alamda);
}

BOOL FitCycleDone(short p, double chisq) {
  // Read atomically because the dialog thread may move the count.
  const LONG cyc = std::atomic_ref<LONG>(Lsf.Cur_Cyc[p]).load();
  if (!std::isfinite(chisq))
    return FitWarn(L"P=[%hd] NLLSF STOPPED ON CYCLE=[%ld]\n\nCHI^2 IS NOT A FINITE NUMBER\n\nCHECK START PARAMETERS", p,
                   (long)cyc);
  Lsf.MrqMin_Stat[p] = 1;
  // From cycle 1 on, the drop in chi-square is kept, but a zero drop leaves the last nonzero one:
  // 10.0 then 9.5 stores 0.5, and a further 9.5 keeps 0.5.
  if (cyc >= 1) {
    const double del = chi_sq_save[p] - chisq;
    if (del != 0.0) chi_sq_del_save[p] = del;
  }
  chi_sq_save[p] = chisq;
  return TRUE;
}

void FitCycleNext(short p, LONG cyc) {
  LONG expected = cyc;
  // The exchange succeeds only while the count is still cyc; a count another thread has moved is
  // left as that thread set it.
  std::atomic_ref<LONG>(Lsf.Cur_Cyc[p]).compare_exchange_strong(expected, cyc + 1);
}

void FitLogCovariance(short p) {
  FitLogPrintf(L"COVARIANCE MATRIX\n");
  // Rows and columns run 1..Fit_Prms, the 1-based layout mrqmin fills.
  for (LONG r = 1; r <= Lsf.Fit_Prms[p]; r++) {
    FitLogPrintf(L"\n    ");
    for (LONG c = 1; c <= Lsf.Fit_Prms[p]; c++) FitLogPrintf(L"%-10.1le", Lsf.Covar[p][r][c]);
  }
  FitLogPrintf(L"\n\n");
  FitLogFlush();
}

short FitChannel(short sim_set) {
  short c = Sim.Dsp_Assoc_Chn[sim_set];
  // After this swap, any value outside 0..9 falls back to 9.
  if (c == 9) c = Win.Act_ChnNo;
  return (c >= 0 && c <= 9) ? c : 9;
}

double FitStdDev(double cvv, double chisq, LONG n, LONG m) {
  // Example: cvv=0.04, chisq=2, n=12, m=2 gives sqrt(0.04*2/10)=sqrt(0.008), about 0.089; fabs
  // keeps the root defined for a slightly negative element.
  return std::sqrt(std::fabs(cvv * chisq / (double)(n - m)));
}

BOOL FitPointsCheck(short proc_set, LONG n, LONG m) {
  if (n > m) return TRUE;
  ShellMessage(L"Warning", L"NLLSF FIT PROC=[%hd]\n\nFIT PTS=[%ld] NOT ABOVE VARIED PRMS=[%ld]\n\nABORTING",
               proc_set, (long)n, (long)m);
  return FALSE;
}

BOOL FitSeriesWrite(const TCHAR *suffix, const float *fary, LONG count) {
  TCHAR name[260];
  TStrPrintf(name, 260, L"%ls%ls", Lsf.TFlnm, suffix);
  // A null or empty series gives FALSE without a message.
  if (fary == nullptr || count <= 0) return FALSE;
  return ManBinFileWrite(name, nullptr, fary, nullptr, ARRAY_FILE_FLOAT, 0, count, FALSE, FALSE);
}

BOOL FitFuncFileWrite(short p, short s, MrqModelFn model, double *prm, LONG prm_tot, const TCHAR *who,
                      const TCHAR *buf_name) {
  const LONG n = Lsf.Seq_Sz;
  // The value buffer is remade only when Seq_Sz changed or it is missing; a failed remake zeroes
  // the remembered size, so the next call tries again.
  if (n != Lsf.Tmp_FuncWrt_1DSz_Old[p] || Lsf.Tmp_FuncWrt_FAry[p] == nullptr) {
    if (FReAlloc1Dim(&Lsf.Tmp_FuncWrt_FAry[p], n) != 1) {
      Lsf.Tmp_FuncWrt_1DSz_Old[p] = 0;
      ShellMessage(L"Error", L"%ls\n\n%ls\n\nCORE ALLOCATION ERROR", who, buf_name);
      return FALSE;
    }
    Lsf.Tmp_FuncWrt_1DSz_Old[p] = n;
  }
  // The model writes derivatives 1 .. prm_tot.
  if (prm_tot + 1 != Lsf.Tmp_Dev_1DSz_Old[p] || Lsf.Tmp_Dev_DAry[p] == nullptr) {
    if (DReAlloc1Dim(&Lsf.Tmp_Dev_DAry[p], prm_tot + 1) != 1) {
      Lsf.Tmp_Dev_1DSz_Old[p] = 0;
      ShellMessage(L"Error", L"%ls\n\ndev_dary\n\nCORE ALLOCATION ERROR", who);
      return FALSE;
    }
    Lsf.Tmp_Dev_1DSz_Old[p] = prm_tot + 1;
  }
  const double x0 = FilePos2AbsFrq(3, 0);
  float *out = Lsf.Tmp_FuncWrt_FAry[p];
  for (LONG k = 0; k < n; k++) {
    double y = 0.0;
    // Point k is evaluated at x0 + k*Dsp.Frq_Stp[3], and its value is stored as a float.
    model(p, s, k, x0 + k * Dsp.Frq_Stp[3], prm, &y, Lsf.Tmp_Dev_DAry[p], prm_tot);
    out[k] = (float)y;
  }
  TCHAR name[260];
  TStrPrintf(name, 260, L"%ls_FUN", Lsf.TFlnm);
  // After the first sequence the file stays open for appending.
  FITFILES &f = fit_files[p];
  // After the first sequence, the kept descriptor takes the further sequences directly.
  if (fun_started[p] && f.fun_fd >= 0) return AppendFloats(f.fun_fd, out, n, name);
  // When no descriptor could be kept, later sequences are appended through ManBinFileWrite, while
  // the run's first sequence replaces the file.
  BOOL append = fun_started[p] ? TRUE : FALSE;
  if (!ManBinFileWrite(name, nullptr, out, nullptr, ARRAY_FILE_FLOAT, 0, n, append, FALSE)) return FALSE;
  fun_started[p] = true;
  // A failed open leaves fun_fd at -1, which only routes later sequences through ManBinFileWrite.
  if (f.fun_fd < 0) f.fun_fd = _wopen(name, _O_WRONLY | _O_APPEND | _O_BINARY | O_CLOEXEC);
  return TRUE;
}

BOOL FitSizeWorkArrays(short p, LONG tot, LONG fit, const TCHAR *prm_err, const TCHAR *mat_err) {
  // Arrays are 1-based, so tot parameters need tot + 1 elements.
  if (tot + 1 != Lsf.Tot_Prms_1DSz_Old[p] || !Lsf.FitFix_Prms[p] || !Lsf.Prm_IdxList[p]) {
    if (DReAlloc1Dim(&Lsf.FitFix_Prms[p], tot + 1) != 1 || LReAlloc1Dim(&Lsf.Prm_IdxList[p], tot + 1) != 1) {
      Lsf.Tot_Prms_1DSz_Old[p] = 0;
      ShellMessage(L"Error", L"%ls", prm_err);
      return FALSE;
    }
    Lsf.Tot_Prms_1DSz_Old[p] = tot + 1;
  }
  const LONG dim = fit + 1;
  if (dim != Lsf.Fit_Prms_2DSz_Old[p] || !Lsf.Covar[p] || !Lsf.Alpha[p]) {
    const LONG old = Lsf.Fit_Prms_2DSz_Old[p];
    // A missing matrix is resized from 0 rows, an existing one from the rows it was last given.
    const BOOL covar_ok = DReAlloc2Dim(&Lsf.Covar[p], Lsf.Covar[p] ? old : 0, dim, dim) == 1;
    if (!covar_ok || DReAlloc2Dim(&Lsf.Alpha[p], Lsf.Alpha[p] ? old : 0, dim, dim) != 1) {
      // Both go, so that neither keeps a row count other than the remembered one.
      DFree2Dim(&Lsf.Covar[p], covar_ok ? dim : old);
      DFree2Dim(&Lsf.Alpha[p], old);
      Lsf.Fit_Prms_2DSz_Old[p] = 0;
      ShellMessage(L"Error", L"%ls", mat_err);
      return FALSE;
    }
    Lsf.Fit_Prms_2DSz_Old[p] = dim;
  }
  return TRUE;
}

void FitIndexList(short p, short s, LONG tot, BOOL (*varied)(short, LONG), LONG *fit, LONG *fixed) {
  LONG v = 0, f = 0;
  for (LONG n = 1; n <= tot; n++) {
    if (varied(s, n)) {
      // Example: tot=4 and Fit_Prms=2 with parameters 2 and 4 varied fill entries 1..4 with 2, 4,
      // 1, 3, and set *fit=2 and *fixed=2.
      if (v < Lsf.Fit_Prms[p]) Lsf.Prm_IdxList[p][v + 1] = n;
      v++;
    } else {
      // Both guards keep writes inside 1..tot when Fit_Prms differs from the number actually
      // varied, while the counts still cover every parameter.
      if (Lsf.Fit_Prms[p] + f + 1 <= tot) Lsf.Prm_IdxList[p][Lsf.Fit_Prms[p] + f + 1] = n;
      f++;
    }
  }
  *fit = v;
  *fixed = f;
}

BOOL FitBaselineWrite(short p, void (*fill)(LONG seq, float *block, void *ctx), void *ctx, const TCHAR *who_buffer) {
  const LONG n = Lsf.Seq_Sz;
  // As in FitFuncFileWrite, the block is remade only when Seq_Sz changed or it is missing; a
  // failure also clears Lsf.BaseLineWrt_Stat.
  if (n != Lsf.Tmp_BLWrt_1DSz_Old[p] || Lsf.Tmp_BLWrt_FAry[p] == nullptr) {
    if (FReAlloc1Dim(&Lsf.Tmp_BLWrt_FAry[p], n) != 1) {
      Lsf.Tmp_BLWrt_1DSz_Old[p] = 0;
      Lsf.BaseLineWrt_Stat = 0;
      ShellMessage(L"Error", L"%ls\n\nCORE ALLOCATION ERROR", who_buffer);
      return FALSE;
    }
    Lsf.Tmp_BLWrt_1DSz_Old[p] = n;
  }
  TCHAR name[260];
  TStrPrintf(name, 260, L"%ls_BLN", Lsf.TFlnm);
  float *block = Lsf.Tmp_BLWrt_FAry[p];
  // The first block replaces the file, which then stays open for the others.
  int fd = -1;
  BOOL ok = TRUE;
  // The loop stops at the first failed block.
  for (LONG i = 0; i < Lsf.Seq_No && ok; i++) {
    fill(i, block, ctx);
    if (fd >= 0) {
      ok = AppendFloats(fd, block, n, name);
      continue;
    }
    // Block 0 replaces the file; if no descriptor could be opened after it, later blocks append
    // through ManBinFileWrite because i > 0.
    ok = ManBinFileWrite(name, nullptr, block, nullptr, ARRAY_FILE_FLOAT, 0, n, i > 0, FALSE);
    // No descriptor is opened when block 0 is the only one.
    if (ok && i + 1 < Lsf.Seq_No) fd = _wopen(name, _O_WRONLY | _O_APPEND | _O_BINARY | O_CLOEXEC);
  }
  // The series grew in place after its first block: on the disk before the
  // close reports success.
  const bool synced = fd < 0 || !ok || PlatformSyncWritten(fd);
  // A close or sync failure is reported only when every write succeeded, since a failed write has
  // already shown its Warning.
  if (fd >= 0 && (::close(fd) != 0 || !synced) && ok) {
    ShellMessage(L"Warning", L"ManBinFileWrite()\n\nFAILED TO CREATE BINARY FILE [%ls] FOR WRITING\n\nABORTING", name);
    ok = FALSE;
  }
  return ok;
}

void FitChildReload(short c, short k, short data_type, const TCHAR *tag) {
  // The flags and data type are set whether or not the window is open; only the repaint needs it
  // open.
  Cnl.C_Child_BinDsp_Stat[c][k] = 1;
  Cnl.C_Child_DataUpd_Stat[c][k] = 1;
  Cnl.C_Child_Data_Type[c][k] = data_type;
  if (Win.Child_Stat[c][k]) ShellWindowUpdate(tag, Win.Child_Hwnd[c][k], TRUE);
}

void FitChildStatus(short c, short k, int part, const TCHAR *fmt, ...) {
  if (!Win.Child_Stat[c][k]) return;
  TCHAR text[500];
  va_list ap;
  va_start(ap, fmt);
  // The text is formatted into a 500-character buffer before it goes to the status bar.
  TStrVPrintf(text, 500, fmt, ap);
  va_end(ap);
  ShellChildStatusText(c, k, part, text);
}
