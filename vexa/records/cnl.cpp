// Defaults of the calibration record: the values every run starts from.
#include "vexa/records/cnl.h"

#include "vexa/records/text_init.h"

namespace {

constexpr CNLDEF CnlInitial() {
  CNLDEF c{};
  RecTextInit(c.C_MkFlnm, L"AOMRampF");
  RecTextInit(c.C_PosFlnm, L"Mks");
  RecTextInit(c.C_Ascii_TFlnm, L"PLOT.dat");

  c.C_CutMinOnly_Stat = 1;

  c.C_Ave_Pts = 8;
  c.C_CutOff = 1.0;
  c.C_Cut_ValScalar = 1.0 / 3.0;
  c.C_Slope_Red = 0.1;
  c.C_Jump_Diff = 0.5;
  c.C_Child_Ascii_XScl = 1.0;
  c.C_Fl_Inc = 100;
  c.C_Pts_FSR = 5;
  c.mk_inc = 100.0;
  c.mk_start = 0.0;
  c.mk_end = 10000.0;

  RecTextInit(c.L_InFlnm, L"PmtF");
  RecTextInit(c.L_OutFlnm, L"PmtFl");
  c.L_Pts_FSR = 100;
  c.L_FSR = 250.0;
  c.L_Frq_Stp = 0.1;

  RecTextInit(c.N_InFlnm, L"PmtF");
  RecTextInit(c.N_OutFlnm, L"PmtFo");
  RecTextInit(c.N_NrmFlnm, L"UVPowPDF");
  c.N_Vm_Mult = 1.0f;
  c.N_LsfRejLv = 10.0;

  RecTextInit(c.S_Fit_SigFlnm, L"SG100F_AveISatn1Ave");
  RecTextInit(c.S_Fit_PowFlnm, L"BG100F_AveISatn1Ave");
  c.S_Fit_Alpha_Stat = 1;
  c.S_Fit_M_Stat = 1;
  c.S_Fit_B_Stat = 1;
  c.S_Fit_Alpha = 0.1;
  c.S_Fit_M = 1000.0;
  c.S_Fit_B = 100.0;
  RecTextInit(c.S_Cor_InFlnm, L"SG100F_AveI");
  RecTextInit(c.S_Cor_OutFlnm, L"SG100F_AveIL");
  c.S_Cor_Alpha = 0.1;
  c.S_Cor_M = 1000.0;
  c.S_Cor_B = 100.0;

  // Child plots: only the four curves of the last window set's TIME window
  // start with the bottom flag; every curve starts on the range -1..1; one
  // value spans 2.5e-12 in the TIME windows and 1e6 in FREQ and DATA windows.
  RecFill(c.C_Dsp_Bot_Stat[9][0], (BOOL)1);
  for (int w = 0; w < 10; ++w) {
    for (int k = 0; k < 3; ++k) {
      RecFill(c.C_Dsp_Y_Min[w][k], -1.0);
      RecFill(c.C_Dsp_Y_Max[w][k], 1.0);
      c.C_Dsp_Horz_Intv[w][k] = k == 0 ? 2.5e-12 : 1000000.0;
      c.C_Dsp_Y_Mult[w][k] = 1.0;
    }
  }
  return c;
}

} // namespace

constinit CNLDEF Cnl = CnlInitial();
