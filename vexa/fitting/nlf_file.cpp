// Writing and reading the fit parameter file of a set.
//
// The reader takes the file into a temporary record first: the line count
// must fit the file's bytes, every row the header promises must be there and
// hold finite numbers its member can keep, and no line may be longer than the
// reader's line. Only then are the set's lines replaced, so a bad file never
// empties a set; the refusal names the line or field at fault.
#include "vexa/fitting/nlf_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/ht_records.h"

namespace {

// More lines than a set holds in practice; a count above it is a bad file.
constexpr LONG kMaxLines = 10000000;
constexpr int kKeyRows = 15;

// One keyword row: its keyword, whether its value stands in nine digits of
// the exponent (else in six decimals), the flag, value and deviation it
// writes and reads (null flag or deviation: written as 0 and not read
// back).
struct KeyRow {
  const TCHAR *key;
  bool exponent;
  BOOL *flag;
  double *value;
  float *sd;
  bool blank_after;
};

// The keyword rows. The baseline and sine rows stand in nine digits of the
// exponent, the temperature T1 and the transition-moment percentages in six
// decimals; the temperature scale TS and the weight WT, which span decades,
// take the exponent form of the baseline rows, and so does the standard
// deviation of every row.
void KeyRows(short s, KeyRow rows[kKeyRows]) {
  const bool e = true, f = false;
  const KeyRow table[kKeyRows] = {
      {L"SLP", e, &Lsf.Slp_Stat[s], &Sim.Dsp_Slope[s], &Lsf.Slp_SD[s], false},
      {L"OFS", e, &Lsf.Ofs_Stat[s], &Sim.Dsp_OffSet[s], &Lsf.Ofs_SD[s], false},
      {L"SCL", e, &Lsf.Scl_Stat[s], &Sim.Dsp_Scalar[s], &Lsf.Scl_SD[s], true},
      {L"SINEAMP0", e, &Lsf.SineAmp_Stat[s], &Sim.Dsp_SineAmp[s][0], &Lsf.SineAmp_SD[s], false},
      {L"SINEPER0", e, &Lsf.SinePer_Stat[s], &Sim.Dsp_SinePeriod_Beg[s][0], &Lsf.SinePer_SD[s], false},
      {L"SINEPHA0", e, &Lsf.SinePha_Stat[s], &Sim.Dsp_SinePhase[s][0], &Lsf.SinePha_SD[s], true},
      {L"SINEAMP1", e, nullptr, &Sim.Dsp_SineAmp[s][1], nullptr, false},
      {L"SINEPER1", e, nullptr, &Sim.Dsp_SinePeriod_Beg[s][1], nullptr, false},
      {L"SINEPHA1", e, nullptr, &Sim.Dsp_SinePhase[s][1], nullptr, true},
      {L"T1", f, &Lsf.RTemp_Stat[s][0], &Sim.FI_RTemp[s][0], &Lsf.RTemp_SD[s][0], false},
      {L"TS", e, &Lsf.RTemp_Stat[s][3], &Sim.FI_RTemp[s][3], &Lsf.RTemp_SD[s][3], false},
      {L"WT", e, &Lsf.RTemp_Stat[s][2], &Sim.FI_RTemp[s][2], &Lsf.RTemp_SD[s][2], true},
      {L"%A", f, &Lsf.TDM_Stat[s][0], &Sim.FI_TDM_Pc[s][0], &Lsf.TDM_SD[s][0], false},
      {L"%B", f, &Lsf.TDM_Stat[s][1], &Sim.FI_TDM_Pc[s][1], &Lsf.TDM_SD[s][1], false},
      {L"%C", f, &Lsf.TDM_Stat[s][2], &Sim.FI_TDM_Pc[s][2], &Lsf.TDM_SD[s][2], true},
  };
  for (int k = 0; k < kKeyRows; k++) rows[k] = table[k];
}

BOOL WriteFile(const TCHAR *flnm, short s) {
  PLATFORMREPLACE out;
  if (!PlatformReplaceOpen(&out, flnm, L"__vxnlf", L"wt")) {
    ShellMessage(L"Warning", L"FAILED TO CREATE NON-LINEAR LSF LOG FILE [%ls]\n\nABORTING", flnm);
    return FALSE;
  }
  FILE *fp = out.fp;
  const short c = FitChannel(s);
  const BOOL idv = Sim.FI_LS_IdvWidth_Stat[s];
  const LONG lines = Sim.FI_Lines[s];
  // Every line as UTF-8 through the line printer: no two numbers touch.
  BOOL ok = TRUE;
  ok &= TStrFilePrintf(fp, L"# SIM NAME                 EXPT NAME            FIT LINES       PRMS/LINE\n");
  ok &= TStrFilePrintf(fp, L"  %-24ls %-20ls %-15ld %-15ld\n\n", Sim.Dsp_TFlnm[s], c == 9 ? L"" : Dsp.TFlnm[c],
                       (long)lines, 5L);
  ok &= TStrFilePrintf(fp, L"# TOTAL BEG & END      SEQ BEG & END        FIT BEG & END        TOTAL SEQ\n");
  ok &= TStrFilePrintf(fp, L"  %-6ld %-13ld %-6ld %-13ld %-6ld %-13ld %ld\n\n", 0L, (long)Dsp.Fl_Sz[3][c], 0L,
                       (long)Lsf.Seq_Sz, (long)Win.Mark_LAry[0][0], (long)Win.Mark_LAry[0][1], (long)Lsf.Seq_No);
  // A line's five rows: the centre and the fifth value (a frequency) in six
  // decimals; the intensity (as the set holds it: a HITRAN line's exact
  // strength) and the widths, which span decades, and every standard
  // deviation in seven digits of the exponent.
  for (LONG l = 0; l < lines; l++) {
    const BOOL *flag = Sim.FI_LS_VarStat[s] ? Sim.FI_LS_VarStat[s] + 5 * l : nullptr;
    const float *sd = Sim.FI_LS_StdDev[s] ? Sim.FI_LS_StdDev[s] + 5 * l : nullptr;
    auto f = [&](int k) { return flag ? (int)flag[k] : 0; };
    auto d = [&](int k) { return sd ? (double)sd[k] : 0.0; };
    const double gau = idv ? Sim.FI_Gau_FWHM[s][l] : Sim.LS_Gau_FWHM[s];
    const double lor = idv ? Sim.FI_Lor_FWHM[s][l] : Sim.LS_Lor_FWHM[s];
    const double fifth = Sim.FI_Exp_Erg[s] ? Sim.FI_Exp_Erg[s][l] : 0.0;
    ok &= TStrFilePrintf(fp, L"%2ld %2d %15.6e %12.6e\n", (long)l, f(0), HtLineStrength(s, l), d(0));
    ok &= TStrFilePrintf(fp, L"%2ld %2d %15.6lf %12.6e\n", (long)l, f(1), Sim.FI_Sim_Erg[s][l], d(1));
    ok &= TStrFilePrintf(fp, L"%2ld %2d %15.6e %12.6e\n", (long)l, f(2), gau, d(2));
    ok &= TStrFilePrintf(fp, L"%2ld %2d %15.6e %12.6e\n", (long)l, f(3), lor, d(3));
    ok &= TStrFilePrintf(fp, L"%2ld %2d %15.6lf %12.6e\n\n", (long)l, f(4), fifth, d(4));
  }
  KeyRow rows[kKeyRows];
  KeyRows(s, rows);
  for (const KeyRow &r : rows) {
    const int flag = r.flag ? (int)*r.flag : 0;
    const double sd = r.sd ? (double)*r.sd : 0.0;
    ok &= TStrFilePrintf(fp, r.exponent ? L"%-16ls%-2d %-15.8le %.8e\n" : L"%-16ls%-2d %-15.6lf %.8e\n", r.key, flag,
                         *r.value, sd);
    if (r.blank_after) ok &= TStrFilePrintf(fp, L"\n");
  }
  if (!idv) {
    ok &= TStrFilePrintf(fp, L"GAU %2d %12.6e %12.6e\n", (int)Sim.LS_VarStat[s][2], Sim.LS_Gau_FWHM[s],
                         (double)Sim.LS_StdDev[s][2]);
    ok &= TStrFilePrintf(fp, L"LOR %2d %12.6e %12.6e\n\n", (int)Sim.LS_VarStat[s][3], Sim.LS_Lor_FWHM[s],
                         (double)Sim.LS_StdDev[s][3]);
  }
  if (!ok) {
    PlatformReplaceAbandon(&out);
  } else if (PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS)) {
    return TRUE;
  }
  ShellMessage(L"Warning", L"FAILED TO CREATE NON-LINEAR LSF LOG FILE [%ls]\n\nABORTING", flnm);
  return FALSE;
}

// Characters a line of the file holds at most (the rows are short; the
// names of line 2 are what makes a line long).
constexpr int kLineChars = 599;
// Bytes a line of the file takes at least: five rows of four one-character
// words, blanks and line ends.
constexpr long long kMinLineBytes = 40;

// Names of the five rows of a line, and whether their value is kept as a
// float.
const TCHAR *const kSlotNames[5] = {L"INTENSITY", L"CENTRE", L"GAUSSIAN WIDTH", L"LORENTZIAN WIDTH", L"FIFTH VALUE"};
const bool kSlotFloat[5] = {true, false, true, true, false};
// Names of the keyword rows, in file order.
const TCHAR *const kKeyNames[kKeyRows] = {L"SLP",      L"OFS",      L"SCL", L"SINEAMP0", L"SINEPER0",
                                          L"SINEPHA0", L"SINEAMP1", L"SINEPER1", L"SINEPHA1", L"T1",
                                          L"TS",       L"WT",       L"%A",  L"%B",       L"%C"};

// Whitespace-separated words of a text.
std::vector<std::wstring> Words(const std::wstring &text) {
  std::vector<std::wstring> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && iswspace(text[i])) i++;
    size_t j = i;
    while (j < text.size() && !iswspace(text[j])) j++;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

BOOL ToLong(const std::wstring &w, LONG *v) {
  errno = 0;
  TCHAR *end = nullptr;
  long long x = wcstoll(w.c_str(), &end, 10);
  if (errno != 0 || end == w.c_str() || *end != 0 || x < INT32_MIN || x > INT32_MAX) return FALSE;
  *v = (LONG)x;
  return TRUE;
}

// The word as a number, whatever its size ("nan" and "inf" included: the
// caller judges the value).
BOOL ToDouble(const std::wstring &w, double *v) {
  TCHAR *end = nullptr;
  double x = wcstod(w.c_str(), &end);
  if (end == w.c_str() || *end != 0) return FALSE;
  *v = x;
  return TRUE;
}

// A value a member can hold: finite, and within the float range for a float.
bool InRange(double v, bool as_float) { return std::isfinite(v) && (!as_float || std::fabs(v) <= FLT_MAX); }

// A row of four words: an ignored word, a flag, a value and a deviation.
struct Row {
  BOOL flag;
  double value, sd;
};

// The lines of the file one at a time, as words; each line at most
// kLineChars characters (a longer one ends the reading with its number).
class NlfLines {
 public:
  explicit NlfLines(FILE *fp) : fp_(fp) {}
  // The next line; FALSE at the end of the file or at a line too long.
  bool Next(std::wstring *line) {
    std::string bytes;
    int c = std::getc(fp_);
    if (c == EOF) return false;
    number_++;
    for (; c != EOF && c != '\n'; c = std::getc(fp_)) {
      if (bytes.size() > (size_t)kLineChars * 4) {
        too_long_ = true;
        continue;
      }
      bytes += (char)c;
    }
    while (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    *line = PlatformFromUtf8(bytes);
    if (line->size() > (size_t)kLineChars) too_long_ = true;
    return !too_long_;
  }
  int number() const { return number_; }
  bool too_long() const { return too_long_; }

 private:
  FILE *fp_;
  int number_ = 0;
  bool too_long_ = false;
};

// The rows of the body in word order, whatever the line breaks.
class NlfRows {
 public:
  explicit NlfRows(NlfLines *lines) : lines_(lines) {}
  enum Result { ROW_OK, ROW_MISSING, ROW_BAD };
  // The next row, named `name` in the reason of a refusal; its value kept as
  // a float when value_float.
  Result Take(const std::wstring &name, bool value_float, Row *row, std::wstring *why) {
    while (words_.size() - at_ < 4) {
      std::wstring line;
      if (!lines_->Next(&line)) {
        *why = lines_->too_long() ? LongLine() : L"FILE ENDS BEFORE THE ROW OF " + name;
        return ROW_MISSING;
      }
      words_.erase(words_.begin(), words_.begin() + (std::ptrdiff_t)at_);
      at_ = 0;
      for (std::wstring &w : Words(line)) words_.push_back(std::move(w));
    }
    const std::wstring *w = &words_[at_];
    LONG flag = 0;
    if (!ToLong(w[1], &flag) || !ToDouble(w[2], &row->value) || !ToDouble(w[3], &row->sd)) {
      *why = L"ROW OF " + name + L" [" + w[0] + L" " + w[1] + L" " + w[2] + L" " + w[3] + L"] IS NOT A FLAG AND TWO NUMBERS";
      return ROW_MISSING;
    }
    row->flag = flag != 0;
    if (!InRange(row->value, value_float) || !InRange(row->sd, true)) {
      const bool value_bad = !InRange(row->value, value_float);
      *why = name + (value_bad ? L"" : L" STANDARD DEVIATION") + L" [" + (value_bad ? w[2] : w[3]) +
             L"] IS NOT A FINITE NUMBER" + ((value_bad ? value_float : true) ? L" OF THE FLOAT RANGE" : L"");
      return ROW_BAD;
    }
    at_ += 4;
    return ROW_OK;
  }
  std::wstring LongLine() const {
    return L"LINE [" + std::to_wstring(lines_->number()) + L"] IS LONGER THAN [" + std::to_wstring(kLineChars) +
           L"] CHARACTERS";
  }

 private:
  NlfLines *lines_;
  std::vector<std::wstring> words_;
  size_t at_ = 0;
};

// Everything the reader takes from a file, before any of it is used.
struct NlfContent {
  LONG lines = 0;
  LONG head[7] = {};
  std::vector<Row> line_rows;   // 5 per line, when all parameters are read
  Row key[kKeyRows] = {};
  BOOL has_widths = FALSE;
  Row gau{}, lor{};
};

// Reads the rows after the header lines: 5 per line (kept when keep), the
// keyword rows and, when present, the GAU and LOR rows. FALSE with the
// reason in *why.
BOOL ParseBody(NlfLines *lines, BOOL keep, NlfContent *nc, std::wstring *why) {
  NlfRows rows(lines);
  if (keep) nc->line_rows.resize((size_t)nc->lines * 5);
  for (size_t r = 0; r < (size_t)nc->lines * 5; r++) {
    Row row;
    const std::wstring name = L"LINE [" + std::to_wstring(r / 5) + L"] " + kSlotNames[r % 5];
    if (rows.Take(name, kSlotFloat[r % 5], &row, why) != NlfRows::ROW_OK) return FALSE;
    if (keep) nc->line_rows[r] = row;
  }
  for (int k = 0; k < kKeyRows; k++)
    if (rows.Take(kKeyNames[k], false, &nc->key[k], why) != NlfRows::ROW_OK) return FALSE;
  // The common widths are there only for a set that had them.
  std::wstring absent;
  NlfRows::Result g = rows.Take(L"GAU", false, &nc->gau, &absent);
  NlfRows::Result l = g == NlfRows::ROW_OK ? rows.Take(L"LOR", false, &nc->lor, &absent) : NlfRows::ROW_MISSING;
  if (g == NlfRows::ROW_BAD || l == NlfRows::ROW_BAD || lines->too_long()) {
    *why = lines->too_long() ? rows.LongLine() : absent;
    return FALSE;
  }
  nc->has_widths = g == NlfRows::ROW_OK && l == NlfRows::ROW_OK;
  return TRUE;
}

// Lines 1 to 5: the line count and the seven numbers of the interval. The
// count must fit the file's bytes.
BOOL ReadHeader(FILE *fp, NlfLines *lines, NlfContent *nc, std::wstring *why) {
  std::wstring line, l2, l5;
  for (int k = 1; k <= 5; k++) {
    if (!lines->Next(&line)) {
      *why = lines->too_long() ? L"LINE [" + std::to_wstring(k) + L"] IS LONGER THAN [" + std::to_wstring(kLineChars) +
                                     L"] CHARACTERS"
                               : std::wstring(L"FILE ENDS IN ITS HEADER");
      return FALSE;
    }
    if (k == 2) l2 = line;
    if (k == 5) l5 = line;
  }
  // The line count is the second last word of line 2: the names before it
  // may be empty or hold blanks.
  std::vector<std::wstring> w2 = Words(l2), w5 = Words(l5);
  if (w2.size() < 2 || !ToLong(w2[w2.size() - 2], &nc->lines) || nc->lines < 0 || nc->lines > kMaxLines) {
    *why = L"FIT LINES [" + (w2.size() < 2 ? std::wstring() : w2[w2.size() - 2]) + L"] IS NOT A COUNT OF 0 TO " +
           std::to_wstring(kMaxLines);
    return FALSE;
  }
  struct stat st;
  if (fstat(fileno(fp), &st) == 0 && (long long)nc->lines * kMinLineBytes > (long long)st.st_size) {
    *why = L"FIT LINES [" + std::to_wstring(nc->lines) + L"] ARE MORE THAN THE FILE OF [" +
           std::to_wstring((long long)st.st_size) + L"] BYTES HOLDS";
    return FALSE;
  }
  static const TCHAR *const kHeadNames[7] = {L"TOTAL BEG", L"TOTAL END", L"SEQ BEG", L"SEQ END",
                                             L"FIT BEG",   L"FIT END",   L"TOTAL SEQ"};
  for (int k = 0; k < 7; k++) {
    if (k >= (int)w5.size() || !ToLong(w5[k], &nc->head[k])) {
      *why = std::wstring(kHeadNames[k]) + L" [" + (k < (int)w5.size() ? w5[k] : std::wstring()) +
             L"] IS NOT A WHOLE NUMBER OF 32 BITS";
      return FALSE;
    }
  }
  return TRUE;
}

BOOL Corrupt(const TCHAR *flnm, const std::wstring &why) {
  ShellMessage(L"Warning", L"LOG FILE [%ls] IS SHORT OR CORRUPT\n\n%ls\n\nNOTHING CHANGED\n\nABORTING", flnm,
               why.c_str());
  return FALSE;
}

// Rebuilds the set's lines from the file's rows.
BOOL RebuildLines(short s, const NlfContent &nc) {
  SimFIFreeVXS(s, &Sim, TRUE);
  Sim.Dsp_Stat[s] = 1;
  Sim.VXS_Edit_Stat[s] = 1;
  Sim.FI_LS_IdvWidth_Stat[s] = 1;
  Sim.FI_LS_NLLsf_Stat[s] = 1;
  for (LONG l = 0; l < nc.lines; l++)
    if (!SimFIAddDelLineVXS(TRUE, TRUE, s, &Sim, FALSE)) return FALSE;
  Sim.FI_LS_StdDev_1DSz_Old[s] = 5 * nc.lines;
  Lsf.FI_Lines_Save[s] = nc.lines;
  for (LONG l = 0; l < nc.lines; l++) {
    const Row *r = &nc.line_rows[(size_t)l * 5];
    for (int k = 0; k < 5; k++) {
      Sim.FI_LS_VarStat[s][5 * l + k] = r[k].flag;
      Sim.FI_LS_StdDev[s][5 * l + k] = (float)r[k].sd;
    }
    SimSetLineItn(s, l, r[0].value);
    Sim.FI_Sim_Erg[s][l] = r[1].value;
    Sim.FI_Gau_FWHM[s][l] = (float)r[2].value;
    Sim.FI_Lor_FWHM[s][l] = (float)r[3].value;
    Sim.FI_Exp_Erg[s][l] = r[4].value;
  }
  return TRUE;
}

BOOL ReadFile(const TCHAR *flnm, short s) {
  if (Sim.RTemp_Global_Stat[s]) {
    ShellMessage(L"Warning", L"LOG FILE NOT VALID WHEN ROTATIONAL TEMPERATURE(S) FIT\n\nABORTING");
    return FALSE;
  }
  // A regular file only, checked once it was read: a log written to while
  // it was read sets nothing.
  CheckedInput in;
  FILE *fp = in.Open(flnm) ? in.Stream() : nullptr;
  if (fp == nullptr) {
    if (in.Absent())
      ShellMessage(L"Warning", L"LOG FILE [%ls] DOES NOT EXIST\n\nABORTING", flnm);
    else
      ShellMessage(L"Warning", L"FAILED TO OPEN LOG FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", flnm,
                   in.IsOpen() ? L"CANNOT BE READ" : in.OpenFault().c_str());
    return FALSE;
  }
  NlfContent nc;
  NlfLines lines(fp);
  std::wstring why;
  if (!ReadHeader(fp, &lines, &nc, &why)) return Corrupt(flnm, why);
  const BOOL header_only =
      ShellMessage(L"Question", L"SIM [%ls]\n\nREAD HEADER INFO ONLY [YES] | ALL PRMS [NO]?", Sim.Dsp_TFlnm[s]) == IDYES;
  if (!header_only && Sim.FI_Lines[s] > 0 &&
      ShellMessage(L"Question", L"SIM[%ls]\n\nOVERWRITE EXISTING PRMS [YES] | ABORT [NO]?", Sim.Dsp_TFlnm[s]) != IDYES)
    return TRUE;
  const BOOL parsed = ParseBody(&lines, !header_only, &nc, &why);
  const std::wstring cause = in.Fault();
  if (!cause.empty()) {
    ShellMessage(L"Warning", L"LOG FILE [%ls] %ls\n\nABORTING", flnm, cause.c_str());
    return FALSE;
  }
  if (!parsed) return Corrupt(flnm, why);

  Lsf.Seq_Sz = nc.head[3];
  Win.Mark_LAry[0][0] = nc.head[4];
  Win.Mark_LAry[0][1] = nc.head[5];
  Lsf.Seq_No = nc.head[6];
  if (!header_only && !RebuildLines(s, nc)) return FALSE;
  KeyRow rows[kKeyRows];
  KeyRows(s, rows);
  for (int k = 0; k < kKeyRows; k++) {
    *rows[k].value = nc.key[k].value;
    if (rows[k].flag) *rows[k].flag = nc.key[k].flag;
    if (rows[k].sd) *rows[k].sd = (float)nc.key[k].sd;
  }
  if (Sim.FI_RTemp[s][0] != 0.0 && Sim.FI_RTemp[s][3] != 0.0 && Sim.FI_RTemp[s][2] != 0.0)
    Sim.FI_RTemp[s][1] = Sim.FI_RTemp[s][3] * Sim.FI_RTemp[s][0];
  if (!Sim.FI_LS_IdvWidth_Stat[s] && nc.has_widths) {
    Sim.LS_VarStat[s][2] = nc.gau.flag;
    Sim.LS_Gau_FWHM[s] = nc.gau.value;
    Sim.LS_StdDev[s][2] = (float)nc.gau.sd;
    Sim.LS_VarStat[s][3] = nc.lor.flag;
    Sim.LS_Lor_FWHM[s] = nc.lor.value;
    Sim.LS_StdDev[s][3] = (float)nc.lor.sd;
  }
  if (!header_only && !SimFISort(s, &Sim)) return FALSE;
  ShellStatus(3, L"LINES=[%ld] FIT BEG=[%ld] END=[%ld]", (long)nc.lines, (long)Win.Mark_LAry[0][0],
              (long)Win.Mark_LAry[0][1]);
  return TRUE;
}

}  // namespace

BOOL VoigtIOLogFile(TCHAR *io_str, TCHAR *log_flnm, short sim_set) {
  if (sim_set < 0 || sim_set > 8 || io_str == nullptr || log_flnm == nullptr) return FALSE;
  if (wcscmp(io_str, L"OUTPUT") == 0) return WriteFile(log_flnm, sim_set);
  if (wcscmp(io_str, L"INPUT") == 0) return ReadFile(log_flnm, sim_set);
  return TRUE;
}
