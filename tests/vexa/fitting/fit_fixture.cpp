// Start values of the records, test sets and channels, and fit runs.
#include "fit_fixture.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/thread.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/text.h"
#include "vexa/fitting/fit_links.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/rdf_fit.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/numerics/array_files.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/rdf.h"
#include "vexa/records/sim.h"
#include "vexa/records/vib.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simulation/cerf_reference.h"
#include "support/kept_records.h"

namespace {

// The records as the program starts with them (taken before any test runs).
const LSFDEF kLsf0 = Lsf;
// Copies of the records are taken during static initialisation, before any test can change them,
// so that FitResetRecords can restore each record to these values between tests.
const RDFDEF kRdf0 = Rdf;
const SIMDEF kSim0 = Sim;
const WINDEF kWin0 = Win;
const DSPDEF kDsp0 = Dsp;
const CNLDEF kCnl0 = Cnl;
const VIBDEF kVib0 = Vib;

// This lock guards status_texts, because fit workers append status lines while the test thread
// copies or clears them.
std::mutex status_lock;
std::vector<std::wstring> status_texts;

// The gate of FitStatusGateArm.
struct StatusGate {
  std::mutex lock;
  std::condition_variable change;
  std::wstring prefix;
  std::thread::id test_thread;
  // armed works once: the first matching line clears it. held stays true for as long as a worker
  // waits at the gate.
  bool armed = false, held = false;
};
StatusGate gate;

// A line is held only if the gate is armed, the sender is not the thread that armed it, and the
// line starts with the prefix. rfind(prefix, 0) is a starts-with test, so the prefix "2|NLLSF
// RUNNING - CYCLE=[1]" holds the line "2|NLLSF RUNNING - CYCLE=[1]" and anything longer that
// begins that way.
void GateWait(const std::wstring &line) {
  std::unique_lock<std::mutex> hold(gate.lock);
  if (!gate.armed || std::this_thread::get_id() == gate.test_thread || line.rfind(gate.prefix, 0) != 0) return;
  gate.armed = false;
  gate.held = true;
  // The wait ends when FitStatusGateOpen clears held, or after 60 seconds. Clearing held on the
  // next line means a timed-out wait does not leave FitStatusGateHeld reporting a waiter.
  gate.change.wait_for(hold, std::chrono::seconds(60), [] { return !gate.held; });
  gate.held = false;
}

// This is the hook installed as ShellGui.StatusText. Part 3 and text "NLLSF STOPPED" become
// "3|NLLSF STOPPED". The line is recorded before the gate check, so the test can see the very line
// that held the worker.
void CaptureStatus(int part, const TCHAR *text) {
  const std::wstring line = std::to_wstring(part) + L"|" + text;
  {
    // The status lock is released before GateWait, so a worker held at the gate never blocks the
    // test thread from reading FitStatusTexts.
    std::lock_guard<std::mutex> hold(status_lock);
    status_texts.push_back(line);
  }
  GateWait(line);
}

constexpr double kLn2 = 0.69314718055994530942;

// This polls about once a millisecond for up to 240000 rounds. It returns TRUE only if no run is
// active at the end.
BOOL WaitForRun(void) {
  for (int i = 0; i < 240000 && FitRunKind() != 0; i++) Sleep(1);
  return FitRunKind() == 0;
}

}  // namespace

// voigt takes a Gaussian sigma and a Lorentzian half width. The Gaussian FWHM g becomes sigma = g
// / (2·sqrt(2·ln 2)), about g / 2.3548, and the Lorentzian FWHM l becomes l / 2.
double RefVoigt(double d, double g, double l) { return voigt(d, g / (2.0 * std::sqrt(2.0 * kLn2)), l / 2.0); }

// Dividing by the profile's value at offset 0 makes RefLine(0, itn, g, l) equal itn.
double RefLine(double d, double itn, double g, double l) { return itn * RefVoigt(d, g, l) / RefVoigt(0.0, g, l); }

std::vector<std::wstring> FitStatusTexts(void) {
  std::lock_guard<std::mutex> hold(status_lock);
  return status_texts;
}

void FitStatusClear(void) {
  std::lock_guard<std::mutex> hold(status_lock);
  status_texts.clear();
}

// The arming thread is recorded as the test thread, so status lines the test itself causes are
// never held.
void FitStatusGateArm(const std::wstring &prefix) {
  std::lock_guard<std::mutex> hold(gate.lock);
  gate.prefix = prefix;
  gate.test_thread = std::this_thread::get_id();
  gate.armed = true;
}

BOOL FitStatusGateHeld(void) {
  std::lock_guard<std::mutex> hold(gate.lock);
  return gate.held;
}

// The flags are cleared under the lock and the waiters are notified afterwards. A held worker's
// wait predicate then sees held as false and resumes.
void FitStatusGateOpen(void) {
  {
    std::lock_guard<std::mutex> hold(gate.lock);
    gate.armed = false;
    gate.held = false;
  }
  gate.change.notify_all();
}

void FitResetRecords(void) {
  // The gate is opened first so that a held worker can go on. WaitForRun can then see its run end
  // before the records under it are overwritten.
  FitStatusGateOpen();
  WaitForRun();
  TestResetRecord(Lsf, kLsf0);
  TestResetRecord(Rdf, kRdf0);
  TestResetRecord(Sim, kSim0);
  Win = kWin0;
  Dsp = kDsp0;
  TestResetRecord(Cnl, kCnl0);
  TestResetRecord(Vib, kVib0);
  for (int p = 0; p < 30; p++) chi_sq_save[p] = chi_sq_del_save[p] = 0.0;
  TDM_Fit2Nrm = FALSE;
  DspScalar_Save = TDM_A = TDM_B = TDM_C = 0.0;
  FitLink = FITLINKDEF{};
  SimHooks = SIMHOOKS{};
  FitThreadSetCreator(nullptr);
  // A claim clears the set's abort request left by an earlier test.
  for (short s = 0; s < 9; s++)
    if (FitRunClaim(FIT_KIND_VOIGT, s)) FitRunRelease();
  ShellGui.StatusText = CaptureStatus;
  FitStatusClear();
}

// Each test line first adds an empty line to the set and then fills index i. Because this is a
// void function, a failed ASSERT_TRUE returns from it early. The first line's widths also become
// the set-wide widths.
void FitMakeSet(const std::vector<TestLine> &lines, BOOL idv) {
  const short s = kSet;
  Sim.FI_LS_IdvWidth_Stat[s] = idv;
  for (size_t i = 0; i < lines.size(); i++) {
    ASSERT_TRUE(SimFIAddDelLineVXS(TRUE, TRUE, s, &Sim, FALSE));
    Sim.FI_Sim_Erg[s][i] = lines[i].frq;
    Sim.FI_Sim_Itn[s][i] = lines[i].itn;
    if (idv) {
      Sim.FI_Gau_FWHM[s][i] = lines[i].gau;
      Sim.FI_Lor_FWHM[s][i] = lines[i].lor;
    }
  }
  if (!lines.empty()) {
    Sim.LS_Gau_FWHM[s] = lines[0].gau;
    Sim.LS_Lor_FWHM[s] = lines[0].lor;
  }
  Sim.Dsp_Intercept[s] = 0.0;
  Sim.Dsp_Assoc_Chn[s] = kChn;
  Sim.Dsp_Stat[s] = 1;
  // Fit arrays are allocated only after all lines exist.
  ASSERT_TRUE(VoigtNLLsfAlloc(1, 0, s));
}

// The name of kChn is pointed at Chan.dat only after the file is written. Point k lies at x0 +
// k·stp.
void FitWriteChannel(const std::vector<float> &values, double x0, double stp) {
  ASSERT_TRUE(ManBinFileWrite(L"Chan.dat", nullptr, values.data(), nullptr, ARRAY_FILE_FLOAT, 0, (LONG)values.size(),
                              FALSE, FALSE));
  TStrSet(Dsp.TFlnm[kChn], L"Chan.dat");
  Dsp.Fl_Sz[3][kChn] = (ULONG)values.size();
  Dsp.Init_FrqAbs = x0;
  Dsp.Frq_Stp[3] = stp;
  Dsp.Pts_Pxl[3] = 1.0;
}

// Reading stops at the first short read, so a trailing partial float is dropped. A missing file
// yields an empty vector.
std::vector<float> FitReadFloats(const std::string &name) {
  std::vector<float> out;
  FILE *fp = fopen(name.c_str(), "rb");
  if (fp == nullptr) return out;
  float v;
  while (fread(&v, 4, 1, fp) == 1) out.push_back(v);
  fclose(fp);
  return out;
}

// Sim_Set and ManOp_Stat are set before the fork. A FALSE result means a run was still active when
// WaitForRun gave up.
BOOL FitRunVoigt(short sim_set) {
  Lsf.Sim_Set = sim_set;
  Lsf.ManOp_Stat = 1;
  VoigtNLLsfThreadFork(nullptr);
  return WaitForRun();
}

BOOL FitRunRdf(short sim_set) {
  Lsf.Sim_Set = sim_set;
  Lsf.ManOp_Stat = 1;
  RdfNLLsfThreadFork(nullptr);
  return WaitForRun();
}
