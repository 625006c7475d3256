// Templates of the rotor input-file writer and readers over the record type:
// vexa instantiates them with its wide-text QORDEF, the console program with
// its own 8-bit record whose members carry the same names. Include only from
// the .cpp files that instantiate them.
#pragma once

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/file.h"
#include "vexa/records/qor.h"
#include "vexa/rotor/frames.h"
#include "vexa/rotor/inline.h"
#include "vexa/rotor/rotor_limits.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/rotor/whole_input.h"

// Everything here has internal linkage: each program instantiates the
// templates for its own record type without clashing with the other's.
namespace {

// How the shared routines behave for their program.
struct QorFileMode {
  bool console;  // the console program's copy: console texts, no Stark hand-over
};

// ---------------------------------------------------------------------------
// Scanning of value lines.

struct QorScan {
  FILE *fp = nullptr;
  std::string line;
  std::string err;  // set when a value was refused (too long for its member)
  BOOL eof = FALSE;
  // Where the last row began in the file and, when it was refused, which of
  // its values (0-based; the count of values found when too few) and why.
  long row_pos = -1;
  int bad_index = -1;
  std::string bad_token;
  // Why the refused value is no number of its type (RotorNumberFaultText),
  // when that was the cause.
  const char *number_fault = nullptr;
  // The console program checks every value against the range it computes
  // with (QorRowRanges); vexa's reader takes what its dialogs may hold.
  bool ranges = false;
  // The row of the excited state's A, B and C, checked once the fit state
  // tells whether that state is calculated (row_pos -1: read raw).
  bool abc_marked = false;
  long abc_pos = -1;
  std::string abc_line;
};

// Where a refused input file went wrong, for the console program's message:
// the file position where the refused row began, the value of the row
// (0-based) and its token ("" when the row had too few values).
struct QorReadError {
  long row_pos = -1;
  int bad_index = -1;
  std::string bad_token, why;
  const char *number_fault = nullptr;  // the value is no number of its type: why
};

// A whole number of the range lo..hi; false with the cause in s.number_fault.
inline bool QorScanWhole(QorScan &s, const std::string &tok, long long lo, long long hi, long long *v) {
  RotorNumberFault f = RotorNumberWhole(tok, v);
  if (f == ROTOR_NUMBER_OK && (*v < lo || *v > hi)) f = ROTOR_NUMBER_TOO_LARGE;
  if (f == ROTOR_NUMBER_OK) return true;
  s.number_fault = RotorNumberFaultText(f);
  return false;
}
inline bool QorScanOne(QorScan &s, const std::string &tok, short &v) {
  long long x;
  if (!QorScanWhole(s, tok, -32768, 32767, &x)) return false;
  v = (short)x;
  return true;
}
inline bool QorScanOne(QorScan &s, const std::string &tok, int &v) {
  long long x;
  if (!QorScanWhole(s, tok, INT32_MIN, INT32_MAX, &x)) return false;
  v = (int)x;
  return true;
}
inline bool QorScanOne(QorScan &s, const std::string &tok, double &v) {
  RotorNumberFault f = RotorNumberReal(tok, &v);
  if (f == ROTOR_NUMBER_OK) return true;
  s.number_fault = RotorNumberFaultText(f);
  return false;
}
template <class C, size_t N>
bool QorScanOne(QorScan &s, const std::string &tok, C (&dst)[N]) {
  if (RotorSetText(dst, tok)) return true;
  if (s.err.empty())
    s.err = RotorFormat("VALUE [%.60s...] IS LONGER THAN %d CHARACTERS", tok.c_str(), (int)N - 1);
  return false;
}

// Scans the tokens of the line just read (s.line) in order into the targets.
// True when every target received its value.
template <class... T>
bool QorScanLine(QorScan &s, T &...dst) {
  std::vector<std::string> tok = RotorTokens(s.line);
  if (tok.size() < sizeof...(T)) {
    s.bad_index = (int)tok.size();
    s.bad_token.clear();
    return false;
  }
  size_t i = 0;
  bool ok = true;
  ((ok = ok && QorScanOne(s, tok[i++], dst)), ...);
  if (!ok) {
    s.bad_index = (int)i - 1;
    s.bad_token = tok[i - 1];
  }
  return ok;
}

// Scans the first n tokens of the line just read into the slots `slot` of `arr`.
template <class V>
bool QorScanLineSlots(QorScan &s, V *arr, const int *slot, int n) {
  std::vector<std::string> tok = RotorTokens(s.line);
  if ((int)tok.size() < n) {
    s.bad_index = (int)tok.size();
    s.bad_token.clear();
    return false;
  }
  for (int i = 0; i < n; ++i)
    if (!QorScanOne(s, tok[i], arr[slot[i]])) {
      s.bad_index = i;
      s.bad_token = tok[i];
      return false;
    }
  return true;
}

// One value line: n tokens through the token reader, scanned in order into
// the targets.
template <class... T>
bool QorRow(QorScan &s, short n, T &...dst) {
  s.row_pos = ftell(s.fp);
  InLineUtf8(s.fp, s.line, n, &s.eof);
  return QorScanLine(s, dst...);
}

// One value line of n values of one kind into the slots `slot` of `arr`.
template <class V>
bool QorRowSlots(QorScan &s, V *arr, const int *slot, int n) {
  s.row_pos = ftell(s.fp);
  InLineUtf8(s.fp, s.line, (short)n, &s.eof);
  return QorScanLineSlots(s, arr, slot, n);
}

// ---------------------------------------------------------------------------
// Ranges of the values the rotor program computes with.

// Names of the constant slots in refusals.
static const char *const QorSlotName[23] = {"A",   "B",   "C",     "PX",    "PY",    "PZ",    "PXPY", "PXPZ",
                                            "PYPZ", "DK",  "DJK",   "DJ",    "dK",    "dJ",    "PZ3",  "PX3",
                                            "PY3",  "PZ2PX", "PZ2PY", "PX2PZ", "PY2PZ", "PZ5", "ORI"};

// The range of one value of a row: from lo to hi, lo itself excluded when
// above_lo; an empty name takes any value.
struct QorRange {
  std::string name;
  double lo = 0.0, hi = 0.0;
  bool above_lo = false;
};
inline QorRange QorAny() { return QorRange{}; }
inline QorRange QorBetween(const std::string &name, double lo, double hi) { return QorRange{name, lo, hi, false}; }
inline QorRange QorFlag(const std::string &name) { return QorBetween(name, 0, 1); }
inline QorRange QorNotNegative(const std::string &name) { return QorBetween(name, 0, HUGE_VAL); }
inline QorRange QorAbove0(const std::string &name) { return QorRange{name, 0, HUGE_VAL, true}; }

// Refuses value `index` of the row read last (s.line) with `why`; false.
inline bool QorRefuseValue(QorScan &s, int index, const std::string &why) {
  std::vector<std::string> tok = RotorTokens(s.line);
  s.bad_index = index;
  s.bad_token = index < (int)tok.size() ? tok[index] : std::string();
  if (s.err.empty()) s.err = why;
  return false;
}

// Checks the values of the row read last against their ranges, in row
// order; only where the reader checks ranges (s.ranges). False, naming the
// value, at the first one outside its range.
inline bool QorRowRanges(QorScan &s, const std::vector<QorRange> &ranges) {
  if (!s.ranges) return true;
  std::vector<std::string> tok = RotorTokens(s.line);
  for (size_t i = 0; i < ranges.size() && i < tok.size(); ++i) {
    const QorRange &r = ranges[i];
    double v;
    if (r.name.empty() || !RotorParseDouble(tok[i], &v)) continue;
    if (r.above_lo ? v > r.lo && v <= r.hi : v >= r.lo && v <= r.hi) continue;
    std::string why;
    if (r.hi == HUGE_VAL)
      why = RotorFormat("%s [%s] MUST BE %s %g", r.name.c_str(), tok[i].c_str(), r.above_lo ? "ABOVE" : "AT LEAST", r.lo);
    else
      why = RotorFormat("%s [%s] OUT OF RANGE [%g TO %g]", r.name.c_str(), tok[i].c_str(), r.lo, r.hi);
    return QorRefuseValue(s, (int)i, why);
  }
  return true;
}

// The ranges of n slots of a state: `kind` "STATUS" and "FIT" are switches
// (0 or 1), anything else takes any value.
inline std::vector<QorRange> QorSlotRanges(const char *state, const char *kind, const int *slot, int n) {
  std::vector<QorRange> r;
  bool flag = std::string(kind) == "STATUS" || std::string(kind) == "FIT";
  for (int i = 0; i < n; ++i)
    r.push_back(flag ? QorFlag(RotorFormat("%s %s OF %s", state, kind, QorSlotName[slot[i]])) : QorAny());
  return r;
}

inline const char *QorStateName(short st) { return st == 0 ? "GROUND" : "EXCITED"; }

// Notes the row just read as that of the excited state's A, B and C.
inline void QorMarkExcitedABC(QorScan &s, bool raw) {
  s.abc_marked = true;
  s.abc_pos = raw ? -1 : s.row_pos;
  s.abc_line = s.line;
}

// A, B and C of the excited state are rotational constants above 0 when
// that state is calculated (a fit state other than 0); with the ground state
// alone they are not used.
template <class R>
bool QorCheckExcitedABC(QorScan &s, const R *t) {
  if (!s.ranges || t->Fit_State == 0 || t->OneState_Stat) return true;
  std::vector<QorRange> abc;
  for (int k = QOR_A; k <= QOR_C; ++k) abc.push_back(QorAbove0(RotorFormat("EXCITED %s", QorSlotName[k])));
  if (s.abc_marked) {
    std::string line = s.line;
    long pos = s.row_pos;
    s.line = s.abc_line;
    s.row_pos = s.abc_pos;
    if (!QorRowRanges(s, abc)) return false;
    s.line = line;
    s.row_pos = pos;
    return true;
  }
  for (int k = QOR_A; k <= QOR_C; ++k)
    if (!(t->RC_Prm[1][k] > 0.0)) {
      if (s.err.empty()) s.err = RotorFormat("EXCITED %s [%g] MUST BE ABOVE 0", QorSlotName[k], t->RC_Prm[1][k]);
      s.bad_index = -1;
      return false;
    }
  return true;
}

// The slot groups of a state block in file order (current layout).
struct QorGroup {
  int n;
  int slot[3];
};
static const QorGroup QorCurrentGroups[7] = {
    {3, {QOR_PZ, QOR_PX, QOR_PY}},       {3, {QOR_PXPY, QOR_PXPZ, QOR_PYPZ}},
    {3, {QOR_DJ, QOR_DJK, QOR_DK}},      {2, {QOR_dJ, QOR_dK, 0}},
    {3, {QOR_PZ3, QOR_PX3, QOR_PY3}},    {2, {QOR_PZ2PX, QOR_PZ2PY, 0}},
    {3, {QOR_PX2PZ, QOR_PY2PZ, QOR_PZ5}}};

template <class R>
void QorSetT2Erg(R *q) {
  if (RotorTextIs(q->Erg_Units_TStr, "MHz")) q->T2Erg_Factor = 20836.7381265;
  else if (RotorTextIs(q->Erg_Units_TStr, "CM-1")) q->T2Erg_Factor = 0.695038770005;
}

// ---------------------------------------------------------------------------
// Writer.

// A text that the readers take as one value: not empty, no white space, not
// starting with the comment mark.
inline bool QorIsOneValue(const std::string &t) {
  if (t.empty() || t[0] == '#') return false;
  for (char c : t)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return false;
  return true;
}

// The comment as the file carries it: one line that the reader takes back
// whole. Inner line ends become blanks; an empty comment or one that starts
// with the comment mark would make the reader take the next value as the
// comment, so it is written as "NO COMMENT" or behind "- ".
inline std::string QorCommentLine(const std::string &c) {
  std::string s = c;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  for (char &ch : s)
    if (ch == '\n' || ch == '\r') ch = ' ';
  size_t b = s.find_first_not_of(" \t\v\f");
  if (b == std::string::npos) return "NO COMMENT";
  if (s[b] == '#') return "- " + s;
  return s;
}

// Writes the whole text into the named file through a temporary file beside
// it, synced and renamed over it only when every byte is written: FALSE when
// the temporary cannot be created (*created FALSE) or a write or the rename
// fails (*created TRUE); either way an older file of that name stays as it
// was. A run file (scratch: the back end's input, which the pick-up of its
// result deletes) is written plainly in place instead.
template <class C>
BOOL QorWriteWhole(const C *flnm, const std::string &text, BOOL *created, bool scratch = false) {
  *created = FALSE;
  std::wstring target;
  if constexpr (std::is_same_v<C, char>)
    target = PlatformFromUtf8(flnm);
  else
    target = flnm;
  if (scratch) {
    FILE *fp = _wfopen(target.c_str(), L"w");
    if (fp == nullptr) return FALSE;
    *created = TRUE;
    bool ok = fwrite(text.data(), 1, text.size(), fp) == text.size();
    return fclose(fp) == 0 && ok ? TRUE : FALSE;
  }
  PLATFORMREPLACE r;
  if (!PlatformReplaceOpen(&r, target.c_str(), L".qorin", L"w")) return FALSE;
  *created = TRUE;
  if (fwrite(text.data(), 1, text.size(), r.fp) != text.size()) {
    PlatformReplaceAbandon(&r);
    return FALSE;
  }
  return PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS);
}

// The state block. `Rc` are the 23 constants to write; `Rc_A` the calc/fit
// values from which the status flags are recomputed (null: flags as they stand).
template <class R>
std::string QorHamText(R *q, const double *Rc, const double *Rc_A, short st, bool console) {
  std::string o;
  std::string stn = RotorUtf8(q->St_TStr[st]);
  const char *st_s = stn.c_str();
  std::string fitc = RotorFormat("# %s STATE FIT INDICATORS: 0|1=OFF|ON\n", st_s);
  std::string statc = RotorFormat("# %s STATE STATUS OF CONSTANTS:\n", st_s);
  const char *f3 = console ? "  %-18hd %-18hd %hd\n" : "  %-18hd%-18hd%hd\n";
  const char *f3e = console ? "  %-18hd %-18hd %hd\n\n" : "  %-18hd%-18hd%hd\n\n";
  const char *f2 = "  %-18hd%hd\n";
  const char *f2e = console ? "  %-18hd %hd\n\n" : "  %-18hd%hd\n\n";
  const char *f2s = console ? "  %-18hd %hd\n" : "  %-18hd%hd\n";
  auto stat = [&](int k) -> short {
    if (Rc_A) {
      double v = Rc_A[k];
      q->RC_Stat[st][k] = (q->Lsf_Stat[st][k] || v != 0.0 || std::isnan(v)) ? 1 : 0;
    }
    return (short)q->RC_Stat[st][k];
  };
  auto fit = [&](int k) -> short { return (short)q->Lsf_Stat[st][k]; };
  const char *v3 = "  %-19.10le %-19.10le %.10le\n";
  const char *v2 = "  %-19.10le %.10le\n";

  o += RotorFormat(console ? "# %s STATE A, B AND C ROTATIONAL CONSTANTS:\n"
                           : "# %s STATE A, B & C ROTATIONAL CONSTANTS:\n", st_s);
  o += RotorFormat(v3, Rc[QOR_A], Rc[QOR_B], Rc[QOR_C]);
  o += RotorFormat(console ? "# %s STATE PHI, THETA AND CHI EULER ANGLES (UHU-1 CCW+):\n"
                           : "# %s STATE PHI, THETA & CHI EULER ANGLES (UHU-1 CCW+):\n", st_s);
  o += RotorFormat(console ? "  %-18lf %-18lf %lf\n" : "  %-18lf%-18lf%lf\n", q->AR_Phi_DC[st],
                   q->AR_The_DC[st], q->AR_Chi_DC[st]);
  o += fitc;
  o += RotorFormat(f3e, fit(QOR_A), fit(QOR_B), fit(QOR_C));

  auto group3 = [&](int a, int b, int c, const std::string &title) {
    o += statc;
    short sa = stat(a), sb = stat(b), sc = stat(c);
    o += RotorFormat(f3, sa, sb, sc);
    o += title;
    o += RotorFormat(v3, Rc[a], Rc[b], Rc[c]);
    o += fitc;
    o += RotorFormat(f3e, fit(a), fit(b), fit(c));
  };
  auto group2 = [&](int a, int b, const std::string &title) {
    o += statc;
    short sa = stat(a), sb = stat(b);
    o += RotorFormat(console ? f2s : f2, sa, sb);
    o += title;
    o += RotorFormat(v2, Rc[a], Rc[b]);
    o += fitc;
    o += RotorFormat(f2e, fit(a), fit(b));
  };
  group3(QOR_PZ, QOR_PX, QOR_PY, RotorFormat("# %s STATE <PZ>(A), <PX>(B) & <PY>(C) CONSTANTS:\n", st_s));
  group3(QOR_PXPY, QOR_PXPZ, QOR_PYPZ,
         RotorFormat("# %s STATE <PXPY + PYPX>, <PXPZ + PZPX> & <PYPZ + PZPX> CONSTANTS:\n", st_s));
  group3(QOR_DJ, QOR_DJK, QOR_DK, RotorFormat("# %s STATE <DJ>, <DJK> & <DK> WATSON D DISTORTION CONSTANTS:\n", st_s));
  int ar = (int)q->AReduction_Stat;
  bool a_red = ar == 1 || (ar == 2 && st == 0) || (ar == 3 && st == 1);
  group2(QOR_dJ, QOR_dK,
         RotorFormat(a_red ? "# %s STATE <dJ> & <dK> WATSON D DISTORTION:\n"
                           : "# %s STATE <d1> & <d2> WATSON D DISTORTION:\n", st_s));
  group3(QOR_PZ3, QOR_PX3, QOR_PY3, RotorFormat("# %s STATE <PZ**3>, <PX**3>, <PY**3> CONSTANTS:\n", st_s));
  group2(QOR_PZ2PX, QOR_PZ2PY, RotorFormat("# %s STATE <PZ**2PX>, <PZ**2PY> CONSTANTS:\n", st_s));
  group3(QOR_PX2PZ, QOR_PY2PZ, QOR_PZ5,
         RotorFormat("# %s STATE <PX**2PZ>, <PY**2PZ>, <PZ**5> CONSTANTS:\n", st_s));
  if (st == 1) {
    o += console ? "# ORIGIN FREQUENCY AND FIT INDICATOR: 0|1=FIXED|FIT\n"
                 : "# ORIGIN FREQUENCY & FIT INDICATOR: 0|1=FIXED|FIT\n";
    o += RotorFormat("  %.15le\n  %hd\n\n\n", Rc[QOR_ORI], (short)q->Lsf_Stat[1][QOR_ORI]);
  }
  return o;
}

// The whole file text. `Rc` [2][23] the constants to write, `Rc_A` the values
// the status is computed from (null: as they stand), `base` the output base.
template <class R>
std::string QorInputText(R *q, const double (*Rc)[23], const double (*Rc_A)[23], const std::string &base,
                         bool console) {
  std::string o;
  const char *hash40 = "########################################";
  o += hash40;
  o += hash40;
  o += "\n";
  o += RotorFormat("#                         QOR INPUT FILE : VERSION %s", RotorUtf8(q->VersionOut_TStr).c_str());
  o += "                        #\n";
  o += hash40;
  o += hash40;
  o += "\n\n";
  o += "# COMMENT LINE (< 500 CHARACTERS WITH NEW LINE END):\n";
  o += "  " + QorCommentLine(RotorUtf8(q->Comment_TStr)) + "\n\n";
  o += "# OUT BASE FLNM (EXTENSIONS WILL BE ADDED) & ASSIGNMENT FLNM & NEXT INPUT FLNM:\n";
  o += RotorFormat("  %-17s %-17s %s\n\n\n", base.c_str(), RotorUtf8(q->Asn_TFlnm).c_str(),
                   RotorUtf8(q->NextInput_TFlnm).c_str());
  for (short st = 0; st < 2; ++st) o += QorHamText(q, Rc[st], Rc_A ? Rc_A[st] : nullptr, st, console);
  o += "# FIT & A REDUCTION STATUS: 0=GND|1=EXC ABS|2=EXC DEL|3=GND CD|4=EXC CD & 0|1|2=GND|3=EXC\n";
  o += RotorFormat("  %-18hd %-18hd\n\n", (short)q->Fit_State, (short)q->AReduction_Stat);
  o += "# MAX J & DELTA K ORDER & ITN CUTOFF: 35 & 0|1|2 & 0.01\n";
  // The intensity cutoff spans decades: seven digits of the exponent form.
  o += RotorFormat("  %-18ld %-18ld %-.6e\n\n", (long)q->J_Max, (long)q->DK_Order, q->Itn_Cut);
  o += "# NUCLEAR SPIN WTS (EE:EO:OO:OE): 5 & 7 & 5 & 7\n";
  o += RotorFormat("  %-18ld %-18ld %-18ld %ld\n\n", (long)q->NSpin_Wt[0], (long)q->NSpin_Wt[1],
                   (long)q->NSpin_Wt[2], (long)q->NSpin_Wt[3]);
  o += "# TRANSITION MOMENT METHOD & REFERENCE FRAME: 0|1=ANG|%INT & 0|1=GND|EXE FRAME\n";
  o += RotorFormat("  %-18hd %hd\n\n", (short)q->TDM_Method, (short)q->TDM_Frame);
  o += "# TRANSITION MOMENT (CCW+): TM MAG/THETA/CHI FROM A | %INT ON A(Z) & B(X) & C(Y)\n";
  const double *tm = q->TDM_Method == 0 ? q->TDM_Ang : q->TDM_Pc;
  o += RotorFormat("  %-18lf %-18lf %lf\n\n", tm[0], tm[1], tm[2]);
  o += "# TEMPERATURES(K) T1 & T2 & T2 WT & ERG UNITS: 3.0 & 5.0 & 0.01 & MHz|CM-1\n";
  o += RotorFormat("  %-18.6lf %-18.6lf %-18.6lf %s\n\n", q->RTemp[0], q->RTemp[1], q->RTemp_Wt,
                   RotorUtf8(q->Erg_Units_TStr).c_str());
  o += "# LS FIT CYCS & UNIFORM UNC STAT & REJ LEVEL: 0(-1)|1=OFF|ON & 0|1 & 1|..\n";
  o += RotorFormat("  %-18hd %-18hd %lf\n\n", (short)q->Lsf_ECycs, (short)q->Lsf_Nrm_Stat, q->Lsf_RejLvl);
  o += "# ASN Ka MAX & ASN Kc MAX: -1=ALL & -1=ALL\n";
  o += RotorFormat("  %-18ld %ld\n\n", (long)q->Asn_Ka_Max, (long)q->Asn_Kc_Max);
  o += "# GND & EXC STATE EIGENVALUES & VECTORS LOGGED: 0|.. TO -1|.. & 0|.. TO -1|..\n";
  o += RotorFormat("  %-18ld %ld\n", (long)q->Prt_EigErg[0], (long)q->Prt_EigErg[1]);
  o += RotorFormat("  %-18ld %ld\n\n", (long)q->Prt_EigVec[0], (long)q->Prt_EigVec[1]);
  o += "# PARITY STAT & GND & EXE KaKc PARITY PRODUCTS: N|Y=OFF|ON & E|O & E|O\n";
  o += RotorFormat("  %-18s %-18s %s\n\n", RotorUtf8(q->Parity_TStr).c_str(), RotorUtf8(q->ParKa_TStr).c_str(),
                   RotorUtf8(q->ParKc_TStr).c_str());
  o += "# OLD MC FORMAT STATUS & ERG & ITN SCALARS & FSR: 0|1=VX FORMAT OFF|ON\n";
  // The two scale factors span decades: seven digits of the exponent form.
  o += RotorFormat("  %-18hd %-18.6e %-18.6e %lf\n\n", (short)q->MC_Stat, q->MC_ErgFactor, q->MC_ItnFactor,
                   q->MC_Fsr);
  o += "# DEBUG STATUS FOR PHASE ALL & 0 & I & II & III & IV: 0|1=OFF|ON\n";
  o += RotorFormat("  %-10hd %-10hd %-10hd %-10hd %-10hd %hd\n", (short)q->Debug_Stat, (short)q->Debug0_Stat,
                   (short)q->Debug1_Stat, (short)q->Debug2_Stat, (short)q->Debug3_Stat, (short)q->Debug4_Stat);
  o += hash40;
  o += hash40;
  o += "\n";
  return o;
}

// Texts that the reader takes as single values must be writable as such.
template <class R>
bool QorCheckValueTexts(R *q, const std::string &base, std::string *bad, std::string *what) {
  struct Item {
    std::string text;
    const char *name;
  } items[] = {{base, "OUTPUT BASE NAME"},
               {RotorUtf8(q->Asn_TFlnm), "ASSIGNMENT FILE NAME"},
               {RotorUtf8(q->NextInput_TFlnm), "NEXT INPUT FILE NAME"},
               {RotorUtf8(q->Erg_Units_TStr), "ENERGY UNITS"},
               {RotorUtf8(q->Parity_TStr), "PARITY SWITCH"},
               {RotorUtf8(q->ParKa_TStr), "GROUND PARITY PRODUCT"},
               {RotorUtf8(q->ParKc_TStr), "EXCITED PARITY PRODUCT"}};
  for (auto &it : items)
    if (!QorIsOneValue(it.text)) {
      *bad = it.text;
      *what = it.name;
      return false;
    }
  return true;
}

// The run checks of a write under the run-file name on the calc/fit values.
// FALSE when refused or aborted.
template <class R>
BOOL QorRunChecks(R *q, bool stark) {
  const double(*A)[23] = q->RC_Prm_A;
  if (A[0][QOR_A] == 0.0 || A[0][QOR_B] == 0.0 || A[0][QOR_C] == 0.0) {
    RotorMessage("Warning", "GROUND STATE A|B|C ZERO\n\nENTER VALID PRMS FIRST\n\nABORTING");
    return FALSE;
  }
  if (!q->OneState_Stat && (A[1][QOR_A] == 0.0 || A[1][QOR_B] == 0.0 || A[1][QOR_C] == 0.0)) {
    if (RotorMessage("Question",
                     "EXCITED STATE A|B|C ZERO\n\nIS CALCULATION FOR LOWER STATE ONLY [YES] | BOTH STATES [NO]?") ==
        6) {
      q->OneState_Stat = 1;
      q->Fit_State = 0;
    }
  }
  if (q->OneState_Stat && A[1][QOR_A] != 0.0 && A[1][QOR_B] != 0.0 && A[1][QOR_C] != 0.0) {
    if (RotorMessage("Question",
                     "EXCITED STATE A|B|C NON-ZERO\n\nIS CALCULATION FOR BOTH STATES [YES] | LOWER STATE ONLY [NO]?") ==
        6) {
      q->OneState_Stat = 0;
      q->Fit_State = 1;
    }
  }
  if (q->Lsf_ECycs > 0 && q->Asn_Lns == 0) {
    std::string t = stark ? std::string("NO ASSIGNED LINES\n\nRUN QOR TO PREDICT SPECTRUM ONLY [YES] | ABORT [NO]?")
                          : RotorFormat("NO ASSIGNED LINES IN [%s]\n\nRUN QOR TO PREDICT SPECTRUM ONLY [YES] | ABORT [NO]?",
                                        RotorUtf8(q->Asn_TFlnm).c_str());
    if (RotorMessage("Question", t) != 6) return FALSE;
    q->Lsf_ECycs = 0;
  }
  if (!q->OneState_Stat) {
    static const int pert[] = {QOR_PX, QOR_PY, QOR_PZ, QOR_PXPY, QOR_PXPZ, QOR_PYPZ, QOR_PZ3,
                               QOR_PX3, QOR_PY3, QOR_PZ2PX, QOR_PZ2PY, QOR_PX2PZ, QOR_PY2PZ, QOR_PZ5};
    int npert = stark ? 3 : (int)(sizeof(pert) / sizeof(pert[0]));
    bool found = false;
    for (int st = 0; st < 2; ++st) {
      for (int k = 0; k < npert; ++k)
        if (A[st][pert[k]] != 0.0) found = true;
      if (q->AR_Phi_DC[st] != 0.0 || q->AR_The_DC[st] != 0.0 || q->AR_Chi_DC[st] != 0.0) found = true;
    }
    bool spin1 = q->NSpin_Wt[0] == 1 && q->NSpin_Wt[1] == 1 && q->NSpin_Wt[2] == 1 && q->NSpin_Wt[3] == 1;
    if (found && !spin1) {
      if (RotorMessage("Question",
                       "NUCLEAR SPIN WTS BASED ON KaKc LABELS\n\nPERTURBATION OPERATORS MAY SCRAMBLE\n\n"
                       "CONTINUE [YES] | ABORT [NO]?") != 6)
        return FALSE;
    }
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Readers.

// Next n tokens straight from the stream, without comment skipping (the
// oldest layout), joined by blanks.
inline void QorRawTokens(FILE *fp, std::string &line, int n, BOOL *eof) {
  line.clear();
  *eof = FALSE;
  for (int i = 0; i < n; ++i) {
    int c;
    do c = fgetc(fp);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
    if (c == EOF) {
      *eof = TRUE;
      return;
    }
    if (i) line += ' ';
    while (c != EOF && !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')) {
      if (line.size() < INLINE_SIZE - 1) line += (char)c;
      c = fgetc(fp);
    }
    if (c != EOF) ungetc(c, fp);
  }
}

// A row of the oldest layout: like QorRow, straight from the stream.
template <class... T>
bool QorRawRow(QorScan &s, T &...dst) {
  s.row_pos = -1;
  QorRawTokens(s.fp, s.line, (int)sizeof...(T), &s.eof);
  return QorScanLine(s, dst...);
}

template <class V>
bool QorRawSlots(QorScan &s, V *arr, const int *slot, int n) {
  s.row_pos = -1;
  QorRawTokens(s.fp, s.line, n, &s.eof);
  return QorScanLineSlots(s, arr, slot, n);
}

// Reads a group (status, constants, fit flags) of n slots.
template <class R>
bool QorReadGroup(QorScan &s, R *t, short st, const int *slot, int n, bool raw) {
  const char *sn = QorStateName(st);
  auto row = [&](auto *arr, const char *kind) {
    return (raw ? QorRawSlots(s, arr, slot, n) : QorRowSlots(s, arr, slot, n)) &&
           QorRowRanges(s, QorSlotRanges(sn, kind, slot, n));
  };
  return row(t->RC_Stat[st], "STATUS") && row(t->RC_Prm[st], "VALUE") && row(t->Lsf_Stat[st], "FIT");
}

// A, B and C of a state, the Euler angles and the fit flags of A, B and C.
// The ground state's constants are above 0; the excited state's are checked
// once the fit state is known (QorCheckExcitedABC).
template <class R>
bool QorReadABC(QorScan &s, R *t, short st, bool raw) {
  static const int abc[3] = {QOR_A, QOR_B, QOR_C};
  if (!(raw ? QorRawSlots(s, t->RC_Prm[st], abc, 3) : QorRowSlots(s, t->RC_Prm[st], abc, 3))) return false;
  if (st == 0 && !QorRowRanges(s, {QorAbove0("GROUND A"), QorAbove0("GROUND B"), QorAbove0("GROUND C")})) return false;
  if (st == 1) QorMarkExcitedABC(s, raw);
  if (!(raw ? QorRawRow(s, t->AR_Phi_DC[st], t->AR_The_DC[st], t->AR_Chi_DC[st])
            : QorRow(s, 3, t->AR_Phi_DC[st], t->AR_The_DC[st], t->AR_Chi_DC[st])))
    return false;
  return (raw ? QorRawSlots(s, t->Lsf_Stat[st], abc, 3) : QorRowSlots(s, t->Lsf_Stat[st], abc, 3)) &&
         QorRowRanges(s, QorSlotRanges(QorStateName(st), "FIT", abc, 3));
}

template <class R>
void QorClearSlot(R *t, short st, int k) {
  t->RC_Prm[st][k] = 0.0;
  t->RC_Stat[st][k] = 0;
  t->Lsf_Stat[st][k] = 0;
}

// A count read from a rotor input file against its range (rotor_limits.h):
// false, with the message in s.err, when it lies outside.
inline bool QorInRange(QorScan &s, long v, long lo, long hi, const char *what) {
  if (v >= lo && v <= hi) return true;
  if (s.err.empty()) s.err = RotorFormat("%s [%ld] OUT OF RANGE [%ld TO %ld]", what, v, lo, hi);
  return false;
}

// The row of J_Max, DK_Order and Itn_Cut: the two counts that size qor's
// arrays are checked against their limits, each named by its token.
template <class R>
bool QorCountsRow(QorScan &s, R *t) {
  if (!QorRow(s, 3, t->J_Max, t->DK_Order, t->Itn_Cut)) return false;
  std::vector<std::string> row = RotorTokens(s.line);
  s.bad_index = 0;
  s.bad_token = row[0];
  if (!QorInRange(s, (long)t->J_Max, 0, QOR_J_MAX_LIMIT, "MAX J")) return false;
  s.bad_index = 1;
  s.bad_token = row[1];
  if (!QorInRange(s, (long)t->DK_Order, 0, s.ranges ? QOR_DK_ORDER_RUN : QOR_DK_ORDER_LIMIT, "DELTA K ORDER"))
    return false;
  s.bad_index = -1;
  return QorRowRanges(s, {QorAny(), QorAny(), QorNotNegative("INTENSITY CUT-OFF")});
}

// The transition moment: its method and frame, then the three values of
// the method (the squared moment is not negative).
template <class R>
bool QorReadMoment(QorScan &s, R *t) {
  if (!QorRow(s, 2, t->TDM_Method, t->TDM_Frame) ||
      !QorRowRanges(s, {QorFlag("TRANSITION MOMENT METHOD"), QorFlag("TRANSITION MOMENT FRAME")}))
    return false;
  double *tm = t->TDM_Method == 0 ? t->TDM_Ang : t->TDM_Pc;
  if (!QorRow(s, 3, tm[0], tm[1], tm[2])) return false;
  if (t->TDM_Method == 0 && !QorRowRanges(s, {QorNotNegative("SQUARED TRANSITION MOMENT")})) return false;
  TransMomentConvert(t->TDM_Method, t->TDM_Ang, t->TDM_Pc);
  return true;
}

// The temperatures, the weight of the second and the energy unit. A first
// temperature of 0 asks for line strengths without a Boltzmann factor, a
// second of 0 for none.
template <class R>
bool QorReadTemperatures(QorScan &s, R *t) {
  if (!QorRow(s, 4, t->RTemp[0], t->RTemp[1], t->RTemp_Wt, t->Erg_Units_TStr)) return false;
  if (!QorRowRanges(s, {QorNotNegative("T1"), QorNotNegative("T2"), QorNotNegative("T2 WEIGHT")})) return false;
  if (s.ranges && !RotorTextIs(t->Erg_Units_TStr, "MHz") && !RotorTextIs(t->Erg_Units_TStr, "CM-1"))
    return QorRefuseValue(s, 3, RotorFormat("UNDEFINED TEMPERATURE CONVERSION UNIT [%s] - MHz OR CM-1",
                                            RotorUtf8(t->Erg_Units_TStr).c_str()));
  QorSetT2Erg(t);
  return true;
}

// The rows from MAX J to the temperatures, alike in the current layout and
// layout 3; the fit state is known, so the excited state's A, B and C are
// checked first.
template <class R>
bool QorReadScope(QorScan &s, R *t) {
  if (!QorCheckExcitedABC(s, t) || !QorCountsRow(s, t)) return false;
  if (!QorRow(s, 4, t->NSpin_Wt[0], t->NSpin_Wt[1], t->NSpin_Wt[2], t->NSpin_Wt[3]) ||
      !QorRowRanges(s, {QorNotNegative("SPIN WEIGHT EE"), QorNotNegative("SPIN WEIGHT EO"),
                        QorNotNegative("SPIN WEIGHT OO"), QorNotNegative("SPIN WEIGHT OE")}))
    return false;
  return QorReadMoment(s, t) && QorReadTemperatures(s, t);
}

// The old output format's switch and factors, and the debug switches.
template <class R>
bool QorReadSwitches(QorScan &s, R *t) {
  if (!QorRow(s, 4, t->MC_Stat, t->MC_ErgFactor, t->MC_ItnFactor, t->MC_Fsr) ||
      !QorRowRanges(s, {QorFlag("OLD MC FORMAT STATUS")}))
    return false;
  return QorRow(s, 6, t->Debug_Stat, t->Debug0_Stat, t->Debug1_Stat, t->Debug2_Stat, t->Debug3_Stat, t->Debug4_Stat) &&
         QorRowRanges(s, {QorFlag("DEBUG STATUS"), QorFlag("DEBUG STATUS 0"), QorFlag("DEBUG STATUS I"),
                          QorFlag("DEBUG STATUS II"), QorFlag("DEBUG STATUS III"), QorFlag("DEBUG STATUS IV")});
}

// The state blocks and options of the current layout.
template <class R>
bool QorReadCurrentLayout(QorScan &s, R *t, int idx) {
  std::string ver = RotorUtf8(t->VersionIn_TStr);
  bool early5 = ver == "v5.0" || ver == "v5.1" || ver == "v5.2" || ver == "v5.3";
  InLineUtf8(s.fp, s.line, 0, &s.eof);
  if (s.line.empty() || !RotorSetText(t->Comment_TStr, s.line)) return false;
  if (!QorRow(s, 3, t->Base_TFlnm, t->Asn_TFlnm, t->NextInput_TFlnm)) return false;
  for (short st = 0; st < 2; ++st) {
    if (!QorReadABC(s, t, st, false)) return false;
    for (const QorGroup &g : QorCurrentGroups)
      if (!QorReadGroup(s, t, st, g.slot, g.n, false)) return false;
  }
  if (!QorRow(s, 1, t->RC_Prm[1][QOR_ORI])) return false;
  if (!QorRow(s, 1, t->Lsf_Stat[1][QOR_ORI]) || !QorRowRanges(s, {QorFlag("FIT OF ORI")})) return false;
  short first;
  if (!QorRow(s, 2, first, t->AReduction_Stat)) return false;
  if (!QorRowRanges(s, {idx == 4 || early5 ? QorFlag("ONE STATE STATUS") : QorBetween("FIT STATE", 0, 4),
                        QorBetween("A REDUCTION STATUS", 0, 3)}))
    return false;
  if (idx == 4 || early5) {
    t->OneState_Stat = first;
    t->Fit_State = first == 1 ? 0 : 1;
  } else {
    t->Fit_State = first;
    t->OneState_Stat = first == 0 ? 1 : 0;
  }
  if (!QorReadScope(s, t)) return false;
  if (!QorRow(s, 3, t->Lsf_ECycs, t->Lsf_Nrm_Stat, t->Lsf_RejLvl)) return false;
  s.bad_index = 0;
  s.bad_token = RotorTokens(s.line)[0];
  if (!QorInRange(s, (long)t->Lsf_ECycs, -QOR_FIT_CYCLES_LIMIT, QOR_FIT_CYCLES_LIMIT, "LS FIT CYCLES")) return false;
  s.bad_index = -1;
  if (!QorRowRanges(s, {QorAny(), QorFlag("UNIFORM UNCERTAINTY STATUS"), QorAbove0("REJECTION LEVEL")})) return false;
  if (idx == 4 || ver == "v5.0") {
    t->Asn_Ka_Max = -1;
    t->Asn_Kc_Max = -1;
  } else if (!QorRow(s, 2, t->Asn_Ka_Max, t->Asn_Kc_Max)) {
    return false;
  }
  if (!QorRow(s, 2, t->Prt_EigErg[0], t->Prt_EigErg[1])) return false;
  if (!QorRow(s, 2, t->Prt_EigVec[0], t->Prt_EigVec[1])) return false;
  if (!QorRow(s, 3, t->Parity_TStr, t->ParKa_TStr, t->ParKc_TStr)) return false;
  return QorReadSwitches(s, t);
}

// Per-state block of layouts 2 and 3.
template <class R>
bool QorReadHamV2(QorScan &s, R *t, short st) {
  static const int g[4][3] = {{QOR_PX, QOR_PY, QOR_PZ},
                              {QOR_PXPY, QOR_PXPZ, QOR_PYPZ},
                              {QOR_DK, QOR_DJK, QOR_DJ},
                              {QOR_dK, QOR_dJ, QOR_PZ3}};
  if (!QorReadABC(s, t, st, false)) return false;
  for (int i = 0; i < 4; ++i)
    if (!QorReadGroup(s, t, st, g[i], 3, false)) return false;
  for (int k = QOR_PX3; k <= QOR_PZ5; ++k) QorClearSlot(t, st, k);
  return true;
}

template <class R>
bool QorReadLayout3(QorScan &s, R *t) {
  InLineUtf8(s.fp, s.line, 0, &s.eof);
  if (s.line.empty() || !RotorSetText(t->Comment_TStr, s.line)) return false;
  if (!QorRow(s, 3, t->Base_TFlnm, t->Asn_TFlnm, t->NextInput_TFlnm)) return false;
  if (!QorReadHamV2(s, t, 0) || !QorReadHamV2(s, t, 1)) return false;
  if (!QorRow(s, 1, t->RC_Prm[1][QOR_ORI]) || !QorRow(s, 1, t->Lsf_Stat[1][QOR_ORI]) ||
      !QorRowRanges(s, {QorFlag("FIT OF ORI")}))
    return false;
  if (!QorRow(s, 2, t->OneState_Stat, t->AReduction_Stat) ||
      !QorRowRanges(s, {QorFlag("ONE STATE STATUS"), QorBetween("A REDUCTION STATUS", 0, 3)}))
    return false;
  t->Fit_State = t->OneState_Stat == 1 ? 0 : 1;
  if (!QorReadScope(s, t)) return false;
  if (!QorRow(s, 3, t->Lsf_ECycs, t->Lsf_ACycs, t->Lsf_RejLvl) ||
      !QorRowRanges(s, {QorAny(), QorAny(), QorAbove0("REJECTION LEVEL")}))
    return false;
  t->Lsf_Nrm_Stat = 1;
  if (!QorRow(s, 2, t->Prt_EigErg[0], t->Prt_EigErg[1])) return false;
  if (!QorRow(s, 2, t->Prt_EigVec[0], t->Prt_EigVec[1])) return false;
  if (!QorRow(s, 3, t->Parity_TStr, t->ParKa_TStr, t->ParKc_TStr)) return false;
  if (!QorReadSwitches(s, t)) return false;
  t->Asn_Ka_Max = -1;
  t->Asn_Kc_Max = -1;
  return true;
}

template <class R>
bool QorReadLayout2(QorScan &s, R *t) {
  InLineUtf8(s.fp, s.line, 0, &s.eof);
  if (s.line.empty() || !RotorSetText(t->Comment_TStr, s.line)) return false;
  if (!QorRow(s, 1, t->Base_TFlnm) || !QorRow(s, 1, t->Asn_TFlnm)) return false;
  int dummy;
  if (!QorRow(s, 2, t->Asn_J_Max, dummy) || !QorRow(s, 1, t->J_Max)) return false;
  if (!QorReadHamV2(s, t, 0) || !QorReadHamV2(s, t, 1)) return false;
  if (!QorRow(s, 1, t->RC_Prm[1][QOR_ORI]) || !QorRow(s, 1, t->Lsf_Stat[1][QOR_ORI]) ||
      !QorRowRanges(s, {QorFlag("FIT OF ORI")}))
    return false;
  if (!QorCheckExcitedABC(s, t) || !QorReadMoment(s, t)) return false;
  if (!QorRow(s, 2, t->DK_Order, t->Amp_Stat) ||
      !QorRowRanges(s, {QorBetween("DELTA K ORDER", 0, QOR_DK_ORDER_RUN), QorFlag("AMPLITUDE STATUS")}))
    return false;
  if (!QorRow(s, 2, t->RTemp[0], t->Itn_Cut) ||
      !QorRowRanges(s, {QorNotNegative("T1"), QorNotNegative("INTENSITY CUT-OFF")}))
    return false;
  if (!QorRow(s, 4, t->MC_Stat, t->MC_ErgFactor, t->MC_ItnFactor, t->MC_Fsr) ||
      !QorRowRanges(s, {QorFlag("OLD MC FORMAT STATUS")}))
    return false;
  if (!QorRow(s, 3, t->Parity_TStr, t->ParKa_TStr, t->ParKc_TStr)) return false;
  if (!QorRow(s, 3, t->Lsf_ECycs, t->Lsf_ACycs, t->Lsf_RejLvl) ||
      !QorRowRanges(s, {QorAny(), QorAny(), QorAbove0("REJECTION LEVEL")}))
    return false;
  if (!QorRow(s, 2, t->Prt_EigErg[0], t->Prt_EigErg[1])) return false;
  if (!QorRow(s, 2, t->Prt_EigVec[0], t->Prt_EigVec[1])) return false;
  if (!QorRow(s, 1, t->Debug_Stat) || !QorRowRanges(s, {QorFlag("DEBUG STATUS")})) return false;
  t->RTemp[1] = 0.0;
  t->RTemp_Wt = 1.0;
  RotorSetText(t->Erg_Units_TStr, RotorUtf8(t->Erg_Units_TList[0]));
  t->Asn_Ka_Max = -1;
  t->Asn_Kc_Max = -1;
  return true;
}

// The counts that size qor's arrays and loops, checked after every layout.
template <class R>
bool QorCheckLimits(QorScan &s, const R *t) {
  return QorInRange(s, (long)t->J_Max, 0, QOR_J_MAX_LIMIT, "MAX J") &&
         QorInRange(s, (long)t->DK_Order, 0, QOR_DK_ORDER_LIMIT, "DELTA K ORDER") &&
         QorInRange(s, (long)t->Lsf_ECycs, -QOR_FIT_CYCLES_LIMIT, QOR_FIT_CYCLES_LIMIT, "LS FIT CYCLES");
}

// A status value of the oldest layout's version test, read there as a
// number: it must be a whole number that fits an int; anything else
// (3e9, 1.5, inf, nan) is refused, not converted.
inline bool QorStatusOf(QorScan &s, double v, int *out) {
  if (!(v >= INT32_MIN && v <= INT32_MAX) || v != std::floor(v) || (s.ranges && v != 0 && v != 1)) {
    if (s.err.empty()) s.err = RotorFormat(s.ranges ? "STATUS VALUE [%g] OUT OF RANGE [0 TO 1]"
                                                    : "STATUS VALUE [%g] IS NO WHOLE NUMBER IN RANGE", v);
    return false;
  }
  *out = (int)v;
  return true;
}

// Whether a token is a number as the oldest layout's version test sees it.
inline bool QorIsNumber(const std::string &tok, double *v) { return RotorParseDouble(tok, v) == TRUE; }

// Per-state block of the oldest layout. `filever` (11, 12 or 13) is found in
// the ground-state block and carries over to the excited one. `status` gets
// the text for the status bar.
template <class R>
bool QorReadHamV1(QorScan &s, R *t, short st, int *filever, std::string *status) {
  static const int abc[3] = {QOR_A, QOR_B, QOR_C};
  static const int gp[3] = {QOR_PX, QOR_PY, QOR_PZ};
  static const int gx[3] = {QOR_PXPY, QOR_PXPZ, QOR_PYPZ};
  static const int gd[3] = {QOR_DJ, QOR_DJK, QOR_DK};
  static const int gd2[3] = {QOR_dJ, QOR_dK, QOR_PZ3};
  static const int g12[2] = {QOR_DJ, QOR_PZ3};
  if (!(st == 1 && *filever == 11)) {
    if (!QorReadABC(s, t, st, true)) return false;
  } else if (!QorRawRow(s, t->AR_Phi_DC[st], t->AR_The_DC[st], t->AR_Chi_DC[st]) ||
             !QorRawSlots(s, t->Lsf_Stat[st], abc, 3) || !QorRowRanges(s, QorSlotRanges("EXCITED", "FIT", abc, 3))) {
    return false;
  }
  if (!QorReadGroup(s, t, st, gp, 3, true) || !QorReadGroup(s, t, st, gx, 3, true)) return false;
  if (st == 0) {
    // The version test: the next line whose first token is a number.
    std::string line;
    QorReadLine(s.fp, line);  // rest of the current line
    std::vector<double> num;
    for (;;) {
      if (!QorReadLine(s.fp, line)) return false;
      std::vector<std::string> tok = RotorTokens(line);
      double v;
      if (tok.empty() || !QorIsNumber(tok[0], &v)) continue;
      for (size_t i = 0; i < tok.size() && num.size() < 3; ++i) {
        if (!QorIsNumber(tok[i], &v)) break;
        num.push_back(v);
      }
      break;
    }
    if (num.size() == 2) {
      *filever = 12;
      if (!QorStatusOf(s, num[0], &t->RC_Stat[0][QOR_DJ]) || !QorStatusOf(s, num[1], &t->RC_Stat[0][QOR_PZ3]))
        return false;
      *status = "FILE VERSION [1.2]";
      if (!QorRawSlots(s, t->RC_Prm[0], g12, 2) || !QorRawSlots(s, t->Lsf_Stat[0], g12, 2) ||
          !QorRowRanges(s, QorSlotRanges("GROUND", "FIT", g12, 2)))
        return false;
    } else if (num.size() == 3 && num[0] >= 10.0) {
      *filever = 11;
      t->RC_Prm[1][QOR_A] = num[0];
      t->RC_Prm[1][QOR_B] = num[1];
      t->RC_Prm[1][QOR_C] = num[2];
      *status = RotorFormat("FILE VERSION [1.1] A=%lf", num[0]);
    } else if (num.size() == 3) {
      *filever = 13;
      if (!QorStatusOf(s, num[0], &t->RC_Stat[0][QOR_DJ]) || !QorStatusOf(s, num[1], &t->RC_Stat[0][QOR_DJK]) ||
          !QorStatusOf(s, num[2], &t->RC_Stat[0][QOR_DK]))
        return false;
      *status = "FILE VERSION [1.3]";
      if (!QorRawSlots(s, t->RC_Prm[0], gd, 3) || !QorRawSlots(s, t->Lsf_Stat[0], gd, 3) ||
          !QorRowRanges(s, QorSlotRanges("GROUND", "FIT", gd, 3)))
        return false;
      if (!QorReadGroup(s, t, 0, gd2, 3, true)) return false;
    } else {
      return false;
    }
  } else if (*filever == 12) {
    if (!QorReadGroup(s, t, 1, g12, 2, true)) return false;
  } else if (*filever == 13) {
    if (!QorReadGroup(s, t, 1, gd, 3, true) || !QorReadGroup(s, t, 1, gd2, 3, true)) return false;
  }
  if (*filever == 11) {
    for (int k : {QOR_DK, QOR_DJK, QOR_DJ, QOR_dK, QOR_dJ, QOR_PZ3}) QorClearSlot(t, st, k);
  } else if (*filever == 12) {
    for (int k : {QOR_DK, QOR_DJK, QOR_dK, QOR_dJ}) QorClearSlot(t, st, k);
  }
  for (int k = QOR_PX3; k <= QOR_PZ5; ++k) QorClearSlot(t, st, k);
  return true;
}

// Band type and angle of the oldest layout to the transition moment.
template <class R>
bool QorBandToTdm(R *t, double angle) {
  std::string bt = RotorUtf8(t->Band_TStr);
  double th, chi;
  if (bt == "A") th = 0, chi = 0;
  else if (bt == "B") th = 90, chi = 0;
  else if (bt == "C") th = 90, chi = 90;
  else if (bt == "B/A") th = angle, chi = 0;
  else if (bt == "C/A") th = angle, chi = 90;
  else if (bt == "C/B") th = 90, chi = angle;
  else return false;
  t->TDM_Method = 0;
  t->TDM_Frame = 0;
  t->TDM_Ang[0] = 1.0;
  t->TDM_Ang[1] = th;
  t->TDM_Ang[2] = chi;
  TransMomentConvert(0, t->TDM_Ang, t->TDM_Pc);
  t->TDM_Method = 1;
  return true;
}

// Result of reading the oldest layout's values (before the band type).
template <class R>
bool QorReadLayout1(QorScan &s, R *t, double *angle, std::string *status) {
  std::string comment;
  QorRawTokens(s.fp, comment, 1, &s.eof);
  if (comment.empty()) return false;
  std::string rest;
  QorReadLine(s.fp, rest);
  comment += rest + "\n";
  if (!RotorSetText(t->Comment_TStr, comment)) return false;
  if (!QorRawRow(s, t->Base_TFlnm) || !QorRawRow(s, t->Asn_TFlnm)) return false;
  if (!QorRawRow(s, t->Asn_J_Max, t->Asn_Ka_Max) || !QorRawRow(s, t->J_Max)) return false;
  int filever = 0;
  if (!QorReadHamV1(s, t, 0, &filever, status) || !QorReadHamV1(s, t, 1, &filever, status)) return false;
  if (!QorRawRow(s, t->RC_Prm[1][QOR_ORI], t->Lsf_Stat[1][QOR_ORI]) ||
      !QorRowRanges(s, {QorAny(), QorFlag("FIT OF ORI")}))
    return false;
  if (!QorCheckExcitedABC(s, t)) return false;
  if (!QorRawRow(s, t->Band_TStr, t->DK_Order, t->Amp_Stat) ||
      !QorRowRanges(s, {QorAny(), QorBetween("DELTA K ORDER", 0, QOR_DK_ORDER_RUN), QorFlag("AMPLITUDE STATUS")}))
    return false;
  if (!QorRawRow(s, *angle)) return false;
  if (!QorRawRow(s, t->RTemp[0], t->Itn_Cut) ||
      !QorRowRanges(s, {QorNotNegative("T1"), QorNotNegative("INTENSITY CUT-OFF")}))
    return false;
  t->MC_Stat = 0;
  t->MC_ItnFactor = 100.0;
  if (!QorRawRow(s, t->MC_ErgFactor, t->MC_Fsr)) return false;
  if (!QorRawRow(s, t->Parity_TStr, t->ParKa_TStr, t->ParKc_TStr)) return false;
  if (!QorRawRow(s, t->Lsf_ECycs, t->Lsf_ACycs, t->Lsf_RejLvl) ||
      !QorRowRanges(s, {QorAny(), QorAny(), QorAbove0("REJECTION LEVEL")}))
    return false;
  if (!QorRawRow(s, t->Prt_EigErg[0], t->Prt_EigErg[1])) return false;
  if (!QorRawRow(s, t->Prt_EigVec[0], t->Prt_EigVec[1])) return false;
  return QorRawRow(s, t->Debug_Stat) && QorRowRanges(s, {QorFlag("DEBUG STATUS")});
}

// ---------------------------------------------------------------------------
// Entry points.

// Hooks through which the shared routines reach what only one program has.
template <class R>
struct QorFileHooks {
  // Reader of a Stark input file from the stream of the file already read
  // (null: none); the stream stays open.
  BOOL (*stark_reader)(R *qorpt, FILE *fp);
  // Offers to rescale the assignment file of the oldest layout; FALSE on failure.
  BOOL (*scale_asn)(const std::string &asn_flnm, bool console);
  // Shows the file version of the oldest layout (null: not shown).
  void (*show_status)(const std::string &text);
  // Opens the rotor input file by the name the record holds, read whole and
  // checked (the console program's through WholeInput::OpenConsole, its size
  // limit included, *why the refusal in its words; vexa's through
  // WholeInput::Open). Each program hands its own, so that its objects refer
  // to its own opening alone.
  BOOL (*open_input)(WholeInput &in, const TCHAR *name, std::string *why);
};

// Old-layout reader into the copy `t` (see QorReadOldInputPrm). Closes in_fp.
template <class R>
BOOL QorReadOldInputPrmT(R *qorpt, short ver_no, FILE *in_fp, const QorFileMode &mode, const QorFileHooks<R> &hooks,
                         const std::string &major) {
  std::string input = RotorUtf8(qorpt->Input_TFlnm);
  if (ver_no != 1 && ver_no != 2 && ver_no != 3) {
    fclose(in_fp);
    std::string msg = RotorFormat("FORMAT OF QOR INPUT FILE [%s] UNKNOWN\n\nVERSION STRING=[%s] MAJOR: [%s]!=[%s]\n\nABORTING",
                                  input.c_str(), RotorUtf8(qorpt->VersionIn_TStr).c_str(),
                                  RotorUtf8(qorpt->Major_Revision_TStr[qorpt->Version_No]).c_str(), major.c_str());
    if (mode.console) printf("QOR INPUT FILE [%s] HAS FORMAT UNKNOWN?\n", input.c_str());
    else RotorMessage("Warning", msg);
    return FALSE;
  }
  std::unique_ptr<R> t(new R(*qorpt));
  QorScan s;
  s.fp = in_fp;
  s.ranges = mode.console;
  bool ok;
  if (ver_no == 3) {
    ok = QorReadLayout3(s, t.get());
  } else if (ver_no == 2) {
    ok = QorReadLayout2(s, t.get());
  } else {
    if (!mode.console &&
        RotorMessage("Question", RotorFormat("QOR INPUT FILE [%s] FORMAT [1.0] [YES] | ABORT [NO]?", input.c_str())) != 6) {
      fclose(in_fp);
      return FALSE;
    }
    double angle = 0.0;
    std::string status;
    ok = QorReadLayout1(s, t.get(), &angle, &status);
    if (ok && hooks.show_status && !status.empty()) hooks.show_status(status);
    if (ok && !QorBandToTdm(t.get(), angle)) {
      fclose(in_fp);
      std::string bt = RotorUtf8(t->Band_TStr);
      if (mode.console) printf("\nIMPROPER BAND TYPE [%s]!\n", bt.c_str());
      else RotorMessage("Warning", RotorFormat("IMPROPER BAND TYPE [%s]\n\nCHECK INPUT FILE FORMAT\n\nABORTING", bt.c_str()));
      return FALSE;
    }
  }
  fclose(in_fp);
  ok = ok && QorCheckLimits(s, t.get());
  if (!ok) {
    // The console names a value that is no number of its type too.
    if (s.err.empty() && mode.console && s.number_fault && s.bad_index >= 0)
      s.err = "VALUE [" + s.bad_token + "] " + s.number_fault;
    if (!s.err.empty()) {
      std::string m = s.err + RotorFormat("\n\nQOR INPUT FILE [%s]\n\nABORTING", input.c_str());
      if (mode.console) printf("%s\n", m.c_str());
      else RotorMessage("Warning", m);
    }
    return FALSE;
  }
  if (ver_no == 1) {
    if (mode.console) {
      printf("FORMAT OUTPUT ACCORDING TO DADODIZO VX (y|n)?");
      fflush(stdout);
      int c = getchar();
      t->MC_Stat = (c == 'y') ? 1 : 0;
    }
    if ((!mode.console || t->MC_Stat == 0) && hooks.scale_asn &&
        !hooks.scale_asn(RotorUtf8(t->Asn_TFlnm), mode.console))
      return FALSE;
  }
  *qorpt = *t;
  return TRUE;
}

// Reader of the rotor input file named by Input_TFlnm (see QorReadInputPrm).
template <class R>
BOOL QorReadInputPrmT(R *qorpt, const QorFileMode &mode, const QorFileHooks<R> &hooks, std::string *major_out,
                      QorReadError *where = nullptr) {
  std::string input = RotorUtf8(qorpt->Input_TFlnm);
  // Read whole at its open and parsed from memory: a file that is no regular
  // file, or that changed while it was read, gives no values.
  WholeInput whole;
  std::string refused;
  const BOOL opened = hooks.open_input(whole, qorpt->Input_TFlnm, &refused);
  FILE *fp = opened ? whole.Stream() : nullptr;
  if (!fp) {
    if (whole.Missing()) {
      if (mode.console) printf("FAILED TO OPEN QOR INPUT FILE [%s] FOR READING!\n", input.c_str());
    } else {
      const std::string why = RotorUtf8(whole.Why());
      if (mode.console && opened) printf("QOR INPUT FILE [%s] %s!\n", input.c_str(), why.c_str());
      else if (mode.console) printf("QOR INPUT FILE %s!\n", refused.c_str());
      else RotorMessage("Warning", RotorFormat("QOR INPUT FILE [%s] %s\n\nABORTING", input.c_str(), why.c_str()));
    }
    return FALSE;
  }
  // The console program checks the file again before its results replace
  // any file (RunInputsFault).
  struct Keep {
    WholeInput &in;
    bool console;
    ~Keep() {
      if (console) RunInputKeep(&in);
    }
  } keep{whole, mode.console};
  std::string line;
  QorRewind(fp);
  QorReadLine(fp, line);
  std::vector<std::string> tok = RotorTokens(line);
  if (!mode.console && tok.size() >= 5 && tok[4] == "M" && hooks.stark_reader) {
    const BOOL ok = hooks.stark_reader(qorpt, fp);
    fclose(fp);
    return ok;
  }
  QorReadLine(fp, line);
  tok = RotorTokens(line);
  std::string ver = tok.size() >= 7 ? tok[6] : std::string("v1.0");
  size_t dot = ver.rfind('.');
  if (dot == std::string::npos) {
    fclose(fp);
    if (mode.console) printf("QOR INPUT FILE [%s] HAS INCORRECT VERSION NUMBER!\n", input.c_str());
    else RotorMessage("Warning", RotorFormat("QOR INPUT FILE [%s] HAS INCORRECT VERSION NUMBER\n\nABORTING", input.c_str()));
    return FALSE;
  }
  std::string major = ver.substr(0, dot);
  if (major_out) *major_out = major;
  int idx = qorpt->Version_No + 1;
  for (int i = 1; i <= qorpt->Version_No; ++i)
    if (RotorUtf8(qorpt->Major_Revision_TStr[i]) == major) {
      idx = i;
      break;
    }
  if (mode.console) printf("VERSION NUMBER OF INPUT FILE [%s] IS [%s]\n\n", input.c_str(), ver.c_str());
  QorRewind(fp);

  std::unique_ptr<R> t(new R(*qorpt));
  if (!RotorSetText(t->VersionIn_TStr, ver)) {
    fclose(fp);
    if (mode.console) printf("QOR INPUT FILE [%s] HAS INCORRECT VERSION NUMBER!\n", input.c_str());
    else RotorMessage("Warning", RotorFormat("QOR INPUT FILE [%s] HAS INCORRECT VERSION NUMBER\n\nABORTING", input.c_str()));
    return FALSE;
  }
  if constexpr (requires { t->Stark_Stat; t->DM_Field; }) {
    if (!mode.console) {
      t->Stark_Stat = 0;
      t->DM_Field = 0.0;
    }
  }
  if (idx != qorpt->Version_No && idx != 4) {
    // The old-layout reader works from the updated version and state.
    R saved = *qorpt;
    *qorpt = *t;
    BOOL ok = QorReadOldInputPrmT(qorpt, (short)idx, fp, mode, hooks, major);
    if (!ok) *qorpt = saved;
    return ok;
  }
  QorScan s;
  s.fp = fp;
  s.ranges = mode.console;
  bool ok = QorReadCurrentLayout(s, t.get(), idx) && QorCheckLimits(s, t.get());
  fclose(fp);
  if (!ok && where) {
    where->row_pos = s.row_pos;
    where->bad_index = s.bad_index;
    where->bad_token = s.bad_token;
    where->why = s.err;
    where->number_fault = s.number_fault;
  }
  if (!ok) {
    // A caller that names the place itself (where) says it all.
    bool placed = where && s.row_pos >= 0 && s.bad_index >= 0;
    if (!s.err.empty() && !placed) {
      std::string m = s.err + RotorFormat("\n\nQOR INPUT FILE [%s]\n\nABORTING", input.c_str());
      if (mode.console) printf("%s\n", m.c_str());
      else RotorMessage("Warning", m);
    }
    return FALSE;
  }
  *qorpt = *t;
  return TRUE;
}

// Writer (see QorWriteInputPrm). In the console program's copy (mode.console)
// the file is the record's base name + ".in", nothing is checked or asked and
// the status flags are written as they stand.
template <class R>
BOOL QorWriteInputPrmT(R *qorpt, const std::string &out_flnm, const QorFileMode &mode) {
  bool run = !mode.console && out_flnm == "QOR.in";
  std::string flnm = mode.console ? RotorUtf8(qorpt->Base_TFlnm) + ".in" : out_flnm;
  std::string base = run ? std::string("QOR") : RotorUtf8(qorpt->Base_TFlnm);
  if (run && !QorRunChecks(qorpt, false)) return FALSE;
  std::string bad, what;
  if (!QorCheckValueTexts(qorpt, base, &bad, &what)) {
    std::string m = RotorFormat("%s [%s] CANNOT BE WRITTEN AS ONE VALUE\n\nIT MUST NOT BE EMPTY, HOLD BLANKS OR START WITH #\n\n"
                                "FILE [%s] NOT WRITTEN",
                                what.c_str(), bad.c_str(), flnm.c_str());
    if (mode.console) printf("%s\n", m.c_str());
    else RotorMessage("Warning", m);
    return FALSE;
  }
  const double(*Rc)[23] = run ? qorpt->RC_Prm_A : qorpt->RC_Prm;
  const double(*Rc_A)[23] = mode.console ? nullptr : qorpt->RC_Prm_A;
  std::string text = QorInputText(qorpt, Rc, Rc_A, base, mode.console);
  BOOL created;
  if (!QorWriteWhole(flnm.c_str(), text, &created, run)) {
    if (mode.console) printf("FAILED TO CREATE ASCII INPUT FILE [%s] FOR WRITING!\n", flnm.c_str());
    else if (!created)
      RotorMessage("Warning", RotorFormat("FAILED TO OPEN ASCII OUTPUT FILE [%s] FOR WRITING\n\nABORTING", flnm.c_str()));
    else
      RotorMessage("Warning", RotorFormat("FAILED TO WRITE ASCII OUTPUT FILE [%s]\n\nABORTING", flnm.c_str()));
    return FALSE;
  }
  return TRUE;
}

}  // namespace
