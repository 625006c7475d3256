// Defaults of the ten GA sets: identical in every set except the rotor-constant
// gene status, which sets 1 to 9 start with A, B, C of both states and the
// origin varied. The gene labels are built here from their stems: a
// ground-state label is the stem and a double quote, an excited-state label
// the stem and "'(D)", every label padded with blanks to eight characters.
#include "vexa/records/ga.h"

#include "vexa/records/text_init.h"

namespace {

// dst = stem + suffix, padded with blanks to eight characters.
constexpr void GeneLabel(TCHAR (&dst)[9], const TCHAR *stem, const TCHAR *suffix) {
  // n counts the characters written. Both copies stop at eight, so a longer stem and suffix are
  // cut and shorter ones are padded: "xFRQ(E)" with no suffix gets one blank, and "dK/2" with
  // "'(D)" fills all eight.
  size_t n = 0;
  for (const TCHAR *p = stem; *p && n < 8; p++) dst[n++] = *p;
  for (const TCHAR *p = suffix; *p && n < 8; p++) dst[n++] = *p;
  while (n < 8) dst[n++] = L' ';
  // The terminator goes in the ninth cell, so every label is a string of exactly eight characters.
  dst[8] = 0;
}

// Labels land at fixed indices: 0 to 14 are ground rotor constants, 15 to 29 their excited
// counterparts, 30 the origin, 31 and 32 DI, 33 to 38 the Euler angles, 39 to 50 the rest, and
// "EOL" sits at 51, which is GA_GENE_EOL.
constexpr void GeneLabels(TCHAR (&list)[52][9]) {
  // The order follows rotor-constant slots 0 to 14 of RC_Stat, so label k names slot k of the
  // ground state and label 15 + k names slot k of the excited state.
  const TCHAR *const rc[15] = {L"A",   L"B",  L"C",  L"PX",   L"PY",   L"PZ", L"PXPY", L"PXPZ",
                               L"PYPZ", L"DK", L"DJK", L"DJ", L"dK/2", L"dJ/1", L"PZ3"};
  int g = 0;
  for (const TCHAR *stem : rc) GeneLabel(list[g++], stem, L"\"");
  for (const TCHAR *stem : rc) GeneLabel(list[g++], stem, L"'(D)");
  GeneLabel(list[g++], L"ORI", L"");
  GeneLabel(list[g++], L"DI", L"\"");
  GeneLabel(list[g++], L"DI", L"'(D)");
  const TCHAR *const euler[3] = {L"PHI", L"THE", L"CHI"};
  for (const TCHAR *stem : euler) GeneLabel(list[g++], stem, L"\"");
  for (const TCHAR *stem : euler) GeneLabel(list[g++], stem, L"'(D)");
  const TCHAR *const rest[12] = {L"T1",     L"T2S",    L"T2WT",    L"A-BC", L"B-C", L"LORZ",
                                 L"GAUS",   L"SLP(E)", L"OFS(E)",  L"xFRQ(E)", L"xSIM", L"UNK"};
  for (const TCHAR *label : rest) GeneLabel(list[g++], label, L"");
  RecTextInit(list[g++], L"EOL");
  for (; g < 52; g++) RecTextInit(list[g], L"");
}

// Only the rotor-constant status depends on set: set 0 leaves it all zero, and any larger set
// varies A, B, C of both states and the origin.
constexpr GADEF GaInitial(int set) {
  GADEF a{};
  // Index 4 selects "v3.0", the last of the five versions.
  a.Version_No = 4;
  RecTListInit(a.Version_TStr, {L"1.0", L"v2.0", L"v2.1", L"v2.2", L"v3.0"});
  RecTextInit(a.Exe_Path, L"Mutra.exe");
  RecTextInit(a.Comment_TStr, L"NO COMMENT\n");
  RecTextInit(a.Input_TFlnm, L"Mutra.gai");
  RecTextInit(a.BaseOut_TFlnm, L"Mutra");
  RecTextInit(a.ExptData_TFlnm, L"Mutra_ExptData.dat");
  RecTextInit(a.InputNew_TFlnm, L"Mutra.gai");
  RecTextInit(a.NextInput_TFlnm, L"None.gai");
  RecTListInit(a.St_TStr, {L"GROUND", L"EXCITED"});
  RecTextInit(a.ScorePrm_TFlnm, L"Mutra_Score.gao");
  RecTextInit(a.Pop_TFlnm, L"Mutra_Pop.gap");
  RecTextInit(a.Update_TFlnm, L"Mutra_UpdatePrm.dat");

  a.Num_Gen = 500;
  a.Num_Sets = 1;
  a.Pop_Size = 300;
  a.Repl_Size = 150;
  a.Score_CCRadius = 30;
  a.ECyc_Update = 20;
  a.Cross_Prob = 1.0f;
  a.Mut_Prob = 0.025f;
  a.Score_Threshold = 10.0f;
  a.Score_Weight = 1.0f;
  a.Pop_Repl = 0.5f;

  GeneLabels(a.Gene_TList);
  // The selected gene starts as label 0, the ground-state A label padded to eight characters.
  RecTextInit(a.Gene_TStr, a.Gene_TList[0]);
  RecTListInit(a.Score_Func_TList, {L"XCOR", L"RMS", L"XCORM", L"AWG", L"EOL"});
  RecTextInit(a.Score_Func_TStr, L"XCOR");
  RecTListInit(a.Selector_TList,
               {L"UNIFORM", L"RANK", L"ROULETTE", L"TOURNAMENT", L"STOCHASTIC", L"DETERMINISTIC", L"EOL"});
  RecTextInit(a.Selector_TStr, L"TOURNAMENT");

  a.Dev_Stat = 1;
  a.WrtPrm_Stat = 1;
  a.WrtDiver_Stat = 1;

  a.J_Max = 35;
  a.DK_Order = 2;
  RecFill(a.NSpin_Wt, (LONG)1);
  a.Itn_Cut = 0.005;
  RecTListInit(a.Erg_Units_TList, {L"MHz", L"CM-1", L"EOL"});
  RecTextInit(a.Erg_Units_TStr, L"MHz");
  a.LS_NumLWs = 10;

  a.RTemp[0] = 1.0;
  a.TDM_Ang[0] = 1.0;

  if (set > 0) {
    for (int st = 0; st < 2; st++)
      for (int k = 0; k < 3; k++) a.RC_Stat[st][k] = 1;
    // Slot [1][15] is the origin gene; [0][15] stays 0 because it is not used.
    a.RC_Stat[1][15] = 1;
  }
  a.AReduction_Stat = 1;
  RecTextInit(a.Func_Name, L"None.gai");

  RecFill(a.HarmAmp_Hi, 1.0);
  RecFill(a.Filt_Lo, 0.1);
  RecFill(a.HarmPhase_Hi, 1.0);
  RecFill(a.Filt_Hi, 1.0);
  RecFill(a.Harm_Amp, 1.0);
  RecFill(a.Filt_Prm, 0.5);

  a.Dsp_X_Init = 1.0;
  a.Dsp_Y_Mult = 1.0;
  a.Dsp_PopDist_Stat = 1;
  RecTextInit(a.Chn_Lbl_TStr, L"A");
  return a;
}

}  // namespace

// constinit makes every set constant-initialised, so all ten hold their defaults before any code
// runs.
constinit GADEF Ga[GA_SETS] = {GaInitial(0), GaInitial(1), GaInitial(2), GaInitial(3), GaInitial(4),
                               GaInitial(5), GaInitial(6), GaInitial(7), GaInitial(8), GaInitial(9)};

// Only entry 0 is set, so with no population loaded the list starts with the end mark.
short Gene_Idx[GA_GENE_IDX_MAX + 1] = {GA_GENE_EOL};
