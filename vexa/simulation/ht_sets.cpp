// HITRAN line sets for the Voigt fit: building the fit set from HITRAN sets,
// refreshing it from its sources, and the sequence fit's conditions from
// series files.
//
// The HITRAN set is synthesised over the marked interval to refresh its
// shifted centres and drawn intensities; the interval goes through the
// synthesis in pieces of at most 20,000 points (any interval, not just one
// that fits the drawing buffer). Marks in reverse order are refused, and so
// is a fit set that would take the place of its own source (a HITRAN set in
// set I converted while current).
#include "vexa/simulation/ht_sets.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/sorting.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/sim_text.h"
#include "vexa/simulation/ht_line.h"
#include "vexa/simulation/synthesis.h"
#include "vexa/simfiles/ht_records.h"

namespace {

constexpr short kAreaHitran = 114;
constexpr short kAreaAsn = 131;
constexpr short kNoGroup = 18;
constexpr LONG kChunk = 20000;

// Length of each fit set's relation arrays as the last conversion made them.
LONG relations_sz[SIM_SETS];

void Trace(const TCHAR *name, short ee) {
  if (Debug.Func_Stat == 1) DebugPrint(3, name, ee);
}

bool ConversionTrace() { return Debug.Local == kAreaHitran || Debug.Local == kAreaAsn; }

char Letter(short s) { return (char)Sim.Chn_Lbl_TList[s][0]; }

// Adds a group label to fit set f (once; at most 18).
void AddGroup(short f, char letter) {
  LONG &tot = Lsf.UpdHT_GroupLbl_Tot[f];
  for (LONG k = 0; k < tot; k++)
    if (Lsf.UpdHT_GroupLbl_TList[f][k][0] == letter) return;
  if (tot >= kNoGroup) return;
  Lsf.UpdHT_GroupLbl_TList[f][tot][0] = letter;
  Lsf.UpdHT_GroupLbl_TList[f][tot][1] = 0;
  if (ConversionTrace()) DebugArea(Debug.Local, L"GROUP LBL[%ld]=[%hs]\n", (long)tot, Lsf.UpdHT_GroupLbl_TList[f][tot]);
  tot++;
}

// Synthesises set s (compute only, raw view) over [mk0, mk1) in pieces and
// leaves the index range of the lines met in Sim.FI_Idx_Beg/End. FALSE when
// a synthesis failed (after its message).
BOOL SynthInterval(short s, LONG mk0, LONG mk1) {
  LONG beg = -1, end = -1;
  std::vector<float> buf((size_t)std::min<LONG>(kChunk, std::max<LONG>(mk1 - mk0, 1)));
  for (LONG o = mk0; o < mk1; o += kChunk) {
    SIMSYNTHCALL call{};
    call.paint_id = 0;
    call.sim_set = s;
    call.win_view = 3;
    call.init_xdsp = o;
    call.x_data_sz = std::min<LONG>(kChunk, mk1 - o);
    call.target = SIM_TARGET_MAIN;
    call.buf = buf.data();
    if (!SimFISynthesize(&call)) return FALSE;
    if (Sim.FI_Idx_Beg[s] >= 0 && (beg < 0 || Sim.FI_Idx_Beg[s] < beg)) beg = Sim.FI_Idx_Beg[s];
    if (Sim.FI_Idx_End[s] > end) end = Sim.FI_Idx_End[s];
  }
  Sim.FI_Idx_Beg[s] = beg;
  Sim.FI_Idx_End[s] = end;
  return TRUE;
}

// The cutoff of the pair (f, s), asked for with prompt_stat; FALSE when the
// question is cancelled.
BOOL AskCutoff(short f, short s, BOOL prompt_stat) {
  float &cut = Lsf.UpdHT_ItnCut[f][s];
  if (cut == 0.0f) cut = 0.01f;
  if (!prompt_stat) return TRUE;
  TStrSet(Dsp.EditPostKill_DspStr, L"ENTER INTENSITY CUTOFF (ALL = -1.0) ?");
  TStrPrintf(Dsp.EditPostKill_InputStr, sizeof Dsp.EditPostKill_InputStr / sizeof(TCHAR), L"%f", (double)cut);
  if (SimHooks.DspEditPostKillDialog == nullptr || !SimHooks.DspEditPostKillDialog()) return FALSE;
  float v;
  if (Dsp.EditPostKill_InputStr[0] == 0)
    cut = 0.01f;
  else if (std::swscanf(Dsp.EditPostKill_InputStr, L"%f", &v) == 1)
    cut = v;
  return TRUE;
}

// Every HITRAN line has widths of its own: a set without the arrays gets them
// (filled by the synthesis). FALSE after an Error box.
BOOL LineWidths(short s) {
  if (Sim.FI_LS_IdvWidth_Stat[s] && Sim.FI_Gau_FWHM[s] && Sim.FI_Lor_FWHM[s]) return TRUE;
  if (FReAlloc1Dim(&Sim.FI_Gau_FWHM[s], Sim.FI_Lines[s]) != 1 || FReAlloc1Dim(&Sim.FI_Lor_FWHM[s], Sim.FI_Lines[s]) != 1) {
    ShellMessage(L"Error", L"SimHT2VXS()/FI_Gau_FWHM/FI_Lor_FWHM\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  Sim.FI_LS_IdvWidth_Stat[s] = TRUE;
  return TRUE;
}

// Empties fit set f for a new conversion; its hot-band switch stays.
void StartAfresh(short f) {
  const BOOL vib = Sim.Vib_Stat[f];
  SimFIFreeVXS(f, &Sim, FALSE);
  Sim.Vib_Stat[f] = vib;
}

// Appends one line to fit set f with its relation; FALSE when the set could
// not grow (it is then freed, with the message of the line routine).
BOOL Append(short f, char letter, double gau, double lor, double frq, double itn, short src, LONG src_ln) {
  if (!SimFIAddDelLineVXS(TRUE, TRUE, f, &Sim, FALSE)) return FALSE;
  const LONG k = Sim.FI_Lines[f] - 1;
  Sim.FI_BT_Lbl[f][k] = letter;
  Sim.FI_Gau_FWHM[f][k] = (float)gau;
  Sim.FI_Lor_FWHM[f][k] = (float)lor;
  Sim.FI_Sim_Erg[f][k] = frq;
  SimSetLineItn(f, k, itn);
  Lsf.UpdHT_Sim_Idx[f][k] = src;
  Lsf.UpdHT_Lin_Idx[f][k] = src_ln;
  Lsf.UpdHT_GroupLbl_Set[f][k] = kNoGroup;
  DebugArea(kAreaAsn, L"   NEW_CT=%ld FRQ=%lf ITN=%f\n", (long)k, frq, itn);
  return TRUE;
}

// A sideband of line p of fit set f: mirrored about the carrier at half the
// distance, with half the widths and the sideband share of the intensity.
void SidebandOf(short f, LONG p, double *gau, double *lor, double *frq, double *itn) {
  const double c0 = Lsf.UpdHT_EOM_CtrFrq[f];
  *gau = Sim.FI_Gau_FWHM[f][p] / 2.0;
  *lor = Sim.FI_Lor_FWHM[f][p] / 2.0;
  *frq = c0 + (c0 - Sim.FI_Sim_Erg[f][p]) / 2.0;
  *itn = (double)Sim.FI_Sim_Itn[f][p] * (double)Lsf.UpdHT_EOM_ItnScl[f];
}

BOOL RelationsAlloc(short f, LONG n) {
  if (SReAlloc1Dim(&Lsf.UpdHT_Sim_Idx[f], n) == 1 && LReAlloc1Dim(&Lsf.UpdHT_Lin_Idx[f], n) == 1 &&
      SReAlloc1Dim(&Lsf.UpdHT_GroupLbl_Set[f], n) == 1) {
    relations_sz[f] = n;
    return TRUE;
  }
  relations_sz[f] = 0;
  ShellMessage(L"Error", L"SimHT2VXS()/UpdHT_Sim_Idx/UpdHT_Lin_Idx/GroupLbl_Set\n\nCORE ALLOCATION ERROR");
  return FALSE;
}

// The lines of s between lo and hi above the cutoff, appended to f (with
// their sidebands); the number appended, or -1 after a failure.
LONG AppendHitranLines(short s, short f, double lo, double hi) {
  const float cut = Lsf.UpdHT_ItnCut[f][s];
  const char letter = Letter(s), lower = (char)std::tolower((unsigned char)letter);
  LONG added = 0;
  for (LONG j = Sim.FI_Idx_Beg[s]; j <= Sim.FI_Idx_End[s]; j++) {
    const double c = Sim.FI_Sim_Erg[s][j] * Sim.FI_Scalar[s];
    if (!(c >= lo && c < hi) || !(Sim.FI_Sim_HTItn[s][j] >= cut)) continue;
    if (!Append(f, letter, Sim.FI_Gau_FWHM[s][j], Sim.FI_Lor_FWHM[s][j], Sim.FI_Sim_HTFrq[s][j], Sim.FI_Sim_HTItn[s][j],
                s, j))
      return -1;
    added++;
    if (!Lsf.UpdHT_EOM_Stat[f]) continue;
    const LONG k = Sim.FI_Lines[f] - 1;
    double g, l, frq, itn;
    SidebandOf(f, k, &g, &l, &frq, &itn);
    if (!Append(f, lower, g, l, frq, itn, f, k)) return -1;
    added++;
  }
  return added;
}

// Lines added by hand, at half the widths of the source of f's first line.
LONG AppendAddedLines(short f) {
  const short s0 = Lsf.UpdHT_Sim_Idx[f][0];
  const LONG j0 = Lsf.UpdHT_Lin_Idx[f][0];
  const double g = Sim.FI_Gau_FWHM[s0][j0] / 2.0, l = Sim.FI_Lor_FWHM[s0][j0] / 2.0;
  LONG added = 0;
  for (LONG a = 0; a < Lsf.UpdHT_AddLn_Tot[f]; a++) {
    if (!Append(f, 'z', g, l, Lsf.UpdHT_AddLn_Frq[f][a], Lsf.UpdHT_AddLn_Itn[f][a], f, -(a + 1))) return -1;
    added++;
  }
  return added;
}

// The line record of line i of fit set f from its source, for the line calculation.
HT2SIMDEF SourceRecord(short f, LONG i) {
  HT2SIMDEF r{};
  r.Mtn_Stat = Sim.FI_LS_MtnAve_Stat[f];
  r.Sim_Set = f;
  r.HT_Set = Lsf.UpdHT_Sim_Idx[f][i];
  r.HT_Ln = Lsf.UpdHT_Lin_Idx[f][i];
  r.Win_View = 3;
  r.Sim_Ln = i;
  r.GauWid_DVal = Sim.FI_Gau_FWHM[f] ? Sim.FI_Gau_FWHM[f][i] : 0.0;
  r.LorWid_DVal = Sim.FI_Lor_FWHM[f] ? Sim.FI_Lor_FWHM[f][i] : 0.0;
  r.SimFrq_DVal = Sim.FI_Sim_Erg[f][i];
  r.SimItn_DVal = Sim.FI_Sim_Itn[f][i];
  return r;
}

// FALSE (with a Warning) when fit set f has no relations to its sources for
// every line (never converted, or lines added since).
BOOL HasSources(short f) {
  if (Sim.FI_Lines[f] == 0) return TRUE;
  if (Lsf.UpdHT_Sim_Idx[f] && Lsf.UpdHT_Lin_Idx[f] && Sim.FI_Lines[f] <= relations_sz[f]) return TRUE;
  ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nNO HITRAN SOURCES OF THE LINES\n\nCONVERT THE HITRAN SETS FIRST\n\nABORTING",
               SimLbl(f), SimName(f));
  return FALSE;
}

void CopyItnSave(short f) {
  if (!Lsf.ItnUnity_Stat[f] || Sim.FI_Lines[f] <= 0) return;
  SimItnSaveAll(f, &Sim);
}

void TraceLines(short f, const TCHAR *kind) {
  if (Debug.Local != kAreaHitran) return;
  for (LONG i = 0; i < Sim.FI_Lines[f]; i++)
    DebugArea(kAreaHitran, L"[%2ld] SET=[%d] %ls=[%2ld] IDX=[%6ld] GRP=[%d] GWID=[%f] LWID=[%f] ITN=[%f] FRQ=[%lf]\n",
              (long)i, (int)Lsf.UpdHT_Sim_Idx[f][i], kind, (long)i, (long)Lsf.UpdHT_Lin_Idx[f][i],
              (int)Lsf.UpdHT_GroupLbl_Set[f][i], (double)Sim.FI_Gau_FWHM[f][i], (double)Sim.FI_Lor_FWHM[f][i],
              (double)Sim.FI_Sim_Itn[f][i], Sim.FI_Sim_Erg[f][i]);
}

// Sorts fit set f by centre and its relations with it; a sideband's parent
// index follows its parent.
BOOL SortFitSet(short f) {
  const LONG n = Sim.FI_Lines[f];
  TraceLines(f, L"ORIG");
  if (!SimFISort(f, &Sim)) return FALSE;
  if (n < 2 || Sim.FI_SortIdx[f] == nullptr) return TRUE;
  LONG *idx = Sim.FI_SortIdx[f] - 1;
  if (Csi6sfdrddASort(n, idx, nullptr, nullptr, Lsf.UpdHT_Sim_Idx[f] - 1, Lsf.UpdHT_Lin_Idx[f] - 1, nullptr, nullptr,
                      nullptr, 0) != 1 ||
      Csi6sfdrddASort(n, idx, nullptr, nullptr, Lsf.UpdHT_GroupLbl_Set[f] - 1, nullptr, nullptr, nullptr, nullptr,
                      0) != 1)
    return FALSE;
  std::vector<LONG> new_pos((size_t)n);
  for (LONG j = 0; j < n; j++) new_pos[(size_t)(Sim.FI_SortIdx[f][j] - 1)] = j;
  for (LONG j = 0; j < n; j++) {
    LONG &p = Lsf.UpdHT_Lin_Idx[f][j];
    if (Lsf.UpdHT_Sim_Idx[f][j] == f && p >= 0 && p < n) p = new_pos[(size_t)p];
  }
  TraceLines(f, L"SORT");
  return TRUE;
}

// The reference channel of the conversion: the set's associated channel,
// else the active one, each only with raw data. -1 after the status text.
short ReferenceChannel(short cur) {
  const short a = Sim.Dsp_Assoc_Chn[cur];
  if (a >= 0 && a < 9 && Dsp.Fl_Sz[3][a] > 0) {
    ShellStatus(3, L"[%ls] SIM [%ls] - LENGTH/SCALAR/OFFSET SET TO EXPT CHN=[%ld]", SimLbl(cur), SimName(cur), (long)a);
    return a;
  }
  const short c = Win.Act_ChnNo;
  if (c >= 0 && c < 9 && Dsp.Fl_Sz[3][c] > 0) {
    ShellStatus(3, L"[%ls] SIM [%ls] - LENGTH/SCALAR/OFFSET SET TO ACTIVE EXPT CHN=[%hd]", SimLbl(cur), SimName(cur), c);
    return c;
  }
  ShellStatus(3, L"[%ls] SIM [%ls] DEFINE ASSOCIATED EXPT CHN", SimLbl(cur), SimName(cur));
  return -1;
}

// The raw interval of the conversion, asked for; FALSE when abandoned.
BOOL AskRange(short chn, LONG *mk0, LONG *mk1) {
  const LONG m0 = Win.Mark_LAry[0][0], m1 = Win.Mark_LAry[0][1];
  if (m0 != m1) {
    int a = SimAskYesNoCancel(L"SIM HITRAN CONVERSION TO VXS FILE\n\nMARKER RANGE FROM [%ld] TO [%ld]\n\nSAVE LINES BETWEEN "
                              L"MARKS ONLY [YES] | ABORT [CANCEL]?",
                              (long)m0, (long)m1);
    if (a == IDCANCEL) return FALSE;
    if (a == IDYES) {
      *mk0 = m0;
      *mk1 = m1;
      return TRUE;
    }
  } else if (ShellMessage(L"Question", L"SIM HITRAN CONVERSION TO VXS FIT FILE\n\nMARKER RANGE NOT SET\n\nSAVE LINES "
                                       L"ACROSS FULL REGION [YES] | ABORT [NO]?") != IDYES) {
    return FALSE;
  }
  *mk0 = 0;
  *mk1 = (LONG)Dsp.Fl_Sz[3][chn];
  return TRUE;
}

// The summed sets considered with prompt_stat: non-HITRAN ones leave the sum,
// HITRAN ones without Doppler width are asked about. FALSE when abandoned.
BOOL CheckSummedSets(short f, short last) {
  for (short s = 0; s <= last; s++) {
    if (s == f || !Sim.Sum_Stat[s]) continue;
    if (!Sim.HT_Global_Stat[s]) {
      ShellStatus(3, L"[%ls] SIM [%ls]\n\nSUM STAT ENABLED BUT NOT HITRAN FILE\n\nDISABLING SUM STAT & CONTINUUING",
                  SimLbl(s), SimName(s));
      Sim.Sum_Stat[s] = FALSE;
    } else if (!Sim.HT_Doppler_Stat[s]) {
      int a = SimAskYesNoCancel(
          L"[%ls] SIM [%ls]\n\nDOPPLER STATUS NOT ENABLED\n\nENABLE & CONTINUE [YES] | CONTINUE [NO] | ABORT [CANCEL]?",
          SimLbl(s), SimName(s));
      if (a == IDCANCEL) return FALSE;
      if (a == IDYES) Sim.HT_Doppler_Stat[s] = TRUE;
    }
  }
  return TRUE;
}

// Keeps fit set f's per-line fit flags for the rebuild; *n receives its lines.
BOOL SaveFitFlags(short f, LONG *n) {
  *n = Sim.FI_Lines[f];
  if (*n <= 0) return TRUE;
  if (BReAlloc1Dim(&Lsf.UpdHT_Var_Stat[f], 5 * *n) != 1) {
    ShellMessage(L"Error", L"HT2VXSSum()/Var_Stat - CORE ALLOCATION ERROR");
    return FALSE;
  }
  for (LONG k = 0; k < 5 * *n; k++) Lsf.UpdHT_Var_Stat[f][k] = Sim.FI_LS_VarStat[f] ? Sim.FI_LS_VarStat[f][k] : FALSE;
  return TRUE;
}

void RestoreFitFlags(short f, LONG n_before, BOOL prompt_stat) {
  const LONG n = Sim.FI_Lines[f];
  if (n_before <= 0 || n != n_before || Sim.FI_LS_VarStat[f] == nullptr || Lsf.UpdHT_Var_Stat[f] == nullptr) return;
  if (prompt_stat &&
      ShellMessage(L"Question", L"[%ls] SIM [%ls]\n\nRESTORE VARIATION STATS FOR LSF PARAMETERS [YES] | SKIP [NO]?",
                   SimLbl(f), SimName(f)) != IDYES)
    return;
  for (LONG k = 0; k < 5 * n; k++) Sim.FI_LS_VarStat[f][k] = Lsf.UpdHT_Var_Stat[f][k];
}

// Reads one float32 value of a series file; FALSE at its end.
BOOL SeriesValue(int fd, double *v) {
  unsigned char b[4];
  if (fd < 0 || _read(fd, b, 4) != 4) return FALSE;
  const uint32_t u = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
  float f;
  std::memcpy(&f, &u, 4);
  *v = f;
  return TRUE;
}

}  // namespace

BOOL SimHT2VXS(short ht_set, short wrt_set, LONG *all_lines, LONG mk0_lval, LONG mk1_lval, BOOL prompt_stat) {
  const short s = ht_set, f = wrt_set;
  Trace(L"SimHT2VXS()", 0);
  BOOL ok = FALSE;
  const LONG n_old = *all_lines;
  do {
    if (s == f) {
      ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nTHE FIT SET CANNOT TAKE THE LINES OF ITS OWN SET\n\nMOVE THE HITRAN SET "
                               L"OUT OF SET [%ls]\n\nABORTING",
                   SimLbl(s), SimName(s), SimLbl(f));
      break;
    }
    if (!Sim.HT_Global_Stat[s] || !Sim.FI_Sim_HTFrq[s] || !Sim.FI_Sim_HTItn[s]) {
      ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nNOT A HITRAN SET\n\nABORTING", SimLbl(s), SimName(s));
      break;
    }
    if (!LineWidths(s)) break;
    if (mk1_lval < mk0_lval) {
      ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nMARKS IN REVERSE ORDER [%ld] > [%ld]\n\nABORTING", SimLbl(s),
                   SimName(s), (long)mk0_lval, (long)mk1_lval);
      break;
    }
    AddGroup(f, Letter(s));
    if (Lsf.UpdHT_EOM_Stat[f]) AddGroup(f, (char)std::tolower((unsigned char)Letter(s)));
    if (Lsf.UpdHT_AddLn_Stat[f] && n_old == 0) AddGroup(f, 'z');
    if (!SynthInterval(s, mk0_lval, mk1_lval)) break;

    const LONG pts = Sim.LS_SearchPts[s][3];
    double lo = FilePos2AbsFrq(3, mk0_lval - pts) - Sim.FI_Shift_New[s];
    double hi = FilePos2AbsFrq(3, mk1_lval + pts) - Sim.FI_Shift_New[s];
    if (lo > hi) std::swap(lo, hi);
    const LONG beg = Sim.FI_Idx_Beg[s], end = Sim.FI_Idx_End[s];
    if (ConversionTrace()) {
      DebugArea(Debug.Local, L"FRQ_BEG=%lf FRQ_END=%lf IDX_TOT=[%ld]\n", lo, hi, (long)(end - beg + 1));
      DebugArea(Debug.Local, L"HT2VXS HT SET=[%d] WRT SET=[%d] FI_LINES=%ld\n", (int)s, (int)f, (long)Sim.FI_Lines[f]);
    }
    if (!AskCutoff(f, s, prompt_stat)) break;

    if (n_old == 0) StartAfresh(f);
    TStrSet(Sim.SimType_TStr[f], L"VIB");
    Sim.FI_LS_IdvWidth_Stat[f] = Sim.FI_LS_NLLsf_Stat[f] = Sim.LS_Nrm_Stat[f] = TRUE;
    if (beg < 0 || end < 0) {
      ShellMessage(L"Error", L"[%ls] SIM [%ls]\n\nZERO SIM LINES BETWEEN LIMITS\n\nREDEFINE LIMITS\n\nABORTING", SimLbl(s),
                   SimName(s));
      break;
    }
    LONG cap = (end - beg + 1) * (Lsf.UpdHT_EOM_Stat[f] ? 2 : 1) + n_old;
    if (Lsf.UpdHT_AddLn_Stat[f]) cap += Lsf.UpdHT_AddLn_Tot[f];
    if (!RelationsAlloc(f, cap)) break;
    LONG added = AppendHitranLines(s, f, lo, hi);
    if (added < 0) break;
    if (Lsf.UpdHT_AddLn_Stat[f] && n_old == 0 && added > 0) {
      LONG more = AppendAddedLines(f);
      if (more < 0) break;
      added += more;
    }
    if (Sim.FI_Lines[f] == 0) {
      ShellMessage(L"Error", L"[%ls] SIM [%ls]\n\nZERO SIM LINES ACCEPTED\n\nREDUCE CUTOFF\n\nABORTING", SimLbl(f),
                   SimName(f));
      break;
    }
    Lsf.UpdHT_Lines[f][s] = added;
    *all_lines = Sim.FI_Lines[f];
    if (prompt_stat)
      ShellMessage(L"Info",
                   L"[%ls] SIM [%ls]\n\nSIM LINES=[%ld] ASSIGNED BETWEEN LIMITS\n\n[%lf] TO [%lf]\n\nMARKS=[%ld]-[%ld] "
                   L"SEARCH PTS=[%ld]\n\nINTENSITY CUTOFF USED=[%f]\n\nSAVE SIM & THEN READ INTO FREE SIM CHN",
                   SimLbl(f), SimName(f), (long)*all_lines, lo, hi, (long)mk0_lval, (long)mk1_lval, (long)pts,
                   (double)Lsf.UpdHT_ItnCut[f][s]);
    ok = TRUE;
  } while (false);
  Trace(L"SimHT2VXS()", 1);
  return ok;
}

BOOL SimHT2VXSSum(short cur_set, BOOL prompt_stat, short win_set, short win_type) {
  const short cur = cur_set;
  if (cur < 0 || cur >= SIM_SETS) return FALSE;
  Trace(L"SimHT2VXSSum()", 0);
  const bool ht_cur = Sim.HT_Global_Stat[cur];
  const short f = ht_cur ? 8 : cur, last = ht_cur ? 7 : 8;
  Lsf.UpdHT_GroupLbl_Tot[f] = 0;
  LONG all = 0, n_before = 0;
  BOOL ok = FALSE;
  do {
    if (!SaveFitFlags(f, &n_before)) break;
    LONG mk0, mk1;
    if (prompt_stat) {
      const short chn = ReferenceChannel(cur);
      if (chn < 0 || !AskRange(chn, &mk0, &mk1) || !CheckSummedSets(f, last)) break;
      if (f == 8 && !SimHT2VXS(cur, f, &all, mk0, mk1, prompt_stat)) break;
    } else {
      const short ws = win_set >= 0 && win_set < 10 ? win_set : 0, wt = win_type >= 0 && win_type < 3 ? win_type : 0;
      mk0 = Win.Child_Mark_LAry[ws][wt][0];
      mk1 = Win.Child_Mark_LAry[ws][wt][1];
    }
    BOOL go = TRUE;
    for (short s = 0; s <= last && go; s++) {
      if (s == cur || s == f || !Sim.Sum_Stat[s] || !Sim.HT_Global_Stat[s]) continue;
      if (prompt_stat) {
        int a = SimAskYesNoCancel(L"[%ls] SIM [%ls]\n\nCOADD [YES] | SKIP & CONTINUE [NO] | ABORT [CANCEL]?", SimLbl(s),
                                  SimName(s));
        if (a == IDCANCEL) go = FALSE;
        if (a != IDYES) continue;
      }
      if (!SimHT2VXS(s, f, &all, mk0, mk1, prompt_stat)) go = FALSE;
      if (go && Lsf.UpdHT_Lines[f][s] == 0) {
        ShellMessage(L"Error", L"[%ls] SIM [%ls]\n\nZERO LINES ACCEPTED\n\nREDUCE CUTOFF\n\nABORTING", SimLbl(s),
                     SimName(s));
        go = FALSE;
      }
    }
    if (!go) break;
    // Nothing converted: the set's old lines have no sources to go by.
    if (all == 0) {
      ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nNO HITRAN SET CONVERTED\n\nMARK HITRAN SETS FOR SUMMING\n\nABORTING",
                   SimLbl(f), SimName(f));
      break;
    }
    for (LONG i = 0; i < Sim.FI_Lines[f]; i++) {
      short g = kNoGroup;
      for (LONG k = 0; k < Lsf.UpdHT_GroupLbl_Tot[f] && g == kNoGroup; k++)
        if (Lsf.UpdHT_GroupLbl_TList[f][k][0] == Sim.FI_BT_Lbl[f][i]) g = (short)k;
      Lsf.UpdHT_GroupLbl_Set[f][i] = g;
    }
    if (!SortFitSet(f)) break;
    CopyItnSave(f);
    RestoreFitFlags(f, n_before, prompt_stat);
    if (prompt_stat && FilePickerLink.SimFIWriteWin95 != nullptr) FilePickerLink.SimFIWriteWin95(Win.Parent_Hwnd, 2, f);
    Sim.Dsp_Stat[f] = !ht_cur;
    ok = TRUE;
  } while (false);
  Trace(L"SimHT2VXSSum()", 1);
  return ok;
}

BOOL SimHT2VXSUpd(short sim_set) {
  const short f = sim_set;
  if (f < 0 || f >= SIM_SETS) return FALSE;
  Trace(L"SimHT2VXSUpd()", 0);
  BOOL ok = HasSources(f);
  for (LONG i = 0; ok && i < Sim.FI_Lines[f]; i++) {
    HT2SIMDEF r = SourceRecord(f, i);
    ok = SimHTLineCalc(FALSE, &r);
    if (ok && Sim.FI_LS_IdvWidth_Stat[f]) {
      Sim.LS_Gau_FWHM[f] = Sim.FI_Gau_FWHM[f][i];
      Sim.LS_Lor_FWHM[f] = Sim.FI_Lor_FWHM[f][i];
    }
  }
  Trace(L"SimHT2VXSUpd()", 1);
  return ok;
}

BOOL SimHT2LSF(short sim_set, double HT_Pres_dval, double HT_Temp_dval, double HT_Path_dval) {
  const short f = sim_set;
  if (f < 0 || f >= SIM_SETS) return FALSE;
  Trace(L"SimHT2LSF()", 0);
  BOOL ok = HasSources(f);
  const LONG n = Sim.FI_Lines[f];
  for (LONG i = 0; ok && i < n; i++) {
    const short s = Lsf.UpdHT_Sim_Idx[f][i];
    if (s == f || s < 0 || s >= SIM_SETS) continue;
    if (Lsf.UpdHT_Pres_Stat[f]) {
      Sim.HT_Air_Pres[s] = HT_Pres_dval / HT_TORR_PER_ATM;
      if (Sim.HT_PPM_Stat[s]) Sim.HT_Self_Pres[s] = Sim.HT_Pres_PPM[s] * Sim.HT_Air_Pres[s] * 1e-6;
    }
    if (Lsf.UpdHT_Temp_Stat[f]) Sim.HT_Air_Temp[s] = HT_Temp_dval + 273.15;
    if (Lsf.UpdHT_Path_Stat[f]) Sim.HT_PathLength[s] = HT_Path_dval * Lsf.UpdHT_Path_Scl[f];
    HT2SIMDEF r = SourceRecord(f, i);
    ok = SimHTLineCalc(FALSE, &r);
  }
  for (LONG i = 0; ok && i < n; i++) {
    const LONG p = Lsf.UpdHT_Lin_Idx[f][i];
    if (Lsf.UpdHT_Sim_Idx[f][i] != f || p < 0 || p >= n) continue;
    double g, l, frq, itn;
    SidebandOf(f, p, &g, &l, &frq, &itn);
    Sim.FI_Gau_FWHM[f][i] = (float)g;
    Sim.FI_Lor_FWHM[f][i] = (float)l;
    Sim.FI_Sim_Erg[f][i] = frq;
    SimSetLineItn(f, i, itn);
  }
  Trace(L"SimHT2LSF()", 1);
  return ok;
}

BOOL SimHT2LSFSum(short wrt_set) {
  const short f = wrt_set;
  if (f < 0 || f >= SIM_SETS) return FALSE;
  Trace(L"SimHT2LSFSum()", 0);
  const BOOL on[3] = {Lsf.UpdHT_Pres_Stat[f], Lsf.UpdHT_Temp_Stat[f], Lsf.UpdHT_Path_Stat[f]};
  const int fd[3] = {Lsf.UpdHT_Pres_Fd[f], Lsf.UpdHT_Temp_Fd[f], Lsf.UpdHT_Path_Fd[f]};
  const TCHAR *name[3] = {Lsf.UpdHT_Pres_TFlnm[f], Lsf.UpdHT_Temp_TFlnm[f], Lsf.UpdHT_Path_TFlnm[f]};
  const TCHAR *kind[3] = {L"PRESSURES", L"TEMPERATURES", L"PATH LENGTHS"};
  // What stands when no series is in use: the conditions of the first source.
  double value[3] = {0.0, 0.0, 0.0};
  for (LONG i = 0; i < Sim.FI_Lines[f] && Lsf.UpdHT_Sim_Idx[f]; i++) {
    const short s = Lsf.UpdHT_Sim_Idx[f][i];
    if (s == f || s < 0 || s >= SIM_SETS) continue;
    value[0] = Sim.HT_Air_Pres[s] * HT_TORR_PER_ATM;
    value[1] = Sim.HT_Air_Temp[s] - 273.15;
    value[2] = Lsf.UpdHT_Path_Scl[f] != 0.0 ? Sim.HT_PathLength[s] / Lsf.UpdHT_Path_Scl[f] : 0.0;
    break;
  }
  if (on[0] || on[1] || on[2]) {
    const LONG ave = Lsf.UpdHT_PTPAve[f];
    double sum[3] = {0.0, 0.0, 0.0};
    LONG r = 0;
    for (; r < ave; r++) {
      double got[3] = {0.0, 0.0, 0.0};
      int k = 0;
      for (; k < 3; k++)
        if (on[k] && !SeriesValue(fd[k], &got[k])) break;
      if (k < 3) {
        ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\n%ls FOR AVERAGE=[%ld] OF [%ld] NOT READ FROM [%ls]\n\nCONTINUUING",
                     SimLbl(f), SimName(f), kind[k], (long)r, (long)ave, name[k]);
        break;
      }
      for (k = 0; k < 3; k++) sum[k] += got[k];
    }
    if (r == 0) {
      value[0] = 760.0;
      value[1] = 22.85;
      value[2] = 1000.0;
      ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nAVERAGE COUNT ZERO\n\nPRESSURE & TEMPERATURE & PATH VALUES SET TO "
                               L"DEFAULTS\n\nCONTINUUING",
                   SimLbl(f), SimName(f));
    } else {
      for (int k = 0; k < 3; k++)
        if (on[k]) value[k] = sum[k] / (double)r;
    }
  }
  BOOL ok = SimHT2LSF(f, value[0], value[1], value[2]);
  if (ok) {
    CopyItnSave(f);
    const LONG upd = Lsf.SeqCyc_Upd >= 1 ? Lsf.SeqCyc_Upd : 1;
    if (Lsf.SeqCyc_Ct % upd == 0) {
      ShellStatus(1, L"PRES=[%.3lf] TEMP=[%.3lf][%.3lf] PATH=[%.3lf]", value[0], value[1], value[1] + 273.15, value[2]);
      for (short s = 0; s < SIM_SETS; s++)
        if (Sim.HT_Global_Stat[s] && Sim.Dsp_Stat[s] && Sim.Sum_Stat[s] && SimHooks.RefreshDialog)
          SimHooks.RefreshDialog(Sim.HT_TrackBar_Hwnd[s]);
    }
  }
  Trace(L"SimHT2LSFSum()", 1);
  return ok;
}
