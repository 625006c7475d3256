// The exciton model in vexa: input file, in-process run and matrix reading.
#include "vexa/models/fg_model.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "platform/file.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/models/fg_engine.h"
#include "vexa/models/fg_engine_impl.h"
#include "vexa/rotor/inline.h"
#include "vexa/rotor/whole_input.h"
#include "vexa/core/line_print.h"

namespace {

// The comment as it is written: one line that the reader takes back whole.
std::string ReadableComment(const TCHAR *comment) {
  // Example: L"\n# note\n" loses its trailing line break, has no leading blanks to drop and starts
  // with '#', so it is written as "COMMENT # note\n". Line breaks inside the text become spaces,
  // which keeps the comment on the single line the reader takes back.
  std::string c = WideToUtf8(comment);
  while (!c.empty() && (c.back() == '\n' || c.back() == '\r')) c.pop_back();
  for (char &ch : c)
    if (ch == '\n' || ch == '\r') ch = ' ';
  size_t lead = c.find_first_not_of(" \t");
  c = lead == std::string::npos ? "" : c.substr(lead);
  if (c.empty()) return "NO COMMENT\n";
  if (c[0] == '#') c = "COMMENT " + c;
  return c + "\n";
}

// For vexa's record FgTrace looks only at Debug.Local, so the global Fg stands in for whichever
// record a caller passes.
void Trace(const char *name, BOOL exit) { FgTrace(&Fg, name, exit); }

}  // namespace

BOOL FgWriteInputPrm(FGDEF *fg, const TCHAR *name) {
  Trace("FgWriteInputPrm", FALSE);
  // Everything is written through out, and name is replaced only by the commit at the end. Until
  // that commit succeeds, name keeps its earlier contents.
  PLATFORMREPLACE out;
  if (!PlatformReplaceOpen(&out, name, L"__vxfgin", L"wb")) {
    ShellMessage(L"Warning", L"FgWriteInputPrm()/FAILED TO OPEN FG INPUT FILE [%ls] FOR WRITING\n\nABORTING", name);
    return FALSE;
  }
  FILE *fp = out.fp;
  // The title line's seventh blank-separated word is the version that FgReadInputPrm picks out;
  // blanks only pads the line around it.
  std::string rule(80, '#'), blanks(25, ' ');
  FilePrintf(fp, "%s\n", rule.c_str());
  FilePrintf(fp, "#%sFG INPUT FILE : VERSION %s%s#\n", blanks.c_str(), WideToUtf8(fg->VersionOut_TStr).c_str(),
          blanks.c_str());
  FilePrintf(fp, "%s\n\n", rule.c_str());
  FilePrintf(fp, "# COMMENT LINE (< 500 CHARACTERS WITH NEW LINE END):\n");
  FilePrintf(fp, "%s\n\n\n", ReadableComment(fg->Comment_TStr).c_str());
  FilePrintf(fp, "# OUT BASE FLNM (EXTENSIONS WILL BE ADDED):\n");
  FilePrintf(fp, "%s\n\n\n", WideToUtf8(fg->Base_TFlnm).c_str());
  FilePrintf(fp, "# EXAMPLE: 3.0:1 RATIO OF S1:S2 - sqrt( 0.750 * 2 ): sqrt( 0.250 * 2 ) = (1.225  0.707)\n");
  FilePrintf(fp, "# TDMS: M- & M+ (ON SAME LINE)\n");
  FilePrintf(fp, "%lf   %lf\n\n\n", fg->Mmp_TDM[0], fg->Mmp_TDM[1]);
  FilePrintf(fp, "# NUMBER OF VIBRATIONS (CURRENT MAX IS %ld):\n", (long)FG_VIB_MAX);
  // Five is written whatever Vib_Act is, because the reader always reads FG_VIB_MAX slots. Slots
  // of size 0 are dropped at run time by FgCompactSlots.
  FilePrintf(fp, "%ld\n\n\n\n", (long)FG_VIB_MAX);
  for (int i = 0; i < FG_VIB_MAX; i++) {
    FilePrintf(fp, "# EXAMPLE:   VAB*FCF = 250 cm-1 * exp( -0.63 ) = 133 cm-1\n");
    FilePrintf(fp, "#            C = VAB*FCF/OMEGA = 250 cm-1 * exp( -0.69 ) / 150 cm-1 = 0.8876\n");
    FilePrintf(fp, "#            b = sqrt( Si ) = sqrt( 0.69 ) = 0.83\n");
    FilePrintf(fp, "# HARMONIC BASIS SET SIZE (ZERO BASIS TO SKIP):\n");
    // The edited (…D) values are written, so the file keeps slots that the last run compacted
    // away.
    FilePrintf(fp, "%ld\n", (long)fg->HO_BsszD[i]);
    FilePrintf(fp, "# C PRM  &  S1 & S2 & OFF-DIAG b PRM  &  S1 Q+ Q-  (& S2 Q+ Q-  &  S0 Q+ Q-) FRQ:\n");
    // Ten numbers, in the order FgSetSlot takes a count of 10: C; b of S1, S2 and off-diagonal;
    // then the Q+ and Q- frequencies of S1, S2 and S0.
    FilePrintf(fp, "%lf     %lf  %lf  %lf     %lf  %lf     %lf  %lf     %lf  %lf\n\n\n", fg->C_PrmD[i],
               fg->b_PrmD[0][i], fg->b_PrmD[1][i], fg->b_PrmD[2][i], fg->Qp_PrmD[0][i], fg->Qm_PrmD[0][i],
               fg->Qp_PrmD[1][i], fg->Qm_PrmD[1][i], fg->Qp_PrmD[2][i], fg->Qm_PrmD[2][i]);
    FilePrintf(fp, "\n");
  }
  FilePrintf(fp, "\n");
  FilePrintf(fp, "# FLAG ABS|EMS  &  S1[-] ON|OFF & S2[+] ON|OFF (FOR POSITIVE C)  &  P+ ON|OFF & P- ON|OFF  &  EMS P+ LVL & "
              "EMS P- LVL:\n");
  // Seven values, in the order FgSetFlags takes them from a version-2 file. The last two are the
  // emitting levels as they stand.
  FilePrintf(fp, "%ld   %ld %ld   %ld %ld   %ld %ld\n\n\n", (long)fg->AESel_StatD, (long)fg->SmpSel_StatD[0],
          (long)fg->SmpSel_StatD[1], (long)fg->PmpSel_StatD[0], (long)fg->PmpSel_StatD[1], (long)fg->Smp1st_Ele[0],
          (long)fg->Smp1st_Ele[1]);
  FilePrintf(fp, "# NUMBER OF EIGEN ENERGIES & EIGEN VECTORS TO PRINT\n");
  FilePrintf(fp, "%ld   %ld\n\n", (long)fg->Erg_PrtSz, (long)fg->Eig_PrtSz);
  if (!PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS)) {
    ShellMessage(L"Warning", L"FgWriteInputPrm()/FAILED TO OPEN FG INPUT FILE [%ls] FOR WRITING\n\nABORTING", name);
    return FALSE;
  }
  Trace("FgWriteInputPrm", TRUE);
  return TRUE;
}

BOOL FgReadInputPrm(FGDEF *fg) {
  Trace("FgReadInputPrm", FALSE);
  // Read whole and checked before any value is taken (see whole_input.h).
  WholeInput in;
  FILE *fp = in.Open(fg->Input_TFlnm) ? in.Stream() : nullptr;
  if (fp == nullptr) {
    ShellMessage(L"Warning", L"FG INPUT FILE [%ls] %ls!\n\nABORTING", fg->Input_TFlnm, in.Why());
    return FALSE;
  }
  struct Closer {
    FILE *f;
    ~Closer() { fclose(f); }
  } closer{fp};
  // The values go into a copy of the record, taken over only when the whole
  // file was read: a file that ends before its values or holds one that is
  // no number leaves the record as it was, and says so.
  FGDEF *const into = fg;
  std::unique_ptr<FGDEF> copy(new FGDEF(*fg));
  fg = copy.get();
  auto bad = [fg]() {
    ShellMessage(L"Warning", L"FgReadInputPrm()\n\nFG INPUT FILE [%ls] ENDS BEFORE ITS VALUES | HOLDS A VALUE THAT IS NO NUMBER\n\nABORTING",
                 fg->Input_TFlnm);
    return FALSE;
  };
  TCHAR line[INLINE_SIZE];
  // Line one is the rule of '#'. On line two the words "#", "FG", "INPUT", "FILE", ":" and
  // "VERSION" come before the version, so the loop steps six times to reach the seventh word. A
  // missing or shorter line leaves word empty.
  PlatformReadLine(fp, line, INLINE_SIZE);
  if (PlatformReadLine(fp, line, INLINE_SIZE) < 0) line[0] = 0;
  TCHAR word[INLINE_SIZE] = L"";
  {
    TCHAR *save = nullptr, *tok = wcstok(line, L" \t", &save);
    for (int i = 1; tok && i < 7; i++) tok = wcstok(nullptr, L" \t", &save);
    if (tok) TStrCopyCut(word, INLINE_SIZE, tok);
  }
  if (!TStrSetMsg(fg->VersionIn_TStr, word[0] ? word : L"v1.0", L"FG INPUT FILE VERSION")) return FALSE;
  // major starts one past Version_No, a value the check below refuses. It becomes the first index
  // whose Major_Revision_TStr equals the version text up to its last dot: if entry 2 held "v2",
  // text "v2.1" would give 2. A version with no dot is refused.
  short major = fg->Version_No + 1;
  for (short idx = 1; idx <= fg->Version_No; idx++) {
    const TCHAR *dot = wcsrchr(fg->VersionIn_TStr, L'.');
    if (dot == nullptr) {
      ShellMessage(L"Warning", L"FG INPUT FILE [%ls] HAS INCORRECT VERSION NUMBER\n\nABORTING", fg->Input_TFlnm);
      return FALSE;
    }
    std::wstring stem(fg->VersionIn_TStr, (size_t)(dot - fg->VersionIn_TStr));
    if (stem == fg->Major_Revision_TStr[idx]) {
      major = idx;
      break;
    }
  }
  // Only major version 1 and the current one are read; an unmatched version (still Version_No + 1)
  // stops here.
  if (major != 1 && major != fg->Version_No) {
    ShellMessage(L"Warning",
                 L"FgReadInputPrm()\n\nFAILED TO READ FG INPUT FILE [%ls]\n\nMAJOR VERSION NUMBER=[%ld]\n\nABORTING",
                 fg->Input_TFlnm, (long)major);
    return FALSE;
  }
  // The title was read only for its version; the values are read again from the start of the file.
  fseek(fp, 0, SEEK_SET);
  std::wstring comment = InLine(fp, line, 0);
  if (comment.empty()) return bad();
  if (!TStrSetMsg(fg->Comment_TStr, comment.c_str(), L"FG INPUT FILE COMMENT")) return FALSE;
  InLine(fp, line, 1);
  if (!line[0]) return bad();
  if (!TStrSetMsg(fg->Base_TFlnm, line, L"FG INPUT FILE BASE NAME")) return FALSE;
  if (swscanf(InLine(fp, line, 2), L"%lf%lf", &fg->Mmp_TDM[0], &fg->Mmp_TDM[1]) != 2) return bad();
  long count = 0;
  if (swscanf(InLine(fp, line, 1), L"%ld", &count) != 1) return bad();
  fg->Vib_Act = 0;
  // FG_VIB_MAX slots are read, as many as FgWriteInputPrm writes. Vib_Act counts the slots of size
  // above 0 without moving them.
  for (int i = 0; i < FG_VIB_MAX; i++) {
    long b = 0;
    if (swscanf(InLine(fp, line, 1), L"%ld", &b) != 1) return bad();
    // Sizes 0 (slot skipped) to 100000 pass; whether their product fits is left to FgHalfBasis at
    // run time.
    if (b < 0 || b > 100000) {
      ShellMessage(L"Warning", L"FG INPUT FILE [%ls]\n\nBASIS SIZE [%ld] OF VIBRATION [%d] IS NOT ALLOWED\n\nABORTING",
                   fg->Input_TFlnm, b, i + 1);
      return FALSE;
    }
    fg->HO_Bssz[i] = (LONG)b;
    double p[10];
    InLine(fp, line, 0);
    // got is the count of numbers on the line (-1 when it holds none). FgSetSlot takes 10, 8 or 6
    // and fills the missing S0 or S2 frequencies from the S1 ones.
    int got = swscanf(line, L"%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7],
                      &p[8], &p[9]);
    if (!FgSetSlot(fg, i, p, got)) {
      ShellMessage(L"Warning", L"FgReadInputPrms()\n\nWRONG NUMBER OF PRMS ON\n%ls", line);
      return FALSE;
    }
    if (b > 0) fg->Vib_Act++;
  }
  // Only major version 2 and later have the flag line; a version-1 file keeps the flags the record
  // had.
  if (major >= 2) {
    long f[7];
    if (swscanf(InLine(fp, line, 7), L"%ld%ld%ld%ld%ld%ld%ld", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]) != 7)
      return bad();
    FgSetFlags(fg, f);
  }
  long e = 0, g = 0;
  if (swscanf(InLine(fp, line, 2), L"%ld%ld", &e, &g) != 2) return bad();
  fg->Erg_PrtSz = (LONG)e, fg->Eig_PrtSz = (LONG)g;
  // The working slots go into the edited ones, so both show what was read, before the copy is
  // taken over.
  FgCopySlots(fg, TRUE);
  *into = *fg;
  Trace("FgReadInputPrm", TRUE);
  return TRUE;
}

BOOL FgReadMatrix(void) {
  std::string version;
  BOOL older = FALSE;
  if (!FgLoadMatrix(&Fg, WideToUtf8(Fg.Mat_Path), &version, &older)) return FALSE;
  // A level of -1 means none was chosen. It becomes the lowest S- state (slot 0) or the lowest S+
  // state (slot 1) that the characterisation found.
  if (Fg.Smp1st_Ele[0] == -1) Fg.Smp1st_Ele[0] = Fg.Sm1st_Ele;
  if (Fg.Smp1st_Ele[1] == -1) Fg.Smp1st_Ele[1] = Fg.Sp1st_Ele;
  TStrPrintf(Fg.Txt_TFlnm, 200, L"%ls.txt", Fg.Base_TFlnm);
  FgCopySlots(&Fg, TRUE);
  return TRUE;
}

BOOL FgRunCalc(void) {
  Trace("FgRunCalc", FALSE);
  ShellStatus(3, L"FG CALC RUNNING");
  // The line table and the matrix file written by FgMatFull both take the base name.
  TStrPrintf(Fg.Txt_TFlnm, 200, L"%ls.txt", Fg.Base_TFlnm);
  TStrPrintf(Fg.Mat_TFlnm, 200, L"%ls.fgm", Fg.Base_TFlnm);
  // Negative sizes are refused before the listing is opened, so this return leaves no stream open.
  for (int v = 0; v < FG_VIB_MAX; v++)
    if (Fg.HO_BsszD[v] < 0) {
      ShellMessage(L"Warning", L"FgRunCalc()\n\nBASIS SIZE [%ld] OF VIBRATION [%d] IS NEGATIVE\n\nABORTING",
                   (long)Fg.HO_BsszD[v], v + 1);
      return FALSE;
    }
  // With the listing switch on, the listing is truncated here and stays open through the header,
  // the build and the printers. vexa's FgPrntHeader writes to this stream.
  if (Fg.Err_Stat[0] == 1) {
    std::string name = FgListingName(&Fg);
    Fg.O_Fp = FgOpen(name, "w");
    if (Fg.O_Fp == nullptr) {
      ShellMessage(L"Warning", L"FgRunCalc()\n\nFAILED TO OPEN OUTPUT FILE [%ls]", Utf8ToWide(name).c_str());
      return FALSE;
    }
  }
  // The trace listing grows as the run goes; on the disk once closed.
  auto close_listing = [] {
    if (Fg.O_Fp) PlatformCloseSynced(Fg.O_Fp, Utf8ToWide(FgListingName(&Fg)).c_str());
    Fg.O_Fp = nullptr;
  };
  // The edited slots become the working ones, and empty slots are moved out, so the first Vib_Act
  // slots are the active ones.
  FgCopySlots(&Fg, FALSE);
  FgCompactSlots(&Fg, FG_VIB_MAX);
  LONG N = FgHalfBasis(&Fg);
  if (N < 0) {
    close_listing();
    ShellMessage(L"Warning", L"FgRunCalc()\n\nTHE BASIS IS TOO LARGE\n\nABORTING");
    return FALSE;
  }
  // Example: active sizes 3 and 4 give N = 12, a half basis of 144 and RR = 288, the most energies
  // and eigenvectors that can be printed.
  LONG RR = 2 * N * N;
  if (Fg.Erg_PrtSz > RR) Fg.Erg_PrtSz = RR;
  if (Fg.Eig_PrtSz > RR) Fg.Eig_PrtSz = RR;
  // Order matters. The header also clears the line table, FgMatFull fills Matrix and Erg, and
  // FgCharacterize fills the weights and lowest states the printers read. The first failure closes
  // the listing and returns.
  if ((Fg.Err_Stat[0] == 1 && !FgPrntHeader(&Fg, N)) || !FgMatFull(&Fg, N) || !FgCharacterize(&Fg, N)) {
    close_listing();
    return FALSE;
  }
  ShellStatus(3, L"FG CALC FINISHED : VIBS ACTIVE=[%ld]", (long)Fg.Vib_Act);
  if (Fg.Err_Stat[0] == 1) {
    // Absorption from the S0 product state (0,0), then emission out of the lowest S- state and the
    // lowest S+ state.
    FgPrntAbsorption(&Fg, Fg.Matrix, N, 0, 0, Fg.Erg_PrtSz);
    FgPrntEmission(&Fg, Fg.Matrix, N, Fg.Sm1st_Ele, Fg.Erg_PrtSz);
    FgPrntEmission(&Fg, Fg.Matrix, N, Fg.Sp1st_Ele, Fg.Erg_PrtSz);
    close_listing();
  }
  // Sizes, levels and Mat_Stat are set only after every step succeeded; a failed run leaves them
  // as they were.
  Fg.HO_TotBssz = N;
  Fg.FG_Bssz = RR;
  if (Fg.Smp1st_Ele[0] == -1) Fg.Smp1st_Ele[0] = Fg.Sm1st_Ele;
  if (Fg.Smp1st_Ele[1] == -1) Fg.Smp1st_Ele[1] = Fg.Sp1st_Ele;
  Fg.Mat_Stat = 1;
  Trace("FgRunCalc", TRUE);
  return TRUE;
}
