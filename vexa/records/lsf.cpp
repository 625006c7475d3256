// Defaults of the fit record and the shared fit globals: every start of the
// program begins from them.
#include "vexa/records/lsf.h"

#include "vexa/records/text_init.h"

namespace {

constexpr LSFDEF LsfInitial() {
  LSFDEF l{};
  RecTextInit(l.TFlnm, L"Tmp");
  for (int s = 0; s < 9; s++) {
    RecTextInit(l.Log_TFlnm[s], L"NLLsf.NLF");
    RecTextInit(l.UpdHT_Pres_TFlnm[s], L"Vaisala_Pa_Torr_floatC.dat");
    RecTextInit(l.UpdHT_Temp_TFlnm[s], L"Vaisala_Ta_deg_cel_floatC.dat");
    RecTextInit(l.UpdHT_Path_TFlnm[s], L"Shift100F");
  }

  l.Sim_Set = -1;
  l.Proc_Use = 1;
  RecFill(l.Nrm_Stat, (BOOL)1);
  l.BaseLineWrt_Stat = 1;
  l.FuncWrt_Stat = 1;

  // Intensity cut 0.01 for the lines of every HITRAN set, 0.001 for set C.
  for (int s = 0; s < 9; s++) {
    RecFill(l.UpdHT_ItnCut[s], 0.01f);
    l.UpdHT_ItnCut[s][2] = 0.001f;
  }
  RecFill(l.UpdHT_EOM_ItnScl, 0.015f);
  RecFill(l.UpdHT_PTPAve, (LONG)1);
  // No series file is open at start; -1 marks a closed descriptor, so that
  // nothing ever reads or closes descriptor 0 by mistake.
  RecFill(l.UpdHT_Pres_Fd, -1);
  RecFill(l.UpdHT_Temp_Fd, -1);
  RecFill(l.UpdHT_Path_Fd, -1);
  RecFill(l.UpdHT_Path_Scl, 1.49896229);
  // Group labels "A" to "I", then "A" to "I" again.
  for (int s = 0; s < 9; s++) {
    for (int g = 0; g < 18; g++) {
      l.UpdHT_GroupLbl_TList[s][g][0] = (char)('A' + g % 9);
      l.UpdHT_GroupLbl_TList[s][g][1] = 0;
    }
  }

  l.Tot_Cycs = 50;
  l.Seq_Sz = 123;
  l.Seg_Pts = 10000000;
  l.SeqCyc_Upd = 10;
  RecFill(l.Lines, (LONG)-1);

  RecFill(l.NumDev_HScl, 1.0f);
  RecFill(l.Sig_All, 1.0);
  return l;
}

}  // namespace

constinit LSFDEF Lsf = LsfInitial();

double chi_sq_save[30];
double chi_sq_del_save[30];
BOOL TDM_Fit2Nrm;
double DspScalar_Save;
double TDM_A;
double TDM_B;
double TDM_C;
LONG FuncPrnt_Intv;
