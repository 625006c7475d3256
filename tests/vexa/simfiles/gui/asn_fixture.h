// The real main window, keys, synthesis and simulation panel with the
// assignment dialogs connected as the program connects them, over one channel
// of 1000 raw points on the axis 1000 + p / 100 (one raw point per plot
// column). Every dialog a test made is gone after it.
#pragma once

#include <string>
#include <vector>

#include "tests/vexa/simulation/gui/sim_gui_fixture.h"
#include "vexa/models/quad_asn.h"
#include "vexa/models/quad_calc.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/simfiles/asn_list.h"
#include "vexa/simfiles/comb_diff.h"
#include "vexa/simfiles/gui/assignment_dialogs.h"
#include "vexa/simfiles/line_edits.h"
#include "vexa/simulation/line_intensity.h"

// One line of a hand-made set: frequency, stored intensity, J' Ka' Kc' J" Ka" Kc",
// band letter, observed frequency (0: unassigned).
struct AsnLine {
  double frq;
  float itn;
  short qn[6];
  char band = 'A';
  double exp = 0.0;
};

class AsnTest : public SimGuiTest {
 protected:
  void SetUp() override {
    SimGuiTest::SetUp();
    SimDialogLink.JkkQNDialog = JkkQNDialog;
    SimDialogLink.JkkCombDiffDialog = JkkCombDiffDialog;
    SimDialogLink.Quad1stQNDialog = Quad1stQNDialog;
    SimDialogLink.JkkFilterDialog = JkkFilterDialog;
    SimDialogLink.ResidualDialog = ResidualDialog;
    SimHooks.JkkQNDialog = JkkQNDialog;
    SimHooks.SimFIItnCalc = SimFIItnCalc;
    ShellLink.Quad1stQNDialog = Quad1stQNDialog;
    DisplayLink.JkkCombDiffDialog = JkkCombDiffDialog;
    DisplayLink.ResidualDialog = ResidualDialog;
    DisplayLink.QuadMakeAsn = [](short s, short add, LONG q, LONG l) { return QuadMakeAsn(s, add, q, l, &Quad); };
    SimSynthLink.QuadCalc = QuadCalc;
    SimSynthLink.QuadGetAsn = QuadGetAsn;
    WriteChannel("a.bin", std::vector<float>(1000, 0.0f));
    Show(0, L"a.bin", 1.0, 0.0, 2);
    Axis();
    Win.X_Data_Init = 0;
    Win.CW_X_Width = 10;
  }
  void TearDown() override {
    for (short s = 0; s < 9; s++) {
      JkkQNDialog(s, FALSE, Win.Parent_Hwnd);
      JkkCombDiffDialog(s, FALSE, Win.Parent_Hwnd);
      Quad1stQNDialog(s, FALSE, Win.Parent_Hwnd);
      JkkFilterDialog(s, FALSE, Win.Parent_Hwnd);
      ResidualDialog(s, FALSE, Win.Parent_Hwnd);
      for (HWND *h : {&Sim.Jkk_QN_Hwnd[s], &Sim.CD_Hwnd[s], &Sim.QC1st_QN_Hwnd[s], &Sim.Jkk_Filter_Hwnd[s],
                      &Sim.Res_Hwnd[s]}) {
        if (*h != nullptr && IsWindow(*h)) DestroyWindow(*h);
        *h = nullptr;
      }
      LFree1Dim(&Sim.FI_QN_List_Ary[s]);
      Sim.FI_QN_List_1DSz_Old[s] = Sim.FI_QN_List_Tot[s] = 0;
      CombDiffFixFree(s);
      for (int k = 0; k < 3; k++) LFree1Dim(&Sim.FI_CD_List_Ary[s][k]);
      LFree1Dim(&Quad.QN_List[s]);
      Quad.QN_List_Tot[s] = 0;
      Quad.Asn_Lns[s] = 0;
      DFree1Dim(&Quad.Asn_TList[s]);
    }
    SimHooks = SIMHOOKS{};
    SimSynthLink = SIMSYNTHLINKDEF{};
    SimGuiTest::TearDown();
  }

  // Set s from hand-made lines, displayed over channel 0.
  static void MakeLines(short s, const std::vector<AsnLine> &lines) {
    std::vector<double> f;
    for (const AsnLine &l : lines) f.push_back(l.frq);
    MakeSet(s, f);
    for (size_t i = 0; i < lines.size(); i++) {
      Sim.FI_Sim_Itn[s][i] = lines[i].itn;
      Sim.FI_BT_Lbl[s][i] = lines[i].band;
      Sim.FI_Exp_Erg[s][i] = lines[i].exp;
      for (int q = 0; q < 6; q++) Sim.FI_Jkk_Lbl[s][6 * i + q] = lines[i].qn[q];
    }
    SimFIAsnCalc(s, FALSE, FALSE);
    Sim.FI_AsnMod_Stat[s] = Sim.FI_VXSMod_Stat[s] = 0;
    Sim.Dsp_Assoc_Chn[s] = 0;
    Sim.Dsp_Stat[s] = 1;
    Sim.Act_ChnNo = s;
  }

  // The plot column of frequency f.
  static LONG Column(double f) { return AbsFrq2ScreenPos(Win.X_View, Win.X_Data_Init, f); }
  // The cursor at frequency f, then "j" typed in the main plot and the paints that follow.
  static void SearchAt(double f) {
    Win.X_Cursor = Column(f);
    SendMessage(Win.Parent_Hwnd, WM_CHAR, (WPARAM)L'j', 0);
    Paint();
  }
  // The JKK QN dialog of set s wanted, shown by the paint after a search at f.
  static HWND OpenJkk(short s, double f) {
    Sim.Jkk_QN_Stat[s] = 1;
    SearchAt(f);
    return Sim.Jkk_QN_Hwnd[s];
  }
  static double CursorFrequency() { return ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, Win.X_Cursor); }
  // The lines of the candidate list, in list order.
  static std::vector<LONG> Candidates(short s) {
    std::vector<LONG> v;
    for (LONG k = 0; k < Sim.FI_QN_List_Tot[s]; k++) v.push_back(Sim.FI_QN_List_Ary[s][k]);
    return v;
  }
  // A picture of the dialog in the build folder, to be looked at.
  static void SavePng(HWND dlg, const std::string &name) {
    EXPECT_TRUE(TestSaveWindowPng(dlg, PlatformFromUtf8(std::string(VEXA_TEST_OUT "/") + name + ".png")));
  }
};
