// The catalog kinds of the line-list import: Pickett catalogs (.cat) and
// Kleiner line lists, eight quantum numbers per line in fixed columns. Both
// can divide the catalog's thermal intensities by the Boltzmann factor of the
// rotor dialog's first temperature (keeping the level energies, so that the
// synthesis can apply its own temperatures) and apply spin weights.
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

namespace {

const double kMHzPerCm = 29979.2458;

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

// The Boltzmann factor of entry i with lower-state energy e and frequency nu
// (rotor energy unit); keeps the level energies. With one state the factor is
// the population difference of the two levels times nu x 0.0001, and the
// weight of the second temperature is 0.
double Boltzmann(short s, LONG i, double e, double nu) {
  const double kt = Qor.RTemp[0] * Qor.T2Erg_Factor;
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
  Sim.FI_Sim_Itn[s][i] = (float)c.itn;
  Sim.FI_BT_Lbl[s][i] = c.band;
  std::memcpy(Sim.FI_Jkk_Lbl[s] + 6 * i, c.q, sizeof c.q);
  Sim.FI_FM_Lbl[s][2 * i] = c.fm[0];
  Sim.FI_FM_Lbl[s][2 * i + 1] = c.fm[1];
  if (SimImportTracing())
    DebugArea(DEBUG_AREA_IMPORT, L"%ls [%ld] FRQ=%.4lf EXP=%.4lf UNC=%.4f ITN=%.6e QN=%hd %hd %hd %.1f %hd %hd %hd %.1f BT=%c\n",
              Sim.SimType_TStr[s], (long)i, c.frq, c.exp_frq, (double)c.unc, c.itn, c.q[0], c.q[1], c.q[2],
              (double)c.fm[0], c.q[3], c.q[4], c.q[5], (double)c.fm[1], (wint_t)(unsigned char)c.band);
}

// An F field: blank or unreadable is 0.
float ReadF(std::string_view field) {
  short v = 0;
  return SimParseShort(field, &v) ? (float)v : 0.0f;
}

// Pickett record with the frequency field `w` wide (13, 14 or 15); every
// later column moves right by w - 13. FALSE when the record is short or a
// field it needs does not read.
struct PickettCut {
  std::string_view frq, unc, itn, erg, tag, q[7], f[2];
};

bool CutPickett(std::string_view cols, bool ended, int w, PickettCut *c) {
  // The thirteenth field (Kc'') ends at column w + 60.
  if (SimLineChars(cols, ended) < (size_t)w + 60) return false;
  const size_t o = (size_t)w - 13;
  c->frq = SimField(cols, 1, (size_t)w);
  c->unc = SimField(cols, 14 + o, 8);
  c->itn = SimField(cols, 22 + o, 8);
  c->erg = SimField(cols, 32 + o, 10);
  c->tag = SimField(cols, 42 + o, 14);
  static const size_t kQ[6] = {56, 58, 60, 64, 70, 72}, kQw[6] = {2, 2, 2, 6, 2, 2};
  for (int k = 0; k < 6; k++) c->q[k] = SimField(cols, kQ[k] + o, kQw[k]);
  c->f[0] = SimField(cols, 62 + o, 2);
  c->f[1] = SimField(cols, 74 + o, 2);
  return true;
}

// Frequency field width a Pickett frequency needs.
int PickettWidth(double frq) { return frq > 1.0e9 ? 15 : frq > 1.0e8 ? 14 : 13; }

bool ReadPickett(const SimTextLine &line, short s, LONG i, const CatalogAnswers &a, int *w, std::string *store,
                 CatalogLine *c) {
  std::string_view cols = SimColumns(line.text, store);
  PickettCut cut;
  if (!CutPickett(cols, line.ended, *w, &cut) || !SimParseReal(cut.frq, &c->frq)) return false;
  const int need = PickettWidth(c->frq);
  if (need != *w) {
    *w = need;
    if (!CutPickett(cols, line.ended, *w, &cut) || !SimParseReal(cut.frq, &c->frq)) return false;
  }
  for (int k = 0; k < 6; k++)
    if (!SimParseShort(cut.q[k], &c->q[k])) return false;
  c->fm[0] = ReadF(cut.f[0]);
  c->fm[1] = ReadF(cut.f[1]);
  if (a.half) {
    c->fm[0] -= 0.5f;
    c->fm[1] -= 0.5f;
  }
  c->band = SimBandParity(c->q);
  double log_itn = 0.0, erg = 0.0;
  if (!SimParseFloat(cut.unc, &c->unc) || !SimParseReal(cut.itn, &log_itn)) return false;
  if (a.boltzmann && !SimParseReal(cut.erg, &erg)) return false;
  c->exp_frq = cut.tag.size() >= 5 && cut.tag[4] == '-' ? c->frq : 0.0;
  c->itn = std::pow(10.0, log_itn);
  if (a.boltzmann) {
    if (wcscmp(Qor.Erg_Units_TStr, L"MHz") == 0) erg *= kMHzPerCm;
    c->itn /= Boltzmann(s, i, erg, c->frq);
  }
  c->itn = SimImportClampItn(c->itn);
  if (a.spin) {
    bool ka_odd = (c->q[4] & 1) != 0, kc_odd = (c->q[5] & 1) != 0;
    int k = !ka_odd ? (kc_odd ? 1 : 0) : (kc_odd ? 2 : 3);
    c->itn *= (double)Qor.NSpin_Wt[k];
  }
  return true;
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

bool ReadKleiner(const SimTextLine &line, short s, LONG i, const CatalogAnswers &a, std::string *store,
                 CatalogLine *c) {
  std::string_view cols = SimColumns(line.text, store);
  if (SimLineChars(cols, line.ended) < 111) return false;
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
  if (!SimParseReal(SimField(cols, 53, 13), &c->frq) || !SimParseReal(SimField(cols, 84, 13), &c->itn)) return false;
  if (a.spin && !SimParseShort(SimField(cols, 97, 2), &wt)) return false;
  if (a.boltzmann) {
    if (!SimParseReal(SimField(cols, 99, 13), &erg)) return false;
    if (wcscmp(Qor.Erg_Units_TStr, L"CM-1") == 0) erg /= kMHzPerCm;
    c->itn = SimImportClampItn(c->itn / Boltzmann(s, i, erg, c->frq));
  }
  if (a.spin) c->itn *= wt;
  return true;
}

// Reads the lines of a prepared catalog with read(line, entry, line out).
template <typename Read>
BOOL ReadCatalog(SimImportList *list, LONG n, Read read) {
  const short s = list->set;
  const LONG stored = SimImportReadLines(list, n, [&](const SimTextLine &line, LONG i) {
    CatalogLine c;
    if (!read(line, i, &c)) return false;
    StoreLine(s, i, c);
    if (c.exp_frq != 0.0) Sim.FI_AsnLns[s]++;
    return true;
  });
  Sim.FI_Lines[s] = stored;
  Sim.FI_FM_Stat[s] = 1;
  SimImportReportRejects(n - stored, list->too_long);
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
