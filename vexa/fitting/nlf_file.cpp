// Writing and reading the fit parameter file of a set.
//
// The reader takes the file into a temporary record first: counts must be
// plausible and every row the header promises must be there and hold numbers.
// Only then are the set's lines replaced, so a bad file never empties a set.
#include "vexa/fitting/nlf_file.h"

#include <cerrno>
#include <cstdarg>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_lines.h"

namespace {

// More lines than a set holds in practice; a count above it is a bad file.
constexpr LONG kMaxLines = 10000000;
constexpr int kKeyRows = 15;

// One keyword row: its format, the flag, value and deviation it writes and
// reads (null flag or deviation: written as 0 and not read back).
struct KeyRow {
  const TCHAR *fmt;
  BOOL *flag;
  double *value;
  float *sd;
  bool blank_after;
};

void KeyRows(short s, KeyRow rows[kKeyRows]) {
  const KeyRow table[kKeyRows] = {
      {L"SLP             %-2d %-15.8le %.8e\n", &Lsf.Slp_Stat[s], &Sim.Dsp_Slope[s], &Lsf.Slp_SD[s], false},
      {L"OFS             %-2d %-15.8le %.8e\n", &Lsf.Ofs_Stat[s], &Sim.Dsp_OffSet[s], &Lsf.Ofs_SD[s], false},
      {L"SCL             %-2d %-15.8le %.8e\n", &Lsf.Scl_Stat[s], &Sim.Dsp_Scalar[s], &Lsf.Scl_SD[s], true},
      {L"SINEAMP0        %-2d %-15.8le %.8e\n", &Lsf.SineAmp_Stat[s], &Sim.Dsp_SineAmp[s][0], &Lsf.SineAmp_SD[s], false},
      {L"SINEPER0        %-2d %-15.8le %.8e\n", &Lsf.SinePer_Stat[s], &Sim.Dsp_SinePeriod_Beg[s][0], &Lsf.SinePer_SD[s],
       false},
      {L"SINEPHA0        %-2d %-15.8le %.8e\n", &Lsf.SinePha_Stat[s], &Sim.Dsp_SinePhase[s][0], &Lsf.SinePha_SD[s], true},
      {L"SINEAMP1        %-2d %-15.8le %.8e\n", nullptr, &Sim.Dsp_SineAmp[s][1], nullptr, false},
      {L"SINEPER1        %-2d %-15.8le %.8e\n", nullptr, &Sim.Dsp_SinePeriod_Beg[s][1], nullptr, false},
      {L"SINEPHA1        %-2d %-15.8le %.8e\n", nullptr, &Sim.Dsp_SinePhase[s][1], nullptr, true},
      {L"T1              %-2d %-15.6lf %.6f\n", &Lsf.RTemp_Stat[s][0], &Sim.FI_RTemp[s][0], &Lsf.RTemp_SD[s][0], false},
      {L"TS              %-2d %-15.6lf %.6f\n", &Lsf.RTemp_Stat[s][3], &Sim.FI_RTemp[s][3], &Lsf.RTemp_SD[s][3], false},
      {L"WT              %-2d %-15.6lf %.6f\n", &Lsf.RTemp_Stat[s][2], &Sim.FI_RTemp[s][2], &Lsf.RTemp_SD[s][2], true},
      {L"%%A              %-2d %-15.6lf %.6f\n", &Lsf.TDM_Stat[s][0], &Sim.FI_TDM_Pc[s][0], &Lsf.TDM_SD[s][0], false},
      {L"%%B              %-2d %-15.6lf %.6f\n", &Lsf.TDM_Stat[s][1], &Sim.FI_TDM_Pc[s][1], &Lsf.TDM_SD[s][1], false},
      {L"%%C              %-2d %-15.6lf %.6f\n", &Lsf.TDM_Stat[s][2], &Sim.FI_TDM_Pc[s][2], &Lsf.TDM_SD[s][2], true},
  };
  for (int k = 0; k < kKeyRows; k++) rows[k] = table[k];
}

// One formatted piece of the file, as UTF-8; ok turns FALSE on a failure.
void Put(FILE *fp, BOOL *ok, const TCHAR *fmt, ...) {
  TCHAR text[1000];
  va_list ap;
  va_start(ap, fmt);
  int n = vswprintf(text, 1000, fmt, ap);
  va_end(ap);
  if (n < 0 || fputs(WideToUtf8(text).c_str(), fp) < 0) *ok = FALSE;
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
  BOOL ok = TRUE;
  Put(fp, &ok, L"# SIM NAME                 EXPT NAME            FIT LINES       PRMS/LINE\n");
  Put(fp, &ok, L"  %-24ls %-20ls %-15ld %-15ld\n\n", Sim.Dsp_TFlnm[s], c == 9 ? L"" : Dsp.TFlnm[c], (long)lines, 5L);
  Put(fp, &ok, L"# TOTAL BEG & END      SEQ BEG & END        FIT BEG & END        TOTAL SEQ\n");
  Put(fp, &ok, L"  %-6ld %-13ld %-6ld %-13ld %-6ld %-13ld %ld\n\n", 0L, (long)Dsp.Fl_Sz[3][c], 0L, (long)Lsf.Seq_Sz,
      (long)Win.Mark_LAry[0][0], (long)Win.Mark_LAry[0][1], (long)Lsf.Seq_No);
  for (LONG l = 0; l < lines; l++) {
    const BOOL *flag = Sim.FI_LS_VarStat[s] ? Sim.FI_LS_VarStat[s] + 5 * l : nullptr;
    const float *sd = Sim.FI_LS_StdDev[s] ? Sim.FI_LS_StdDev[s] + 5 * l : nullptr;
    auto f = [&](int k) { return flag ? (int)flag[k] : 0; };
    auto d = [&](int k) { return sd ? (double)sd[k] : 0.0; };
    const double gau = idv ? Sim.FI_Gau_FWHM[s][l] : Sim.LS_Gau_FWHM[s];
    const double lor = idv ? Sim.FI_Lor_FWHM[s][l] : Sim.LS_Lor_FWHM[s];
    Put(fp, &ok, L"%2ld %2d %15.6lf %10.6lf\n", (long)l, f(0), (double)Sim.FI_Sim_Itn[s][l], d(0));
    Put(fp, &ok, L"%2ld %2d %15.6lf %10.6lf\n", (long)l, f(1), Sim.FI_Sim_Erg[s][l], d(1));
    Put(fp, &ok, L"%2ld %2d %15.6f %10.6f\n", (long)l, f(2), gau, d(2));
    Put(fp, &ok, L"%2ld %2d %15.6f %10.6f\n", (long)l, f(3), lor, d(3));
    Put(fp, &ok, L"%2ld %2d %15.6lf %10.6lf\n", (long)l, f(4), Sim.FI_Exp_Erg[s] ? Sim.FI_Exp_Erg[s][l] : 0.0, d(4));
    Put(fp, &ok, L"\n");
  }
  KeyRow rows[kKeyRows];
  KeyRows(s, rows);
  for (const KeyRow &r : rows) {
    Put(fp, &ok, r.fmt, r.flag ? (int)*r.flag : 0, *r.value, r.sd ? (double)*r.sd : 0.0);
    if (r.blank_after) Put(fp, &ok, L"\n");
  }
  if (!idv) {
    Put(fp, &ok, L"GAU %2d %10.6f %10.6f\n", (int)Sim.LS_VarStat[s][2], Sim.LS_Gau_FWHM[s], (double)Sim.LS_StdDev[s][2]);
    Put(fp, &ok, L"LOR %2d %10.6f %10.6f\n", (int)Sim.LS_VarStat[s][3], Sim.LS_Lor_FWHM[s], (double)Sim.LS_StdDev[s][3]);
    Put(fp, &ok, L"\n");
  }
  if (!ok) {
    PlatformReplaceAbandon(&out);
  } else if (PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS)) {
    return TRUE;
  }
  ShellMessage(L"Warning", L"FAILED TO CREATE NON-LINEAR LSF LOG FILE [%ls]\n\nABORTING", flnm);
  return FALSE;
}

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

BOOL ToDouble(const std::wstring &w, double *v) {
  TCHAR *end = nullptr;
  double x = wcstod(w.c_str(), &end);
  if (end == w.c_str() || *end != 0) return FALSE;
  *v = x;
  return TRUE;
}

// A row of four words: an ignored word, a flag, a value and a deviation.
struct Row {
  BOOL flag;
  double value, sd;
};

BOOL TakeRow(const std::vector<std::wstring> &w, size_t *pos, Row *row) {
  if (*pos + 4 > w.size()) return FALSE;
  LONG flag;
  if (!ToLong(w[*pos + 1], &flag) || !ToDouble(w[*pos + 2], &row->value) || !ToDouble(w[*pos + 3], &row->sd))
    return FALSE;
  row->flag = flag != 0;
  *pos += 4;
  return TRUE;
}

// Everything the reader takes from a file, before any of it is used.
struct NlfContent {
  LONG lines = 0;
  LONG head[7] = {};
  std::vector<Row> line_rows;   // 5 per line, when all parameters are read
  Row key[kKeyRows] = {};
  BOOL has_widths = FALSE;
  Row gau{}, lor{};
};

// Reads the text after the header lines: 5 rows per line (kept when keep),
// the keyword rows and, when present, the GAU and LOR rows.
BOOL ParseBody(FILE *fp, BOOL keep, NlfContent *nc) {
  std::wstring rest;
  TCHAR line[600];
  while (PlatformReadLine(fp, line, 600) >= 0) {
    rest += line;
    rest += L'\n';
  }
  const std::vector<std::wstring> w = Words(rest);
  // Each line's rows and the keyword rows take four words each.
  if ((w.size() / 4) < (size_t)nc->lines * 5 + kKeyRows) return FALSE;
  size_t pos = 0;
  if (keep) nc->line_rows.resize((size_t)nc->lines * 5);
  for (size_t r = 0; r < (size_t)nc->lines * 5; r++) {
    Row row;
    if (!TakeRow(w, &pos, &row)) return FALSE;
    if (keep) nc->line_rows[r] = row;
  }
  for (int k = 0; k < kKeyRows; k++)
    if (!TakeRow(w, &pos, &nc->key[k])) return FALSE;
  size_t save = pos;
  nc->has_widths = TakeRow(w, &pos, &nc->gau) && TakeRow(w, &pos, &nc->lor);
  if (!nc->has_widths) pos = save;
  return TRUE;
}

BOOL ReadHeader(FILE *fp, NlfContent *nc) {
  TCHAR line[600];
  std::wstring l2, l5;
  for (int k = 1; k <= 5; k++) {
    if (PlatformReadLine(fp, line, 600) < 0) return FALSE;
    if (k == 2) l2 = line;
    if (k == 5) l5 = line;
  }
  // The line count is the second last word of line 2: the names before it
  // may be empty or hold blanks.
  std::vector<std::wstring> w2 = Words(l2), w5 = Words(l5);
  if (w2.size() < 2 || !ToLong(w2[w2.size() - 2], &nc->lines)) return FALSE;
  if (nc->lines < 0 || nc->lines > kMaxLines || w5.size() < 7) return FALSE;
  for (int k = 0; k < 7; k++)
    if (!ToLong(w5[k], &nc->head[k])) return FALSE;
  return TRUE;
}

BOOL Corrupt(const TCHAR *flnm) {
  ShellMessage(L"Warning", L"LOG FILE [%ls] IS SHORT OR CORRUPT\n\nNOTHING CHANGED\n\nABORTING", flnm);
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
    Sim.FI_Sim_Itn[s][l] = (float)r[0].value;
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
  FILE *fp = _wfopen(flnm, L"rt");
  if (fp == nullptr) {
    ShellMessage(L"Warning", L"LOG FILE [%ls] DOES NOT EXIST\n\nABORTING", flnm);
    return FALSE;
  }
  NlfContent nc;
  if (!ReadHeader(fp, &nc)) {
    fclose(fp);
    return Corrupt(flnm);
  }
  const BOOL header_only =
      ShellMessage(L"Question", L"SIM [%ls]\n\nREAD HEADER INFO ONLY [YES] | ALL PRMS [NO]?", Sim.Dsp_TFlnm[s]) == IDYES;
  if (!header_only && Sim.FI_Lines[s] > 0 &&
      ShellMessage(L"Question", L"SIM[%ls]\n\nOVERWRITE EXISTING PRMS [YES] | ABORT [NO]?", Sim.Dsp_TFlnm[s]) != IDYES) {
    fclose(fp);
    return TRUE;
  }
  const BOOL parsed = ParseBody(fp, !header_only, &nc);
  fclose(fp);
  if (!parsed) return Corrupt(flnm);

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
