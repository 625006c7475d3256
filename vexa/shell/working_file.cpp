// Writing and reading the working file of the current layout, and the choice
// of reader by the file's name.
#include "vexa/shell/working_file.h"

#include "vexa/records/quad.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/input_files.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/text.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/ga.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/rotor/inline.h"

// Starts with three null pointers, which RunOlder counts as a failed read, the field fault kind
// and no open-fault text.
WORKFILEOLDERDEF WorkFileOlder = {nullptr, nullptr, nullptr, WORKOLD_FIELDS, L""};

// Printed twice by Rule to make one rule line.
static const char *const RULE40 = "########################################";

// The text is formatted into 1200 characters. The caption "Info" gets the information icon; any
// other caption gets the warning icon.
static void Warn(const TCHAR *caption, const TCHAR *fmt, ...) {
  TCHAR text[1200];
  va_list ap;
  va_start(ap, fmt);
  TStrVPrintf(text, 1200, fmt, ap);
  va_end(ap);
  UINT icon = wcscmp(caption, L"Info") == 0 ? MB_ICONINFORMATION : MB_ICONWARNING;
  MessageBox(Win.Parent_Hwnd, text, caption, MB_OK | icon | MB_SYSTEMMODAL);
}


static void Rule(FILE *fp) { fprintf(fp, "%s%s\n", RULE40, RULE40); }


// Only an empty member is replaced, and the placeholder is written into the record itself.
// SimEntry and WorkFileReadFinish later test for "NoName".
static void SubstituteEmpty(TCHAR *member, size_t size, const TCHAR *name) {
  if (member[0] == 0) TStrCopy(member, size, name);
}

// Entries of simulation sets that did not load, written back as they were.
static struct {
  // Empty means no entry is kept for the set.
  TCHAR name[200];
  BOOL shown;
} kept_sim[9];

// Indexes outside 0..8 are ignored. A null entry clears the slot and its shown flag.
// WorkFileReadFinish clears each slot before a load and refills it when the load fails.
void WorkFileKeepSimEntry(short s, const TCHAR *entry, BOOL shown) {
  if (s < 0 || s > 8) return;
  TStrSet(kept_sim[s].name, entry ? entry : L"");
  kept_sim[s].shown = entry ? shown : FALSE;
}

// Strips ".VXS" in any case, but only from a longer name: "a.vxs" becomes "a", while ".VXS" alone
// stays.
void WorkFileSimBaseName(TCHAR *name) {
  size_t n = wcslen(name);
  if (n > 4 && wcscasecmp(name + n - 4, L".VXS") == 0) name[n - 4] = 0;
}

// The name and shown flag written for set s.
static const TCHAR *SimEntry(short s, short *shown) {
  *shown = (short)Sim.Dsp_Stat[s];
  // Once the set holds a real name, the kept entry is dropped for good. A kept entry is written
  // only while the live name is "NoName".
  if (wcscmp(Sim.Dsp_TFlnm[s], L"NoName") != 0) kept_sim[s].name[0] = 0;
  if (kept_sim[s].name[0] == 0) return Sim.Dsp_TFlnm[s];
  *shown = (short)kept_sim[s].shown;
  return kept_sim[s].name;
}

// Every row in its columns' printf forms, no two numbers touching
// (TStrFilePrintf). Two columns span decades and stand in seven digits of
// the exponent where a fixed form wrote a small value as 0: the sine
// amplitude and the HITRAN self scalar.
BOOL WorkFileWrite(void) {
  if (Debug.Func_Stat == 1) DebugPrint(1, L"WorkFileWrite()", 0);
  // The file is written under a temporary name in the working file's folder
  // and replaces it only when complete.
  PLATFORMREPLACE out;
  FILE *fp = nullptr;
  // The name is opened relative to the current folder, which the shell keeps at the working
  // folder. With no name nothing is opened and the warning below is shown.
  if (Dsp.Dir_WkFlnm[0] != 0 && PlatformReplaceOpen(&out, Dsp.Dir_WkFlnm, L"__vxwork", L"wt")) fp = out.fp;
  if (fp == nullptr) {
    Warn(L"Warning",
         L"FAILED TO CREATE ASCII FILE [%ls] FOR WRITING\n\nRETURNING TO "
         L"PROGRAM",
         Dsp.Dir_WkFlnm);
    if (Debug.Func_Stat == 1) DebugPrint(1, L"WorkFileWrite()", 1);
    return FALSE;
  }
  // Placeholders give every name column one word, so the reader's word-by-word scans stay aligned.
  SubstituteEmpty(Dsp.Comment_TStr, 500, L"NO COMMENT");
  for (int c = 0; c < 9; c++) SubstituteEmpty(Dsp.TFlnm[c], 200, L"Nothing");
  for (int s = 0; s < 9; s++) SubstituteEmpty(Sim.Dsp_TFlnm[s], 200, L"NoName");
  SubstituteEmpty(Qor.Input_TFlnm, 200, L"Qor.in");
  SubstituteEmpty(Quad.Input_TFlnm, 200, L"Quad.in");
  SubstituteEmpty(Ga[0].Input_TFlnm, 200, L"Ga.in");

  // Each print is ANDed into ok, so one failed print marks the whole file failed while writing
  // still goes on to the end.
  BOOL ok = TRUE;
  Rule(fp);
  // The reader takes the seventh word of this line as the version: "#", "VEXA", "WORKING", "FILE",
  // ":", "VERSION", then the version text.
  ok &= TStrFilePrintf(fp, L"#                    VEXA WORKING FILE : VERSION %ls", Win.Vexa_Version_TStr[Win.Vexa_Version_No]);
  ok &= TStrFilePrintf(fp, L"                      #\n");
  Rule(fp);
  ok &= TStrFilePrintf(fp, L"\n");
  ok &= TStrFilePrintf(fp, L"# COMMENT LINE (< 500 CHARACTERS WITH NEW LINE END):\n");
  ok &= TStrFilePrintf(fp, L"  %ls\n", Dsp.Comment_TStr);
  ok &= TStrFilePrintf(fp, L"# DATE                 TIME\n");
  ok &= TStrFilePrintf(fp, L"  %-20ls %-20ls\n\n", Dsp.Date_TStr, Dsp.Time_TStr);
  ok &= TStrFilePrintf(fp,
            L"############################# EXPT DATA CHANNELS "
            L"###############################\n");
  ok &= TStrFilePrintf(fp, L"# CHN DIG DSP FILENAME             SCALAR               OFFSET\n");
  // Each row holds the index, digital flag, shown flag, file name, scalar and offset. The reader
  // skips the index.
  for (short c = 0; c < 9; c++)
    ok &= TStrFilePrintf(fp, L"  %-3hd %-3hd %-3hd %-20ls %-20.8le %-20.8le\n", c, (short)Dsp.Dig_Stat[c], (short)Dsp.Dsp_Stat[c],
              Dsp.TFlnm[c], Dsp.Mult[c], Dsp.OffSet[c]);
  ok &= TStrFilePrintf(fp,
            L"\n# CHN RAW SIZE   VXM SIZE   AVG  VXI SIZE   AVG  VXO SIZE  "
            L" AVE  PEN COLOR:RGB\n");
  // Sizes go from Fl_Sz[3] down to Fl_Sz[0], and view words from view 2 down to 0. The % 3 keeps
  // each index inside the three-word list. Row c writes RGB entry c + 1.
  for (short c = 0; c < 9; c++)
    ok &= TStrFilePrintf(fp,
              L"  %-3hd %-10ld %-10ld %-4ls %-10ld %-4ls %-10ld %-4ls %-3hd "
              L"%-2hX %-2hX %-2hX\n",
              c, (long)Dsp.Fl_Sz[3][c], (long)Dsp.Fl_Sz[2][c], Win.View_Type_TList[Win.View_Type[2][c] % 3],
              (long)Dsp.Fl_Sz[1][c], Win.View_Type_TList[Win.View_Type[1][c] % 3], (long)Dsp.Fl_Sz[0][c],
              Win.View_Type_TList[Win.View_Type[0][c] % 3], Dsp.Color_No[c], Dsp.RGB[c + 1][0], Dsp.RGB[c + 1][1],
              Dsp.RGB[c + 1][2]);
  ok &= TStrFilePrintf(fp,
            L"\n# CHN INIT FREQ                FSR                      "
            L"PTS/FSR  UNITS HARM\n");
  // Out-of-range unit or harmonic indexes write list entry 0 instead of reading past the list.
  short units = Dsp.Abs_Units >= 0 && Dsp.Abs_Units < 3 ? Dsp.Abs_Units : 0;
  short harm = Dsp.Abs_Harmonic >= 0 && Dsp.Abs_Harmonic < 4 ? Dsp.Abs_Harmonic : 0;
  // The same axis values are repeated on all nine rows. The reader keeps those of the last row.
  for (short c = 0; c < 9; c++)
    ok &= TStrFilePrintf(fp, L"  %-3hd %-24.16le %-24.16le %-8ld %-5ls %-5ls\n", c, Dsp.Init_FrqAbs, Dsp.Fsr, (long)Dsp.Pts_FSR,
              Dsp.Abs_Units_TList[units], Dsp.Abs_Harmonic_TList[harm]);
  ok &= TStrFilePrintf(fp,
            L"\n############################ SIMULATION CHANNELS "
            L"###############################\n");
  ok &= TStrFilePrintf(fp,
            L"# CHN DSP FILENAME        SCALAR          OFFSET          "
            L"SLOPE           INTERCEPT\n");
  for (short s = 0; s < 9; s++) {
    short shown;
    // A set that failed to load writes the entry it was read with.
    const TCHAR *name = SimEntry(s, &shown);
    ok &= TStrFilePrintf(fp, L"  %-3hd %-3hd %-15ls %-15.8le %-15.8le %-15.8le %-15.9le\n", s, shown, name, Sim.Dsp_Scalar[s],
              Sim.Dsp_OffSet[s], Sim.Dsp_Slope[s], Sim.Dsp_Intercept[s]);
  }
  ok &= TStrFilePrintf(fp,
            L"\n# CHN GAU WIDTH          LOR WIDTH       FUNC NUM STAT "
            L"WIDTH        NUM      ASSOC PEN COLOR:RGB\n");
  // This is the longer line-shape layout, which the reader expects when the version's major number
  // is above 3.
  for (int s = 0; s < 9; s++)
    ok &= TStrFilePrintf(fp,
              L"  %-3d %-18.8le %-15.8le %-4d %-8d %-12.6e %-8ld %-5d %-3d "
              L"%-2hX %-2hX %-2hX\n",
              s, Sim.LS_Gau_FWHM[s], Sim.LS_Lor_FWHM[s], (int)Sim.LS_Func_Sel[s], (int)Sim.LS_NumLWs_Stat[s],
              (double)Sim.LS_FrqLWs[s], (long)Sim.LS_NumLWs[s], (int)Sim.Dsp_Assoc_Chn[s], (int)Sim.Color_No[s],
              Sim.RGB[s + 1][0], Sim.RGB[s + 1][1], Sim.RGB[s + 1][2]);
  ok &= TStrFilePrintf(fp,
            L"\n############################# DIALOGS PARAMETERS "
            L"###############################\n");
  ok &= TStrFilePrintf(fp, L"# QOR INPUT FILENAME\n  %-20ls\n\n", Qor.Input_TFlnm);
  ok &= TStrFilePrintf(fp, L"# QUAD INPUT FILENAME\n  %-20ls\n\n", Quad.Input_TFlnm);
  ok &= TStrFilePrintf(fp, L"# GENETIC ALGORITHMS INPUT FILENAME\n  %-20ls\n\n", Ga[0].Input_TFlnm);
  Rule(fp);
  // Each optional section is written only when some set uses it. A sine set counts only with its
  // track bar on and a nonzero amplitude and start period.
  BOOL sine = FALSE, hitran = FALSE;
  for (int s = 0; s < 9; s++) {
    if (Sim.Sine_TrackBar_Stat[s] == 1 && Sim.Dsp_SineAmp[s][0] != 0.0 && Sim.Dsp_SinePeriod_Beg[s][0] != 0.0)
      sine = TRUE;
    if (Sim.HT_Global_Stat[s] == 1) hitran = TRUE;
  }
  if (sine) {
    ok &= TStrFilePrintf(fp, L"SINWAVE SIMULATION INFO\n");
    ok &= TStrFilePrintf(fp, L"# CHN DSP AMP             PERIOD          PHASE           DAMPING\n");
    for (long s = 0; s < 9; s++)
      ok &= TStrFilePrintf(fp, L"  %-3ld %-3ld %-15.8le %-15.8le %-15.8le %-15.8le\n", s, (long)Sim.Sine_TrackBar_Stat[s],
                Sim.Dsp_SineAmp[s][0], Sim.Dsp_SinePeriod_Beg[s][0], Sim.Dsp_SinePhase[s][0], Sim.Dsp_SineDamp[s]);
    ok &= TStrFilePrintf(fp, L"\n");
    Rule(fp);
  }
  if (hitran) {
    // The file holds the cut in cm-1, so a MHz value is divided by WORKFILE_MHZ_PER_CM. CommitNew
    // multiplies it back.
    BOOL mhz = wcscmp(Dsp.Abs_Units_TStr, L"MHz") == 0;
    ok &= TStrFilePrintf(fp, L"HITRAN SIMULATION INFO\n");
    ok &= TStrFilePrintf(fp,
              L"# CHN MASS(AMU) SELF(ATM)    AIR(ATM)     TEMP(K) PATH(M)  "
              L"  SS   CUT(CM-1) LS TRS TORR\n");
    for (long s = 0; s < 9; s++)
      ok &= TStrFilePrintf(fp,
                L"  %-3ld %-9.6lf %-10.6le %-10.6le %-7.2lf %-10.4le %-12.6le "
                L"%-9.2le %-2hd %-3ld %ld\n",
                s, Sim.HT_MolMass[s], Sim.HT_Self_Pres[s], Sim.HT_Air_Pres[s], Sim.HT_Air_Temp[s], Sim.HT_PathLength[s],
                Sim.HT_SelfScalar[s], mhz ? Sim.HT_HiFrqCut[s] / WORKFILE_MHZ_PER_CM : Sim.HT_HiFrqCut[s],
                Sim.LS_Func_Sel[s], (long)Sim.HT_Trans_Stat[s], (long)Sim.HT_Torr_Stat[s]);
    ok &= TStrFilePrintf(fp, L"\n");
    Rule(fp);
  }
  // The file is committed only when every print succeeded; otherwise the temporary is abandoned
  // and the old working file stays.
  if (ok)
    ok = PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS);
  else
    PlatformReplaceAbandon(&out);
  if (!ok) {
    Warn(L"Warning",
         L"FAILED TO CREATE ASCII FILE [%ls] FOR WRITING\n\nRETURNING TO "
         L"PROGRAM",
         Dsp.Dir_WkFlnm);
  }
  if (Debug.Func_Stat == 1) DebugPrint(1, L"WorkFileWrite()", 1);
  return ok;
}

// Everything a file of the current layout sets, gathered before any record
// is touched.
struct WKCHN {
  short dig, dsp;
  TCHAR flnm[200];
  double mult, offset;
  // Indexed like the first index of Dsp.Fl_Sz.
  ULONG sz[4];
  short color;
  unsigned short rgb[3];
};
struct WKSIM {
  long dsp;
  TCHAR flnm[200];
  double scalar, offset, slope, intercept;
  // How many fields the simulation row scanned, 4 to 6. This decides whether slope and intercept
  // are set.
  int nval;
  double gau, lor;
  short func, numlws, assoc, color;
  long numlws_stat;
  float frqlws;
  unsigned short rgb[3];
};
struct WKSINE {
  short stat;
  double amp, period, phase, damp;
};
struct WKHT {
  double mass, self, air, temp, path, ss, cut;
  short ls;
  long trs, torr;
};
struct WKDATA {
  TCHAR version[500];
  TCHAR comment[500];
  TCHAR date[256], time[256];
  WKCHN chn[9];
  // Overwritten by each view row, so the ninth row's words become the default view types.
  TCHAR view_words[3][25];
  double init_frq, fsr;
  long pts_fsr;
  TCHAR units[25], harm[25];
  WKSIM sim[9];
  // ls_read is FALSE when no major version number could be read; ls_old marks the short line-shape
  // rows of major 3 or lower.
  BOOL ls_old, ls_read;
  TCHAR qor_in[200], quad_in[200], ga_in[200];
  // -1 when the section is absent; otherwise the number of leading rows that scanned.
  int sine_rows, ht_rows;
  WKSINE sine[9];
  WKHT ht[9];
};

// Copies one scanned token into a field, refusing a token longer than it.
static BOOL Take(TCHAR *dst, size_t size, const TCHAR *src, const TCHAR *what) {
  return TStrCopyMsg(dst, size, src, what);
}

// A row as the fault messages quote it: at most 80 characters.
static std::wstring RowText(const TCHAR *line) {
  // Line ends are dropped and long rows are cut: a 100-character row becomes its first 80
  // characters plus "...".
  std::wstring t = line;
  while (!t.empty() && (t.back() == L'\n' || t.back() == L'\r')) t.pop_back();
  return t.size() > 80 ? t.substr(0, 80) + L"..." : t;
}

// The fault of a row that does not scan: the file ended before it, or the
// row itself.
static BOOL RowFault(std::wstring *fault, const std::wstring &row, const TCHAR *line) {
  // An empty line is taken as the end of the file.
  if (line[0] == 0)
    *fault = L"THE FILE ENDS BEFORE " + row;
  else
    *fault = row + L" DOES NOT SCAN: [" + RowText(line) + L"]";
  return FALSE;
}

// Gives, for example, "CHANNEL ROW 3".
static std::wstring Nth(const TCHAR *what, int n) { return std::wstring(what) + L" " + std::to_wstring(n); }

// Reads the file in order into w alone and stops at the first bad row with a fault text, so no
// record changes on failure.
static BOOL ParseNew(FILE *fp, WKDATA *w, std::wstring *fault) {
  TCHAR line[INLINE_SIZE], raw[500];
  TCHAR t1[INLINE_SIZE], t2[INLINE_SIZE], t3[INLINE_SIZE];
  // Header: the version is the seventh word of the second line.
  if (PlatformFGetWs(raw, 499, fp) == nullptr) {
    *fault = L"THE FILE IS EMPTY";
    return FALSE;
  }
  if (PlatformFGetWs(raw, 499, fp) == nullptr) {
    *fault = L"THE FILE ENDS AFTER ITS FIRST LINE";
    return FALSE;
  }
  w->version[0] = 0;
  // A missing seventh word leaves the version empty. That is caught later, when the major number
  // does not scan.
  if (swscanf(raw, L"%*ls %*ls %*ls %*ls %*ls %*ls %499ls", w->version) != 1) w->version[0] = 0;
  DebugArea(125, L"1\n");
  InLine(fp, line, 0);
  if (!Take(w->comment, 500, line, L"WORKING FILE COMMENT")) {
    *fault = L"THE COMMENT IS LONGER THAN [499] CHARACTERS";
    return FALSE;
  }
  InLine(fp, line, 2);
  if (swscanf(line, L"%499ls %499ls", t1, t2) != 2) return RowFault(fault, L"THE DATE AND TIME ROW", line);
  if (!Take(w->date, 256, t1, L"WORKING FILE DATE") || !Take(w->time, 256, t2, L"WORKING FILE TIME")) {
    *fault = L"THE DATE OR THE TIME IS LONGER THAN [255] CHARACTERS";
    return FALSE;
  }
  DebugArea(125, L"2\n");
  for (int c = 0; c < 9; c++) {
    WKCHN &k = w->chn[c];
    long dig, dsp;
    InLine(fp, line, 6);
    // The leading index is skipped, so the row number in the file is never checked.
    if (swscanf(line, L"%*d %ld %ld %499ls %lf %lf", &dig, &dsp, t1, &k.mult, &k.offset) != 5)
      return RowFault(fault, Nth(L"CHANNEL ROW", c), line);
    k.dig = (short)dig;
    k.dsp = (short)dsp;
    if (!Take(k.flnm, 200, t1, L"WORKING FILE CHANNEL FILE NAME")) {
      *fault = Nth(L"THE FILE NAME OF CHANNEL", c) + L" IS LONGER THAN [199] CHARACTERS";
      return FALSE;
    }
  }
  DebugArea(125, L"3\n");
  for (int c = 0; c < 9; c++) {
    WKCHN &k = w->chn[c];
    long long s3, s2, s1, s0;
    InLine(fp, line, 12);
    if (swscanf(line, L"%*d %lld %lld %499ls %lld %499ls %lld %499ls %hd %hX %hX %hX", &s3, &s2, t1, &s1, t2, &s0, t3,
                &k.color, &k.rgb[0], &k.rgb[1], &k.rgb[2]) != 11)
      return RowFault(fault, Nth(L"VIEW ROW", c), line);
    // Sizes are scanned wide so that negative or oversize values are refused before the narrowing
    // cast instead of wrapping.
    if (s3 < 0 || s2 < 0 || s1 < 0 || s0 < 0 || s3 > 0xFFFFFFFFLL || s2 > 0xFFFFFFFFLL || s1 > 0xFFFFFFFFLL ||
        s0 > 0xFFFFFFFFLL) {
      *fault = Nth(L"VIEW ROW", c) + L" HOLDS A SIZE OUT OF THE RANGE [0] TO [4294967295]: [" + RowText(line) + L"]";
      return FALSE;
    }
    k.sz[3] = (ULONG)s3;
    k.sz[2] = (ULONG)s2;
    k.sz[1] = (ULONG)s1;
    k.sz[0] = (ULONG)s0;
    if (!Take(w->view_words[2], 25, t1, L"WORKING FILE VIEW TYPE") ||
        !Take(w->view_words[1], 25, t2, L"WORKING FILE VIEW TYPE") ||
        !Take(w->view_words[0], 25, t3, L"WORKING FILE VIEW TYPE")) {
      *fault = Nth(L"VIEW ROW", c) + L" HOLDS A VIEW TYPE LONGER THAN [24] CHARACTERS";
      return FALSE;
    }
  }
  DebugArea(125, L"4\n");
  for (int c = 0; c < 9; c++) {
    InLine(fp, line, 6);
    if (swscanf(line, L"%*d %lf %lf %ld %499ls %499ls", &w->init_frq, &w->fsr, &w->pts_fsr, t1, t2) != 5)
      return RowFault(fault, Nth(L"AXIS ROW", c), line);
    // Only finite values are kept, so WorkFileReadFinish never divides a non-finite FSR.
    if (!std::isfinite(w->init_frq) || !std::isfinite(w->fsr) || w->pts_fsr < 0 || w->pts_fsr > 2147483647L) {
      *fault = Nth(L"AXIS ROW", c) +
               L": START FREQUENCY AND FSR MUST BE FINITE, POINTS PER FSR FROM [0] TO [2147483647]: [" + RowText(line) +
               L"]";
      return FALSE;
    }
    if (!Take(w->units, 25, t1, L"WORKING FILE UNITS") || !Take(w->harm, 25, t2, L"WORKING FILE HARMONIC")) {
      *fault = Nth(L"AXIS ROW", c) + L" HOLDS A UNIT OR HARMONIC LONGER THAN [24] CHARACTERS";
      return FALSE;
    }
  }
  DebugArea(125, L"AFTER WK READ\n");
  for (int s = 0; s < 9; s++) {
    WKSIM &m = w->sim[s];
    InLine(fp, line, 0);
    m.nval = swscanf(line, L"%*d %ld %499ls %lf %lf %lf %lf", &m.dsp, t1, &m.scalar, &m.offset, &m.slope, &m.intercept);
    // Four fields suffice, so rows without slope and intercept are taken; nval keeps how many
    // came.
    if (m.nval < 4) return RowFault(fault, Nth(L"SIMULATION ROW", s), line);
    if (!Take(m.flnm, 200, t1, L"WORKING FILE SIMULATION NAME")) {
      *fault = Nth(L"THE FILE NAME OF SIMULATION SET", s) + L" IS LONGER THAN [199] CHARACTERS";
      return FALSE;
    }
  }
  short major = 0;
  // The major number is read after the version's first character: a version text such as "V4.2"
  // gives 4. An unreadable version warns and leaves the line-shape settings as they were.
  w->ls_read = swscanf(w->version[0] ? w->version + 1 : L"", L"%hd", &major) == 1;
  if (!w->ls_read) {
    Warn(L"Warning",
         L"VEXA WORKING FILE\n\nWORKING FILE [%ls] CORRUPTED\n\nVERSION=[%ls] "
         L"NUM=[%d]",
         Dsp.Dir_WkFlnm, w->version, (int)major);
  } else if (major <= 3) {
    w->ls_old = TRUE;
    for (int s = 0; s < 9; s++) {
      WKSIM &m = w->sim[s];
      InLine(fp, line, 9);
      if (swscanf(line, L"%*d %lf %lf %hd %hd %hd %hX %hX %hX", &m.gau, &m.lor, &m.numlws, &m.assoc, &m.color,
                  &m.rgb[0], &m.rgb[1], &m.rgb[2]) != 8)
        return RowFault(fault, Nth(L"LINE-SHAPE ROW", s), line);
    }
  } else {
    for (int s = 0; s < 9; s++) {
      WKSIM &m = w->sim[s];
      InLine(fp, line, 12);
      if (swscanf(line, L"%*d %lf %lf %hd %ld %f %hd %hd %hd %hX %hX %hX", &m.gau, &m.lor, &m.func, &m.numlws_stat,
                  &m.frqlws, &m.numlws, &m.assoc, &m.color, &m.rgb[0], &m.rgb[1], &m.rgb[2]) != 11)
        return RowFault(fault, Nth(L"LINE-SHAPE ROW", s), line);
    }
  }
  TCHAR *names[3] = {w->qor_in, w->quad_in, w->ga_in};
  const TCHAR *rows[3] = {L"THE ROTOR INPUT FILE NAME", L"THE QUADRUPOLE INPUT FILE NAME", L"THE GA INPUT FILE NAME"};
  for (int i = 0; i < 3; i++) {
    InLine(fp, line, 1);
    if (swscanf(line, L"%499ls", t1) != 1) return RowFault(fault, rows[i], line);
    if (!Take(names[i], 200, t1, L"WORKING FILE INPUT FILE NAME")) {
      *fault = std::wstring(rows[i]) + L" IS LONGER THAN [199] CHARACTERS";
      return FALSE;
    }
  }
  // Anything after the input names is optional. Lines are read until an empty one, the end of the
  // file.
  w->sine_rows = w->ht_rows = -1;
  for (;;) {
    InLine(fp, line, 1);
    if (line[0] == 0) break;
    // The line, as InLine gives it, must equal the section word exactly. The next line, the column
    // header, is skipped.
    if (wcscmp(line, L"SINWAVE") == 0) {
      InLine(fp, line, 0);
      w->sine_rows = 0;
      for (int s = 0; s < 9; s++) {
        WKSINE &q = w->sine[s];
        InLine(fp, line, 6);
        short idx;
        // A row that does not scan ends the section quietly. If the row of set 5 fails, sine_rows
        // is 5 and sets 0 to 4 are applied.
        if (swscanf(line, L"%hd %hd %lf %lf %lf %lf", &idx, &q.stat, &q.amp, &q.period, &q.phase, &q.damp) != 6) break;
        w->sine_rows = s + 1;
      }
    } else if (wcscmp(line, L"HITRAN") == 0) {
      InLine(fp, line, 0);
      w->ht_rows = 0;
      for (int s = 0; s < 9; s++) {
        WKHT &q = w->ht[s];
        InLine(fp, line, 11);
        short idx;
        if (swscanf(line, L"%hd %lf %lf %lf %lf %lf %lf %lf %hd %ld %ld", &idx, &q.mass, &q.self, &q.air, &q.temp,
                    &q.path, &q.ss, &q.cut, &q.ls, &q.trs, &q.torr) != 11)
          break;
        w->ht_rows = s + 1;
      }
    }
  }
  // A short optional section never fails the read.
  return TRUE;
}

// Puts a fully read file into the records.
static void CommitNew(const WKDATA *w) {
  TStrSet(Dsp.Comment_TStr, w->comment);
  TStrSet(Dsp.Date_TStr, w->date);
  TStrSet(Dsp.Time_TStr, w->time);
  for (int c = 0; c < 9; c++) {
    const WKCHN &k = w->chn[c];
    Dsp.Dig_Stat[c] = k.dig;
    Dsp.Dsp_Stat[c] = k.dsp;
    TStrSet(Dsp.TFlnm[c], k.flnm);
    Dsp.Mult[c] = k.mult;
    Dsp.OffSet[c] = k.offset;
    for (int v = 0; v < 4; v++) Dsp.Fl_Sz[v][c] = k.sz[v];
    Dsp.Color_No[c] = k.color;
    for (int i = 0; i < 3; i++) Dsp.RGB[c + 1][i] = k.rgb[i];
  }
  // The text is always stored. A word not in the three-word list leaves the default type index as
  // it was.
  for (int v = 0; v < 3; v++) {
    TStrSet(Win.View_Type_TStr[v][9], w->view_words[v]);
    for (short k = 0; k < 3; k++)
      if (wcscmp(w->view_words[v], Win.View_Type_TList[k]) == 0) Win.View_Type[v][9] = k;
  }
  Dsp.Init_FrqAbs = w->init_frq;
  Dsp.Fsr = w->fsr;
  Dsp.Pts_FSR = (LONG)w->pts_fsr;
  TStrSet(Dsp.Abs_Units_TStr, w->units);
  TStrSet(Dsp.Abs_Harmonic_TStr, w->harm);
  // Scans up to four units or until the "EOL" entry. A match sets both unit indexes; no match
  // leaves them unchanged.
  for (short i = 0; i < 4 && wcscmp(Dsp.Abs_Units_TList[i], L"EOL") != 0; i++)
    if (wcscmp(Dsp.Abs_Units_TList[i], w->units) == 0) Dsp.Abs_Units = Dsp.Dsp_Units = i;
  for (int s = 0; s < 9; s++) {
    const WKSIM &m = w->sim[s];
    Sim.Dsp_Stat[s] = (BOOL)m.dsp;
    TStrSet(Sim.Dsp_TFlnm[s], m.flnm);
    Sim.Dsp_Scalar[s] = m.scalar;
    Sim.Dsp_OffSet[s] = m.offset;
    // Slope and intercept change only when the row held them.
    if (m.nval >= 5) Sim.Dsp_Slope[s] = m.slope;
    if (m.nval >= 6) Sim.Dsp_Intercept[s] = m.intercept;
    if (!w->ls_read) continue;
    Sim.LS_Gau_FWHM[s] = m.gau;
    Sim.LS_Lor_FWHM[s] = m.lor;
    Sim.LS_NumLWs[s] = m.numlws;
    Sim.Dsp_Assoc_Chn[s] = m.assoc;
    Sim.Color_No[s] = m.color;
    for (int i = 0; i < 3; i++) Sim.RGB[s + 1][i] = m.rgb[i];
    // The short layout implies the width flag on and function 0.
    if (w->ls_old) {
      Sim.LS_NumLWs_Stat[s] = 1;
      Sim.LS_Func_Sel[s] = 0;
    } else {
      Sim.LS_Func_Sel[s] = m.func;
      Sim.LS_NumLWs_Stat[s] = (BOOL)m.numlws_stat;
      Sim.LS_FrqLWs[s] = m.frqlws;
    }
  }
  TStrSet(Qor.Input_TFlnm, w->qor_in);
  TStrSet(Quad.Input_TFlnm, w->quad_in);
  TStrSet(Ga[0].Input_TFlnm, w->ga_in);
  // Only scanned rows are applied; the other sets keep their values.
  for (int s = 0; s < w->sine_rows; s++) {
    Sim.Sine_TrackBar_Stat[s] = w->sine[s].stat;
    Sim.Dsp_SineAmp[s][0] = w->sine[s].amp;
    Sim.Dsp_SinePeriod_Beg[s][0] = w->sine[s].period;
    Sim.Dsp_SinePhase[s][0] = w->sine[s].phase;
    Sim.Dsp_SineDamp[s] = w->sine[s].damp;
  }
  // The cut is stored in cm-1; a MHz axis keeps it in MHz.
  BOOL mhz = wcscmp(Dsp.Abs_Units_TStr, L"MHz") == 0;
  for (int s = 0; s < w->ht_rows; s++) {
    const WKHT &q = w->ht[s];
    Sim.HT_MolMass[s] = q.mass;
    Sim.HT_Self_Pres[s] = q.self;
    Sim.HT_Air_Pres[s] = q.air;
    Sim.HT_Air_Temp[s] = q.temp;
    Sim.HT_PathLength[s] = q.path;
    Sim.HT_SelfScalar[s] = q.ss;
    Sim.HT_HiFrqCut[s] = mhz ? q.cut * WORKFILE_MHZ_PER_CM : q.cut;
    // This overrides the function set from the line-shape row for the same set.
    Sim.LS_Func_Sel[s] = q.ls;
    Sim.HT_Trans_Stat[s] = (BOOL)q.trs;
    Sim.HT_Torr_Stat[s] = (BOOL)q.torr;
  }
}

// What the last read of a file of the current layout found wrong with it,
// and whether that was the file itself (it could not be opened as a file)
// rather than its fields.
static std::wstring last_fault;
// TRUE only when the open failed for a reason other than a missing file or a dangling link.
static BOOL last_fault_open = FALSE;
// FALSE when the last WorkFileRead named a working file it could not read.
static BOOL last_read_ok = TRUE;

BOOL WorkFileParseNew(TCHAR *version, size_t size) {
  DebugArea(125, L"%ls\n", Dsp.Dir_WkFlnm);
  last_fault.clear();
  last_fault_open = FALSE;
  // Opened without waiting and only as a regular file: a FIFO would block
  // the start and a device such as /dev/zero never end.
  PLATFORMINPUT info;
  // A missing or dangling file leaves last_fault empty, which WorkFileRead reports as a file that
  // does not exist.
  FILE *fp = PlatformFOpenInput(Dsp.Dir_WkFlnm, &info);
  if (fp == nullptr) {
    Warn(L"Warning",
         L"WorkFileReadVoskNew()\n\nFAILED TO OPEN WORKING FILE [%ls] FOR "
         L"READING\n\nABORTING",
         Dsp.Dir_WkFlnm);
    if (info.kind != PLATFORM_INPUT_MISSING && info.kind != PLATFORM_INPUT_DANGLING) {
      last_fault = L"THE FILE " + InputFaultText(&info);
      last_fault_open = TRUE;
    }
    return FALSE;
  }
  // WKDATA holds many character arrays, so it goes on the heap. Value-initialisation zeroes it.
  std::unique_ptr<WKDATA> w(new WKDATA());
  std::wstring fault;
  BOOL ok = ParseNew(fp, w.get(), &fault);
  if (ok && std::ferror(fp)) {
    fault = L"THE FILE CANNOT BE READ: " + PlatformFromUtf8(std::strerror(errno));
    ok = FALSE;
  }
  // A file written to while it was read sets nothing.
  if (ok && !PlatformInputUnchanged(fileno(fp), &info)) {
    fault = L"THE FILE CHANGED WHILE IT WAS READ";
    ok = FALSE;
  }
  fclose(fp);
  if (!ok) {
    last_fault = fault;
    return FALSE;
  }
  CommitNew(w.get());
  // The version is copied only after the commit, and not at all with a null or zero-size buffer.
  if (version != nullptr && size > 0) TStrPrintf(version, size, L"%ls", w->version);
  return TRUE;
}

BOOL WorkFileReadVoskNew(void) {
  TCHAR version[500];
  // The finish runs only after a complete parse and commit. Status field 3 then shows the version
  // read.
  if (!WorkFileParseNew(version, 500)) return FALSE;
  WorkFileReadFinish();
  TCHAR text[600];
  TStrPrintf(text, 600, L"WORK FILE VERSION [%ls]", version);
  ShellStatusText(3, text);
  DebugArea(125, L"%ls\n", Dsp.Dir_WkFlnm);
  return TRUE;
}

BOOL WorkFileLastReadOk(void) { return last_read_ok; }

// Case-sensitive, so WorkFileRead lists both cases. A mixed case such as ".Vxw" matches neither.
static BOOL EndsWith(const TCHAR *s, const TCHAR *end) {
  size_t n = wcslen(s), m = wcslen(end);
  return n >= m && wcscmp(s + n - m, end) == 0;
}

static BOOL BeginsWith(const TCHAR *s, const TCHAR *begin) { return wcsncmp(s, begin, wcslen(begin)) == 0; }

static BOOL RunOlder(BOOL (*reader)(void)) {
  // Resetting first means a reader that fails without setting a fault is reported as having
  // corrupted fields.
  WorkFileOlder.fault = WORKOLD_FIELDS;
  WorkFileOlder.open_fault.clear();
  return reader != nullptr && reader();
}

// The message of a failed converter of an older kind, naming why it failed;
// `then` is what follows ("USING DEFAULT VALUES" or "ABORTING").
static void OlderFailed(const TCHAR *name, const TCHAR *then) {
  switch (WorkFileOlder.fault) {
    case WORKOLD_OPEN:
      Warn(L"Warning", L"WORKING FILE [%ls] CANNOT BE READ: %ls\n\n%ls", name, WorkFileOlder.open_fault.c_str(), then);
      break;
    case WORKOLD_WRITE:
      Warn(L"Warning", L"WORKING FILE [%ls] NOT CONVERTED: ITS CONVERSION COULD NOT BE WRITTEN\n\n[%ls] IS KEPT\n\n%ls",
           name, name, then);
      break;
    case WORKOLD_STOPPED:
      Warn(L"Warning", L"WORKING FILE [%ls] NOT CONVERTED\n\n%ls", name, then);
      break;
    default:
      Warn(L"Warning", L"CORRUPTED FIELDS IN [%ls]\n\n%ls", name, then);
      break;
  }
}

// Picks a reader by the name's ending or prefix and always returns TRUE. Whether a reader
// succeeded is left in last_read_ok for WorkFileLastReadOk.
BOOL WorkFileRead(void) {
  BOOL trace = Debug.Func_Stat == 1 || Debug.Local == 125;
  if (trace) DebugPrint(1, L"WorkFileRead()", 0);
  DebugArea(125, L"WORKING FILE NAME=%ls\n", Dsp.Dir_WkFlnm);
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  Win.Page_Pixels = Win.X_Data_Sz;
  const TCHAR *name = Dsp.Dir_WkFlnm;
  last_read_ok = TRUE;
  // With no working file, defaults are used. FSR 1 and one point per FSR give a frequency step of
  // 1, and an FFT window of 1 / 10, which is 0 in integer division.
  if (name[0] == 0) {
    Dsp.Init_FrqAbs = 0;
    Dsp.Fsr = 1.0;
    Dsp.Pts_FSR = 1;
    Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
    Win.FFT_WinSz = (float)(Dsp.Pts_FSR / 10);
    WorkFileReadFinish();
    if (trace) DebugPrint(1, L"WorkFileRead()", 1);
    return TRUE;
  }
  BOOL met = FALSE;
  // Every kind that matches is tried in turn until one succeeds. "WK-1.wk" matches both the "WK-"
  // prefix and ".wk", so the second reader runs if the first fails.
  if (EndsWith(name, L".vxw") || EndsWith(name, L".VXW")) {
    met = TRUE;
    if (WorkFileReadVoskNew()) return TRUE;
    // Says what is wrong with a file that exists.
    if (last_fault.empty())
      Warn(L"Warning", L"VEXA WORKING FILE\n\nFILE=[%ls] DOES NOT EXIST\n\nUSING DEFAULT VALUES", name);
    else if (last_fault_open)
      Warn(L"Warning", L"VEXA WORKING FILE\n\nFILE=[%ls]: %ls\n\nUSING DEFAULT VALUES", name, last_fault.c_str());
    else
      Warn(L"Warning", L"VEXA WORKING FILE\n\nCORRUPTED FIELDS IN FILE=[%ls]:\n%ls\n\nUSING DEFAULT VALUES", name,
           last_fault.c_str());
  }
  if (EndsWith(name, L".wkf") || EndsWith(name, L".WKF")) {
    met = TRUE;
    if (RunOlder(WorkFileOlder.ReadVoskOld)) return TRUE;
    OlderFailed(name, L"USING DEFAULT VALUES");
  }
  if (BeginsWith(name, L"wk.") || BeginsWith(name, L"wk-") || BeginsWith(name, L"WK.") || BeginsWith(name, L"WK-")) {
    met = TRUE;
    if (RunOlder(WorkFileOlder.ReadMassComp)) return TRUE;
    OlderFailed(name, L"ABORTING");
  }
  if (EndsWith(name, L".wk") || EndsWith(name, L".WK")) {
    met = TRUE;
    if (RunOlder(WorkFileOlder.ReadDefault)) return TRUE;
    OlderFailed(name, L"ABORTING");
  }
  // A name of no known kind is cleared, so the working file counts as unnamed from here on.
  if (!met) {
    Dsp.Dir_WkFlnm[0] = 0;
    Warn(L"Info", L"USING DEFAULT VALUES IN ANALYSIS DIALOG");
  }
  // Every reader that was tried failed.
  last_read_ok = FALSE;
  if (trace) DebugPrint(1, L"WorkFileRead()", 1);
  // TRUE even when every reader failed; callers learn this through WorkFileLastReadOk.
  return TRUE;
}

// Consumes characters up to and including the first '=' or to the end of the stream. Nothing is
// returned, so the caller cannot tell which one stopped it.
void get2equals(FILE *stream) {
  int ch;
  while ((ch = fgetc(stream)) != EOF && ch != '=') {
  }
}
