// Assignment files of the simulation sets: writing the JKK, FJKK and catalog
// kinds, reading them back by quantum numbers and counting their lines.
#include "vexa/simfiles/asn_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/dsp.h"
#include "vexa/records/qor.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/comb_diff.h"
#include "vexa/simfiles/sim_text.h"

enum AsnKind { ASN_8QN, ASN_8QN_V, ASN_FJKK, ASN_JKK };

static BOOL EndsLin(const std::wstring &name, size_t cut) {
  if (name.size() < cut + 4) return FALSE;
  std::wstring ext = name.substr(name.size() - cut - 4, 4);
  return ext == L".lin" || ext == L".LIN";
}

// The assignment kind of set s, from what the set holds: the kinds with F
// quantum numbers need the set's F-label block, which a set can lack although
// its type text names eight quantum numbers (a file without that block);
// such a set is written and read by J, Ka and Kc alone. `lin`: the file's
// name ends in ".lin", one of Pickett's line files, which the writer writes
// and the reader reads in the 8QN kinds whatever the set holds.
static AsnKind SetAsnKind(short s, const SIMDEF *sp, BOOL lin) {
  BOOL has_f = sp->FI_FM_Stat[s] && sp->FI_FM_Lbl[s] != nullptr;
  BOOL pickett = wcscmp(sp->SimType_TStr[s], L"PICKETT_8QN") == 0;
  if (has_f && (pickett || lin)) return ASN_8QN;
  if (lin) return ASN_8QN_V;
  return has_f ? ASN_FJKK : ASN_JKK;
}

// Pickett's line files (the 8QN kinds): eight quantum numbers in columns of
// 3 characters side by side, as his fitting program reads them (Fortran's
// I3: a blank column is 0), then a blank, the frequency, its uncertainty and
// a weight, which are read as words.
constexpr int kLinQNs = 8;
constexpr int kLinQNWidth = 3;
constexpr short kLinQNMin = -99, kLinQNMax = 999;

// Reads one line of Pickett's line files: the quantum numbers from their
// columns, then the frequency and the uncertainty as words (a weight after
// them is not read). Gives the count of values read, as sscanf counts them,
// or -1 when the line does not hold its numbers in those columns (a column
// that is not a right-aligned whole number or blank, or no blank after the
// eighth): such a line, typed by hand or written with a blank between
// numbers that fill their columns, is read by its words.
static int ScanLinColumns(const char *line, short qn[kLinQNs], double *frq, double *unc) {
  const size_t end = (size_t)kLinQNs * kLinQNWidth;
  if (strlen(line) <= end || (line[end] != ' ' && line[end] != '\t')) return -1;
  short read[kLinQNs];
  for (int k = 0; k < kLinQNs; k++) {
    const char *c = line + k * kLinQNWidth, *stop = c + kLinQNWidth;
    while (c < stop && *c == ' ') c++;
    if (c == stop) {  // a blank column
      read[k] = 0;
      continue;
    }
    const int sign = *c == '-' ? -1 : 1;
    if (*c == '-' || *c == '+') c++;
    if (c == stop) return -1;  // a sign alone
    int v = 0;
    for (; c < stop; c++) {
      if (*c < '0' || *c > '9') return -1;
      v = 10 * v + (*c - '0');
    }
    read[k] = (short)(sign * v);
  }
  std::copy(read, read + kLinQNs, qn);
  return kLinQNs + std::max(0, sscanf(line + end, "%lf%lf", frq, unc));
}

// One pass of the writer on the name `name`; see QorWriteAsnFile.
static BOOL QorWriteAsnPass(short s, std::wstring name, double shift) {
  if (name.size() >= 8 && EndsLin(name, 4)) {
    name.resize(name.size() - 4);
    if (ShellMessage(L"Question", L"CONVERT [%ls] TO PICKETT'S FORMAT [YES] | ABORT [NO]?", name.c_str()) != IDYES)
      return FALSE;
  }
  BOOL lin = EndsLin(name, 0);
  BOOL filter = FALSE;
  if ((Sim.FI_QN_Match_Stat[s] || Sim.FI_DJ_Match_Stat[s]) &&
      ShellMessage(L"Question", L"APPLY QN FILTER WHEN SAVING ASN [YES] | SAVE ALL [NO]?") == IDYES)
    filter = TRUE;
  // The assignment file replaces an older one only when whole.
  PlatformReplaceFile out;
  if (!out.Open(name.c_str(), L"__vxasn", L"w")) return FALSE;
  FILE *fp = out.Fp();

  BOOL chn = Win.Act_ChnNo != 9 && Win.Act_ChnNo >= 0 && Win.Act_ChnNo < 10;
  double rng_beg = 0.0, rng_end = 0.0;
  if (chn) {
    rng_beg = Dsp.Init_FrqAbs;
    rng_end = Dsp.Init_FrqAbs + Dsp.Frq_Stp[3] * (double)Dsp.Fl_Sz[3][Win.Act_ChnNo];
    if (rng_end < rng_beg) std::swap(rng_beg, rng_end);
  }
  AsnKind kind = SetAsnKind(s, &Sim, lin);
  double half = 0.0;
  if (kind == ASN_8QN && ShellMessage(L"Question", L"HALF INTEGRAL SPIN [YES] | INTEGRAL SPIN [NO]?") == IDYES)
    half = 0.51;
  if (kind == ASN_8QN_V) ShellMessage(L"Info", L"V QN SET TO [%hd] & [0] FOR UPPER & LOWER STATES", s);

  LONG written = 0, outside = 0;
  double unc_min = 1e50, unc_max = -1e-50, first_obs = 0.0;
  for (LONG i = 0; i < Sim.FI_Lines[s]; i++) {
    double obs = Sim.FI_Exp_Erg[s][i];
    if (obs == 0.0 || (filter && !SimQNFilterPass(s, i))) continue;
    const short *q = Sim.FI_Jkk_Lbl[s] + 6 * i;
    double frq = obs + shift;
    double unc = Sim.FI_Exp_Unc[s][i];
    char bt = Sim.FI_BT_Lbl[s][i];
    // The columns of the kind as printf writes them. The 8QN kinds are
    // Pickett's columns exactly, quantum numbers that fill them touching;
    // in the JKK and FJKK kinds a number wider than its column keeps a blank
    // before the next (this program's, qor's and kaltor's readers take
    // whitespace-separated numbers).
    if (kind == ASN_8QN || kind == ASN_8QN_V) {
      const short fu = kind == ASN_8QN ? (short)(Sim.FI_FM_Lbl[s][2 * i] + half) : s;
      const short fl = kind == ASN_8QN ? (short)(Sim.FI_FM_Lbl[s][2 * i + 1] + half) : (short)0;
      const short n8[kLinQNs] = {q[0], q[1], q[2], fu, q[3], q[4], q[5], fl};
      for (short v : n8)
        if (v < kLinQNMin || v > kLinQNMax) {
          // The file would move every later column for the program that
          // reads it; the earlier file stays.
          ShellMessage(L"Warning",
                       L"[%ls] NOT WRITTEN\n\nQUANTUM NUMBER [%hd] OF THE LINE AT [%lf] DOES NOT FIT PICKETT'S "
                       L"3-CHARACTER COLUMNS (%d TO %d)",
                       name.c_str(), v, obs, kLinQNMin, kLinQNMax);
          return FALSE;
        }
      FileColumnsPrintf(fp, frq >= 1e9 ? "%3hd%3hd%3hd%3hd%3hd%3hd%3hd%3hd %27.5lf %15.4f  1.0\n"
                                       : "%3hd%3hd%3hd%3hd%3hd%3hd%3hd%3hd %27.6lf %15.4f  1.0\n",
                        n8[0], n8[1], n8[2], n8[3], n8[4], n8[5], n8[6], n8[7], frq, unc);
    } else if (kind == ASN_FJKK) {
      FilePrintf(fp, "%2c%4hd%4hd%4hd%7.1f%6hd%4hd%4hd%7.1f %15.4lf %15.4f\n", bt, q[0], q[1], q[2],
                 (double)Sim.FI_FM_Lbl[s][2 * i], q[3], q[4], q[5], (double)Sim.FI_FM_Lbl[s][2 * i + 1], frq, unc);
    } else {
      FilePrintf(fp, "%2c%4hd%4hd%4hd%6hd%4hd%4hd %15.4lf %15.4f\n", bt, q[0], q[1], q[2], q[3], q[4], q[5], frq, unc);
    }
    if (written == 0) first_obs = obs;
    written++;
    if (chn && (obs < rng_beg || obs > rng_end)) outside++;
    if (unc < unc_min) unc_min = unc;
    if (unc > unc_max) unc_max = unc;
  }
  if (kind == ASN_JKK) std::fprintf(fp, "//\n");
  if (!out.Commit()) return FALSE;

  if ((kind == ASN_JKK || kind == ASN_FJKK) && shift == 0.0 && Sim.FI_Shift_New[s] == 0.0 && written > 0 &&
      (long long)(Dsp.Init_FrqAbs / 1000000.0) != 0 && (long long)(first_obs / 1000000.0) == 0) {
    double add = (double)(long long)(Dsp.Init_FrqAbs / 1000000.0) * 1000000.0;
    if (ShellMessage(L"Question", L"ADD [%lf] TO ASSIGNED FREQUENCIES [YES] | SKIP [NO]?", add) == IDYES)
      QorWriteAsnPass(s, name, add);
  }
  Sim.FI_AsnMod_Stat[s] = 0;
  if (chn && outside > 0)
    ShellMessage(L"Info", L"ASSIGNED LINES FOUND THAT ARE OUTSIDE OF RAW DATA RANGE=[%ld]", (long)outside);
  if (written > 0 && 10.0 * unc_min < unc_max)
    ShellMessage(L"Info",
               L"LINE POSITION UNCERTAINTIES DIFFER BY MORE THAN 10-FOLD\n\nCHECK EXPT UNC IN JKK QN DIALOG USING ASN "
               L"LIST\n\nCONTINUING");
  if (Sim.FI_CD_Fix_Stat[s] && name.size() >= 4) {
    TCHAR cd_name[MAX_PATH];
    SimCopyText(cd_name, MAX_PATH - 4, name.substr(0, name.size() - 4).c_str());
    CombDiffWrite(cd_name, s);
  }
  return TRUE;
}

BOOL QorWriteAsnFile(short sim_set, TCHAR *wt_flnm, double shift) {
  if (Debug.Func_Stat) DebugPrint(2, L"QorWriteAsnFile()", 2);
  return QorWriteAsnPass(sim_set, std::wstring(wt_flnm ? wt_flnm : L""), shift);
}

// A text read whole, handed out line by line.
struct AsnText {
  std::string bytes;
  size_t at = 0;
};

// Reads one text line of at most n - 1 characters without its line end, as
// fgets cuts them (the rest of a longer line comes as the next); FALSE at the
// end of the text.
static BOOL ReadTextLine(AsnText *text, char *line, int n) {
  if (text->at >= text->bytes.size() || n < 2) return FALSE;
  size_t len = 0;
  while (len + 1 < (size_t)n && text->at < text->bytes.size()) {
    const char c = text->bytes[text->at++];
    line[len++] = c;
    if (c == '\n') break;
  }
  line[len] = 0;
  // A NUL in the text ends the line as fgets's caller sees it.
  len = strlen(line);
  while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
  return TRUE;
}

// Reads the assignment file `name` whole as a checked input; FALSE after the
// warning that names it and the cause (no regular file, changed or cut while
// it was read). `missing` is the warning of a file that is not there (none
// when null).
static BOOL ReadAsnText(const TCHAR *name, AsnText *text, const TCHAR *missing) {
  CheckedInput in;
  if (!in.Open(name)) {
    if (in.Absent()) {
      if (missing) ShellMessage(L"Warning", missing, name);
    } else {
      ShellMessage(L"Warning", L"FAILED TO OPEN ASSIGNMENT FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", name,
                   in.OpenFault().c_str());
    }
    return FALSE;
  }
  if (!in.ReadAll(&text->bytes)) {
    ShellMessage(L"Error", L"ASSIGNMENT FILE [%ls] - CORE ALLOCATION ERROR", name);
    return FALSE;
  }
  const std::wstring cause = in.Fault();
  if (!cause.empty()) {
    ShellMessage(L"Warning", L"ASSIGNMENT FILE [%ls] %ls\n\nABORTING", name, cause.c_str());
    return FALSE;
  }
  return TRUE;
}

BOOL SimFIAsnRead(short s, SIMDEF *sp) {
  BOOL trace = Debug.Func_Stat || Debug.Local == 123;
  if (trace) DebugPrint(2, L"SimFIAsnRead()", 0);
  LONG n = sp->FI_Lines[s];
  if (n == 0) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nSIM DOES NOT EXIST\n\nABORTING", SimLbl(s), SimName(s));
    return FALSE;
  }
  if (sp->FI_AsnLns[s] > 0 &&
      ShellMessage(L"Question",
                 L"SIM CURRENTLY CONTAINS [%ld] ASN - USE CLR IN SCD TO REMOVE\n\nADD TO & OVERWRITE EXISTING ASNS "
                 L"[YES] | ABORT [NO]?",
                 (long)sp->FI_AsnLns[s]) != IDYES)
    return FALSE;
  for (LONG k = 0; sp->FI_CD_Fix_Stat[s] && sp->FI_CD_FixSel_Stat[s] && k < sp->FI_CD_Fix_Tot[s]; k++) {
    if (!sp->FI_CD_FixSel_Stat[s][k]) continue;
    sp->FI_CD_FixSel_Stat[s][k] = 0;
    CombDiffFixRestore(s, k);
  }
  // The file is read whole and checked before any assignment is taken from it.
  AsnText text;
  if (!ReadAsnText(Qor.Asn_TFlnm, &text,
                   L"ASSIGNMENT FILE [%ls] DOES NOT EXIST\n\nDEFINE FLNM IN Rot Calc MENU\n\nABORTING"))
    return FALSE;
  // The kind of the file as the writer chose it: a name ending in ".lin" is
  // one of Pickett's line files, whatever the set holds.
  BOOL seq = sp->Vib_Stat[s];
  BOOL lin = EndsLin(Qor.Asn_TFlnm, 0);
  AsnKind kind = seq && !lin ? ASN_JKK : SetAsnKind(s, sp, lin);
  BOOL pickett = kind == ASN_8QN || kind == ASN_8QN_V;
  BOOL f_labels = !seq && (kind == ASN_8QN || kind == ASN_FJKK);
  double f_ofs = 0.0;
  if (kind == ASN_8QN && !seq &&
      ShellMessage(L"Question", L"FIX PICKETT'S QUANTUM NUMBERS\n\nHALF INTEGRAL SPIN [YES] | INTEGRAL SPIN [NO]?") == IDYES)
    f_ofs = -0.5;

  char line[500];
  LONG read_lns = 0, matched = 0;
  while (ReadTextLine(&text, line, sizeof line)) {
    if (line[0] && line[1] == '/') break;
    short q[6] = {0, 0, 0, 0, 0, 0};
    float fm[2] = {0.0f, 0.0f};
    double frq = 0.0, unc = 1.0;
    int got, need;
    if (pickett) {
      short n8[kLinQNs] = {0, 0, 0, 0, 0, 0, 0, 0};
      got = ScanLinColumns(line, n8, &frq, &unc);
      if (got < 0)
        got = sscanf(line, "%hd%hd%hd%hd%hd%hd%hd%hd%lf%lf", &n8[0], &n8[1], &n8[2], &n8[3], &n8[4], &n8[5],
                     &n8[6], &n8[7], &frq, &unc);
      need = 9;
      const short order[6] = {0, 1, 2, 4, 5, 6};
      for (int k = 0; k < 6; k++) q[k] = n8[order[k]];
      fm[0] = (float)(n8[3] + f_ofs);
      fm[1] = (float)(n8[7] + f_ofs);
    } else if (kind == ASN_FJKK) {
      got = sscanf(line, "%*s%hd%hd%hd%f%hd%hd%hd%f%lf%lf", &q[0], &q[1], &q[2], &fm[0], &q[3], &q[4], &q[5], &fm[1],
                   &frq, &unc);
      need = 9;
    } else {
      got = sscanf(line, "%*s%hd%hd%hd%hd%hd%hd%lf%lf", &q[0], &q[1], &q[2], &q[3], &q[4], &q[5], &frq, &unc);
      need = 7;
    }
    // A line without the quantum numbers and the frequency is skipped.
    if (got < need) continue;
    if (got == need) unc = 1.0;
    if (Debug.Local == 123) {
      if (!f_labels) {
        DebugArea(123, L"JK[0]=%hd JK[1]=%hd JK[2]=%hd\n", q[0], q[1], q[2]);
        DebugArea(123, L"JK[3]=%hd JK[4]=%hd JK[5]=%hd\n", q[3], q[4], q[5]);
      } else {
        DebugArea(123, L"JK[0]=%hd JK[1]=%hd JK[2]=%hd FM[0]=%f\n", q[0], q[1], q[2], (double)fm[0]);
        DebugArea(123, L"JK[3]=%hd JK[4]=%hd JK[5]=%hd FM[1]=%f\n", q[3], q[4], q[5], (double)fm[1]);
      }
      DebugArea(123, L"EXP FRQ=%lf\n", frq);
    }
    if (seq) {
      if (read_lns >= n) {
        ShellMessage(L"Info", L"ASN LINES=[%ld] & SIM LNS=[%ld] ARE DIFFERENT\n\nABORTING", (long)read_lns, (long)n);
        break;
      }
      sp->FI_Exp_Erg[s][read_lns] = frq;
      sp->FI_Exp_Unc[s][read_lns] = (float)unc;
      read_lns++;
      continue;
    }
    read_lns++;
    for (LONG i = 0; i < n; i++) {
      const short *l = sp->FI_Jkk_Lbl[s] + 6 * i;
      if (memcmp(l, q, sizeof q) != 0) continue;
      if (f_labels && (sp->FI_FM_Lbl[s][2 * i] != fm[0] || sp->FI_FM_Lbl[s][2 * i + 1] != fm[1])) continue;
      sp->FI_Exp_Erg[s][i] = frq;
      sp->FI_Exp_Unc[s][i] = (float)unc;
      matched++;
      break;
    }
  }

  double sum = 0.0;
  LONG asn = 0;
  for (LONG i = 0; i < n; i++) {
    if (sp->FI_Exp_Erg[s][i] == 0.0) continue;
    double d = sp->FI_Sim_Erg[s][i] - sp->FI_Exp_Erg[s][i];
    sum += d * d;
    asn++;
  }
  sp->FI_AsnLns[s] = asn;
  if (asn) sp->FI_OmC[s] = (float)std::sqrt(sum / asn);
  sp->FI_AsnMod_Stat[s] = 1;
  ShellMessage(L"Info", L"MATCHED [%ld] OUT OF [%ld] LINES FROM ASN FILE [%ls]\n\nTOTAL ASN LINES=[%ld] WITH OMC=[%f]",
             (long)matched, (long)read_lns, Qor.Asn_TFlnm, (long)sp->FI_AsnLns[s], (double)sp->FI_OmC[s]);
  if (trace) DebugPrint(2, L"SimFIAsnRead()", 1);
  return TRUE;
}

BOOL QorReadAsnFile(TCHAR *asn_flnm, LONG *asn_lns) {
  *asn_lns = 0;
  // A file that is not there counts no lines, without a word (the dialogs
  // call this for a name still being typed); any other fault is named.
  AsnText text;
  if (!ReadAsnText(asn_flnm, &text, nullptr)) return FALSE;
  char line[256];
  while (ReadTextLine(&text, line, sizeof line)) {
    char tok[256];
    if (sscanf(line, "%255s", tok) != 1) continue;
    if (line[1] == '/') continue;
    (*asn_lns)++;
  }
  return TRUE;
}
