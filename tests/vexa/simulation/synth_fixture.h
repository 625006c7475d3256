// Simulation sets on a known frequency axis for the synthesis tests: the
// records start from their defaults in every test, sets are built from plain
// tables of lines, and message boxes and status texts are recorded.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/thread.h"
#include "support/sim_arrays.h"
#include "support/sim_read_lock.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/quad.h"
#include "vexa/records/rdf.h"
#include "vexa/records/sim.h"
#include "vexa/records/vib.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simulation/synthesis.h"

// Raw step of the axis: 1000 + p / 64 at raw point p (every grid frequency
// exact in binary); views of 100, 10, 4 and 1 raw points per view point.
constexpr double kInit = 1000.0;
constexpr double kRawStep = 1.0 / 64.0;
constexpr double kPtsPxl[4] = {100.0, 10.0, 4.0, 1.0};

// Frequency of point k of a window of view v starting at raw point init.
inline double PointFrq(short v, LONG init, LONG k) { return kInit + (init / kPtsPxl[v] + k) * kPtsPxl[v] * kRawStep; }

// The records as the program starts (they are constant-initialised, so these
// copies are taken before any test changes them).
inline const SIMDEF kSim0 = Sim;
inline const DSPDEF kDsp0 = Dsp;
inline const WINDEF kWin0 = Win;
inline const LSFDEF kLsf0 = Lsf;
inline const QUADDEF kQuad0 = Quad;
inline const RDFDEF kRdf0 = Rdf;
inline const CNLDEF kCnl0 = Cnl;
inline const VIBDEF kVib0 = Vib;

struct SynthLine {
  double frq;
  float itn;
  char band;
  double exp_frq = 0.0;  // assigned frequency, 0 = unassigned
};

class SynthFixture : public ::testing::Test {
 protected:
  static inline std::vector<std::wstring> boxes;
  static inline std::vector<std::wstring> status;
  static inline int box_answer = IDOK;

  static int RecordBox(HWND, const TCHAR *text, const TCHAR *caption, UINT type) {
    boxes.push_back(std::wstring(caption) + L"|" + text);
    return (type & MB_BUTTONMASK) == MB_OK ? IDOK : box_answer;
  }
  static void RecordStatus(int part, const TCHAR *text) {
    status.push_back(std::to_wstring(part) + L"|" + text);
  }

  void SetUp() override {
    static bool ready = false;
    if (!ready) {
      InitializeCriticalSection(&SimPlot_lpCritSect);
      TestSimReadLock();  // made once, whichever fixture of the program asks first
      ready = true;
    }
    Sim = kSim0;
    Dsp = kDsp0;
    Win = kWin0;
    Lsf = kLsf0;
    Quad = kQuad0;
    Rdf = kRdf0;
    Cnl = kCnl0;
    Vib = kVib0;
    SimSynthLink = SIMSYNTHLINKDEF{};
    Dsp.Init_FrqAbs = kInit;
    Dsp.Pts_FSR = 64;
    Dsp.Fsr = 1.0;
    for (int v = 0; v < 4; v++) {
      Dsp.Pts_Pxl[v] = kPtsPxl[v];
      Dsp.Frq_Stp[v] = kPtsPxl[v] * kRawStep;
    }
    Win.X_Data_Sz = 1000;
    Win.Y_Data_Sz = 400;
    Win.Y_Scr_Top = 0;
    Win.Y_Scr_Bot = 400;
    boxes.clear();
    status.clear();
    box_answer = IDOK;
    SetMessageBoxHandler(RecordBox);
    saved_status_ = ShellGui.StatusText;
    ShellGui.StatusText = RecordStatus;
  }
  void TearDown() override {
    for (short s = 0; s < SIM_SETS; s++) FreeSet(s);
    SetMessageBoxHandler(nullptr);
    ShellGui.StatusText = saved_status_;
    SimSynthLink = SIMSYNTHLINKDEF{};
    TypedArraySetFailLimit(0);
  }

  static void FreeSet(short s) {
    TestSimFreeSet(s);
    FFree1Dim(&Sim.FI_Gau_FWHM[s]);
    FFree1Dim(&Sim.FI_Lor_FWHM[s]);
    LFree1Dim(&Quad.QN_List[s]);
  }

  // Set s holds the lines in order; quantum numbers J' = i, Ka' = i % 3.
  static void BuildSet(short s, const std::vector<SynthLine> &lines) {
    FreeSet(s);
    const LONG n = (LONG)lines.size();
    wcscpy(Sim.Dsp_TFlnm[s], L"Synth");
    for (LONG i = 0; i < n; i++) ASSERT_TRUE(SimFIAddDelLineVXS(TRUE, TRUE, s, &Sim, FALSE));
    for (LONG i = 0; i < n; i++) {
      Sim.FI_Sim_Erg[s][i] = lines[i].frq;
      Sim.FI_Sim_Itn[s][i] = lines[i].itn;
      Sim.FI_Exp_Erg[s][i] = lines[i].exp_frq;
      Sim.FI_BT_Lbl[s][i] = lines[i].band;
      Sim.FI_AreaPeak_FAry[s][0][i] = Sim.FI_AreaPeak_FAry[s][1][i] = 0.0f;
      short *q = Sim.FI_Jkk_Lbl[s] + 6 * i;
      q[0] = (short)i;
      q[1] = (short)(i % 3);
      q[2] = 0;
      q[3] = (short)(i - 1 + i % 2);
      q[4] = q[5] = 0;
    }
  }
  static void IndividualWidths(short s, const std::vector<float> &gau, const std::vector<float> &lor) {
    FAlloc1Dim(&Sim.FI_Gau_FWHM[s], (LONG)gau.size());
    FAlloc1Dim(&Sim.FI_Lor_FWHM[s], (LONG)lor.size());
    for (size_t i = 0; i < gau.size(); i++) {
      Sim.FI_Gau_FWHM[s][i] = gau[i];
      Sim.FI_Lor_FWHM[s][i] = lor[i];
    }
    Sim.FI_LS_IdvWidth_Stat[s] = TRUE;
  }

  // One synthesis into out (resized to sz).
  static BOOL Run(short s, short view, LONG init, LONG sz, std::vector<float> &out, short paint_id = 0,
                  const SIMPAINTER *painter = nullptr, BOOL sine_stat = TRUE) {
    out.assign((size_t)sz, -1.0f);
    SIMSYNTHCALL call{};
    call.paint_id = paint_id;
    call.sim_set = s;
    call.win_view = view;
    call.init_xdsp = init;
    call.x_data_sz = sz;
    call.sine_stat = sine_stat;
    call.target = SIM_TARGET_MAIN;
    call.buf = out.data();
    call.painter = painter;
    return SimFISynthesize(&call);
  }

  static bool HasBox(const std::wstring &part) {
    for (const std::wstring &b : boxes)
      if (b.find(part) != std::wstring::npos) return true;
    return false;
  }
  static bool HasStatus(const std::wstring &part) {
    for (const std::wstring &t : status)
      if (t.find(part) != std::wstring::npos) return true;
    return false;
  }

 private:
  void (*saved_status_)(int, const TCHAR *) = nullptr;
};
