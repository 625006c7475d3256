// The real main window with the display's painter and the real synthesis,
// for the simulation control panel and the per-set dialogs: the panel and the
// synthesis dialogs are this subsystem's own rows of the dialog table, other
// rows are stand-ins that record their calls, and every dialog made by a test
// is gone after it.
#pragma once

#include <string>
#include <vector>

#include "tests/vexa/display/gui/plot_fixture.h"
#include "vexa/resources/dialog_fields.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simulation/gui/simulation_gui.h"
#include "vexa/simulation/set_dialogs.h"
#include "vexa/simulation/synthesis.h"

// A creator of another subsystem: remembers its calls and answers with the
// requested state.
struct StandInCall {
  int no;
  short set;
  BOOL show;
};
inline std::vector<StandInCall> &StandInCalls() {
  static std::vector<StandInCall> calls;
  return calls;
}
template <int No>
BOOL StandInDialog(short s, BOOL show, HWND) {
  StandInCalls().push_back({No, s, show});
  return show;
}

class SimGuiTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    static bool locks = false;
    if (!locks) {
      InitializeCriticalSection(&SimPlot_lpCritSect);
      InitializeCriticalSection(&SimRead_lpCritSect);
      locks = true;
    }
    DisplayLink.SimFIPlot = SimFIPlot;
    ShellLink.SimControlDialog = SimControlDialog;
    SimDialogLink = SIMDIALOGLINKDEF{};
    SimDialogLink.SimScalarOffSetDialog = SimScalarOffSetDialog;
    SimDialogLink.SimFuncSineDialog = SimFuncSineDialog;
    SimDialogLink.SimChebyPrmDialog = SimChebyPrmDialog;
    SimDialogLink.SimLineShapeDialog = SimLineShapeDialog;
    DisplayLink.SimScalarOffSetDialog = SimScalarOffSetDialog;
    DisplayLink.SimFuncSineDialog = SimFuncSineDialog;
    DisplayLink.SimLineShapeDialog = SimLineShapeDialog;
    StandInCalls().clear();
  }
  void TearDown() override {
    for (short s = 0; s < 9; s++) {
      SimScalarOffSetDialog(s, FALSE, Win.Parent_Hwnd);
      SimFuncSineDialog(s, FALSE, Win.Parent_Hwnd);
      SimChebyPrmDialog(s, FALSE, Win.Parent_Hwnd);
      SimLineShapeDialog(s, FALSE, Win.Parent_Hwnd);
      for (HWND *h : {&Sim.SOS_TrackBar_Hwnd[s], &Sim.Sine_TrackBar_Hwnd[s], &Sim.Cheby_TrackBar_Hwnd[s],
                      &Sim.LS_TrackBar_Hwnd[s]}) {
        if (*h != nullptr && IsWindow(*h)) DestroyWindow(*h);
        *h = nullptr;
      }
    }
    SimControlDialog(FALSE, Win.Parent_Hwnd);
    if (Sim.Control_Hwnd != nullptr && IsWindow(Sim.Control_Hwnd)) DestroyWindow(Sim.Control_Hwnd);
    Sim.Control_Hwnd = nullptr;
    SimDialogLink = SIMDIALOGLINKDEF{};
    PlotTest::TearDown();
  }

  // An axis of one raw point per column: 1000 + p / 100 at raw point p.
  static void Axis() {
    Dsp.Init_FrqAbs = 1000.0;
    Dsp.Pts_FSR = 100;
    Dsp.Fsr = 1.0;
    for (int v = 0; v < 4; v++) Dsp.Frq_Stp[v] = Dsp.Pts_Pxl[v] * 0.01;
  }

  static HWND OpenPanel() {
    Sim.Control_Stat = SimControlDialog(TRUE, Win.Parent_Hwnd);
    TestPump();
    return Sim.Control_Hwnd;
  }
  static std::wstring Text(HWND dlg, int id) {
    TCHAR buf[600] = {};
    GetDlgItemText(dlg, id, buf, 600);
    return buf;
  }
  static bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
  static std::vector<TestBoxRecord> Boxes() { return TestBoxResponderRecords(); }
  static bool HasBox(const std::wstring &caption, const std::wstring &text) {
    for (const TestBoxRecord &b : TestBoxResponderRecords())
      if (b.caption == caption && b.text == text) return true;
    return false;
  }
};
