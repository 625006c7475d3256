// The simulation record: the nine simulation sets A to I (index 0 to 8), each one
// line list with everything that decides how it is shown, scaled, baselined,
// shaped, filtered, assigned and fitted. Nearly every member is an array over the
// sets; a few are single values shared by all sets. The record starts with the
// defaults of sim.cpp; the line arrays (pointer members) are made, resized and
// freed only through the typed allocation routines and are null when empty.
#pragma once

#include "platform/thread.h"
#include "platform/types.h"

// Rotor constants per state, in the order A, B, C, PX, PY, PZ, PXPY, PXPZ, PYPZ,
// DK, DJK, DJ, dK, dJ, PZ3, PX3, PY3, PZ2PX, PZ2PY, PX2PZ, PY2PZ, PZ5, ORI.
#define SIM_SETS 9
#define SIM_RC_NO 23
#define SIM_VIEWS 4
#define HT_TIP_MOLS 25
#define HT_TIP_ISOS 20

struct SIMDEF {
  // Identity, files and modification state.
  TCHAR Version_TStr[9][16];  // version text of the set's file as read; "VIB" for a set built by hand
  TCHAR SimType_TStr[9][50];  // type text: rotor program and version, "HITRAN", import kind
  TCHAR Dsp_TFlnm[9][200];    // base name of the set's ".VXS" file; "NoName" = no file
  TCHAR Asn_TFlnm[9][200];    // assignment file of the set
  TCHAR Chn_Lbl_TList[10][5]; // set labels "A" to "I", then "EOL"
  short Act_ChnNo;            // set on which the plot keys act
  short Set_Ofs;              // set shown in the left column of the control dialog
  BOOL Busy_Stat[9];          // 1 while the set is being loaded
  BOOL FI_GlobalUpdate_Stat;  // ask about modified sets before the working file is saved
  BOOL FI_VXSMod_Stat[9];     // the set differs from its file
  BOOL FI_AsnMod_Stat[9];     // the set's assignments changed since last written
  BOOL VXS_Edit_Stat[9];      // lines may be added and deleted by hand
  TCHAR FI_AsnFlnm[200];
  TCHAR FI_BinFlnm[200];
  TCHAR Res_BinFlnm[200];
  TCHAR PowNrm_TFlnm[200];

  // Display, scaling and colour.
  BOOL Dsp_Stat[9];
  BOOL Sum_Stat[9];
  BOOL Lbl_Stat;
  BOOL Lbl_Asn_Stat;
  short Dsp_Assoc_Chn[9];     // associated experimental channel, 9 = none
  double Dsp_Scalar[9];
  double Dsp_OffSet[9];
  BOOL Dsp_FixOffSet_Stat[9];
  double Dsp_Slope[9];
  double Dsp_Intercept[9];
  LONG Dsp_Flsz[9];
  double FI_Scalar[9];        // drawn at frequency x FI_Scalar + FI_Shift_New + FI_Truncate
  BOOL FI_Shift_Stat[9];
  double FI_Shift_Old[9];
  double FI_Shift_New[9];
  double FI_Truncate[9];
  short Color_No[9];
  unsigned short RGB[11][3];
  HPEN Pen_Colors[11];
  HBRUSH Brush_Colors[11];

  // Sine, chirp, power-normalisation and Chebyshev baselines.
  short Sine_Set[9];
  TCHAR Sine_TList[3][5];
  BOOL Sine_PhaseRel_Stat[9];
  double Dsp_SineAmp[9][2];
  double Dsp_SinePeriod_Beg[9][2];
  double Dsp_SinePhase[9][2];
  double Dsp_SineDamp[9];
  double Dsp_SineChirp_Time[9];
  double Dsp_SinePeriod_End[9];
  double Dsp_ChirpRate[10];
  double Dsp_ChirpDelay[10];
  double Chirp_Range[10][2][2];
  BOOL Dsp_SineOfs_Stat[9];
  BOOL Sine_ChildFFT_Stat;
  double Sine_Range[9][2][6];
  double SOS_Range[9][2][3];
  BOOL PowNrm_Stat[9];
  double PowNrm_Mult;
  BOOL Cheby_DefStat[9];
  short Cheby_Chn[9];
  LONG Cheby_FlSz[9];
  LONG Cheby_Order[9];
  LONG Cheby_Sections[9];
  float *Cheby_DataAry;
  double **Cheby_Coef[9];

  // Old population and line-database files.
  TCHAR Pop_DB_TFlnm[9][200];
  TCHAR Pop_Lbl_TFlnm[9][200];
  TCHAR Pop_Lbl_TStr[9][200];
  TCHAR Pop_Cal_TFlnm[9][200];
  TCHAR Pop_DataBase_TFlnm[200];
  TCHAR Pop_IntgInt_TFlnm[200];
  TCHAR Pop_PmpPow_TFlnm[200];
  TCHAR Pop_PhsPow_TFlnm[200];
  TCHAR Pop_PrbPow_TFlnm[200];
  double Pop_PmpPow_Mult;
  double Pop_PhsPow_Mult;
  double Pop_PrbPow_Mult;
  float Pop_Pmp_Pow;
  float Pop_Phs_Pow;
  LONG Pop_DB_Lines[9];

  // Line arrays and counts.
  LONG FI_Lines[9];           // number of lines n; 0 = empty set
  LONG FI_AsnLns[9];          // assigned lines (observed frequency != 0)
  float FI_OmC[9];            // rms calc - obs over the assigned lines
  LONG FI_Erg_Sz[9];          // elements of each level-energy array
  double *FI_Sim_Erg[9];      // calculated frequency, n
  double *FI_Exp_Erg[9];      // observed frequency, n; 0 = unassigned
  float *FI_Exp_Unc[9];       // its uncertainty, n
  float *FI_Sim_Itn[9];       // calculated intensity, n
  double *FI_Sim_ItnSave[9];  // intensities as the set held them when a fit took them as unity scalars
                              // (HtLineStrength: a HITRAN set's exact strengths); NaN: none saved
  LONG FI_Sim_ItnSave_Sz[9];  // lines FI_Sim_ItnSave holds
  float *FI_ABC_RealAmp[9];   // 3n
  float *FI_ABC_ImagAmp[9];   // 3n
  char *FI_BT_Lbl[9];         // band letter, n
  short *FI_Jkk_Lbl[9];       // J' Ka' Kc' J" Ka" Kc", 6n
  float *FI_FM_Lbl[9];        // upper and lower F or M, 2n
  double *FI_Dev[9];          // derivatives, Dvs_No per line
  double *FI_HamErg_Vector[9][2]; // level energies, FI_Erg_Sz each
  LONG *FI_Erg_Idx[9][2];     // level index of each line, n each
  double *FI_CovMat[9];       // covariance matrix, FI_CovSz
  LONG FI_CovSz[9];
  float *FI_Gau_FWHM[9];      // n
  float *FI_Lor_FWHM[9];      // n
  BOOL *FI_LS_VarStat[9];     // 5n
  float *FI_LS_StdDev[9];     // 5n
  LONG FI_LS_StdDev_1DSz_Old[9];
  float **FI_AreaPeak_FAry[9]; // [0] area, [1] peak, n each
  BOOL FI_AreaPeak_Stat[9];
  LONG *FI_SortIdx[9];        // index table of the last sort
  float *HT_Air_Gamma[9];
  float *HT_Self_Gamma[9];
  float *HT_Air_Delta[9];
  float *HT_Temp_Gamma[9];
  short *HT_Mol_Lbl[9];       // molecule and isotopologue (vexa/simfiles/ht_records.h)
  double *HT_Itn296[9];       // exact 296 K strength of each line; FI_Sim_Itn rounds it
  double *FI_Sim_HTFrq[9];
  float *FI_Sim_HTItn[9];

  // Rotor constants and content flags taken from the file header.
  double FI_Prm[9][2][23];
  double FI_SD[9][2][23];     // non-zero marks a fitted constant
  BOOL FI_DevStat[9][2][23];
  LONG FI_Dvs_No[2][9];       // per state and set: flagged constants
  short Fit_State[9];
  BOOL OneState_Stat[9];
  BOOL Dvs_Stat[9];
  BOOL RTemp_Global_Stat[9];
  BOOL TDM_Global_Stat[9];
  BOOL FI_Amp_Stat[9];
  BOOL FI_Imag_Stat[9];
  BOOL FI_FM_Stat[9];
  BOOL FI_LS_IdvWidth_Stat[9];
  BOOL FI_LS_NLLsf_Stat[9];
  LONG DM_Global_Stat[9];
  double DM_db[9][2][3];
  double DM_Field[9];
  LONG Quad_Global_Stat[9];
  BOOL FI_TDM_Nrm_Stat[9];
  double FI_TDM_Pc[9][3];
  double FI_T2Erg_Factor[9];
  double FI_RTemp[9][4];      // T1, T2, weight of T2, T2/T1
  LONG FI_NSpin_Wt[9][4];

  // Assignment, search and quantum-number lists.
  float FI_Std_Unc[9];
  BOOL FI_AutoCtr_Stat;
  BOOL FI_Jkk_Update_Stat;
  BOOL FI_Jkk_Search_Stat[9];
  LONG FI_QN_Beg[9];
  LONG FI_QN_End[9];
  LONG FI_QN_Sel[9];
  BOOL FI_QN_Sel_Stat[9];
  LONG FI_QN_ScrX;
  LONG FI_Idx_Beg[9];
  LONG FI_Idx_End[9];
  BOOL FI_QN_ItnOrder_Stat[9];
  BOOL FI_OmC_Stat[9];
  BOOL FI_AsnList_Stat[9];
  LONG *FI_QN_List_Ary[9];
  LONG FI_QN_List_Sz[9];
  LONG FI_QN_List_1DSz_Old[9];
  LONG FI_QN_List_Tot[9];
  LONG FI_QN_List_Beg[9];
  LONG FI_QN_List_Sel[9];
  LONG AsnList_LastLn[9];
  BOOL FI_QN_Match_Stat[9];
  TCHAR FI_QN_Match_TList[8][10];
  short FI_QN_Match[9];
  LONG FI_QN_Value[9];
  BOOL FI_DJ_Match_Stat[9];
  TCHAR FI_DJ_Match_TList[5][10];
  short FI_DJ_Match[9];
  BOOL FI_QN_Flag[9];

  // Line shapes.
  BOOL LS_DblPrec;
  short LS_Func_Sel[9];
  TCHAR LS_Func_TList[4][25];
  double LS_Gau_FWHM[9];
  double LS_Lor_FWHM[9];
  double LS_Gau_Range[9][2];
  double LS_Lor_Range[9][2];
  BOOL LS_NumLWs_Stat[9];
  short LS_NumLWs[9];
  float LS_FrqLWs[9];
  BOOL LS_Nrm_Stat[9];
  float LS_Temper[9];
  BOOL LS_VarStat[9][5];
  float LS_StdDev[9][5];
  float LS_AreaPeak_FVal[9][2];
  short *LS_SAry[9][4];
  float *LS_Lo_FAry[9][4];
  float *LS_Hi_FAry[9][4];
  double *LS_Lo_DAry[9][4];
  double *LS_Hi_DAry[9][4];
  LONG LS_SAry_1DSz_Old[9][4];
  LONG LS_LoHi_FAry_1DSz_Old[9][4];
  LONG LS_LoHi_DAry_1DSz_Old[9][4];
  LONG LS_SearchPts[9][4];
  LONG LS_SearchPts_Old[9][4];
  LONG LS_SPts[9][4];
  LONG LS_FPts[9][4];
  double LS_Frq_Stp[9][4];
  BOOL FI_LS_MtnAve_Stat[9];
  LONG FI_LS_MtnAve_Tot[9];
  double FI_LS_MtnAve_AirPresLo[9];
  double FI_LS_MtnAve_AirPresHi[9];
  double FI_LS_MtnAve_AirTempLo[9];
  double FI_LS_MtnAve_AirTempHi[9];
  double FI_LS_MtnAve_AirPresStp[9][10];
  double FI_LS_MtnAve_AirTempStp[9][10];

  // HITRAN conditions and partition sums.
  BOOL HT_Global_Stat[9];
  BOOL HT_MHz_Stat[9];
  LONG HT_Lines[9];
  LONG HT_SelfFixLines[9];
  short HT_Tip_MolNum[9];
  short HT_Tip_IsoNum[9];
  BOOL HT_Tip_Stat[9];
  double HT_Tip_QT[9];
  double HT_Tip_QTRef[9][20];
  BOOL HT_Trans_Stat[9];
  BOOL HT_OD_Stat[9];
  BOOL HT_Doppler_Stat[9];
  BOOL HT_Torr_Stat[9];
  BOOL HT_PPM_Stat[9];
  BOOL HT_HiFrqCut_Stat[9];
  double HT_HiFrqCut[9];
  double HT_Self_Pres[9];
  double HT_Air_Pres[9];
  double HT_Pres_PPM[9];
  double HT_Air_Temp[9];
  double HT_PathLength[9];
  double HT_NoDensity[9];
  double HT_MolMass[9];
  double HT_SelfScalar[9];
  double HT_Self_Pres_Range[9][2];
  double HT_Air_Pres_Range[9][2];
  double HT_Air_Temp_Range[9][2];
  TCHAR HT_Tip_MolNm[25][20][20];  // isotopologue names per molecule (index molecule - 1)
  TCHAR HT_Tip_MolStr[25][20][5];  // isotopologue codes
  short HT_Tip_IsoTot[25];
  double HT_Tip_IsoMass[25][20];

  // Residuals.
  BOOL Res_Bin_WtStat[9];
  BOOL Res_1Mom_Stat[9];
  BOOL Res_2Mom_Stat[9];
  BOOL Res_1MomAve_Stat[9];
  BOOL Res_2MomAve_Stat[9];
  double Res_Mult[9];
  double Res_OffSet[9];
  double Res_1Mom[9];
  double Res_2Mom[9];

  // Per-set dialogs and trackbars: wanted shown state and window.
  BOOL Jkk_QN_Stat[9];
  HWND Jkk_QN_Hwnd[9];
  BOOL QC1st_QN_Stat[9];
  HWND QC1st_QN_Hwnd[9];
  BOOL JKK_Filter_Stat[9];
  HWND Jkk_Filter_Hwnd[9];
  BOOL Res_Stat[9];
  HWND Res_Hwnd[9];
  BOOL CD_Stat[9];
  HWND CD_Hwnd[9];
  BOOL ABC_TrackBar_Stat[9];
  HWND ABC_TrackBar_Hwnd[9];
  BOOL Cor_TrackBar_Stat[9];
  HWND Cor_TrackBar_Hwnd[9];
  BOOL Cross_TrackBar_Stat[9];
  HWND Cross_TrackBar_Hwnd[9];
  BOOL WDD_TrackBar_Stat[9];
  HWND WDD_TrackBar_Hwnd[9];
  BOOL TDM_TrackBar_Stat[9];
  HWND TDM_TrackBar_Hwnd[9];
  BOOL Temp_TrackBar_Stat[9];
  HWND Temp_TrackBar_Hwnd[9];
  BOOL QC1st_TrackBar_Stat[9];
  HWND QC1st_TrackBar_Hwnd[9];
  BOOL SOS_TrackBar_Stat[9];
  HWND SOS_TrackBar_Hwnd[9];
  BOOL Sine_TrackBar_Stat[9];
  HWND Sine_TrackBar_Hwnd[9];
  BOOL HT_TrackBar_Stat[9];
  HWND HT_TrackBar_Hwnd[9];
  BOOL LS_TrackBar_Stat[9];
  HWND LS_TrackBar_Hwnd[9];
  BOOL Cheby_TrackBar_Stat[9];
  HWND Cheby_TrackBar_Hwnd[9];
  BOOL ABC_TBCtr_Stat[9];     // re-centre the trackbars on the current constants
  BOOL Cor_TBCtr_Stat[9];
  BOOL Cross_TBCtr_Stat[9];
  BOOL WDD_TBCtr_Stat[9];
  BOOL Control_Stat;          // simulation control dialog shown
  HWND Control_Hwnd;
  HWND QorCalc_Hwnd;          // rigid rotor options dialog
  HWND FgCalc_Hwnd;           // exciton dialog
  BOOL Vib_Stat[9];           // drawn as a vibrational hot-band sequence

  // Combination differences.
  BOOL FI_CD_Match_Stat[9][2]; // [0] lines sharing the lower level, [1] the upper level
  BOOL FI_CD_Update_Stat[9];
  BOOL FI_CD_Sel_Stat[9];
  BOOL FI_CD_Loop_Stat[9];
  LONG FI_CD_List_Sel[9];
  LONG FI_CD_List_Beg[9];
  LONG FI_CD_List_Tot[9][4];
  LONG *FI_CD_List_Ary[9][4];
  BOOL FI_CD_Fix_Stat[9];
  LONG FI_CD_Fix_Sel[9];      // fix set of the selected line, -1 = none
  LONG FI_CD_Fix_Tot[9];
  BOOL *FI_CD_FixSel_Stat[9]; // per fix set: applied
  LONG *FI_CD_FixSet_Tot[9];  // lines per fix set
  LONG **FI_CD_FixSet_Idx[9]; // line indices per fix set
  double **FI_CD_FixSet_Erg[9]; // saved calculated frequency per member (0 = none)

  // Kept for the Voigt fit workers; initialised at start-up, entered by nobody.
  CRITICAL_SECTION Voigt_lpCritSect;
};

extern SIMDEF Sim;
