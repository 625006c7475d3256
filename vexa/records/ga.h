// The GA set record: everything the workstation knows about one genetic-
// algorithm fit run by the outside optimizer: its run parameters, the names of
// the files exchanged with it, and for every quantity the GA may fit (a gene)
// a status (1 varied, 0 fixed), a low and a high bound and a value. Ten sets
// are kept in Ga[10]: set 0 is the primary set the dialogs edit, sets 1 to 9
// are filled from a chain of GA input files.
//
// Index conventions: [2] is the state (0 ground, 1 excited); rotor-constant
// slots k of RC_Stat / RC_Prm / RC_Prm_Lo / RC_Prm_Hi are 0 A, 1 B, 2 C, 3 PX,
// 4 PY, 5 PZ, 6 PXPY, 7 PXPZ, 8 PYPZ, 9 DK, 10 DJK, 11 DJ, 12 dK, 13 dJ, 14 PZ3,
// and [1][15] is the origin gene ([0][15] is not used); the "AWG" genes are
// [channel 0-1][harmonic 0-4]. Gene i of Gene_TList (51 labels padded with
// blanks to eight characters, then "EOL") is the i-th gene of a "SIM" set in
// its file. Integer members are 32-bit LONG.
//
// Set 0's Input_TFlnm is kept in the working file and its Exe_Path in the
// back-end path file; everything else lives until the program ends. The GA
// update thread reads the sets while it runs, without a lock.
#pragma once

#include "platform/types.h"

#define GA_SETS 10

struct GADEF {
  // Versions and files.
  short Version_No;              // index into Version_TStr of the version the writer stamps
  TCHAR Version_TStr[5][16];     // the known GA input file versions
  TCHAR Exe_Path[500];           // optimizer program
  TCHAR Comment_TStr[500];       // comment of the set, with its line end
  TCHAR Input_TFlnm[200];        // this set's GA input file
  TCHAR BaseOut_TFlnm[200];      // base name of the optimizer's output files
  TCHAR ExptData_TFlnm[200];     // experimental data file handed to the optimizer
  TCHAR InputNew_TFlnm[200];     // second input-file name
  TCHAR NextInput_TFlnm[200];    // input file of the next set of the chain; "None.gai" = none
  TCHAR St_TStr[2][20];          // state words of the file's comment lines
  TCHAR ScorePrm_TFlnm[200];     // optimizer score file
  TCHAR Pop_TFlnm[200];          // optimizer population file
  TCHAR Update_TFlnm[200];       // optimizer run-time update file

  // Run parameters.
  LONG Num_Gen;                  // generations
  LONG Num_Sets;                 // set 0 only: sets read by the chain reader
  LONG Pop_Size;                 // population size
  LONG Repl_Size;                // population replacement size
  LONG Score_CCRadius;           // radius of correlation of the score function
  LONG ECyc_Update;              // approximate cycles before an exact calculation update
  float Cross_Prob;              // crossover probability
  float Mut_Prob;                // mutation probability
  float Score_Threshold;
  float Score_Weight;
  float Pop_Repl;                // replacement fraction ("1.0" files only)

  // Genes, score functions and selectors.
  TCHAR Gene_TList[52][9];       // gene labels, then "EOL"
  TCHAR Gene_TStr[9];            // gene selected for the population display
  short Gene_Tot;                // genes whose status is 1
  short Gene_Sel;                // index of the selected gene
  short Gene_Idx[53];            // gene index list of the set
  TCHAR Score_Func_TList[5][25]; // score functions, then "EOL"
  TCHAR Score_Func_TStr[25];     // selected score-function word
  TCHAR Selector_TList[7][25];   // parent selectors, then "EOL"
  TCHAR Selector_TStr[25];       // selected selector word
  short Score_Func_Sel;          // index into Score_Func_TList (0 to 3)
  short Selector_Sel;            // index into Selector_TList
  short Seed;                    // random seed

  // Run flags.
  BOOL Dev_Stat;
  BOOL DevInit_Stat;             // unused
  BOOL WrtPrm_Stat;
  BOOL WrtDiver_Stat;
  BOOL OneState_Stat;            // ground state only
  BOOL ExptDisk_Stat;
  BOOL Recalc_Stat;
  BOOL RestorePop_Stat;          // restore the old population; cleared after every read
  BOOL EndCalc_Stat;
  BOOL Silient_Stat;             // unused
  BOOL WtCoeffInit_Stat;         // unused
  BOOL WaitCalc_Stat;

  // Rotor calculation settings.
  LONG J_Max;
  LONG DK_Order;
  LONG NSpin_Wt[4];              // nuclear spin weights EE, EO, OO, OE
  short TDM_Method;              // transition moment as angles (0) or percentages (1)
  short TDM_Frame;               // transition-moment reference frame
  double Itn_Cut;                // intensity cut
  TCHAR Erg_Units_TList[3][25];  // energy units, then "EOL"
  TCHAR Erg_Units_TStr[25];      // selected unit word
  short Erg_Units;               // index of the selected unit
  short LS_NumLWs;               // line widths of the line shape

  // Genes of the experimental data: slope, offset, frequency scalar.
  BOOL Expt_Slope_Stat;
  BOOL Expt_OffSet_Stat;
  BOOL Expt_FrqScalar_Stat;
  double Expt_Slope_Lo;
  double Expt_Slope_Hi;
  double Expt_OffSet_Lo;
  double Expt_OffSet_Hi;
  double Expt_FrqScalar_Lo;
  double Expt_FrqScalar_Hi;
  double Expt_Slope;
  double Expt_OffSet;
  double Expt_FrqScalar;

  // Gene of the simulation scalar.
  BOOL Sim_Scalar_Stat;
  double Sim_Scalar_Lo;
  double Sim_Scalar_Hi;
  double Sim_Scalar;

  // Lorentzian and Gaussian width genes (full width at half maximum); in a
  // "SINE" set they hold the sine phase and damping.
  BOOL LS_Lor_Stat;
  BOOL LS_Gau_Stat;
  double LS_Lor_Lo;
  double LS_Lor_Hi;
  double LS_Gau_Lo;
  double LS_Gau_Hi;
  double LS_Gau_FWHM;
  double LS_Lor_FWHM;

  // Temperature and transition-moment genes.
  BOOL RTemp_Stat[2];
  BOOL RTemp_Wt_Stat;
  BOOL TDM_Ang_Stat[3];
  double RTemp_Lo[2];
  double RTemp_Wt_Lo;
  double TDM_Ang_Lo[3];
  double RTemp_Hi[2];
  double RTemp_Wt_Hi;
  double TDM_Ang_Hi[3];
  double RTemp[2];               // T1 in K and the scale TS (T2 = T1 x TS)
  double RTemp_Wt;               // weight of the T2 component
  double TDM_Ang[3];             // magnitude, A-BC angle, B-C angle (degrees)
  double TDM_Pc[3];              // transition moment as %A, %B, %C

  // Axis-reorientation (Euler) angle genes per state, degrees.
  BOOL AR_Phi_DC_Stat[2];
  BOOL AR_The_DC_Stat[2];
  BOOL AR_Chi_DC_Stat[2];
  double AR_Phi_DC_Lo[2];
  double AR_The_DC_Lo[2];
  double AR_Chi_DC_Lo[2];
  double AR_Phi_DC_Hi[2];
  double AR_The_DC_Hi[2];
  double AR_Chi_DC_Hi[2];
  double AR_Phi_DC[2];
  double AR_The_DC[2];
  double AR_Chi_DC[2];

  // Rotor-constant genes [state][slot]; state 1 holds excited-state deltas.
  BOOL RC_Stat[2][16];
  double RC_Prm[2][16];
  double RC_Prm_Lo[2][16];
  double RC_Prm_Hi[2][16];
  double Origin;                 // origin offset, added to the origin gene

  // Inertial-defect genes (ground, excited delta).
  BOOL DeltaI_Stat[2];
  BOOL BpCBmC_Stat;              // slots 1 and 2 hold B+C and B-C instead of B and C
  double DeltaI[2];
  double DeltaI_Hi[2];
  double DeltaI_Lo[2];
  BOOL AReduction_Stat;          // 0 none, 1 both states, 2 ground only, 3 excited only

  // Function sets: "LINE", "SINE" or "SIM" (set by the reader); the first two
  // genes of a "SINE" set are the sine period and amplitude.
  TCHAR Func_Name[200];
  BOOL Func1_Stat;
  BOOL Func2_Stat;
  double Func1_Lo;
  double Func1_Hi;
  double Func2_Lo;
  double Func2_Hi;
  double Func1;
  double Func2;

  // "AWG" genes: harmonic amplitude and phase per channel and harmonic, and a
  // filter per channel.
  BOOL HarmAmpDif_Stat;          // unused
  BOOL HarmPhaseDif_Stat;        // unused
  BOOL FiltDif_Stat;             // unused
  BOOL HarmAmp_Stat[2][5];
  BOOL HarmPhase_Stat[2][5];
  BOOL Filt_Stat[2];
  double HarmAmp_Lo[2][5];
  double HarmAmp_Hi[2][5];
  double Filt_Lo[2];
  double HarmPhase_Lo[2][5];
  double HarmPhase_Hi[2][5];
  double Filt_Hi[2];
  double Harm_Amp[2][5];
  double Harm_Phase[2][5];
  double Filt_Prm[2];

  // Population display.
  double Dsp_X_Init;             // X value of pixel column 0
  double Dsp_X_Stp;              // X step per pixel column
  double Dsp_X_Min;
  double Dsp_X_Max;
  double Dsp_Y_Mult;             // vertical scalar
  double *Pop_DPt;               // population values per gene, then the gene's range
  BOOL Dsp_Score_Stat;
  BOOL Dsp_Pop_Stat;
  BOOL Dsp_PopDist_Stat;
  BOOL GetAve_Stat;              // take the population means
  BOOL GetBest_Stat;             // unused
  BOOL AWGRun_Stat;              // unused
  TCHAR Chn_Lbl_TStr[5];         // channel label
  HWND Dialog_Hwnd;              // the GA dialog while it is open
};

extern GADEF Ga[GA_SETS];

// The gene list of the loaded population of Ga[0]: entries 0 to Gene_Tot - 1
// hold, in file order, the Gene_TList index of each gene, and the entry after
// the last holds GA_GENE_EOL. A population carries at most GA_GENE_IDX_MAX
// genes (several sets of a chain may repeat labels), so the end mark always
// fits. With no population loaded the list is {GA_GENE_EOL}. Filled by the
// population reader; read by the GA dialog and the population display.
#define GA_GENE_EOL 51
#define GA_GENE_IDX_MAX 520
extern short Gene_Idx[GA_GENE_IDX_MAX + 1];
