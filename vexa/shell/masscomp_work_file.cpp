// Conversion of the MassComp acquisition computer's working files ("wk."
// and "wk-" names): raw channel names and sizes, view information, display
// factors, the frequency axis and the marker positions are read; the markers
// go to "Mks"; each raw 16-bit channel becomes a float channel (0-3) and its
// marker-spline linearization (4-7, the squared one moved to 8); the view
// builder starts and a ".VXW" working file is written for the result.
//
// Two layouts: OLD ("wk-" names), numbered sections each ending with
// "stop"; NEW (the others), labelled fields each ending at an "=".
//
// For safety the marker file "Mks" is written under a temporary name and
// replaces the old one only after the marker count was accepted, an existing
// ".VXW" file is replaced only when the user agrees, only four names of
// section 2 are taken, and an empty view file counts as missing.
#include <sys/stat.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/calibration/marker_spline.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"
#include "vexa/shell/old_work_text.h"
#include "vexa/shell/older_work_files.h"
#include "vexa/shell/working_file.h"

namespace {

// What one conversion reads besides the record members.
struct MassCompRead {
  std::wstring itm[4], omni[4]; // intermediate-view and overview file names
  BOOL square[4] = {};          // the channel is squared ("YES")
  long stated = 0, read = 0;    // markers the file states and holds
  long lo = 0, hi = 0;          // lower and upper relative positions
  double sign = 1.0;            // scan direction
};

// A Question with the formatted text; TRUE for Yes.
template <typename... ARGS>
BOOL Ask(const TCHAR *fmt, ARGS... args) {
  return ShellMessage(L"Question", fmt, args...) == IDYES;
}

// Size in bytes of a file that exists and holds data; 0 otherwise.
unsigned long long DataBytes(const TCHAR *name) {
  struct stat st;
  if (_wstat(name, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return (unsigned long long)st.st_size;
}

void WriteMarker(FILE *mks, long index, long pos) {
  fprintf(mks, "%ld\n", pos);
  DebugArea(125, L"MARKER[%ld]=%ld\n", index, pos);
}

// OLD layout: sections 1-6, each ending with "stop".
void ReadOld(OldWorkText &t, FILE *mks, MassCompRead *r) {
  std::wstring w;
  short next_name = 0;
  long marker = 0;
  while (t.Word(&w)) {
    long section = std::wcstol(w.c_str(), nullptr, 10);
    if (section < 1 || section > 6) continue;
    int value = 0;
    while (t.Word(&w) && w != L"stop") {
      if (section == 2) {
        // Only the four raw channels take a name.
        if (next_name < 4) TStrSetMsg(Dsp.TFlnm[next_name], w.c_str(), L"WORKING FILE CHANNEL FILE NAME");
        next_name++;
      } else if (section == 3) {
        TCHAR *end = nullptr;
        long pos = std::wcstol(w.c_str(), &end, 10);
        if (end == w.c_str()) continue;
        WriteMarker(mks, marker++, pos);
        if (pos != 0) r->read++;
      } else if (section == 6) {
        // Two integers and a real, the start frequency, the FSR.
        TCHAR *end = nullptr;
        double v = std::wcstod(w.c_str(), &end);
        if (end != w.c_str() && value == 3) Dsp.Init_FrqAbs = v;
        if (end != w.c_str() && value == 4) Dsp.Fsr = v;
        value++;
      }
    }
  }
  r->stated = r->read;
  for (short c = 0; c < 4; c++) {
    r->itm[c].clear();
    r->omni[c].clear();
    Dsp.Mult[c] = Dsp.Mult[c + 4] = 0.25;
    Dsp.OffSet[c] = Dsp.OffSet[c + 4] = 0.0;
    unsigned long long bytes = DataBytes(Dsp.TFlnm[c]);
    if (PlatformFileExists(Dsp.TFlnm[c])) Dsp.Fl_Sz[3][c] = (ULONG)(bytes / 2);
    r->square[c] = wcscmp(Dsp.TFlnm[c], L"pmt") == 0;
    for (short v = 0; v < 3; v++) Win.View_Type[v][c] = v;
  }
}

void ReadSizes(OldWorkText &t, short view) {
  for (short c = 0; c < 4; c++) {
    long n = 0;
    if (t.Long(&n)) Dsp.Fl_Sz[view][c] = (ULONG)n;
  }
}

// NEW layout: fields 1-23 after their "=", then the marker positions.
void ReadNew(OldWorkText &t, FILE *mks, MassCompRead *r) {
  std::wstring w;
  long skip_l = 0;
  double skip_d = 0.0;
  t.PastEquals();  // 1
  t.PastEquals();  // 2
  for (short c = 0; c < 4; c++) {
    t.Text(Dsp.TFlnm[c], L"WORKING FILE CHANNEL FILE NAME");
    DebugArea(125, L"RAW FLNM[%ld]=%ls\n", (long)c, Dsp.TFlnm[c]);
  }
  t.PastEquals();  // 3
  ReadSizes(t, 3);
  t.PastEquals();  // 4
  for (short c = 0; c < 4; c++) t.Word(&r->itm[c]);
  if (t.Word(&w)) Win.View_Type[1][9] = w == L"MAX" ? 0 : 1;
  Win.View_Type[2][9] = 2;
  t.PastEquals();  // 5
  ReadSizes(t, 1);
  t.PastEquals();  // 6
  for (short c = 0; c < 4; c++) t.Word(&r->omni[c]);
  if (t.Word(&w)) Win.View_Type[0][9] = w == L"MAX" ? 0 : 1;
  t.PastEquals();  // 7
  ReadSizes(t, 0);
  t.PastEquals();  // 8
  for (short c = 0; c < 4; c++)
    if (t.Word(&w)) r->square[c] = w == L"YES";
  t.PastEquals();  // 9
  for (short c = 0; c < 4; c++)
    if (t.Real(&Dsp.Mult[c])) Dsp.Mult[c + 4] = Dsp.Mult[c];
  t.PastEquals();  // 10
  for (short c = 0; c < 4; c++) {
    t.Real(&skip_d);
    Dsp.OffSet[c] = Dsp.OffSet[c + 4] = 0.0;
  }
  t.PastEquals();  // 11
  t.Word(&w);
  t.PastEquals();  // 12
  t.Word(&w);
  t.PastEquals();  // 13
  t.Real(&Dsp.Init_FrqAbs);
  DebugArea(125, L"ABS FRQ = %lf\n", Dsp.Init_FrqAbs);
  for (int f = 14; f <= 15; f++) {
    t.PastEquals();
    t.Real(&skip_d);
    t.Long(&skip_l);
  }
  t.PastEquals();  // 16
  t.Word(&w);
  t.PastEquals();  // 17
  if (t.Word(&w) && w == L"RED") r->sign = -1.0;
  t.PastEquals();  // 18
  t.Word(&w);
  t.PastEquals();  // 19
  if (t.Real(&Dsp.Fsr)) Dsp.Fsr *= r->sign;
  t.PastEquals();  // 20
  t.Long(&r->stated);
  t.PastEquals();  // 21
  t.Long(&r->lo);
  t.Word(&w);
  t.Long(&r->hi);
  DebugArea(125, L"LOW_POS = %ld  UPP_POS = %ld\n", r->lo, r->hi);
  t.PastEquals();  // 22
  t.Real(&skip_d);
  t.PastEquals();  // 23
  while (t.Word(&w) && w != L"POSITIONS") {
  }
  t.DropLine();
  DebugArea(125, L"REL FRQ = %lf MKS = %ld SCHEME = %ls\n", Dsp.Fsr, r->stated, r->sign < 0 ? L"RED" : L"BLUE");
  Cnl.L_Init_Mk = Cnl.L_Fin_Mk = 0;
  for (long i = 0; i <= r->stated; i++) {
    long pos = 0;
    if (!t.Long(&pos)) break;
    WriteMarker(mks, i, pos);
    if (pos == r->hi) Cnl.L_Fin_Mk = (LONG)i;
    r->read++;
  }
}

// The size of a view file of raw channel c against the working file's,
// copied to channel c + 4 with the view's step; FALSE when the user aborts.
BOOL TakeViewFile(const std::wstring &name, short view, short c, const TCHAR *question) {
  unsigned long long bytes = DataBytes(name.c_str());
  if (name.empty() || bytes < 2) return TRUE;
  ULONG pts = (ULONG)(bytes / 2);
  if (Dsp.Fl_Sz[view][c] != pts && !Ask(L"%ls", question)) return FALSE;
  Dsp.Fl_Sz[view][c + 4] = pts;
  Dsp.Pts_Pxl[view] = (double)Dsp.Fl_Sz[3][c + 4] / pts;
  Win.X_Pages[view] = (double)pts / (Win.Page_Pixels > 0 ? Win.Page_Pixels : 1);
  Dsp.Frq_Stp[view] = Dsp.Pts_Pxl[view] * Dsp.Frq_Stp[3];
  DebugArea(125, view == 1 ? L"ITM1 FILE SIZE=[%ld] PTS PXL=[%lf] PAGES=[%lf]\n"
                           : L"OMNI FILE SIZE=[%ld]  PTS PXL=[%lf]  PAGES=[%lf]\n",
            (long)pts, Dsp.Pts_Pxl[view], Win.X_Pages[view]);
  return TRUE;
}

// Raw channel c: size check, conversion to floats, linearization into
// channel c + 4, the view files of the NEW layout. FALSE when the user aborts
// or the linearized file is missing.
BOOL ConvertChannel(short c, const MassCompRead &r, BOOL old_layout) {
  DebugArea(125, L"CHN=%hd\n", c);
  if (!PlatformFileExists(Dsp.TFlnm[c])) {
    for (short k : {c, (short)(c + 4)}) {
      TStrSet(Dsp.TFlnm[k], L"Nothing");
      Dsp.Mult[k] = 1.0;
      Dsp.OffSet[k] = 0.0;
    }
    return TRUE;
  }
  ULONG actual = (ULONG)(DataBytes(Dsp.TFlnm[c]) / 2);
  if (Dsp.Fl_Sz[3][c] != actual &&
      !Ask(L"[%ld] FILE [%ls] SIZE & ACTUAL SIZE ARE DIFFERENT\n\nWF=[%ld] != ACTUAL=[%ld]\n\nCONTINUE [YES] | ABORT "
           L"[NO]?",
           (long)c, Dsp.TFlnm[c], (long)Dsp.Fl_Sz[3][c], (long)actual))
    return FALSE;
  Dsp.Dig_Stat[c] = r.square[c] ? 1 : 0;
  if (r.square[c]) Win.Act_ChnNo = (short)(c + 4);
  DebugArea(125, L"CONVERTING [%hd] FLNM RAW=[%ls] ITM1=[%ls] OMNI=[%ls]\n", c, Dsp.TFlnm[c], r.itm[c].c_str(),
            r.omni[c].c_str());
  std::wstring out = std::wstring(Dsp.TFlnm[c]) + L"F";
  if (!TStrSetMsg(Cnv.Out_TFlnm[0][c], out.c_str(), L"CONVERTED CHANNEL FILE NAME")) return FALSE;
  OSIFile(0, c, OSI_SQR, Dsp.TFlnm[c], Cnv.Out_TFlnm[0][c], 2, TRUE, FALSE);
  TStrSet(Dsp.TFlnm[c], Cnv.Out_TFlnm[0][c]);
  TStrSet(Cnl.L_InFlnm, Dsp.TFlnm[c]);
  Dsp.Pts_FSR = Cnl.C_Ave_Dif;
  Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  std::wstring lin = std::wstring(Cnl.L_InFlnm) + L"L";
  if (!TStrSetMsg(Cnl.L_OutFlnm, lin.c_str(), L"LINEARIZED CHANNEL FILE NAME")) return FALSE;
  CsF2ISetup();
  TStrSet(Dsp.TFlnm[c + 4], Cnl.L_OutFlnm);
  if (!PlatformFileExists(Cnl.L_OutFlnm)) {
    ShellMessage(L"Warning", L"LINEARIZED FILE [%ls] DOES NOT EXIST\n\nABORTING", Cnl.L_OutFlnm);
    return FALSE;
  }
  Dsp.Fl_Sz[3][c + 4] = (ULONG)(DataBytes(Cnl.L_OutFlnm) / 4);
  Win.X_Pages[3] = (double)Dsp.Fl_Sz[3][c + 4] / (Win.Page_Pixels > 0 ? Win.Page_Pixels : 1);
  DebugArea(125, L"LINEAR RAW FILE SIZE=[%ld]\n", (long)Dsp.Fl_Sz[3][c + 4]);
  if (old_layout) return TRUE;
  return TakeViewFile(r.itm[c], 1, c,
                      L"INTM FILE SIZE IN WK FILE & ACTUAL SIZE ARE DIFFERENT\n\nCONTINUE [YES] | ABORT [NO]?") &&
         TakeViewFile(r.omni[c], 0, c,
                      L"OMNI FILE SIZE IN WK FILE & ACTUAL SIZE ARE DIFFERENT\n\nCONTINUE [YES] | ABORT [NO]?");
}

void ClearChannel8() {
  TStrSet(Dsp.TFlnm[8], L"Nothing");
  Dsp.Mult[8] = 1.0;
  Dsp.OffSet[8] = 0.0;
  Dsp.Fl_Sz[1][8] = Dsp.Fl_Sz[0][8] = 0;
  Dsp.Dsp_Stat[8] = 0;
}

// The linearized channel of the squared raw channel moves to channel 8 (at a
// thousandth of its scale) and is active; the others are shown, the first of
// them active when none is.
void SettleLinearized() {
  for (short c = 4; c < 8; c++) {
    if (Dsp.Fl_Sz[3][c] == 0) {
      Dsp.Dsp_Stat[c] = 0;
    } else if (c == Win.Act_ChnNo) {
      TStrSet(Dsp.TFlnm[8], Dsp.TFlnm[c]);
      TStrSet(Dsp.TFlnm[c], L"Nothing");
      Dsp.Mult[8] = Dsp.Mult[c] / 1000.0;
      Dsp.Mult[c] = 1.0;
      Dsp.OffSet[8] = Dsp.OffSet[c];
      Dsp.OffSet[c] = 0.0;
      for (short v = 0; v < 4; v++) {
        Dsp.Fl_Sz[v][8] = Dsp.Fl_Sz[v][c];
        Dsp.Fl_Sz[v][c] = 0;
      }
      Dsp.Dsp_Stat[8] = 1;
      Dsp.Dsp_Stat[c] = 0;
      Win.Act_ChnNo = 8;
    } else {
      if (Win.Act_ChnNo == 9) {
        Win.Act_ChnNo = c;
        ClearChannel8();
      }
      Dsp.Dsp_Stat[c] = 1;
    }
  }
}

// "wk.scan" and "wk-scan" become "scan.VXW", any other name the part after
// its last "-" (the whole name without one) with ".VXW".
BOOL MassCompVxwName(const TCHAR *name, TCHAR *out) {
  std::wstring n = name;
  size_t cut = wcsncmp(name, L"wk.", 3) == 0 ? n.rfind(L'.') : n.rfind(L'-');
  std::wstring base = cut == std::wstring::npos ? n : n.substr(cut + 1);
  return TStrCopyMsg(out, 200, (base + L".VXW").c_str(), L"CONVERTED WORKING FILE NAME");
}

}  // namespace

BOOL WorkFileReadMassComp(void) {
  BOOL trace = Debug.Func_Stat == 1 || Debug.Local == 125;
  if (trace) DebugPrint(1, L"WorkFileReadMassComp()", 0);
  BOOL ok = FALSE;
  OldWorkText t;
  BOOL old_layout = wcsncmp(Dsp.Dir_WkFlnm, L"wk-", 3) == 0;
  TCHAR new_name[200];
  PLATFORMREPLACE mks{};
  MassCompRead r;
  if (!t.Load(Dsp.Dir_WkFlnm)) {
    ShellMessage(L"Warning", L"WorkFileReadMassComp()\n\nFAILED TO OPEN WORKING FILE [%ls] FOR READING\n\nABORTING",
                 Dsp.Dir_WkFlnm);
  } else if (Ask(old_layout ? L"CONVERT FROM (OLD) MASSCOMP WORKING FILE (DRAV ONLY)?"
                            : L"CONVERT FROM (NEW) MASSCOMP WORKING FILE (DRAV ONLY)?") &&
             MassCompVxwName(Dsp.Dir_WkFlnm, new_name) && WorkFileMayReplace(new_name, Dsp.Dir_WkFlnm)) {
    if (!PlatformReplaceOpen(&mks, L"Mks", L"__mks", L"w")) {
      ShellMessage(L"Warning", L"WorkFileReadMassComp()\nFAILED TO CREATE [%ls] FILE FOR WRITING\n\nABORTING", L"mks");
    } else {
      if (old_layout)
        ReadOld(t, mks.fp, &r);
      else
        ReadNew(t, mks.fp, &r);
      DebugArea(125, L"AFTER FILE READ & MARKER DIFFERENCES TAKEN\n");
      if ((r.read != 0 && r.read == r.stated) ||
          Ask(L"INCORRECT MARKER COUNT IN WK FILE\n\nWF=[%ld] != ACTUAL=[%ld]\n\nCONTINUE [YES] | ABORT [NO]?",
              r.stated, r.read)) {
        if (!PlatformReplaceCommit(&mks, PLATFORM_NEW_FILE_BITS))
          ShellMessage(L"Warning", L"WorkFileReadMassComp()\nFAILED TO CREATE [%ls] FILE FOR WRITING\n\nABORTING",
                       L"mks");
        else
          ok = TRUE;
      } else {
        PlatformReplaceAbandon(&mks);
      }
    }
  }
  if (ok) {
    TStrSet(Cnl.C_PosFlnm, L"Mks");
    CsMkOpenRead(FALSE);
    for (int v = 0; v < 4; v++) Win.X_Pages[v] = 1.0;
    Win.Act_ChnNo = 9;
    for (short c = 0; c < 4 && ok; c++) ok = ConvertChannel(c, r, old_layout);
  }
  if (ok) {
    SettleLinearized();
    if (Mti.FuncThread_Stat[0] == 0) {
      Win.X_View = 3;
      DisplayViewBuildStart(FALSE, TRUE);
      DebugArea(125, L"AFTER DisplayVxiVxoSetup()\n");
    }
    TStrSet(Dsp.Dir_WkFlnm, new_name);
    ok = WorkFileWrite();
  }
  if (ok) {
    WorkFileReadFinish();
    ShellStatusText(3, L"DRAV WORKING FILE CONVERTED");
  }
  if (trace) DebugPrint(1, L"WorkFileReadMassComp()", 1);
  return ok;
}
