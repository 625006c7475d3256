// The chain of GA input files and the optimizer's ".ini" parameter form.
#include "vexa/ga/ga_chain.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/ga/ga_file.h"
#include "vexa/ga/ga_text.h"
#include "vexa/records/constants.h"
#include "vexa/rotor/frames.h"
#include "vexa/rotor/whole_input.h"

namespace {

const TCHAR *const kNone = L"None.gai";

// The gene row of a ".ini" identifier and whether its numbers are given in
// thousandths of the set's unit; -1 for an identifier the set has no place for.
int IniGene(LONG id, BOOL *milli) {
  // Ground DJ, DJK, DK, dJ, dK (identifiers 4 to 8) in the rotor slots.
  static const int kDistortion[5] = {11, 10, 9, 13, 12};
  *milli = FALSE;
  int state = id > 100 && id <= 108 ? 1 : 0;
  LONG base = state == 1 ? id - 100 : id;
  if (base >= 1 && base <= 3) return 15 * state + (int)(base - 1);
  if (base >= 4 && base <= 8) {
    *milli = TRUE;
    return 15 * state + kDistortion[base - 4];
  }
  switch (id) {
    case 79: return 36;  // excited-state phi, theta, chi
    case 80: return 37;
    case 81: return 38;
    case 82: return 42;  // transition-moment A-BC and B-C angles
    case 83: return 43;
    case 90: return 39;  // T1, TS, weight of T2
    case 91: return 40;
    case 92: return 41;
    case 95: return 44;  // Lorentzian and Gaussian widths
    case 96: return 45;
    case 100: return 30; // origin gene
  }
  return -1;
}

void IniReset(GADEF *g) {
  g->Gene_Tot = 0;
  for (int s = 0; s < 2; s++)
    for (int k = 0; k < 15; k++) {
      g->RC_Stat[s][k] = 0;
      g->RC_Prm_Lo[s][k] = g->RC_Prm_Hi[s][k] = g->RC_Prm[s][k] = 0.0;
    }
  g->Origin = 0.0;
  g->RC_Prm[1][15] = 0.0;
  for (int s = 0; s < 2; s++) g->AR_Phi_DC[s] = g->AR_The_DC[s] = g->AR_Chi_DC[s] = 0.0;
  g->TDM_Ang[0] = 1.0;
  g->TDM_Ang[1] = g->TDM_Ang[2] = 0.0;
  g->RTemp[0] = 1.0;
  g->RTemp[1] = 0.0;
  g->RTemp_Wt = 0.0;
  g->LS_Lor_FWHM = g->LS_Gau_FWHM = 0.0;
}

// The percentages of the moment from its two angles, as fractions of 1,
// and the angles recomputed from them.
void IniMomentFromAngles(GADEF *g) {
  double a1 = g->TDM_Ang[1] * DEG2RAD, a2 = g->TDM_Ang[2] * DEG2RAD;
  g->TDM_Pc[0] = std::pow(std::sin(a1) * std::cos(a2), 2);
  g->TDM_Pc[1] = std::pow(std::sin(a1) * std::sin(a2), 2);
  g->TDM_Pc[2] = std::pow(std::cos(a1), 2);
  TransMomentConvert(1, g->TDM_Ang, g->TDM_Pc);
}

// One line of the form; a word or name too long for its field shows the
// line as corrupted and is passed over.
void IniLine(GADEF *g, const TCHAR *line) {
  std::vector<std::wstring> words = GaWords(line);
  if (words.empty() || words[0] == L"#") return;
  if (words[0].size() >= 200 || (words.size() >= 3 && words[2].size() >= 200)) {
    ShellMessage(L"Corrupted Line", L"%ls", line);
    return;
  }
  LONG id = 0;
  double v[3] = {0, 0, 0};
  const GAFIELD fields[6] = {{'x', nullptr, 0}, {'l', &id, 0},   {'x', nullptr, 0},
                             {'g', &v[0], 0},   {'g', &v[1], 0}, {'g', &v[2], 0}};
  int n = GaScanRow(line, fields, 6);
  if (n < 4) return;
  BOOL milli = FALSE;
  int gene = IniGene(id, &milli);
  if (gene < 0) return;
  double scale = milli ? 0.001 : 1.0;
  GAGENEROW rows[GA_GENE_ROWS];
  GaGeneRows(g, rows);
  const GAGENEROW &r = rows[gene];
  *r.val = v[0] * scale;
  if (n == 6) {
    *r.stat = 1;
    *r.lo = v[1] * scale;
    *r.hi = v[2] * scale;
    g->Gene_Tot++;
  } else {
    *r.stat = 0;
  }
  if (id == 100) g->Origin = 0.0;
  if (id == 83) IniMomentFromAngles(g);
}

// The next set's file exists (a name that is not "None.gai").
BOOL NextExists(const GADEF &g) { return wcscmp(g.NextInput_TFlnm, kNone) != 0 && PlatformFileExists(g.NextInput_TFlnm); }

BOOL IsFunctionSet(const GADEF &g) {
  if (GaExtIs(g.Input_TFlnm, L".ini", L".INI")) return FALSE;
  return wcscmp(g.Func_Name, L"LINE") == 0 || wcscmp(g.Func_Name, L"SINE") == 0;
}

// The end of a chain at a "SIM" set n whose next set is not read.
void ChainStop(LONG n) {
  const GADEF &g = Ga[n];
  if (wcscmp(g.NextInput_TFlnm, kNone) == 0)
    ShellStatus(2, L"");
  else
    ShellStatus(2, L"[%ld] NEXT GA SET [%ls] READ ABORTED", (long)(n + 1), g.NextInput_TFlnm);
  if (Ga[0].Sim_Scalar_Stat == 0) return;
  TCHAR text[1200];
  TStrPrintf(text, 1200, L"[%ld] GA SET [%ls]\n\nSECONDARY SET SINCE [SIM SCL] VAR STAT TRUE\n\nSCALAR IGNORED", (long)n,
             Ga[0].Input_TFlnm);
  if (NextExists(g)) {
    TCHAR more[800];
    TStrPrintf(more, 800,
               L"\n\nGA SET [%ld]\n\nNEXT GA SET [%ls] EXISTS BUT NOT READ\n\nDISABLE & SAVE IF THIS SET IS PRIMARY "
               L"(TOP) SET",
               (long)(n + 1), g.NextInput_TFlnm);
    TStrAppend(text, 1200, more);
  }
  ShellMessage(L"Info", L"%ls", text);
}

}  // namespace

BOOL GaReadInputPrmZandel(GADEF *gapt, const TCHAR *in_flnm, std::wstring *why) {
  DebugArea(DEBUG_AREA_GA, L"ENTER GaReadInputPrmZandel()\n");
  WholeInput in;
  FILE *fp = in.Open(in_flnm) ? in.Stream() : nullptr;
  if (fp == nullptr) {
    if (why) *why = in.Missing() ? L"" : in.Why();
    DebugArea(DEBUG_AREA_GA, L"EXIT GaReadInputPrmZandel()\n");
    return FALSE;
  }
  IniReset(gapt);
  TCHAR line[500];
  while (PlatformFGetWs(line, 500, fp) != nullptr) IniLine(gapt, line);
  fclose(fp);
  DebugArea(DEBUG_AREA_GA, L"EXIT GaReadInputPrmZandel()\n");
  return TRUE;
}

BOOL GaMultiReadInputPrm(void) {
  DebugArea(DEBUG_AREA_GA, L"ENTER GaMultiReadInputPrm()\n");
  BOOL result = TRUE;
  LONG n = 0;
  Ga[0].Num_Sets = 0;
  while (n < GA_SETS) {
    GADEF &g = Ga[n];
    if (!GaReadInputPrm(&g, g.Input_TFlnm)) {
      if (n == 0) {
        ShellMessage(L"Warning", L"GA READ INPUT\n\nFAILED TO OPEN | CORRUPTED FIELDS IN [%ls]\n\nABORTING",
                     Ga[0].Input_TFlnm);
        result = FALSE;
      }
      ShellStatus(2, L"[%ld] NEXT GA SET [%ls] READ FAILED", (long)(n + 1), g.Input_TFlnm);
      break;
    }
    if (IsFunctionSet(g)) {
      if (n + 1 < GA_SETS) wcscpy(Ga[n + 1].Input_TFlnm, kNone);
      n++;
      continue;
    }
    if (n + 1 < GA_SETS && Ga[0].Sim_Scalar_Stat == 0 && wcscmp(g.NextInput_TFlnm, kNone) != 0) {
      wcscpy(Ga[n + 1].Input_TFlnm, g.NextInput_TFlnm);
      n++;
      continue;
    }
    ChainStop(n);
    n++;
    break;
  }
  Ga[0].Num_Sets = n;
  if (n >= 1) {
    const GADEF &last = Ga[n - 1];
    if (wcscmp(last.NextInput_TFlnm, kNone) != 0 && !PlatformFileExists(last.NextInput_TFlnm))
      ShellMessage(L"Info", L"GA SET [%ld]\n\nNEXT GA SET [%ls] DOES NOT EXIST", (long)n, last.NextInput_TFlnm);
  }
  if (result) {
    std::wstring text = L"GA SETS READ=[" + std::to_wstring(n) + L"]";
    for (LONG i = 0; i < n; i++) text += L" : [" + std::wstring(Ga[i].Input_TFlnm) + L"]";
    ShellStatus(3, L"%ls", text.c_str());
  }
  DebugArea(DEBUG_AREA_GA, L"EXIT GaMultiReadInputPrm()\n");
  return result;
}
