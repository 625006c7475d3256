// Start-up values of the simulation record: every set empty and named "NoName",
// assignment files "SimA.asn" to "SimI.asn", scale 1, no associated channel, and
// the HITRAN isotopologue tables of molecules 1 to 25.
#include "vexa/records/sim.h"

#include "vexa/records/text_init.h"

namespace {

// One row of the isotopologue tables: molecule number, count, codes, names,
// masses (u: the sums of the atomic masses of each isotopologue's atoms).
struct HtTipRow {
  // Code, name and mass at the same index belong together; entries past iso_tot are left null or
  // zero by the aggregate initialiser, so readers must stop at iso_tot.
  short mol;
  short iso_tot;
  const wchar_t *code[20];
  const wchar_t *name[20];
  double mass[20];
};

// Row m describes molecule m+1, and each row's count equals the number of entries it gives; the
// largest is 18 for molecule 3, within the 20-entry capacity.
constexpr HtTipRow kHtTipRows[25] = {
    {1, 6, {L"161", L"181", L"171", L"162", L"182", L"172"}, {L"HOH", L"H18OH", L"H17OH", L"HOD", L"H18OD", L"H17OD"}, {18.010565, 20.014811, 19.01478, 19.016841, 21.021086, 20.021059}},
    {2, 11, {L"626", L"636", L"628", L"627", L"638", L"637", L"828", L"728", L"727", L"838", L"837"}, {L"OCO", L"O13CO", L"18OCO", L"17OCO", L"O13C18O", L"O13C17O", L"18OC18O", L"17OC18O", L"17OC17O", L"18O13C18O", L"18O13C17O"}, {43.98983, 44.993185, 45.994076, 44.994045, 46.997431, 45.9974, 47.998322, 46.998291, 45.998262, 49.001675, 48.001646}},
    {3, 18, {L"666", L"668", L"686", L"667", L"676", L"886", L"868", L"678", L"768", L"786", L"776", L"767", L"888", L"887", L"878", L"778", L"787", L"777"}, {L"OOO", L"OO18O", L"O18OO", L"OO17O", L"O17OO", L"18O18OO", L"18OO18O", L"O17O18O", L"17OO18O", L"17O18OO", L"17O17OO", L"17OO17O", L"18O18O18O", L"18O18O17O", L"18O17O18O", L"17O17O18O", L"17O18O17O", L"17O17O17O"}, {47.984745, 49.988991, 49.988991, 48.98896, 48.98896, 51.993234, 51.993234, 50.993206, 50.993206, 50.993206, 49.993178, 49.993178, 53.997479, 52.997451, 52.997451, 51.997423, 51.997423, 50.997395}},
    {4, 5, {L"446", L"456", L"546", L"448", L"447"}, {L"NNO", L"N15NO", L"15NNO", L"NN18O", L"NN17O"}, {44.001062, 44.998096, 44.998096, 46.005308, 45.005278}},
    {5, 6, {L"26", L"36", L"28", L"27", L"38", L"37"}, {L"CO", L"13CO", L"C18O", L"C17O", L"13C18O", L"13C17O"}, {27.994915, 28.99827, 29.999161, 28.99913, 31.002516, 30.002485}},
    {6, 4, {L"211", L"311", L"212", L"312"}, {L"CH4", L"13CH4", L"CH3D", L"13CH3D"}, {16.0313, 17.034655, 17.037577, 18.040932}},
    {7, 3, {L"66", L"68", L"67"}, {L"O2", L"O18O", L"O17O"}, {31.98983, 33.994076, 32.994045}},
    {8, 3, {L"46", L"56", L"48"}, {L"NO", L"15NO", L"N18O"}, {29.997989, 30.995023, 32.002234}},
    {9, 2, {L"626", L"646"}, {L"SO2", L"34SO2"}, {63.961901, 65.957695}},
    {10, 1, {L"646"}, {L"NO2"}, {45.992904}},
    {11, 2, {L"4111", L"5111"}, {L"NH3", L"15NH3"}, {17.026549, 18.023583}},
    {12, 2, {L"146", L"156"}, {L"HNO3", L""}, {62.995644, 63.99268}},
    {13, 3, {L"61", L"81", L"62"}, {L"OH", L"18OH", L"OD"}, {17.00274, 19.006986, 18.009016}},
    {14, 2, {L"19", L"29"}, {L"HF", L""}, {20.006229, 21.012505}},
    {15, 2, {L"15", L"17"}, {L"HCl", L"H37Cl"}, {35.976678, 37.973729}},
    {16, 2, {L"19", L"11"}, {L"HBr", L"HxxBr"}, {79.92616, 81.924115}},
    {17, 1, {L"17"}, {L"HI"}, {127.912297}},
    {18, 2, {L"56", L"76"}, {L"ClO", L"37ClO"}, {50.963768, 52.960819}},
    {19, 5, {L"622", L"624", L"632", L"623", L"822"}, {L"OCS", L"OC34S", L"O13CS", L"OC33S", L"18OCS"}, {59.966986, 61.96278, 60.970341, 60.966371, 61.971231}},
    {20, 3, {L"126", L"136", L"128"}, {L"H2CO", L"H213CO", L"H2C18O"}, {30.010565, 31.01392, 32.014811}},
    {21, 2, {L"165", L"167"}, {L"HOCl", L"HO37Cl"}, {51.971593, 53.968644}},
    {22, 1, {L"44"}, {L"N2"}, {28.006148}},
    {23, 3, {L"124", L"134", L"125"}, {L"HCN", L"H13CN", L"HC15N"}, {27.010899, 28.014254, 28.007933}},
    {24, 2, {L"215", L"217"}, {L"CH3Cl", L"CH337Cl"}, {49.992328, 51.989379}},
    {25, 1, {L"1661"}, {L"H2O2"}, {34.00548}},
};

// Builds on a value-initialised record, so every member not set here starts at zero or null;
// per-set values for sets 0 to 8 come first, then the shared lists and file names.
constexpr SIMDEF SimDefaults() {
  SIMDEF s{};
  // Ten labels for nine sets: index 9 holds the closing "EOL" entry, and every list filled here
  // ends in one.
  const wchar_t *lbl[10] = {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"EOL"};
  const wchar_t *asn[9] = {L"SimA.asn", L"SimB.asn", L"SimC.asn", L"SimD.asn", L"SimE.asn",
                           L"SimF.asn", L"SimG.asn", L"SimH.asn", L"SimI.asn"};
  for (int i = 0; i < 10; i++) RecTextInit(s.Chn_Lbl_TList[i], lbl[i]);
  for (int k = 0; k < 9; k++) {
    RecTextInit(s.Version_TStr[k], L"VXS 6.0");
    RecTextInit(s.SimType_TStr[k], L"QOR v5.1");
    RecTextInit(s.Dsp_TFlnm[k], L"NoName");
    RecTextInit(s.Asn_TFlnm[k], asn[k]);
    // Channel 9 lies past sets 0 to 8; in Chn_Lbl_TList, index 9 is the "EOL" entry.
    s.Dsp_Assoc_Chn[k] = 9;
    s.Dsp_Scalar[k] = 1.0;
    s.FI_Scalar[k] = 1.0;
    s.Dsp_SineAmp[k][0] = 0.1;
    s.Cheby_Order[k] = 2;
    s.Cheby_Sections[k] = 1;
    // Set 0 takes oh00.dat, set 1 takes od00.dat and sets 2 to 8 take oh.dat; only set 1 is
    // labelled OD and uses oduvcal.dat.
    RecTextInit(s.Pop_DB_TFlnm[k], k == 0 ? L"oh00.dat" : k == 1 ? L"od00.dat" : L"oh.dat");
    RecTextInit(s.Pop_Lbl_TFlnm[k], k == 0 ? L"oh00.dat" : k == 1 ? L"od00.dat" : L"oh.dat");
    RecTextInit(s.Pop_Lbl_TStr[k], k == 1 ? L"OD" : L"OH");
    RecTextInit(s.Pop_Cal_TFlnm[k], k == 1 ? L"oduvcal.dat" : L"ohuvcal.dat");
    s.Fit_State[k] = 1;
    for (int j = 0; j < 3; j++) s.FI_TDM_Pc[k][j] = 100.0;
    s.FI_T2Erg_Factor[k] = 20836.7381265;
    s.FI_RTemp[k][3] = 1.0;
    for (int j = 0; j < 4; j++) s.FI_NSpin_Wt[k][j] = 1;
    s.FI_Std_Unc[k] = 1.0f;
    s.FI_QN_Beg[k] = -1;
    s.FI_QN_End[k] = -2;
    s.FI_QN_ItnOrder_Stat[k] = 1;
    s.FI_DJ_Match[k] = -1;
    // Only the upper bound of the Gaussian and Lorentzian ranges is set, so each starts as 0 to 1.
    s.LS_Gau_Range[k][1] = 1.0;
    s.LS_Lor_Range[k][1] = 1.0;
    s.LS_NumLWs[k] = 20;
    s.LS_FrqLWs[k] = 1.0f;
    s.FI_LS_MtnAve_Tot[k] = 1;
    s.FI_LS_MtnAve_AirPresHi[k] = -38.2;
    s.FI_LS_MtnAve_AirTempHi[k] = -3.33;
    s.HT_Tip_QT[k] = 1.0;
    // All 18 reference entries of each set start at 1.0, like HT_Tip_QT above.
    for (int j = 0; j < 18; j++) s.HT_Tip_QTRef[k][j] = 1.0;
    s.HT_Doppler_Stat[k] = 1;
    s.HT_Torr_Stat[k] = 1;
    s.HT_HiFrqCut[k] = 20.0;
    s.HT_Self_Pres[k] = 0.01;
    s.HT_Pres_PPM[k] = 1.0;
    s.HT_Air_Temp[k] = 296.0;
    s.HT_PathLength[k] = 0.01;
    s.HT_NoDensity[k] = 2.47935579e+19;
    s.HT_MolMass[k] = 5.0;
    s.HT_SelfScalar[k] = 1.0e10;
    // The self and air pressure ranges start as 0 to 1, and the air temperature range of 250 to
    // 300 contains the default of 296.
    s.HT_Self_Pres_Range[k][1] = 1.0;
    s.HT_Air_Pres_Range[k][1] = 1.0;
    s.HT_Air_Temp_Range[k][0] = 250.0;
    s.HT_Air_Temp_Range[k][1] = 300.0;
    s.Res_1MomAve_Stat[k] = 1;
    s.Res_2MomAve_Stat[k] = 1;
    s.Res_Mult[k] = 1.0;
    s.Res_OffSet[k] = 0.1;
    s.ABC_TBCtr_Stat[k] = 1;
    s.Cor_TBCtr_Stat[k] = 1;
    s.Cross_TBCtr_Stat[k] = 1;
    s.WDD_TBCtr_Stat[k] = 1;
    s.FI_CD_Match_Stat[k][1] = 1;
    s.FI_CD_Fix_Sel[k] = -1;
  }
  // These file names are shared by all sets, unlike the per-set names above.
  RecTextInit(s.FI_AsnFlnm, L"Sim.asn");
  RecTextInit(s.FI_BinFlnm, L"Sim.bin");
  RecTextInit(s.Res_BinFlnm, L"Res.bin");
  RecTextInit(s.PowNrm_TFlnm, L"NormFlnm");
  s.Lbl_Stat = 1;
  RecTextInit(s.Sine_TList[0], L"0");
  RecTextInit(s.Sine_TList[1], L"1");
  RecTextInit(s.Sine_TList[2], L"EOL");
  s.PowNrm_Mult = 1.0;
  RecTextInit(s.Pop_DataBase_TFlnm, L"oh000.dat");
  RecTextInit(s.Pop_IntgInt_TFlnm, L"out.int");
  RecTextInit(s.Pop_PmpPow_TFlnm, L"irpow");
  RecTextInit(s.Pop_PhsPow_TFlnm, L"expow");
  RecTextInit(s.Pop_PrbPow_TFlnm, L"uvpowl");
  s.Pop_PmpPow_Mult = 0.00181;
  s.Pop_PhsPow_Mult = 0.002;
  s.Pop_PrbPow_Mult = 0.00723;
  // After "ALL" come J, Ka and Kc of the primed level, then those of the double-primed level,
  // closed by "EOL".
  const wchar_t *qn[8] = {L"ALL", L"J'", L"Ka'", L"Kc'", L"J\"", L"Ka\"", L"Kc\"", L"EOL"};
  for (int i = 0; i < 8; i++) RecTextInit(s.FI_QN_Match_TList[i], qn[i]);
  // After "ALL" come the P, Q and R branches.
  const wchar_t *dj[5] = {L"ALL", L"P", L"Q", L"R", L"EOL"};
  for (int i = 0; i < 5; i++) RecTextInit(s.FI_DJ_Match_TList[i], dj[i]);
  s.LS_DblPrec = 1;
  const wchar_t *ls[4] = {L"VOIGT", L"FULL LOR", L"VVWEISS", L"EOL"};
  for (int i = 0; i < 4; i++) RecTextInit(s.LS_Func_TList[i], ls[i]);
  // Copies the table into the record molecule by molecule; the inner loop stops at iso_tot, so the
  // null pointers and zero masses past it are never read, and those record slots stay zero from
  // s{}. For molecule 1 that is six codes, names and masses.
  for (int m = 0; m < 25; m++) {
    const HtTipRow &r = kHtTipRows[m];
    s.HT_Tip_IsoTot[m] = r.iso_tot;
    for (int i = 0; i < r.iso_tot; i++) {
      RecTextInit(s.HT_Tip_MolStr[m][i], r.code[i]);
      RecTextInit(s.HT_Tip_MolNm[m][i], r.name[i]);
      s.HT_Tip_IsoMass[m][i] = r.mass[i];
    }
  }
  return s;
}

}  // namespace

// constinit forces this to run at compile time, so other units that read Sim during their own
// static initialisation already see these defaults rather than zeros.
constinit SIMDEF Sim = SimDefaults();
