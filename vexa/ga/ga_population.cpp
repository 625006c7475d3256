// Population files of the optimizer, gene means and the run-time update file.
// The sizes a file gives are checked against what the file can hold before
// anything is allocated, and the population replaces the set's only when the
// whole file was read.
#include "vexa/ga/ga_population.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/ga/ga_file.h"
#include "vexa/ga/ga_text.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/win.h"
#include "vexa/rotor/whole_input.h"

namespace {

// Labels of older optimizer versions and the current ones, as whole
// 8-character labels.
const TCHAR *const kOldLabels[4][2] = {{L"dJ(2)\"  ", L"dJ/1\"   "},
                                       {L"dK(1)\"  ", L"dK/2\"   "},
                                       {L"dJ/2'(D)", L"dJ/1'(D)"},
                                       {L"dK/1'(D)", L"dK/2'(D)"}};

// A population file being read: its stream, form, the bytes left and what
// has been read of it.
struct PopFile {
  FILE *fp = nullptr;
  BOOL bin = FALSE;
  const TCHAR *name = nullptr;
  int64_t size = 0;          // bytes of the whole file
  LONG pop = 0;              // P
  short genes = 0;           // G
  short taken = 0;           // labels taken into Gene_Idx
  std::wstring last;         // the last label read
  long line = 1;             // line of the text form the reading stands on
  int64_t Left() const { return size - (int64_t)ftello(fp); }
};

const TCHAR *Form(const PopFile &f) { return f.bin ? L"BIN" : L"ASCII"; }

uint64_t LittleEndian(const unsigned char *b, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = (v << 8) | b[i];
  return v;
}

// The next white-space separated token of the text form (at most 63
// characters kept; a longer one is kept cut and marked by a trailing "~");
// *line counts the line ends passed before it.
BOOL TextToken(FILE *fp, std::wstring *tok, long *line = nullptr) {
  std::string s;
  int c;
  while ((c = fgetc(fp)) != EOF && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')) {
    if (c == '\n' && line != nullptr) (*line)++;
  }
  if (c == EOF) return FALSE;
  BOOL cut = FALSE;
  while (c != EOF && !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')) {
    if (s.size() < 63) s += (char)c;
    else cut = TRUE;
    c = fgetc(fp);
  }
  // The blank after the token is left for the next one, which counts it.
  if (c != EOF) ungetc(c, fp);
  *tok = Utf8ToWide(s);
  if (cut) *tok += L"~";
  return TRUE;
}

BOOL ReadVersion(PopFile &f, GADEF *g, std::wstring *version) {
  if (f.bin) {
    unsigned char b[16];
    if (fread(b, 1, 16, f.fp) != 16) return FALSE;
    *version = Utf8ToWide(std::string((const char *)b, strnlen((const char *)b, 16)));
    if (version->size() > 16) version->resize(16);
    return wcsncmp(version->c_str(), g->Version_TStr[g->Version_No], 16) == 0 ||
           wcsncmp(version->c_str(), g->Version_TStr[3], 16) == 0;
  }
  if (!TextToken(f.fp, version, &f.line)) return FALSE;
  return *version == g->Version_TStr[g->Version_No] || *version == g->Version_TStr[3];
}

BOOL ReadSizes(PopFile &f) {
  if (f.bin) {
    unsigned char b[6];
    if (fread(b, 1, 6, f.fp) != 6) return FALSE;
    f.pop = (LONG)(int32_t)(uint32_t)LittleEndian(b, 4);
    f.genes = (short)(int16_t)(uint16_t)LittleEndian(b + 4, 2);
    return TRUE;
  }
  std::wstring p, gn;
  if (!TextToken(f.fp, &p, &f.line) || !TextToken(f.fp, &gn, &f.line)) return FALSE;
  long pv = 0, gv = 0;
  if (swscanf(p.c_str(), L"%ld", &pv) != 1 || swscanf(gn.c_str(), L"%ld", &gv) != 1) return FALSE;
  if (pv < INT32_MIN || pv > INT32_MAX || gv < INT16_MIN || gv > INT16_MAX) return FALSE;
  f.pop = (LONG)pv;
  f.genes = (short)gv;
  return TRUE;
}

// Index of a label in Gene_TList, -1 when none matches. Binary labels are
// compared whole (8 characters, blank-padded); a text token over its length.
int LabelIndex(const PopFile &f, GADEF *g, std::wstring label) {
  if (f.bin) {
    label.resize(8, L' ');
  }
  for (const auto &old : kOldLabels)
    if (label == old[0]) label = old[1];
  for (int i = 0; i <= GA_GENE_EOL; i++) {
    std::wstring entry = g->Gene_TList[i];
    if (f.bin) {
      entry.resize(8, L' ');
      if (entry == label) return i;
    } else if (label.size() <= entry.size() && entry.compare(0, label.size(), label) == 0) {
      return i;
    }
  }
  return -1;
}

BOOL IsEol(const PopFile &f, const std::wstring &label) {
  if (f.bin) {
    std::wstring l = label;
    l.resize(8, L' ');
    return l == L"EOL     ";
  }
  return !label.empty() && label.size() <= 3 && std::wstring(L"EOL").compare(0, label.size(), label) == 0;
}

BOOL NextLabel(PopFile &f, std::wstring *label) {
  if (!f.bin) return TextToken(f.fp, label, &f.line);
  char b[8];
  if (fread(b, 1, 8, f.fp) != 8) return FALSE;
  *label = Utf8ToWide(std::string(b, strnlen(b, 8)));
  return TRUE;
}

// The labels up to "EOL"; FALSE after the Warning of a bad label or list.
BOOL ReadLabels(PopFile &f, GADEF *g) {
  BOOL eol = FALSE;
  std::wstring label;
  while (NextLabel(f, &label)) {
    f.last = label;
    DebugArea(DEBUG_AREA_GA, L"GENE=%ls\n", label.c_str());
    if (IsEol(f, label)) {
      eol = TRUE;
      break;
    }
    if (f.taken >= GA_GENE_IDX_MAX) break;
    int idx = LabelIndex(f, g, label);
    if (idx < 0) {
      ShellMessage(L"Warning", L"GaReadPopFile()\n\nBAD GENE [%ls] IN POP FILE [%ls]\n\nABORTING", label.c_str(), f.name);
      return FALSE;
    }
    Gene_Idx[f.taken++] = (short)idx;
    DebugArea(DEBUG_AREA_GA, L"CTS=%ld GENE=%ls\n", (long)f.taken, label.c_str());
  }
  if (eol && f.taken == f.genes) return TRUE;
  ShellMessage(L"Warning", L"GaReadPopFile()\n\nBAD GENES IN POP FILE [%ls]\n\nLAST GENE=[%ls]\n\nABORTING", f.name,
               f.last.c_str());
  return FALSE;
}

void SizeMessage(const PopFile &f, int64_t expected, int64_t got, double last) {
  ShellMessage(L"Warning",
               f.bin ? L"GaReadPopFile()\n\nGA POPULATION (BIN) FILE [%ls] HAS INCORRECT SIZE\n\nEXPECTING:READ=[%lld]:[%lld] "
                       L"LAST=[%lf]\n\nABORTING"
                     : L"GaReadPopFile()\n\nGA POPULATION (ASCII) FILE [%ls] HAS INCORRECT SZ\n\nEXPECTING:READ=[%lld]:[%lld] "
                       L"LAST=[%lf]\n\nABORTING",
               f.name, (long long)expected, (long long)got, last);
}

// The value block into Pop_DPt. Only as many values as the rest of the file
// can hold are allocated and read, so sizes that no file of this length can
// hold allocate nothing beyond what is there and end in the size message.
BOOL ReadValues(PopFile &f, GADEF *g) {
  const int64_t expected = ((int64_t)f.pop + 2) * (int64_t)f.genes;
  if (f.pop < 1) {
    SizeMessage(f, expected, 0, 0.0);
    return FALSE;
  }
  if (expected == 0) {
    DFree1Dim(&g->Pop_DPt);
    return TRUE;
  }
  const int64_t left = f.Left();
  const int64_t room = f.bin ? left / 8 : (left + 1) / 2;
  const int64_t count = expected < room ? expected : room;
  DebugArea(DEBUG_AREA_GA, L"SPACE ALLOC & POP READ\n");
  if (count > INT32_MAX || DAlloc1Dim(&g->Pop_DPt, (LONG)(count > 0 ? count : 1)) != 1) {
    ShellMessage(L"Error", L"GaReadPopFile()/Ga.Pop_DPt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  int64_t got = 0;
  double v = 0.0;
  // A value that is no finite number (nan, inf) would run into the gene
  // means and the display: the population is refused, naming where it is.
  const int64_t width = (int64_t)f.pop + 2;
  if (f.bin) {
    unsigned char b[8];
    while (got < count && fread(b, 1, 8, f.fp) == 8) {
      uint64_t bits = LittleEndian(b, 8);
      std::memcpy(&v, &bits, 8);
      if (got < (int64_t)f.pop + 2) DebugArea(DEBUG_AREA_GA, L"[%ld] %lf\n", (long)got, v);
      if (!std::isfinite(v)) {
        const short gene = Gene_Idx[got / width];
        ShellMessage(L"Warning",
                     L"GaReadPopFile()\n\nVALUE [%lf] AT ENTRY [%lld] OF GENE [%ls] (BYTE [%lld]) OF POP FILE [%ls] IS "
                     L"NOT A FINITE NUMBER\n\nABORTING",
                     v, (long long)(got % width), g->Gene_TList[gene], (long long)(ftello(f.fp) - 8), f.name);
        return FALSE;
      }
      g->Pop_DPt[got++] = v;
    }
  } else {
    std::wstring tok;
    while (got < count && TextToken(f.fp, &tok, &f.line)) {
      TCHAR *end = nullptr;
      v = std::wcstod(tok.c_str(), &end);
      if (end == tok.c_str() || *end != 0) break;
      if (!std::isfinite(v)) {
        ShellMessage(L"Warning",
                     L"GaReadPopFile()\n\nVALUE [%ls] ON LINE [%ld] OF POP FILE [%ls] IS NOT A FINITE "
                     L"NUMBER\n\nABORTING",
                     tok.c_str(), f.line, f.name);
        return FALSE;
      }
      g->Pop_DPt[got++] = v;
    }
  }
  if (got == expected) return TRUE;
  SizeMessage(f, expected, got, got > 0 ? g->Pop_DPt[got - 1] : 0.0);
  return FALSE;
}

BOOL ReadPopulation(PopFile &f, GADEF *g) {
  std::wstring version;
  BOOL accepted = ReadVersion(f, g, &version);
  DebugArea(DEBUG_AREA_GA, f.bin ? L"BIN POP FILE %ls HAS VERSION=%ls\n" : L"ASCII POPULATION FILE %ls HAS VERSION=%ls\n",
            f.name, version.c_str());
  if (!accepted) {
    ShellStatus(3, L"GA POPULATION (%ls) FILE [%ls] HAS OLD VERSION NUMBER [%ls]", Form(f), f.name, version.c_str());
    return FALSE;
  }
  if (!ReadSizes(f)) {
    SizeMessage(f, 0, 0, 0.0);
    return FALSE;
  }
  DebugArea(DEBUG_AREA_GA, L"POP SZ=%ld GENE_TOT=%hd\n", (long)f.pop, f.genes);
  return ReadLabels(f, g) && ReadValues(f, g);
}

}  // namespace

BOOL GaReadPopFile(GADEF *gapt) {
  DebugArea(DEBUG_AREA_GA, L"ENTER GaReadPopFile()\n");
  PopFile f;
  f.name = gapt->Pop_TFlnm;
  f.bin = GaExtIs(f.name, L".gap", L".gap");
  BOOL text = GaExtIs(f.name, L".gaq", L".gaq");
  BOOL ok = FALSE;
  // Only a regular file, opened without waiting (a FIFO or device in its
  // place is passed over like a missing file), and checked after the read:
  // a file cut, grown or rewritten while it was read gives no population.
  CheckedInput in;
  if ((f.bin || text) && in.Open(f.name)) f.fp = in.Stream();
  if (f.fp != nullptr) {
    f.size = (int64_t)in.Bytes();
    ok = ReadPopulation(f, gapt);
    const std::wstring cause = ok ? in.Fault() : std::wstring();
    if (!cause.empty()) {
      ShellMessage(L"Warning", L"GaReadPopFile()\n\nGA POPULATION (%ls) FILE [%ls] %ls\n\nABORTING", Form(f), f.name,
                   cause.c_str());
      ok = FALSE;
    }
  }
  in.Close();
  if (ok) {
    gapt->Pop_Size = f.pop;
    gapt->Gene_Tot = f.genes;
    TCHAR text_read[400];
    TStrPrintf(text_read, 400, L"GA POPULATION (%ls) FILE [%ls] READ", Form(f), f.name);
    ShellChildStatusText(0, 0, 3, text_read);
  } else {
    DFree1Dim(&gapt->Pop_DPt);
    f.taken = 0;
  }
  Gene_Idx[f.taken] = GA_GENE_EOL;
  if (gapt->Gene_Sel >= f.taken) gapt->Gene_Sel = 0;
  if (gapt->Dsp_Score_Stat == 1 || gapt->Dsp_Pop_Stat == 1)
    ShellWindowUpdate(L"GaReadPopFile", Win.Child_Hwnd[0][0], TRUE);
  DebugArea(DEBUG_AREA_GA, L"EXIT GaReadPopFile()\n");
  return ok;
}

BOOL GaPopAnalysis(GADEF *gapt) {
  DebugArea(DEBUG_AREA_GA, L"ENTER GaPopAnalysis()\n");
  DebugArea(DEBUG_AREA_GA, L"POP_SZ=%ld GENE_TOT=%hd\n", (long)gapt->Pop_Size, gapt->Gene_Tot);
  if (gapt->GetAve_Stat == 1 && gapt->Pop_DPt != nullptr && gapt->Pop_Size > 0) {
    GAGENEROW rows[GA_GENE_ROWS];
    GaGeneRows(gapt, rows);
    const int64_t width = (int64_t)gapt->Pop_Size + 2;
    for (short g = 0; g < gapt->Gene_Tot && g < GA_GENE_IDX_MAX; g++) {
      short idx = Gene_Idx[g];
      DebugArea(DEBUG_AREA_GA, L"GENE SELECT=%ld\n", (long)idx);
      if (idx < 0 || idx >= GA_GENE_MEANS) continue;
      const double *row = gapt->Pop_DPt + width * g;
      double sum = 0.0;
      for (LONG j = 0; j < gapt->Pop_Size; j++) sum += row[j];
      double mean = sum / gapt->Pop_Size;
      // Members near the largest double overflow the plain sum; their mean
      // is taken as the sum of the shares, which stays within range.
      if (!std::isfinite(mean)) {
        mean = 0.0;
        for (LONG j = 0; j < gapt->Pop_Size; j++) mean += row[j] / gapt->Pop_Size;
      }
      if (!std::isfinite(mean)) {
        ShellMessage(L"Warning", L"GaPopAnalysis()\n\nMEAN OF GENE [%ls] IS NOT A FINITE NUMBER\n\nVALUE NOT TAKEN",
                     gapt->Gene_TList[idx]);
        continue;
      }
      *rows[idx].val = mean;
    }
  }
  DebugArea(DEBUG_AREA_GA, L"EXIT GaPopAnalysis()\n");
  return TRUE;
}

BOOL GaWaitRunUpd(short io_flag) {
  GADEF &g = Ga[0];
  if (io_flag == 0) {
    PLATFORMREPLACE out;
    if (!PlatformReplaceOpen(&out, g.Update_TFlnm, L"__vxgaupd", L"wt")) return FALSE;
    BOOL ok = TStrFilePrintf(out.fp, L"%ld\n%ld\n%f\n%f\n%ld\n", (long)g.Num_Gen, (long)g.Repl_Size, (double)g.Cross_Prob,
                             (double)g.Mut_Prob, (long)g.Score_CCRadius);
    ok &= TStrFilePrintf(out.fp, L"%d\n%d\n%d\n%d\n%d\n", g.WrtPrm_Stat, g.WrtDiver_Stat, g.Recalc_Stat, g.EndCalc_Stat,
                g.WaitCalc_Stat);
    if (!ok) {
      PlatformReplaceAbandon(&out);
      return FALSE;
    }
    return PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS);
  }
  if (io_flag != 1) return TRUE;
  // Read whole and checked before any value is taken: a file that is no
  // regular file, or changed while it was read, is named with the cause.
  WholeInput in;
  FILE *fp = in.Open(g.Update_TFlnm) ? in.Stream() : nullptr;
  if (fp == nullptr) {
    if (!in.Missing())
      ShellMessage(L"Warning", L"GaWaitRunUpd()\n\nGA UPDATE FILE [%ls] %ls\n\nABORTING", g.Update_TFlnm, in.Why());
    return FALSE;
  }
  double v[10] = {};
  int n = 0;
  while (n < 10 && fscanf(fp, "%lf", &v[n]) == 1) n++;
  fclose(fp);
  if (n >= 1) g.Num_Gen = (LONG)v[0];
  if (n == 10) {
    g.Recalc_Stat = (BOOL)v[7];
    g.EndCalc_Stat = (BOOL)v[8];
    g.WaitCalc_Stat = (BOOL)v[9];
  }
  return TRUE;
}
