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
// For safety the whole file is read and checked before anything changes (a
// field that is missing or does not scan, a file that ends inside a section
// or before an "=", a section number other than 1-6, a scan direction other
// than "BLUE" or "RED", a marker that is not a whole number: the conversion
// is refused with a message naming it), the marker file "Mks" is written
// under a temporary name and replaces the old one only after the marker count
// was accepted, an existing ".VXW" file is replaced only when the user
// agrees, only four names of section 2 are taken, and an empty view file
// counts as missing.
#include <sys/stat.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/calibration/marker_spline.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/line_print.h"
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

// What the acquisition computer's working file holds, read and checked in
// full before any record or file changes.
struct MassCompRead {
  std::wstring names[4];        // raw channel file names
  int name_count = 0;           // names given (the OLD layout may give fewer)
  long raw_sz[4] = {}, itm_sz[4] = {}, omni_sz[4] = {};  // sizes the file states (NEW)
  int itm_kind = -1, omni_kind = -1;                     // view kind words: 0 "MAX", 1 other
  double mult[4] = {};          // display scalars (NEW)
  double init = 0.0, fsr = 0.0; // start frequency, FSR with the scan direction's sign
  std::wstring itm[4], omni[4]; // intermediate-view and overview file names
  BOOL square[4] = {};          // the channel is squared ("YES")
  std::vector<long> markers;    // positions for "Mks"
  long stated = 0, read = 0;    // markers the file states and holds
  long lo = 0, hi = 0;          // lower and upper relative positions
  long fin_mk = 0;              // index of the marker at the upper position
  double sign = 1.0;            // scan direction
};

const long kCountMax = 2147483647L;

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

// A marker position: a whole number from 0 on. FALSE and the fault for a
// number that is not one ("100.7" is refused, not cut to 100); *none when
// the word is no number at all.
BOOL MarkerWord(const std::wstring &w, long *pos, BOOL *none, OldWorkFields &f, const TCHAR *where) {
  double d = 0.0;
  *none = !OldWorkNumber(w, &d);
  if (*none) return FALSE;
  long long v = 0;
  if (!OldWorkWhole(w, 0, kCountMax, &v))
    return f.Fail(std::wstring(where) + L" [" + w.substr(0, 40) +
                  L"] IS NOT A MARKER POSITION (A WHOLE NUMBER FROM [0] TO [2147483647])");
  *pos = (long)v;
  return TRUE;
}

// OLD layout: sections 1-6, each ending with "stop"; sections 2 (names) and
// 6 (axis) must be there.
void ReadOld(OldWorkText &t, OldWorkFields &f, MassCompRead *r) {
  std::wstring w;
  BOOL seen[7] = {};
  while (f.Ok() && t.Word(&w)) {
    long long section = 0;
    if (!OldWorkWhole(w, 1, 6, &section)) {
      f.Fail(L"SECTION NUMBER [" + w.substr(0, 40) + L"] IS NOT ONE OF 1 TO 6");
      return;
    }
    seen[section] = TRUE;
    int value = 0;
    BOOL ended = FALSE;
    const std::wstring name = L"SECTION " + std::to_wstring(section);
    while (f.Ok() && t.Word(&w)) {
      if (w == L"stop") {
        ended = TRUE;
        break;
      }
      if (section == 2) {
        // Only the four raw channels take a name.
        if (r->name_count < 4) {
          if (w.size() >= 200) {
            f.Fail(L"CHANNEL FILE NAME [" + w.substr(0, 40) + L"...] IS LONGER THAN [199] CHARACTERS");
            return;
          }
          r->names[r->name_count] = w;
        }
        r->name_count++;
      } else if (section == 3) {
        long pos = 0;
        BOOL none = FALSE;
        if (!MarkerWord(w, &pos, &none, f, L"MARKER POSITION")) {
          if (none) f.Fail(L"MARKER POSITION [" + w.substr(0, 40) + L"] OF SECTION 3 IS NOT A NUMBER");
          return;
        }
        r->markers.push_back(pos);
        if (pos != 0) r->read++;
      } else if (section == 6) {
        // Two integers and a real, the start frequency, the FSR, more.
        double v = 0.0;
        if (value < 5 && !OldWorkNumber(w, &v)) {
          f.Fail(L"VALUE " + std::to_wstring(value + 1) + L" [" + w.substr(0, 40) + L"] OF SECTION 6 IS NOT A FINITE NUMBER");
          return;
        }
        if (value == 3) r->init = v;
        if (value == 4) r->fsr = v;
        value++;
      }
    }
    if (!f.Ok()) return;
    if (!ended) {
      f.Fail(name + L" DOES NOT END WITH \"stop\": THE FILE ENDS INSIDE IT");
      return;
    }
    if (section == 6 && value < 5) {
      f.Fail(L"SECTION 6 HOLDS [" + std::to_wstring(value) + L"] VALUES: THE START FREQUENCY AND THE FSR ARE MISSING");
      return;
    }
  }
  if (!f.Ok()) return;
  if (!seen[2]) f.Fail(L"SECTION 2 (THE CHANNEL FILE NAMES) IS MISSING");
  else if (!seen[6]) f.Fail(L"SECTION 6 (THE FREQUENCY AXIS) IS MISSING");
  r->stated = r->read;
}

void ReadSizes(OldWorkFields &f, long *sizes, const TCHAR *what) {
  for (short c = 0; c < 4; c++) f.Whole(&sizes[c], 0, kCountMax, (std::wstring(what) + L" " + std::to_wstring(c)).c_str());
}

void ReadNames(OldWorkFields &f, std::wstring *names, const TCHAR *what) {
  for (short c = 0; c < 4; c++) f.Name(&names[c], 200, (std::wstring(what) + L" " + std::to_wstring(c)).c_str());
}

// NEW layout: fields 1-23 after their "=", then the marker positions.
void ReadNew(OldWorkText &t, OldWorkFields &f, MassCompRead *r) {
  std::wstring w;
  double skip_d = 0.0;
  f.Equals(1);
  f.Equals(2);
  ReadNames(f, r->names, L"RAW FILE NAME");
  if (f.Ok()) r->name_count = 4;
  f.Equals(3);
  ReadSizes(f, r->raw_sz, L"RAW FILE SIZE");
  f.Equals(4);
  ReadNames(f, r->itm, L"INTERMEDIATE VIEW FILE NAME");
  if (f.Word(&w, L"INTERMEDIATE VIEW KIND")) r->itm_kind = w == L"MAX" ? 0 : 1;
  f.Equals(5);
  ReadSizes(f, r->itm_sz, L"INTERMEDIATE VIEW SIZE");
  f.Equals(6);
  ReadNames(f, r->omni, L"OVERVIEW FILE NAME");
  if (f.Word(&w, L"OVERVIEW KIND")) r->omni_kind = w == L"MAX" ? 0 : 1;
  f.Equals(7);
  ReadSizes(f, r->omni_sz, L"OVERVIEW SIZE");
  f.Equals(8);
  for (short c = 0; c < 4; c++)
    if (f.Word(&w, (L"SQUARE FLAG " + std::to_wstring(c)).c_str())) r->square[c] = w == L"YES";
  f.Equals(9);
  for (short c = 0; c < 4; c++) f.Real(&r->mult[c], (L"DISPLAY SCALAR " + std::to_wstring(c)).c_str());
  f.Equals(10);
  for (short c = 0; c < 4; c++) f.Real(&skip_d, (L"DISPLAY OFFSET " + std::to_wstring(c)).c_str());
  f.Equals(11);
  f.Word(&w, L"FIELD 11");
  f.Equals(12);
  f.Word(&w, L"FIELD 12");
  f.Equals(13);
  f.Real(&r->init, L"START FREQUENCY");
  DebugArea(125, L"ABS FRQ = %lf\n", r->init);
  for (int n = 14; n <= 15; n++) {
    f.Equals(n);
    f.Real(&skip_d, (L"FIELD " + std::to_wstring(n)).c_str());
    f.Word(&w, (L"FIELD " + std::to_wstring(n)).c_str());
  }
  f.Equals(16);
  f.Word(&w, L"FIELD 16");
  f.Equals(17);
  if (f.Word(&w, L"SCAN DIRECTION")) {
    if (w == L"RED")
      r->sign = -1.0;
    else if (w != L"BLUE")
      f.Fail(L"SCAN DIRECTION [" + w.substr(0, 40) + L"] IS NEITHER \"BLUE\" NOR \"RED\"");
  }
  f.Equals(18);
  f.Word(&w, L"FIELD 18");
  f.Equals(19);
  if (f.Real(&r->fsr, L"FSR")) r->fsr *= r->sign;
  f.Equals(20);
  f.Whole(&r->stated, 0, kCountMax, L"NUMBER OF MARKERS");
  f.Equals(21);
  f.Whole(&r->lo, 0, kCountMax, L"LOWER POSITION");
  f.Word(&w, L"FIELD 21");
  f.Whole(&r->hi, 0, kCountMax, L"UPPER POSITION");
  DebugArea(125, L"LOW_POS = %ld  UPP_POS = %ld\n", r->lo, r->hi);
  f.Equals(22);
  f.Real(&skip_d, L"FIELD 22");
  f.Equals(23);
  while (f.Word(&w, L"THE WORD \"POSITIONS\"") && w != L"POSITIONS") {
  }
  if (!f.Ok()) return;
  t.DropLine();
  DebugArea(125, L"REL FRQ = %lf MKS = %ld SCHEME = %ls\n", r->fsr, r->stated, r->sign < 0 ? L"RED" : L"BLUE");
  // Up to the stated number and one more, to the first word that is no number.
  for (long i = 0; i <= r->stated && t.Word(&w); i++) {
    long pos = 0;
    BOOL none = FALSE;
    if (!MarkerWord(w, &pos, &none, f, L"MARKER POSITION")) break;
    r->markers.push_back(pos);
    if (pos == r->hi) r->fin_mk = i;
    r->read++;
  }
}

// Puts what the file gave into the records.
void TakeRead(MassCompRead &r, BOOL old_layout) {
  for (int c = 0; c < r.name_count && c < 4; c++) TStrSet(Dsp.TFlnm[c], r.names[c].c_str());
  Dsp.Init_FrqAbs = r.init;
  Dsp.Fsr = r.fsr;
  if (!old_layout) {
    Cnl.L_Init_Mk = 0;
    Cnl.L_Fin_Mk = (LONG)r.fin_mk;
  }
  for (short c = 0; c < 4; c++) {
    if (old_layout) {
      r.square[c] = wcscmp(Dsp.TFlnm[c], L"pmt") == 0;
      Dsp.Mult[c] = Dsp.Mult[c + 4] = 0.25;
      Dsp.OffSet[c] = Dsp.OffSet[c + 4] = 0.0;
      if (PlatformFileExists(Dsp.TFlnm[c])) Dsp.Fl_Sz[3][c] = (ULONG)(DataBytes(Dsp.TFlnm[c]) / 2);
      for (short v = 0; v < 3; v++) Win.View_Type[v][c] = v;
      continue;
    }
    Dsp.Fl_Sz[3][c] = (ULONG)r.raw_sz[c];
    Dsp.Fl_Sz[1][c] = (ULONG)r.itm_sz[c];
    Dsp.Fl_Sz[0][c] = (ULONG)r.omni_sz[c];
    Dsp.Mult[c] = Dsp.Mult[c + 4] = r.mult[c];
    Dsp.OffSet[c] = Dsp.OffSet[c + 4] = 0.0;
  }
  if (!old_layout) {
    Win.View_Type[1][9] = (short)r.itm_kind;
    Win.View_Type[2][9] = 2;
    Win.View_Type[0][9] = (short)r.omni_kind;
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
  if (r.square[c]) DisplayActiveChannelSet((short)(c + 4));
  DebugArea(125, L"CONVERTING [%hd] FLNM RAW=[%ls] ITM1=[%ls] OMNI=[%ls]\n", c, Dsp.TFlnm[c], r.itm[c].c_str(),
            r.omni[c].c_str());
  std::wstring out = std::wstring(Dsp.TFlnm[c]) + L"F";
  if (!TStrSetMsg(Cnv.Out_TFlnm[0][c], out.c_str(), L"CONVERTED CHANNEL FILE NAME")) return FALSE;
  // A conversion or linearization that fails has said why; the working file
  // is then not written (it would name stale or missing files).
  if (!OSIFile(0, c, OSI_SQR, Dsp.TFlnm[c], Cnv.Out_TFlnm[0][c], 2, TRUE, FALSE)) return FALSE;
  TStrSet(Dsp.TFlnm[c], Cnv.Out_TFlnm[0][c]);
  TStrSet(Cnl.L_InFlnm, Dsp.TFlnm[c]);
  Dsp.Pts_FSR = Cnl.C_Ave_Dif;
  Dsp.Frq_Stp[3] = Dsp.Fsr / Dsp.Pts_FSR;
  std::wstring lin = std::wstring(Cnl.L_InFlnm) + L"L";
  if (!TStrSetMsg(Cnl.L_OutFlnm, lin.c_str(), L"LINEARIZED CHANNEL FILE NAME")) return FALSE;
  if (CsF2ISetup() != 1) return FALSE;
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
      DisplayActiveChannelSet(8);
    } else {
      if (Win.Act_ChnNo == 9) {
        DisplayActiveChannelSet(c);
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

BOOL WorkFileParseMassComp(const TCHAR *name, BOOL old_layout, std::wstring *fault) {
  OldWorkText t;
  fault->clear();
  if (!t.Load(name)) {
    *fault = L"THE FILE " + t.LoadFault();
    return FALSE;
  }
  MassCompRead r;
  OldWorkFields f(t);
  if (old_layout)
    ReadOld(t, f, &r);
  else
    ReadNew(t, f, &r);
  *fault = f.Fault();
  return f.Ok();
}

// The markers written to the temporary marker file give a usable spacing:
// at least one point between markers on average and a rising position.
// FALSE after the Warning naming the spacing; nothing is then replaced.
BOOL MarkerSpacingOk(const PLATFORMREPLACE &mks) {
  LONG ave = 0, most = 0;
  if (fflush(mks.fp) != 0 || !CsMkFileSpacing(mks.tmp.c_str(), &ave, &most)) {
    ShellMessage(L"Warning", L"WorkFileReadMassComp()\nFAILED TO CREATE [%ls] FILE FOR WRITING\n\nABORTING", L"mks");
    return FALSE;
  }
  if (ave >= 1 && most >= 1) return TRUE;
  ShellMessage(L"Warning",
               L"WorkFileReadMassComp()\n\nTHE MARKER POSITIONS OF [%ls] GIVE A MARKER SPACING OF [%ld] POINTS "
               L"(LARGEST [%ld])\n\nNO FREQUENCY AXIS CAN BE MADE: NOTHING CHANGED",
               Dsp.Dir_WkFlnm, (long)ave, (long)most);
  return FALSE;
}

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
    WorkFileOlder.fault = WORKOLD_OPEN;
    WorkFileOlder.open_fault = t.LoadFault();
    ShellMessage(L"Warning", L"WorkFileReadMassComp()\n\nFAILED TO OPEN WORKING FILE [%ls] FOR READING\n\n%ls\n\nABORTING",
                 Dsp.Dir_WkFlnm, t.LoadFault().c_str());
  } else if (!(Ask(old_layout ? L"CONVERT FROM (OLD) MASSCOMP WORKING FILE (DRAV ONLY)?"
                              : L"CONVERT FROM (NEW) MASSCOMP WORKING FILE (DRAV ONLY)?") &&
               MassCompVxwName(Dsp.Dir_WkFlnm, new_name) && WorkFileMayReplace(new_name, Dsp.Dir_WkFlnm))) {
    WorkFileOlder.fault = WORKOLD_STOPPED;
  } else {
    OldWorkFields f(t);
    if (old_layout)
      ReadOld(t, f, &r);
    else
      ReadNew(t, f, &r);
    if (!f.Ok()) {
      ShellMessage(L"Warning",
                   L"WorkFileReadMassComp()\n\nWORKING FILE [%ls] CANNOT BE CONVERTED:\n%ls\n\nNOTHING CHANGED",
                   Dsp.Dir_WkFlnm, f.Fault().c_str());
    } else if (!PlatformReplaceOpen(&mks, L"Mks", L"__mks", L"w")) {
      WorkFileOlder.fault = WORKOLD_WRITE;
      ShellMessage(L"Warning", L"WorkFileReadMassComp()\nFAILED TO CREATE [%ls] FILE FOR WRITING\n\nABORTING", L"mks");
    } else {
      for (size_t i = 0; i < r.markers.size(); i++) {
        FilePrintf(mks.fp, "%ld\n", r.markers[i]);
        DebugArea(125, L"MARKER[%ld]=%ld\n", (long)i, r.markers[i]);
      }
      DebugArea(125, L"AFTER FILE READ & MARKER DIFFERENCES TAKEN\n");
      // The spacing the linearization will take is checked before anything
      // is written: markers that give none leave every file as it was.
      if (!MarkerSpacingOk(mks)) {
        PlatformReplaceAbandon(&mks);
      } else if ((r.read != 0 && r.read == r.stated) ||
                 Ask(L"INCORRECT MARKER COUNT IN WK FILE\n\nWF=[%ld] != ACTUAL=[%ld]\n\nCONTINUE [YES] | ABORT [NO]?",
                     r.stated, r.read)) {
        if (!PlatformReplaceCommit(&mks, PLATFORM_NEW_FILE_BITS)) {
          WorkFileOlder.fault = WORKOLD_WRITE;
          ShellMessage(L"Warning", L"WorkFileReadMassComp()\nFAILED TO CREATE [%ls] FILE FOR WRITING\n\nABORTING",
                       L"mks");
        } else {
          ok = TRUE;
        }
      } else {
        WorkFileOlder.fault = WORKOLD_STOPPED;
        PlatformReplaceAbandon(&mks);
      }
    }
  }
  if (ok) {
    if (!old_layout)
      for (short c = 0; c < 4; c++) DebugArea(125, L"RAW FLNM[%ld]=%ls\n", (long)c, r.names[c].c_str());
    TakeRead(r, old_layout);
    TStrSet(Cnl.C_PosFlnm, L"Mks");
    CsMkOpenRead(FALSE);
    for (int v = 0; v < 4; v++) Win.X_Pages[v] = 1.0;
    DisplayActiveChannelSet(9);
    for (short c = 0; c < 4 && ok; c++) ok = ConvertChannel(c, r, old_layout);
    if (!ok) WorkFileOlder.fault = WORKOLD_STOPPED;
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
    if (!ok) WorkFileOlder.fault = WORKOLD_WRITE;
  }
  if (ok) {
    WorkFileReadFinish();
    ShellStatusText(3, L"DRAV WORKING FILE CONVERTED");
  }
  if (trace) DebugPrint(1, L"WorkFileReadMassComp()", 1);
  return ok;
}
