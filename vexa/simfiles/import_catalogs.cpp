// The catalog kinds of the line-list import: Pickett catalogs (.cat, as the
// JPL and CDMS catalogs and SPCAT write them) and Kleiner line lists, up to
// eight quantum numbers per line in fixed columns. Both can divide the
// catalog's thermal intensities by the Boltzmann factor of the rotor dialog's
// first temperature (keeping the level energies, so that the synthesis can
// apply its own temperatures) and apply spin weights. Refused lines are
// counted by cause in one report.
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/qor.h"
#include "vexa/simfiles/line_import_impl.h"
#include "vexa/simfiles/sim_text.h"
#include "vexa/simfiles/ht_records.h"

namespace {

const double kMHzPerCm = 29979.2458;

// The rotor dialog's energy per kelvin in MHz, the unit of the catalogs'
// frequencies: its own factor, or that of CM-1 times MHz per cm-1.
double MHzPerKelvin() {
  return wcscmp(Qor.Erg_Units_TStr, L"CM-1") == 0 ? Qor.T2Erg_Factor * kMHzPerCm : Qor.T2Erg_Factor;
}

// The answers to the catalog questions.
struct CatalogAnswers {
  BOOL boltzmann;  // divide by the Boltzmann factor
  BOOL spin;       // apply spin weights
  BOOL half;       // Pickett: half-integral F
};

// Asks the questions of the kind; FALSE when one is cancelled.
BOOL AskCatalog(bool pickett, CatalogAnswers *a) {
  short fs = Qor.Fit_State >= 0 && Qor.Fit_State < 6 ? Qor.Fit_State : 0;
  int r = SimAskYesNoCancel(L"REMOVE BOLTZMANN FACTOR USING ROTOR DIALOG PRMS T1=[%lf] & UNITS=[%ls] [YES] | USE "
                            L"CALCULATED TEMP [NO] | ABORT [CANCEL]?\n\nNOTE QOR FIT SELECTION=[%ls] - USE [GND ONLY] "
                            L"WHEN MW SPECTRUM",
                            Qor.RTemp[0], Qor.Erg_Units_TStr, Qor.Fit_State_TList[fs]);
  if (r == IDCANCEL) return FALSE;
  a->boltzmann = r == IDYES;
  a->spin = FALSE;
  const LONG *w = Qor.NSpin_Wt;
  if (w[0] != 1 || w[1] != 1 || w[2] != 1 || w[3] != 1) {
    r = SimAskYesNoCancel(L"APPLY ROTOR DIALOG SPIN STATISTICAL WEIGHTS OF EE:EO:OO:OE=[%ld:%ld:%ld:%ld]?", (long)w[0],
                          (long)w[1], (long)w[2], (long)w[3]);
    if (r == IDCANCEL) return FALSE;
    a->spin = r == IDYES;
  }
  a->half = FALSE;
  if (pickett) {
    r = SimAskYesNoCancel(L"FIX PICKETT'S QUANTUM NUMBERS?\n\nHALF INTEGRAL SPIN [YES] | INTEGER SPIN [NO]?");
    if (r == IDCANCEL) return FALSE;
    a->half = r == IDYES;
  }
  return TRUE;
}

// Flags, count and arrays of a catalog set; the line count, or 0 after a
// failure (reported, set emptied).
LONG PrepareCatalog(SimImportList *list, const TCHAR *kind, const CatalogAnswers &a) {
  const short s = list->set;
  SimImportFlags(s, kind, TRUE, TRUE);
  Sim.OneState_Stat[s] = Qor.OneState_Stat;
  Sim.Fit_State[s] = Qor.Fit_State;
  Sim.RTemp_Global_Stat[s] = a.boltzmann;
  Sim.FI_AsnLns[s] = 0;
  const LONG n = SimImportCount(list);
  if (n == 0) return 0;
  if (!SimImportResizeCommon(s, n, TRUE)) {
    SimImportAllocFailed(s, SIM_IMPORT_ALLOC_TEXT_FM);
    return 0;
  }
  if (a.boltzmann) {
    // The level energies kept are in MHz, the unit of the set's frequencies,
    // whatever the rotor's energy unit: the synthesis takes a line's
    // frequency as the energy of its transition (one state) and the
    // combination differences compare frequencies with level energies. The
    // set's factor turns temperatures into MHz.
    Sim.FI_T2Erg_Factor[s] = MHzPerKelvin();
    Sim.FI_Erg_Sz[s] = n;
    BOOL ok = TRUE;
    for (int st = 0; st < (Sim.OneState_Stat[s] ? 2 : 1) && ok; st++)
      ok = DReAlloc1Dim(&Sim.FI_HamErg_Vector[s][st], n) == 1 && LReAlloc1Dim(&Sim.FI_Erg_Idx[s][st], n) == 1;
    if (!ok) {
      SimImportAllocFailed(s, L"SimFIAscii2Binary()/Sim.FI_HamErg_Vector/Sim.FI_Erg_Idx\n\nCORE ALLOCATION ERROR");
      return 0;
    }
  }
  Sim.FI_Lines[s] = n;
  list->reader.Rewind();
  return n;
}

// The Boltzmann factor at the rotor dialog's first temperature of entry i
// with lower-state energy e and frequency nu (both MHz); keeps the level
// energies. With one state the factor is the population difference of the
// two levels (energies e and e + nu) times nu x 0.0001, and the weight of the
// second temperature is 0.
double Boltzmann(short s, LONG i, double e, double nu) {
  const double kt = Qor.RTemp[0] * Sim.FI_T2Erg_Factor[s];
  Sim.FI_Erg_Idx[s][0][i] = i;
  Sim.FI_HamErg_Vector[s][0][i] = e;
  if (!Sim.OneState_Stat[s]) return std::exp(-e / kt);
  Sim.FI_RTemp[s][2] = 0.0;
  Sim.FI_Erg_Idx[s][1][i] = i;
  Sim.FI_HamErg_Vector[s][1][i] = e + nu;
  return (std::exp(-e / kt) - std::exp(-(e + nu) / kt)) * nu * 0.0001;
}

// One catalog line ready to store.
struct CatalogLine {
  double frq, exp_frq;
  float unc, fm[2];
  double itn;
  short q[6];
  char band;
};

void StoreLine(short s, LONG i, const CatalogLine &c) {
  Sim.FI_Sim_Erg[s][i] = c.frq;
  Sim.FI_Exp_Erg[s][i] = c.exp_frq;
  Sim.FI_Exp_Unc[s][i] = c.unc;
  SimSetLineItn(s, i, c.itn);
  Sim.FI_BT_Lbl[s][i] = c.band;
  std::memcpy(Sim.FI_Jkk_Lbl[s] + 6 * i, c.q, sizeof c.q);
  Sim.FI_FM_Lbl[s][2 * i] = c.fm[0];
  Sim.FI_FM_Lbl[s][2 * i + 1] = c.fm[1];
  if (SimImportTracing())
    DebugArea(DEBUG_AREA_IMPORT, L"%ls [%ld] FRQ=%.4lf EXP=%.4lf UNC=%.4f ITN=%.6e QN=%hd %hd %hd %.1f %hd %hd %hd %.1f BT=%c\n",
              Sim.SimType_TStr[s], (long)i, c.frq, c.exp_frq, (double)c.unc, c.itn, c.q[0], c.q[1], c.q[2],
              (double)c.fm[0], c.q[3], c.q[4], c.q[5], (double)c.fm[1], (wint_t)(unsigned char)c.band);
}

// Why a catalog line was refused.
enum CatalogReject { CAT_SHORT, CAT_FIELD, CAT_QN, CAT_ITN, CAT_CAUSES, CAT_OK = CAT_CAUSES };

// The names of the causes in the rejection report.
const TCHAR *const kRejectName[CAT_CAUSES] = {L"RECORD TOO SHORT", L"FREQUENCY, INTENSITY OR ENERGY NOT READ",
                                              L"QUANTUM NUMBERS NOT READ", L"INTENSITY BELOW SINGLE PRECISION"};

// A two-column catalog quantum number as the catalogs write it: an integer;
// from 100 on a capital letter for the hundreds and tens ("A0" 100, "A9" 109,
// "B0" 110, ... "Z9" 359); below -9 a small letter for the negative tens
// ("a0" -10, "a9" -19, "b0" -20, ...); or a parity sign alone ("+" 1, "-" -1).
// FALSE for anything else, blanks included.
bool ReadCatalogQN(std::string_view field, short *v) {
  const std::string_view t = SimTrim(field);
  if (t.size() == 2 && t[1] >= '0' && t[1] <= '9') {
    const int d = t[1] - '0';
    if (t[0] >= 'A' && t[0] <= 'Z') {
      *v = (short)(100 + 10 * (t[0] - 'A') + d);
      return true;
    }
    if (t[0] >= 'a' && t[0] <= 'z') {
      *v = (short)-(10 + 10 * (t[0] - 'a') + d);
      return true;
    }
  }
  if (t == "+" || t == "-") {
    *v = t[0] == '+' ? 1 : -1;
    return true;
  }
  return SimParseShort(t, v);
}

// Quantum numbers per state of a Pickett record: the last digit of its
// quantum-number format (100 Q + 10 H + number), 1 to 6. A format that does
// not give one reads as four (J, Ka, Kc and F, as an asymmetric rotor with
// one spin).
int PickettQNCount(std::string_view qnfmt) {
  long long f = 0;
  if (!SimParseLong(qnfmt, &f) || f < 0) return 4;
  const int n = (int)(f % 10);
  return n >= 1 && n <= 6 ? n : 4;
}

// Frequency field width a Pickett frequency needs.
int PickettWidth(double frq) { return frq > 1.0e9 ? 15 : frq > 1.0e8 ? 14 : 13; }

// A Pickett record with the frequency field `w` wide (13, 14 or 15); every
// later column moves right by w - 13. The quantum numbers of each state come
// in 2-column fields, the upper state's from column 56, the lower state's
// from column 68: J, Ka, Kc and F are the first four. A record gives as many
// per state as its format names; those it does not name (a linear molecule's
// Ka and Kc) are 0, and the record may end behind the last one it gives.
CatalogReject ReadPickett(const SimTextLine &line, short s, LONG i, const CatalogAnswers &a, int *w,
                          std::string *store, CatalogLine *c) {
  std::string_view cols = SimColumns(line.text, store);
  // The shortest record gives one quantum number per state (column 69).
  if (!SimParseReal(SimField(cols, 1, (size_t)*w), &c->frq))
    return SimLineChars(cols, line.ended) < 69 ? CAT_SHORT : CAT_FIELD;
  const int need = PickettWidth(c->frq);
  if (need != *w) {
    *w = need;
    if (!SimParseReal(SimField(cols, 1, (size_t)*w), &c->frq)) return CAT_FIELD;
  }
  const size_t o = (size_t)*w - 13;
  const int nqn = PickettQNCount(SimField(cols, 52 + o, 4));
  const int strict = nqn < 3 ? nqn : 3;  // J, Ka, Kc that the record gives
  if (SimLineChars(cols, line.ended) < 67 + o + 2 * (size_t)strict) return CAT_SHORT;
  for (int st = 0; st < 2; st++) {
    const size_t first = (st == 0 ? 56 : 68) + o;
    for (int k = 0; k < 3; k++) {
      short &q = c->q[3 * st + k];
      q = 0;
      if (k < strict && !ReadCatalogQN(SimField(cols, first + 2 * (size_t)k, 2), &q)) return CAT_QN;
    }
    short f = 0;  // F: blank or unreadable is 0
    c->fm[st] = nqn >= 4 && ReadCatalogQN(SimField(cols, first + 6, 2), &f) ? (float)f : 0.0f;
    if (a.half) c->fm[st] -= 0.5f;
  }
  c->band = SimBandParity(c->q);
  double log_itn = 0.0, erg = 0.0;
  if (!SimParseFloat(SimField(cols, 14 + o, 8), &c->unc) || !SimParseReal(SimField(cols, 22 + o, 8), &log_itn))
    return CAT_FIELD;
  if (a.boltzmann && !SimParseReal(SimField(cols, 32 + o, 10), &erg)) return CAT_FIELD;
  // The species tag (7 columns from column 45): negative for a line whose
  // frequency was measured, the sign where its digits start.
  const std::string_view tag = SimTrim(SimField(cols, 45 + o, 7));
  c->exp_frq = !tag.empty() && tag[0] == '-' ? c->frq : 0.0;
  c->itn = std::pow(10.0, log_itn);
  // The catalog gives energies in cm-1 and frequencies in MHz.
  if (a.boltzmann) c->itn /= Boltzmann(s, i, erg * kMHzPerCm, c->frq);
  c->itn = SimImportClampItn(c->itn);
  if (a.spin) {
    bool ka_odd = (c->q[4] & 1) != 0, kc_odd = (c->q[5] & 1) != 0;
    int k = !ka_odd ? (kc_odd ? 1 : 0) : (kc_odd ? 2 : 3);
    c->itn *= (double)Qor.NSpin_Wt[k];
  }
  return SimImportItnBelowFloat(c->itn) ? CAT_ITN : CAT_OK;
}

// A Kleiner sublevel index as F: blank or unreadable is 0.
float ReadF(std::string_view field) {
  short v = 0;
  return SimParseShort(field, &v) ? (float)v : 0.0f;
}

// Kleiner symmetry label: its Kc slot (1 for "A1", "B1", "E1"; 2 for "A2",
// "B2", "E2"; else 0).
short KleinerSlot(std::string_view label) {
  if (label == "A1" || label == "B1" || label == "E1") return 1;
  if (label == "A2" || label == "B2" || label == "E2") return 2;
  return 0;
}

// A Kleiner number that gives 0 when it does not read.
short ReadOr0(std::string_view field) {
  short v = 0;
  return SimParseShort(field, &v) ? v : 0;
}

CatalogReject ReadKleiner(const SimTextLine &line, short s, LONG i, const CatalogAnswers &a, std::string *store,
                          CatalogLine *c) {
  std::string_view cols = SimColumns(line.text, store);
  if (SimLineChars(cols, line.ended) < 111) return CAT_SHORT;
  std::string_view upper = SimFirstWord(SimField(cols, 8, 3)), lower = SimFirstWord(SimField(cols, 25, 3));
  c->q[0] = ReadOr0(SimField(cols, 1, 4));
  c->q[1] = ReadOr0(SimField(cols, 5, 3));
  c->q[2] = KleinerSlot(upper);
  c->q[3] = ReadOr0(SimField(cols, 13, 9));
  c->q[4] = ReadOr0(SimField(cols, 22, 3));
  c->q[5] = KleinerSlot(lower);
  c->band = upper == "A1" || upper == "A2" ? 'A' : upper == "B1" || upper == "B2" ? 'B' : 'E';
  c->fm[0] = c->band == 'E' ? ReadF(SimField(cols, 11, 2)) : 0.0f;
  c->fm[1] = c->band == 'E' ? ReadF(SimField(cols, 28, 2)) : 0.0f;
  c->exp_frq = 0.0;
  c->unc = 0.0f;
  double erg = 0.0;
  short wt = 1;
  if (!SimParseReal(SimField(cols, 53, 13), &c->frq) || !SimParseReal(SimField(cols, 84, 13), &c->itn))
    return CAT_FIELD;
  if (a.spin && !SimParseShort(SimField(cols, 97, 2), &wt)) return CAT_FIELD;
  if (a.boltzmann) {
    if (!SimParseReal(SimField(cols, 99, 13), &erg)) return CAT_FIELD;
    // The list gives energies and frequencies in MHz.
    c->itn = SimImportClampItn(c->itn / Boltzmann(s, i, erg, c->frq));
  }
  if (a.spin) c->itn *= wt;
  return SimImportItnBelowFloat(c->itn) ? CAT_ITN : CAT_OK;
}

// The Info of the rejected lines: their number, then each cause with its
// count and the first line it refused.
void ReportCatalogRejects(LONG rejected, const LONG *count, const LONG *first, LONG too_long) {
  if (rejected <= 0) return;
  std::wstring text = L"REJECTED LINES=[" + std::to_wstring(rejected) + L"]\n";
  for (int k = 0; k < CAT_CAUSES; k++)
    if (count[k] > 0)
      text += L"\n" + std::wstring(kRejectName[k]) + L"=[" + std::to_wstring(count[k]) + L"] FIRST AT LINE [" +
              std::to_wstring(first[k]) + L"]";
  if (too_long > 0)
    text += L"\nLONGER THAN [" + std::to_wstring(SIM_LINE_CHARS) + L"] CHARACTERS=[" + std::to_wstring(too_long) + L"]";
  ShellMessage(L"Info", L"%ls", text.c_str());
}

// Reads the lines of a prepared catalog with read(line, entry, line out),
// which returns CAT_OK or why it refuses the line.
template <typename Read>
BOOL ReadCatalog(SimImportList *list, LONG n, Read read) {
  const short s = list->set;
  LONG count[CAT_CAUSES] = {}, first[CAT_CAUSES] = {};
  const LONG stored = SimImportReadLines(list, n, [&](const SimTextLine &line, LONG i) {
    CatalogLine c;
    const CatalogReject why = read(line, i, &c);
    if (why != CAT_OK) {
      if (count[why]++ == 0) first[why] = list->line_no;
      return false;
    }
    StoreLine(s, i, c);
    if (c.exp_frq != 0.0) Sim.FI_AsnLns[s]++;
    return true;
  });
  Sim.FI_Lines[s] = stored;
  Sim.FI_FM_Stat[s] = 1;
  ReportCatalogRejects(n - stored, count, first, list->too_long);
  return TRUE;
}

} // namespace

BOOL SimImportPickett(SimImportList *list) {
  CatalogAnswers a;
  if (!AskCatalog(true, &a)) return FALSE;
  const LONG n = PrepareCatalog(list, L"PICKETT_8QN", a);
  if (n == 0) return FALSE;
  int w = 13;
  std::string store;
  return ReadCatalog(list, n, [&](const SimTextLine &line, LONG i, CatalogLine *c) {
    return ReadPickett(line, list->set, i, a, &w, &store, c);
  });
}

BOOL SimImportKleiner(SimImportList *list) {
  CatalogAnswers a;
  if (!AskCatalog(false, &a)) return FALSE;
  const LONG n = PrepareCatalog(list, L"KLEINER_8QN", a);
  if (n == 0) return FALSE;
  std::string store;
  return ReadCatalog(list, n, [&](const SimTextLine &line, LONG i, CatalogLine *c) {
    return ReadKleiner(line, list->set, i, a, &store, c);
  });
}
