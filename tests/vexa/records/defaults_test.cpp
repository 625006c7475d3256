// Start values of the feature records: one row per record with the members
// that start at a value of their own (not zero), the texts they start with
// and the word lists that end with "EOL".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "vexa/records/aom.h"
#include "vexa/records/exp.h"
#include "vexa/records/fg.h"
#include "vexa/records/ga.h"
#include "vexa/records/lsf.h"
#include "vexa/records/quad.h"
#include "vexa/records/rdf.h"
#include "vexa/records/vib.h"
#include "vexa/records/w36.h"
#include "vexa/records/w36f.h"

namespace {

// A number member (or every element of an array member) and the value each
// element starts with, compared after conversion to the member's own type.
struct NumCase {
  // The member name printed with each failure.
  std::string name;
  // The member's elements, flattened in memory order and widened to double, with each pointer
  // recorded as 0 when null and 1 when set.
  std::vector<double> actual;
  // For All and Null this has the same length as actual. For Each it has as many entries as were
  // listed, and Numbers asserts that the two lengths match before comparing.
  std::vector<double> expect;
};

// A text member (or every text of an array of texts) and its start value.
struct TextCase {
  // The member name printed with each failure.
  std::string name;
  // One entry for a single text buffer, or one per row for an array of texts, each read up to its
  // first zero.
  std::vector<std::wstring> actual;
  // The one start text that every entry of actual must equal.
  std::wstring expect;
};

// A word list and the words it holds.
struct ListCase {
  // The member name printed with the failure.
  std::string name;
  // One entry per row of the list, read up to each row's first zero, so an unused row reads as
  // empty.
  std::vector<std::wstring> actual;
  // The expected words, padded with empty strings to the list's row count so that they compare
  // with actual row by row.
  std::vector<std::wstring> expect;
};

// One test parameter per record. The instantiation uses record as the test name suffix, so each
// record must be a valid identifier and must differ from every other row's record.
struct RecordRow {
  // The record's name, shown in test names and by PrintTo.
  std::string record;
  // Number and pointer members, checked by the Numbers test.
  std::vector<NumCase> numbers;
  // Text buffers, checked by the Texts test.
  std::vector<TextCase> texts;
  // Word lists, checked by the Lists test.
  std::vector<ListCase> lists;
};

// A pointer becomes 0 or 1, so pointer members can share the double vector with numbers. Any other
// value is cast to double.
template <typename T>
void Flatten(const T &v, std::vector<double> &out) {
  if constexpr (std::is_pointer_v<T>) out.push_back(v == nullptr ? 0.0 : 1.0);
  else out.push_back((double)v);
}
// Arrays bind to this overload, which recurses into each element, so multi-dimensional arrays
// flatten row by row. A double[2][3] member, for example, yields six values, row 0 first.
template <typename T, size_t N>
void Flatten(const T (&a)[N], std::vector<double> &out) {
  for (const T &e : a) Flatten(e, out);
}

// Every element of m starts at value.
template <typename M, typename V>
NumCase All(const char *name, const M &m, V value) {
  using E = std::remove_cv_t<std::remove_all_extents_t<M>>;
  // The flattened actual values come first, because the expected vector takes its length from
  // them.
  NumCase c{name, {}, {}};
  Flatten(m, c.actual);
  // E is the element type with extents and cv removed, and the expected value passes through E
  // before widening. A float member tested with 0.015 therefore expects (double)(float)0.015,
  // which is what the member holds; comparing with the raw double 0.015 would fail.
  c.expect.assign(c.actual.size(), (double)(E)value);
  return c;
}

// The elements of m, in memory order, start at values.
template <typename M>
NumCase Each(const char *name, const M &m, std::initializer_list<double> values) {
  using E = std::remove_cv_t<std::remove_all_extents_t<M>>;
  // Each takes exactly the listed values. A member with more or fewer elements fails the size
  // assertion in Numbers instead of being compared in part.
  NumCase c{name, {}, {}};
  Flatten(m, c.actual);
  // Each listed value goes through the element type just as in All, so float and integer members
  // compare exactly.
  for (double v : values) c.expect.push_back((double)(E)v);
  return c;
}

// Every pointer of m starts null (stored as 0 per pointer, 1 when set).
template <typename M>
NumCase Null(const char *name, const M &m) {
  // Flatten turns every pointer element into 0 or 1, so a pointer that is set shows up as 1
  // against the expected 0.
  NumCase c{name, {}, {}};
  Flatten(m, c.actual);
  // One zero per flattened pointer, so arrays of pointers are checked element by element.
  c.expect.assign(c.actual.size(), 0.0);
  return c;
}

// Narrow texts are widened character by character up to the first zero.
template <typename C>
std::wstring Wide(const C *s) {
  std::wstring w;
  // Going through unsigned char maps bytes 128 to 255 onto code points 128 to 255 instead of
  // sign-extending them to negative values where char is signed.
  for (; *s; s++) w += (wchar_t)(unsigned char)*s;
  return w;
}
// This non-template overload is chosen for wchar_t texts, and it copies the text up to its
// terminator.
inline std::wstring Wide(const wchar_t *s) { return s; }

// A one-dimensional buffer is a single text, so it adds one entry. The array decays to a pointer
// when passed to Wide.
template <typename C, size_t N>
void CollectTexts(const C (&t)[N], std::vector<std::wstring> &out) {
  out.push_back(Wide(t));
}
// A two-dimensional buffer is an array of texts, so it adds one entry per row.
template <typename C, size_t M, size_t N>
void CollectTexts(const C (&t)[M][N], std::vector<std::wstring> &out) {
  for (const auto &row : t) CollectTexts(row, out);
}

// Every text of m starts as value.
template <typename M>
TextCase Text(const char *name, const M &m, const wchar_t *value) {
  // The expected text is stored once, and Texts compares every collected entry against it.
  TextCase c{name, {}, value};
  CollectTexts(m, c.actual);
  return c;
}

// The list m holds exactly words, the rows after them empty.
template <typename C, size_t M, size_t N>
ListCase List(const char *name, const C (&m)[M][N], std::vector<std::wstring> words) {
  // The words are moved into expect, which is then padded below.
  ListCase c{name, {}, std::move(words)};
  // Each row is read up to its first zero, whatever the row's capacity N.
  for (const auto &row : m) c.actual.push_back(Wide(row));
  // Padding with empty strings makes the expected list as long as the member's row count M, so
  // every unused row is also required to be empty.
  c.expect.resize(M);
  return c;
}

// The list m holds words and then the end word "EOL", which its readers stop at.
template <typename C, size_t M, size_t N>
ListCase EolList(const char *name, const C (&m)[M][N], std::vector<std::wstring> words) {
  // The end word follows the given words directly. For example, InterMethod_TList with {MAP, FILL}
  // must hold MAP, FILL, EOL, and then empty rows.
  words.push_back(L"EOL");
  return List(name, m, std::move(words));
}

// The 51 GA gene labels, blank-padded to eight characters: ground-state stems
// end in a double quote, excited-state ones in "'(D)".
std::vector<std::wstring> GeneLabels() {
  // Each label is exactly eight characters so that it matches the fixed-width rows of Gene_TList.
  // The same vector checks set 0 and set 9, and EolList appends the end word after the last label.
  return {L"A\"      ", L"B\"      ", L"C\"      ", L"PX\"     ", L"PY\"     ", L"PZ\"     ", L"PXPY\"   ",
          L"PXPZ\"   ", L"PYPZ\"   ", L"DK\"     ", L"DJK\"    ", L"DJ\"     ", L"dK/2\"   ", L"dJ/1\"   ",
          L"PZ3\"    ", L"A'(D)   ", L"B'(D)   ", L"C'(D)   ", L"PX'(D)  ", L"PY'(D)  ", L"PZ'(D)  ", L"PXPY'(D)",
          L"PXPZ'(D)", L"PYPZ'(D)", L"DK'(D)  ", L"DJK'(D) ", L"DJ'(D)  ", L"dK/2'(D)", L"dJ/1'(D)", L"PZ3'(D) ",
          L"ORI     ", L"DI\"     ", L"DI'(D)  ", L"PHI\"    ", L"THE\"    ", L"CHI\"    ", L"PHI'(D) ",
          L"THE'(D) ", L"CHI'(D) ", L"T1      ", L"T2S     ", L"T2WT    ", L"A-BC    ", L"B-C     ", L"LORZ    ",
          L"GAUS    ", L"SLP(E)  ", L"OFS(E)  ", L"xFRQ(E) ", L"xSIM    ", L"UNK     "};
}

// Indexed members are sampled at their first and last index (for example UpdHT_ItnCut[0] and [8]),
// and a few GA members are read from other sets such as Ga[5] and Ga[9]. Some free-standing
// variables, such as chi_sq_save, Msg_ID and Log_fp, are checked inside a record's row.
std::vector<RecordRow> Rows() {
  // The member values are read once, when the parameter list is generated, not when each test
  // runs. Writes to these records made by other tests therefore do not change what these rows
  // hold.
  return {
      {"Lsf",
       {All("Sim_Set", Lsf.Sim_Set, -1), All("Proc_Use", Lsf.Proc_Use, 1), All("Tot_Cycs", Lsf.Tot_Cycs, 50),
        All("Seq_Sz", Lsf.Seq_Sz, 123), All("Seg_Pts", Lsf.Seg_Pts, 10000000), All("SeqCyc_Upd", Lsf.SeqCyc_Upd, 10),
        All("Sig_All", Lsf.Sig_All, 1.0), All("Nrm_Stat", Lsf.Nrm_Stat, 1), All("Lines", Lsf.Lines, -1),
        All("Chi_Sq_Limit", Lsf.Chi_Sq_Limit, 0.0), All("Run_Stat", Lsf.Run_Stat, 0),
        All("BaseLineWrt_Stat", Lsf.BaseLineWrt_Stat, 1), All("FuncWrt_Stat", Lsf.FuncWrt_Stat, 1),
        All("ManOp_Stat", Lsf.ManOp_Stat, 0), All("UpdHT_EOM_ItnScl", Lsf.UpdHT_EOM_ItnScl, 0.015),
        All("UpdHT_PTPAve", Lsf.UpdHT_PTPAve, 1), All("UpdHT_Path_Scl", Lsf.UpdHT_Path_Scl, 1.49896229),
        All("UpdHT_Pres_Fd", Lsf.UpdHT_Pres_Fd, -1), All("UpdHT_Temp_Fd", Lsf.UpdHT_Temp_Fd, -1),
        All("UpdHT_Path_Fd", Lsf.UpdHT_Path_Fd, -1), All("NumDev_HScl", Lsf.NumDev_HScl, 1.0),
        Each("UpdHT_ItnCut[0]", Lsf.UpdHT_ItnCut[0], {0.01, 0.01, 0.001, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01}),
        Each("UpdHT_ItnCut[8]", Lsf.UpdHT_ItnCut[8], {0.01, 0.01, 0.001, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01}),
        Null("Log_Fp", Lsf.Log_Fp), Null("FitFix_Prms", Lsf.FitFix_Prms), Null("Covar", Lsf.Covar),
        Null("LS_DPtPt", Lsf.LS_DPtPt), Null("ChiSq_FAry", Lsf.ChiSq_FAry), Null("VoigtDialog_Hwnd", Lsf.VoigtDialog_Hwnd),
        All("chi_sq_save", chi_sq_save, 0.0), All("FuncPrnt_Intv", FuncPrnt_Intv, 0)},
       {Text("TFlnm", Lsf.TFlnm, L"Tmp"), Text("Log_TFlnm", Lsf.Log_TFlnm, L"NLLsf.NLF"),
        Text("UpdHT_Pres_TFlnm", Lsf.UpdHT_Pres_TFlnm, L"Vaisala_Pa_Torr_floatC.dat"),
        Text("UpdHT_Temp_TFlnm", Lsf.UpdHT_Temp_TFlnm, L"Vaisala_Ta_deg_cel_floatC.dat"),
        Text("UpdHT_Path_TFlnm", Lsf.UpdHT_Path_TFlnm, L"Shift100F")},
       {List("UpdHT_GroupLbl_TList[0]", Lsf.UpdHT_GroupLbl_TList[0],
             {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I"}),
        List("UpdHT_GroupLbl_TList[8]", Lsf.UpdHT_GroupLbl_TList[8],
             {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I"})}},
      {"Rdf",
       {All("Res_Stat", Rdf.Res_Stat, 1), All("Ratio_Stat", Rdf.Ratio_Stat, 1), All("Dsp_Stat", Rdf.Dsp_Stat, 0),
        All("V1", Rdf.V1, 1.0), All("V2", Rdf.V2, 2.0), Each("Var_Stat[0]", Rdf.Var_Stat[0], {1, 1, 0, 0, 1}),
        Each("Var_Stat[8]", Rdf.Var_Stat[8], {1, 1, 0, 0, 1}), Each("Prms[0]", Rdf.Prms[0], {1.0, 5.0e6, 0.0, 0.0, 0.0}),
        Each("Prms[8]", Rdf.Prms[8], {1.0, 5.0e6, 0.0, 0.0, 0.0}), All("Prms_SD", Rdf.Prms_SD, 0.0),
        All("Converge_Limit", Rdf.Converge_Limit, 1e-10), All("Func_Type", Rdf.Func_Type, 1),
        Each("Sub_Chn", Rdf.Sub_Chn, {4, 5, 6, 7}), All("InitZero_Stat", Rdf.InitZero_Stat, 0),
        All("InitZero_Pts", Rdf.InitZero_Pts, 10), All("Fit_MinCut", Rdf.Fit_MinCut, 0.0),
        All("AmpTrig_Lvl", Rdf.AmpTrig_Lvl, 1.0), All("Cavity_Sim_Stat", Rdf.Cavity_Sim_Stat, 0),
        All("Cavity_SideBand_Stat", Rdf.Cavity_SideBand_Stat, 0), All("Cavity_FSR_Pts", Rdf.Cavity_FSR_Pts, 300),
        Each("Cavity_Modes_Max", Rdf.Cavity_Modes_Max, {4, 2, 2}), All("Cavity_MW_Order", Rdf.Cavity_MW_Order, 116),
        All("Cavity_Length", Rdf.Cavity_Length, 116.0), All("Cavity_MirRadius", Rdf.Cavity_MirRadius, 100.0),
        All("Cavity_FSR", Rdf.Cavity_FSR, 150.0), All("Cavity_MW_Frq", Rdf.Cavity_MW_Frq, 15000.0),
        All("Cavity_Carrier", Rdf.Cavity_Carrier, 0.0), Null("Rat_FAry", Rdf.Rat_FAry), Null("Cavity_Hwnd", Rdf.Cavity_Hwnd)},
       {},
       {}},
      {"Aom",
       {All("RmpCal_Stat", Aom.RmpCal_Stat, 0), All("Marker_Stat", Aom.Marker_Stat, 0),
        All("MarkerLock_Stat", Aom.MarkerLock_Stat, 0), All("WaveMeter_Stat", Aom.WaveMeter_Stat, 0),
        All("Err_MinV", Aom.Err_MinV, -1.0), All("Err_MaxV", Aom.Err_MaxV, 1.0), All("Err_ZeroV", Aom.Err_ZeroV, 0.0),
        All("Err_Frq", Aom.Err_Frq, 0.0), All("Mk_CalV", Aom.Mk_CalV, 0.0), All("Out_Frq_Stp", Aom.Out_Frq_Stp, 0.2),
        All("MarkLock_Volt", Aom.MarkLock_Volt, 0.05), All("Volt_RmpPts", Aom.Volt_RmpPts, 100),
        All("RF_Aves", Aom.RF_Aves, 25), All("Jmp_Width", Aom.Jmp_Width, 2), All("RF_Lo", Aom.RF_Lo, 187.0),
        All("RF_Hi", Aom.RF_Hi, 313.0), All("RF_CalLo", Aom.RF_CalLo, 185.0), All("RF_CalHi", Aom.RF_CalHi, 315.0),
        All("RF_Scalar", Aom.RF_Scalar, 4.0), All("FSR_Scalar", Aom.FSR_Scalar, 1.0), All("VO_Min", Aom.VO_Min, 1.24),
        All("VO_Max", Aom.VO_Max, 9.595), All("VO_DAC_Lo", Aom.VO_DAC_Lo, 1.39), All("VO_DAC_Hi", Aom.VO_DAC_Hi, 9.722),
        All("RF_RevRmp_Stat", Aom.RF_RevRmp_Stat, 0), All("OnLine_NPowChn", Aom.OnLine_NPowChn, 5),
        All("OnLine_NPowCut", Aom.OnLine_NPowCut, 5.0), All("PF_InitStat", Aom.PF_InitStat, 1),
        All("PF_AvePts", Aom.PF_AvePts, 4), All("PF_CutFactor", Aom.PF_CutFactor, 3.0), All("PF_RejLvl", Aom.PF_RejLvl, 5.0),
        All("PF_FSR", Aom.PF_FSR, 600.0), All("EvenOdd_Sel", Aom.EvenOdd_Sel, 0),
        Each("Radio_Chn", Aom.Radio_Chn, {8, 1, 4, 2, 7, 5, 6}), Null("RmpVolt_pt", Aom.RmpVolt_pt),
        Null("RmpV2F_pt", Aom.RmpV2F_pt), All("THz_ItnTotPts", Aom.THz_ItnTotPts, 512),
        All("THz_FrqTotPts", Aom.THz_FrqTotPts, 0), All("THz_UpperMk", Aom.THz_UpperMk, 0),
        All("THz_InFrqStp", Aom.THz_InFrqStp, 1.0), All("THz_OutFrqStp", Aom.THz_OutFrqStp, 0.0),
        All("THz_MinResIntv", Aom.THz_MinResIntv, 0.001), All("THz_FrqRangeMin", Aom.THz_FrqRangeMin, 1.0),
        All("Msg_ID", Msg_ID, 0)},
       {Text("RmpCal_TFlnm", Aom.RmpCal_TFlnm, L"AomRamp.dat"), Text("RepeatPos_TFlnm", Aom.RepeatPos_TFlnm, L"MksRepeat"),
        Text("OnLine_NPowChn_TStr", Aom.OnLine_NPowChn_TStr, L"5"), Text("InterMethod_TStr", Aom.InterMethod_TStr, L"FILL"),
        Text("WaveMeter_TFlnm", Aom.WaveMeter_TFlnm, L"WaveFreq.dat"), Text("Frq_TFlnm", Frq_TFlnm, L"")},
       {EolList("InterMethod_TList", Aom.InterMethod_TList, {L"MAP", L"FILL"})}},
      {"Exp",
       {All("Trans_Time_Stat", Exp.Trans_Time_Stat, 0), All("Trans_Freq_Stat", Exp.Trans_Freq_Stat, 0),
        All("Trans_TrackBar_Stat", Exp.Trans_TrackBar_Stat, 0),
        Each("Trans_Assoc_Set", Exp.Trans_Assoc_Set, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
        All("Trans_Time_USz", Exp.Trans_Time_USz, 0), All("Trans_FFTZPad_USz", Exp.Trans_FFTZPad_USz, 200000),
        All("Trans_Phase_Prm", Exp.Trans_Phase_Prm, 0.0), All("Trans_PhaseWrap_Cycs", Exp.Trans_PhaseWrap_Cycs, 3.0),
        All("Trans_Phase_Range", Exp.Trans_Phase_Range, 0.0), All("Trans_FFTFilter_Prm", Exp.Trans_FFTFilter_Prm, 0.01),
        All("Trans_FFTZPad_Scalar", Exp.Trans_FFTZPad_Scalar, 1.0), All("Trans_Chirp_Rate", Exp.Trans_Chirp_Rate, 2e17),
        All("Trans_Chirp_Delay", Exp.Trans_Chirp_Delay, 1e-9), Null("Trans_Freq_FAry", Exp.Trans_Freq_FAry),
        Null("Trans_Phase_DAry", Exp.Trans_Phase_DAry), Null("Trans_TrackBar_Hwnd", Exp.Trans_TrackBar_Hwnd)},
       {Text("Trans_Time_TFlnm", Exp.Trans_Time_TFlnm, L"")},
       {EolList("Chn_No_TList", Exp.Chn_No_TList, {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"})}},
      // The ten GA sets start alike but for the rotor-constant genes that sets
      // 1 to 9 vary: A, B, C of both states and the origin.
      {"Ga",
       {All("Version_No", Ga[0].Version_No, 4), All("Num_Gen", Ga[0].Num_Gen, 500), All("Num_Sets", Ga[0].Num_Sets, 1),
        All("Pop_Size", Ga[0].Pop_Size, 300), All("Repl_Size", Ga[0].Repl_Size, 150),
        All("Score_CCRadius", Ga[0].Score_CCRadius, 30), All("ECyc_Update", Ga[0].ECyc_Update, 20),
        All("Cross_Prob", Ga[0].Cross_Prob, 1.0), All("Mut_Prob", Ga[9].Mut_Prob, 0.025),
        All("Score_Threshold", Ga[0].Score_Threshold, 10.0), All("Score_Weight", Ga[0].Score_Weight, 1.0),
        All("Pop_Repl", Ga[0].Pop_Repl, 0.5), All("Gene_Tot", Ga[0].Gene_Tot, 0), All("Gene_Idx", Ga[0].Gene_Idx, 0),
        All("Dev_Stat", Ga[0].Dev_Stat, 1), All("WrtPrm_Stat", Ga[0].WrtPrm_Stat, 1),
        All("WrtDiver_Stat", Ga[0].WrtDiver_Stat, 1), All("OneState_Stat", Ga[0].OneState_Stat, 0),
        All("J_Max", Ga[0].J_Max, 35), All("DK_Order", Ga[0].DK_Order, 2), All("NSpin_Wt", Ga[5].NSpin_Wt, 1),
        All("TDM_Method", Ga[0].TDM_Method, 0), All("Itn_Cut", Ga[0].Itn_Cut, 0.005), All("LS_NumLWs", Ga[0].LS_NumLWs, 10),
        Each("RTemp", Ga[0].RTemp, {1.0, 0.0}), All("RTemp_Wt", Ga[0].RTemp_Wt, 0.0),
        Each("TDM_Ang", Ga[0].TDM_Ang, {1.0, 0.0, 0.0}), All("RC_Stat (set 0)", Ga[0].RC_Stat, 0),
        Each("RC_Stat (set 1)", Ga[1].RC_Stat, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
        Each("RC_Stat (set 9)", Ga[9].RC_Stat, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
        All("RC_Prm", Ga[3].RC_Prm, 0.0), All("AReduction_Stat", Ga[0].AReduction_Stat, 1),
        All("HarmAmp_Lo", Ga[0].HarmAmp_Lo, 0.0), All("HarmAmp_Hi", Ga[0].HarmAmp_Hi, 1.0),
        All("Filt_Lo", Ga[0].Filt_Lo, 0.1), All("HarmPhase_Hi", Ga[0].HarmPhase_Hi, 1.0), All("Filt_Hi", Ga[0].Filt_Hi, 1.0),
        All("Harm_Amp", Ga[0].Harm_Amp, 1.0), All("Harm_Phase", Ga[0].Harm_Phase, 0.0), All("Filt_Prm", Ga[0].Filt_Prm, 0.5),
        All("Dsp_X_Init", Ga[0].Dsp_X_Init, 1.0), All("Dsp_X_Stp", Ga[0].Dsp_X_Stp, 0.0),
        All("Dsp_Y_Mult", Ga[0].Dsp_Y_Mult, 1.0), All("Dsp_PopDist_Stat", Ga[0].Dsp_PopDist_Stat, 1),
        All("Dsp_Pop_Stat", Ga[0].Dsp_Pop_Stat, 0), Null("Pop_DPt", Ga[0].Pop_DPt), Null("Dialog_Hwnd", Ga[0].Dialog_Hwnd)},
       {Text("Exe_Path", Ga[0].Exe_Path, L"Mutra.exe"), Text("Comment_TStr", Ga[0].Comment_TStr, L"NO COMMENT\n"),
        Text("Input_TFlnm", Ga[0].Input_TFlnm, L"Mutra.gai"), Text("Input_TFlnm (set 9)", Ga[9].Input_TFlnm, L"Mutra.gai"),
        Text("BaseOut_TFlnm", Ga[0].BaseOut_TFlnm, L"Mutra"),
        Text("ExptData_TFlnm", Ga[0].ExptData_TFlnm, L"Mutra_ExptData.dat"),
        Text("InputNew_TFlnm", Ga[0].InputNew_TFlnm, L"Mutra.gai"), Text("NextInput_TFlnm", Ga[0].NextInput_TFlnm, L"None.gai"),
        Text("ScorePrm_TFlnm", Ga[0].ScorePrm_TFlnm, L"Mutra_Score.gao"), Text("Pop_TFlnm", Ga[0].Pop_TFlnm, L"Mutra_Pop.gap"),
        Text("Update_TFlnm", Ga[0].Update_TFlnm, L"Mutra_UpdatePrm.dat"), Text("Gene_TStr", Ga[0].Gene_TStr, L"A\"      "),
        Text("Score_Func_TStr", Ga[0].Score_Func_TStr, L"XCOR"), Text("Selector_TStr", Ga[0].Selector_TStr, L"TOURNAMENT"),
        Text("Erg_Units_TStr", Ga[0].Erg_Units_TStr, L"MHz"), Text("Func_Name", Ga[0].Func_Name, L"None.gai"),
        Text("Chn_Lbl_TStr", Ga[0].Chn_Lbl_TStr, L"A")},
       {List("Version_TStr", Ga[0].Version_TStr, {L"1.0", L"v2.0", L"v2.1", L"v2.2", L"v3.0"}),
        List("St_TStr", Ga[0].St_TStr, {L"GROUND", L"EXCITED"}),
        EolList("Score_Func_TList", Ga[0].Score_Func_TList, {L"XCOR", L"RMS", L"XCORM", L"AWG"}),
        EolList("Selector_TList", Ga[0].Selector_TList,
                {L"UNIFORM", L"RANK", L"ROULETTE", L"TOURNAMENT", L"STOCHASTIC", L"DETERMINISTIC"}),
        EolList("Erg_Units_TList", Ga[0].Erg_Units_TList, {L"MHz", L"CM-1"}),
        EolList("Gene_TList", Ga[0].Gene_TList, GeneLabels()),
        EolList("Gene_TList (set 9)", Ga[9].Gene_TList, GeneLabels())}},
      {"Quad",
       {All("Itn_Cut", Quad.Itn_Cut, 0.01), All("NSpin_1st", Quad.NSpin_1st, 1.5),
        Each("eQq_1st[0]", Quad.eQq_1st[0], {-70.0, 35.0, 35.0, -70.0, 35.0, 35.0}),
        Each("eQq_1st[8]", Quad.eQq_1st[8], {-70.0, 35.0, 35.0, -70.0, 35.0, 35.0}), All("Lns_tot", Quad.Lns_tot, 0),
        All("Lines", Quad.Lines, 0), All("Asn_Lns", Quad.Asn_Lns, 0), All("KMax_2nd", Quad.KMax_2nd, 9),
        All("LsfCycs_2nd", Quad.LsfCycs_2nd, 1), All("WtUnc_2nd", Quad.WtUnc_2nd, 1), All("Rc_2nd", Quad.Rc_2nd, 0.0),
        All("LsfStat_2nd", Quad.LsfStat_2nd, 0), All("NSpin_2nd", Quad.NSpin_2nd, 1.5), All("Std_Unc", Quad.Std_Unc, 0.002),
        All("Sig_All", Quad.Sig_All, 0.0), All("LW_Search", Quad.LW_Search, 10.0), All("NLLsf_stat", Quad.NLLsf_stat, 0),
        All("TBCtr_Stat", Quad.TBCtr_Stat, 1), All("AsnMod_Stat", Quad.AsnMod_Stat, 0), All("QN_Sel_Stat", Quad.QN_Sel_Stat, 0),
        Null("Asn_TList", Quad.Asn_TList), Null("Der_1st", Quad.Der_1st), Null("QN_List", Quad.QN_List),
        Null("Hwnd", Quad.Hwnd), Null("Log_fp", Log_fp)},
       {Text("Exe_Path", Quad.Exe_Path, L"Hexo.exe"), Text("Input_TFlnm", Quad.Input_TFlnm, L"Quad.in"),
        Text("Output_TFlnm", Quad.Output_TFlnm, L"quad_mod.out"), Text("Chn_Lbl_TStr", Quad.Chn_Lbl_TStr, L"A")},
       {List("Asn_TFlnm", Quad.Asn_TFlnm,
             {L"QuadA.asn", L"QuadB.asn", L"QuadC.asn", L"QuadD.asn", L"QuadE.asn", L"QuadF.asn", L"QuadG.asn",
              L"QuadH.asn", L"QuadI.asn"})}},
      {"Fg",
       {All("Version_No", Fg.Version_No, 2), All("Mat_Stat", Fg.Mat_Stat, 0), Each("Err_Stat", Fg.Err_Stat, {1, 0}),
        All("AESel_Stat", Fg.AESel_Stat, 1), All("SmpSel_Stat", Fg.SmpSel_Stat, 1), All("PmpSel_Stat", Fg.PmpSel_Stat, 1),
        All("AESel_StatD", Fg.AESel_StatD, 1), Each("SmpSel_StatD", Fg.SmpSel_StatD, {1, 0}),
        Each("PmpSel_StatD", Fg.PmpSel_StatD, {1, 0}), All("Mmp_TDM", Fg.Mmp_TDM, 1.0), All("FG_Bssz", Fg.FG_Bssz, 0),
        Each("HO_Bssz", Fg.HO_Bssz, {5, 0, 0, 0, 0}), All("Vib_Act", Fg.Vib_Act, 0),
        Each("C_Prm", Fg.C_Prm, {0.5, 0, 0, 0, 0}), All("b_Prm", Fg.b_Prm, 0.1), All("Qp_Prm", Fg.Qp_Prm, 100.0),
        All("Qm_Prm", Fg.Qm_Prm, 100.0), Each("HO_BsszD", Fg.HO_BsszD, {5, 0, 0, 0, 0}),
        Each("C_PrmD", Fg.C_PrmD, {0.5, 0, 0, 0, 0}), All("b_PrmD", Fg.b_PrmD, 0.1), All("Qp_PrmD", Fg.Qp_PrmD, 100.0),
        All("Qm_PrmD", Fg.Qm_PrmD, 100.0), Each("Smp1st_Ele", Fg.Smp1st_Ele, {0, 1}), All("Erg_PrtSz", Fg.Erg_PrtSz, 1000),
        All("Eig_PrtSz", Fg.Eig_PrtSz, 1000), All("PSIp1st_Ele", Fg.PSIp1st_Ele, 0), All("HO_LblSz", Fg.HO_LblSz, 0),
        All("RunShell_Stat", Fg.RunShell_Stat, 1), Null("O_Fp", Fg.O_Fp), Null("Matrix", Fg.Matrix),
        Null("EmsP_Qp", Fg.EmsP_Qp), Null("PSIp_Block", Fg.PSIp_Block)},
       {Text("VersionOut_TStr", Fg.VersionOut_TStr, L"v2.0"), Text("VersionIn_TStr", Fg.VersionIn_TStr, L""),
        Text("Exe_Path", Fg.Exe_Path, L""), Text("Mat_Path", Fg.Mat_Path, L""),
        Text("Comment_TStr", Fg.Comment_TStr, L"NO COMMENT\n"), Text("Input_TFlnm", Fg.Input_TFlnm, L"FG.in"),
        Text("Base_TFlnm", Fg.Base_TFlnm, L"Fg"), Text("Mat_TFlnm", Fg.Mat_TFlnm, L"Fg"), Text("Txt_TFlnm", Fg.Txt_TFlnm, L"Fg"),
        Text("Vib_Lbl_TStr", Fg.Vib_Lbl_TStr, L"1"), Text("Chn_Lbl_TStr", Fg.Chn_Lbl_TStr, L"A")},
       {List("Major_Revision_TStr", Fg.Major_Revision_TStr, {L"", L"v1", L"v2"}),
        EolList("Vib_Lbl_TList", Fg.Vib_Lbl_TList, {L"1", L"2", L"3", L"4", L"5"})}},
      {"W36",
       {All("Rot_No", W36.Rot_No, 0), All("St_No", W36.St_No, 0), All("AA_Set", W36.AA_Set, 0),
        All("IAF_Stat", W36.IAF_Stat, 0), All("CosLim_Stat", W36.CosLim_Stat, 0), All("ABC_Order", W36.ABC_Order, 0),
        All("DC_Ang", W36.DC_Ang, 0.0), All("Lambda_Fixed", W36.Lambda_Fixed, 0), All("Lambda_Val", W36.Lambda_Val, 0.0),
        All("F_RR_Value", W36.F_RR_Value, 5.3), All("V3_Value", W36.V3_Value, 50.0), All("V3_Range", W36.V3_Range, 0.0),
        All("Theta_Value", W36.Theta_Value, 90.0), All("Theta_Range", W36.Theta_Range, 0.0),
        All("TrackBar_Stat", W36.TrackBar_Stat, 0), Null("TrackBar_Hwnd", W36.TrackBar_Hwnd)},
       {Text("State_TStr", W36.State_TStr, L"GND")},
       {List("Chn_Lbl_TStr", W36.Chn_Lbl_TStr, {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I"}),
        EolList("State_TList", W36.State_TList, {L"GND", L"EXC"})}},
      {"W36F",
       {All("Rot_Tot", W36F.Rot_Tot, 0), All("F_FitPrm", W36F.F_FitPrm, -1), All("AL_LogStat", W36F.AL_LogStat, 1),
        All("EL_LogStat", W36F.EL_LogStat, 0), All("Error_Stat", W36F.Error_Stat, 1), All("F_VarStat", W36F.F_VarStat, 0),
        All("FOC_Stat", W36F.FOC_Stat, 0), All("DOC_Stat", W36F.DOC_Stat, 0), All("AL_RR_RCPrm", W36F.AL_RR_RCPrm, 0.0),
        All("EL_RCPrm", W36F.EL_RCPrm, 0.0), All("SOC_E", W36F.SOC_E, 0.0), All("FOC_A", W36F.FOC_A, 0.0),
        All("DOC_E", W36F.DOC_E, 0.0), All("CTC_A", W36F.CTC_A, 0.0), All("Lambda_Prm", W36F.Lambda_Prm, 0.0),
        All("Sign", W36F.Sign, 1.0), All("V3_Prm", W36F.V3_Prm, 0.0), All("V6_Prm", W36F.V6_Prm, 0.0),
        All("F_RR_Prm", W36F.F_RR_Prm, 0.0), All("F_RC_Prm", W36F.F_RC_Prm, 0.0), All("CTC_E_Sum", W36F.CTC_E_Sum, 0.0)},
       {Text("In_TFlnm", W36F.In_TFlnm, L"W36.V3I"), Text("Out_TFlnm", W36F.Out_TFlnm, L"W36.V3O"),
        Text("AL_LogFlnm", W36F.AL_LogFlnm, L"QorA.log")},
       {List("EL_LogFlnm", W36F.EL_LogFlnm, {L"QorE0.log", L"QorE1.log", L"QorE2.log", L"QorE3.log", L"QorE4.log"})}},
      {"Vib",
       {All("Search_Stat", Vib.Search_Stat, 0), All("Comb_Stat", Vib.Comb_Stat, 0),
        All("PopUpdate_Stat", Vib.PopUpdate_Stat, 1), All("ElecAnharm_Stat", Vib.ElecAnharm_Stat, 0),
        All("Seq_Lns_Max", Vib.Seq_Lns_Max, 10), All("Erg_KTCut", Vib.Erg_KTCut, 5.0), All("Idx_Beg", Vib.Idx_Beg, 0),
        All("Idx_End", Vib.Idx_End, 0), All("PartFun_E", Vib.PartFun_E, 0.0), All("PartFun_A", Vib.PartFun_A, 0.0),
        All("Xe", Vib.Xe, 0.0), All("Temp", Vib.Temp, 298.0), All("Lns_Tot", Vib.Lns_Tot, 0), Null("We", Vib.We),
        Null("Itn", Vib.Itn), Null("Pop", Vib.Pop), Null("Seq_Lns", Vib.Seq_Lns), Null("PopRef", Vib.PopRef),
        All("Vib_KT", Vib_KT, 0.0), All("Vib_Erg_KTCombMult", Vib_Erg_KTCombMult, 0.0),
        All("Vib_PartCalc_Stat", Vib_PartCalc_Stat, 0), All("Vib_PartCalc_Ln", Vib_PartCalc_Ln, 0)},
       {},
       {}},
  };
}

// Cases are shown by their record's name.
void PrintTo(const RecordRow &row, std::ostream *os) { *os << row.record; }

// The fixture adds nothing; each test reads its RecordRow through GetParam().
class RecordDefaults : public testing::TestWithParam<RecordRow> {};

// The size is asserted first, so a length mismatch stops the test before the loop indexes past the
// end of expect.
TEST_P(RecordDefaults, Numbers) {
  // The number cases run in the order they are listed in the row.
  for (const NumCase &c : GetParam().numbers) {
    ASSERT_EQ(c.actual.size(), c.expect.size()) << c.name;
    // Every element is reported with its index, so one wrong entry in a long array is easy to
    // find.
    for (size_t i = 0; i < c.actual.size(); i++) EXPECT_EQ(c.actual[i], c.expect[i]) << c.name << " element " << i;
  }
}

// Every collected text of each case is compared with the single expected start text.
TEST_P(RecordDefaults, Texts) {
  for (const TextCase &c : GetParam().texts)
    for (size_t i = 0; i < c.actual.size(); i++) EXPECT_EQ(c.actual[i], c.expect) << c.name << " element " << i;
}

// Whole vectors are compared, so both a wrong row count and any single wrong row fail, and gtest
// prints both lists.
TEST_P(RecordDefaults, Lists) {
  for (const ListCase &c : GetParam().lists) EXPECT_EQ(c.actual, c.expect) << c.name;
}

// The lambda names each instance after its record, giving test names such as
// Records/RecordDefaults.Numbers/Lsf.
INSTANTIATE_TEST_SUITE_P(Records, RecordDefaults, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<RecordRow> &info) { return info.param.record; });

}  // namespace
