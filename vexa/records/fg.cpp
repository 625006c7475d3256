// Defaults of the exciton-model record: one vibration of basis size 5 with
// C = 0.5, b = 0.1 and Q+ / Q- frequencies of 100 cm-1 in every state, equal
// transition moments, absorption spectra of both electronic components.
#include "vexa/records/fg.h"

#include "vexa/records/text_init.h"

namespace {

constexpr FGDEF FgInitial() {
  FGDEF f{};
  f.Version_No = 2;
  RecTextInit(f.VersionOut_TStr, L"v2.0");
  RecTListInit(f.Major_Revision_TStr, {L"", L"v1", L"v2"});
  RecTextInit(f.Comment_TStr, L"NO COMMENT\n");
  RecTextInit(f.Input_TFlnm, L"FG.in");
  RecTextInit(f.Base_TFlnm, L"Fg");
  RecTextInit(f.Mat_TFlnm, L"Fg");
  RecTextInit(f.Txt_TFlnm, L"Fg");
  f.Err_Stat[0] = 1;

  RecFill(f.AESel_Stat, (BOOL)1);
  RecFill(f.SmpSel_Stat, (BOOL)1);
  RecFill(f.PmpSel_Stat, (BOOL)1);
  f.AESel_StatD = 1;
  f.SmpSel_StatD[0] = 1;
  f.PmpSel_StatD[0] = 1;
  RecFill(f.Mmp_TDM, 1.0);

  f.HO_Bssz[0] = 5;
  f.C_Prm[0] = 0.5;
  RecFill(f.b_Prm, 0.1);
  RecFill(f.Qp_Prm, 100.0);
  RecFill(f.Qm_Prm, 100.0);
  f.HO_BsszD[0] = 5;
  f.C_PrmD[0] = 0.5;
  RecFill(f.b_PrmD, 0.1);
  RecFill(f.Qp_PrmD, 100.0);
  RecFill(f.Qm_PrmD, 100.0);

  f.Smp1st_Ele[1] = 1;
  f.Erg_PrtSz = 1000;
  f.Eig_PrtSz = 1000;

  f.RunShell_Stat = 1;
  RecTListInit(f.Vib_Lbl_TList, {L"1", L"2", L"3", L"4", L"5", L"EOL"});
  RecTextInit(f.Vib_Lbl_TStr, L"1");
  RecTextInit(f.Chn_Lbl_TStr, L"A");
  return f;
}

}  // namespace

constinit FGDEF Fg = FgInitial();
