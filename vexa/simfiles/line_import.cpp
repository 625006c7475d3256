// The frame of the line-list import: opening the list, the dispatch on the
// kind word, the label finder, and the counting, sizing and reporting that
// every kind shares.
#include "vexa/simfiles/line_import.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/simfiles/line_import_impl.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/sim_text.h"

namespace {

struct ImportKind {
  const TCHAR *word;
  BOOL (*read)(SimImportList *list);
};

// In the order in which the kind word is tested.
const ImportKind kKinds[] = {
    {L"HITRAN", SimImportHitran},        {L"PICKETT_8QN", SimImportPickett},
    {L"ASCII_FRQITN", SimImportFrqItn},  {L"ASCII_6QN", SimImport6QN},
    {L"ASCII_8QN", SimImport8QN},        {L"ASCII_LINESDOTDAT", SimImportLinesDotDat},
    {L"NEMBO", SimImportNembo},          {L"KLEINER_8QN", SimImportKleiner},
};

} // namespace

// An unknown kind word runs no reader and leaves ok TRUE, so the file check below still decides
// the result.
BOOL SimFIAscii2Binary(short sim_set, const TCHAR *ascii_flnm, const TCHAR *sim_type) {
  if (Debug.Func_Stat) DebugPrint(2, L"SimFIAscii2Binary()", 0);
  if (sim_set < 0 || sim_set >= SIM_SETS || !ascii_flnm || !sim_type) return FALSE;
  // Only a regular file (a FIFO would hold the import, a device never end),
  // checked once it was read: a list that changed meanwhile gives no set.
  CheckedInput in;
  FILE *fp = in.Open(ascii_flnm) ? in.Stream() : nullptr;
  if (!fp) {
    ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", ascii_flnm,
                 in.IsOpen() ? L"CANNOT BE READ" : in.OpenFault().c_str());
    return FALSE;
  }
  // Cleared before any reader runs, so a set that held per-line fit values does not keep that flag
  // for the new lines.
  Sim.FI_LS_NLLsf_Stat[sim_set] = 0;
  SimImportList list{sim_set, ascii_flnm, fp, SimLineReader(fp), 0, 0};
  BOOL ok = TRUE;
  for (const ImportKind &kind : kKinds)
    if (wcscmp(sim_type, kind.word) == 0) {
      ok = kind.read(&list);
      break;
    }
  // The input is checked only after a successful read, since a failing reader has already
  // reported. A non-empty cause means the file did not stay as it was at its open, so the set just
  // built is freed.
  const std::wstring cause = ok ? in.Fault() : std::wstring();
  if (!cause.empty()) {
    SimFIFreeVXS(sim_set, &Sim, TRUE);
    ShellMessage(L"Warning", L"ASCII FILE [%ls] %ls\n\nABORTING", ascii_flnm, cause.c_str());
    ok = FALSE;
  }
  if (ok && Debug.Func_Stat) DebugPrint(2, L"SimFIAscii2Binary()", 1);
  return ok;
}

// Rewinds, then finds lbl_no lines in turn whose first word equals the label, and after the last
// one reads skip_lns more lines. For example, with lbl_no 2 and skip_lns 1 the result is TRUE only
// when a second label line exists and a line follows it. With lbl_no 0 nothing is found and the
// result is FALSE.
BOOL SimFindLineLabel(FILE *fp, const TCHAR *match_tstr, LONG skip_lns, LONG lbl_no) {
  const std::string match = SimWideToUtf8(match_tstr);
  SimLineReader reader(fp);
  if (!reader.Rewind()) return FALSE;
  SimTextLine line;
  bool found = false;
  for (LONG k = 0; k < lbl_no; k++) {
    found = false;
    while (!found && reader.Next(&line)) found = SimFirstWord(line.text) == match;
    if (!found) break;
  }
  for (LONG k = 0; found && k < skip_lns; k++) found = reader.Next(&line);
  reader.Sync();
  return found;
}

// Records the kind and clears the status of every optional block, freeing its arrays. The F/M
// labels are kept when fm is set, because the common resize reallocates them to the new count.
void SimImportFlags(short s, const TCHAR *type, BOOL tdm, BOOL fm) {
  TStrSet(Sim.SimType_TStr[s], type);
  Sim.TDM_Global_Stat[s] = tdm;
  Sim.FI_FM_Stat[s] = fm;
  Sim.FI_Amp_Stat[s] = 0;
  Sim.FI_Imag_Stat[s] = 0;
  Sim.Dvs_Stat[s] = 0;
  Sim.HT_Global_Stat[s] = 0;
  Sim.FI_LS_IdvWidth_Stat[s] = 0;
  Sim.RTemp_Global_Stat[s] = 0;
  // The arrays of those blocks would keep the length of the lines before.
  if (!fm) FFree1Dim(&Sim.FI_FM_Lbl[s]);
  FFree1Dim(&Sim.FI_ABC_RealAmp[s]);
  FFree1Dim(&Sim.FI_ABC_ImagAmp[s]);
  DFree1Dim(&Sim.FI_Dev[s]);
  FFree1Dim(&Sim.HT_Air_Gamma[s]);
  FFree1Dim(&Sim.HT_Self_Gamma[s]);
  FFree1Dim(&Sim.HT_Air_Delta[s]);
  FFree1Dim(&Sim.HT_Temp_Gamma[s]);
  SFree1Dim(&Sim.HT_Mol_Lbl[s]);
  DFree1Dim(&Sim.HT_Itn296[s]);
  DFree1Dim(&Sim.FI_Sim_HTFrq[s]);
  FFree1Dim(&Sim.FI_Sim_HTItn[s]);
  FFree1Dim(&Sim.FI_Gau_FWHM[s]);
  FFree1Dim(&Sim.FI_Lor_FWHM[s]);
  BFree1Dim(&Sim.FI_LS_VarStat[s]);
  FFree1Dim(&Sim.FI_LS_StdDev[s]);
  for (int st = 0; st < 2; st++) {
    DFree1Dim(&Sim.FI_HamErg_Vector[s][st]);
    LFree1Dim(&Sim.FI_Erg_Idx[s][st]);
  }
}

void SimImportNoLines(SimImportList *list) {
  SimFIFreeVXS(list->set, &Sim, TRUE);
  ShellMessage(L"Warning", L"ASCII FILE [%ls] CONTAINS NO LINES\n\nABORTING", list->name);
}

// Reads to the end of the list, so a caller must rewind the reader before parsing (Prepare does).
// An empty list frees the set and warns here.
LONG SimImportCount(SimImportList *list) {
  LONG n = 0;
  SimTextLine line;
  while (list->reader.Next(&line)) n++;
  if (n == 0) SimImportNoLines(list);
  return n;
}

// The && chain stops at the first allocation that fails; the caller then frees the set, so partly
// resized arrays are not used.
BOOL SimImportResizeCommon(short s, LONG n, BOOL fm) {
  BOOL ok = DReAlloc1Dim(&Sim.FI_Sim_Erg[s], n) == 1 && DReAlloc1Dim(&Sim.FI_Exp_Erg[s], n) == 1 &&
            FReAlloc1Dim(&Sim.FI_Exp_Unc[s], n) == 1 && FReAlloc1Dim(&Sim.FI_Sim_Itn[s], n) == 1 &&
            FReAlloc2Dim(&Sim.FI_AreaPeak_FAry[s], Sim.FI_AreaPeak_FAry[s] ? 2 : 0, 2, n) == 1 &&
            CReAlloc1Dim(&Sim.FI_BT_Lbl[s], n) == 1 && SReAlloc1Dim(&Sim.FI_Jkk_Lbl[s], 6 * n) == 1;
  if (ok && fm) ok = FReAlloc1Dim(&Sim.FI_FM_Lbl[s], 2 * n) == 1;
  return ok;
}

BOOL SimImportAllocFailed(short s, const TCHAR *text) {
  SimFIFreeVXS(s, &Sim, TRUE);
  ShellMessage(L"Error", L"%ls", text);
  return FALSE;
}

// Letter from the parities of q[1]+q[4] and q[2]+q[5]: even/even D, even/odd A, odd/even C,
// odd/odd B. For example, q = {3,1,2, 2,0,2} gives 1 (odd) and 4 (even), so C.
char SimBandParity(const short *q) {
  bool ka_odd = ((q[1] + q[4]) & 1) != 0, kc_odd = ((q[2] + q[5]) & 1) != 0;
  if (!ka_odd) return kc_odd ? 'A' : 'D';
  return kc_odd ? 'B' : 'C';
}

// A NaN fails the first test, so it gives 0, as does anything below -1e20; 5e20 gives 1e20.
float SimImportClampItn(double itn) {
  if (!(itn >= -1e20)) return 0.0f;
  if (itn > 1e20) return 1e20f;
  return (float)itn;
}

// TRUE for a non-zero value smaller in size than the least normal float, such as 1e-40, which as a
// float would lose precision or become 0.
bool SimImportItnBelowFloat(double itn) {
  return itn != 0.0 && std::fabs(itn) < (double)std::numeric_limits<float>::min();
}

// Nothing is shown when no line was rejected, even if some lines were too long.
void SimImportReportRejects(LONG rejected, LONG too_long) {
  if (rejected > 0 && too_long > 0)
    ShellMessage(L"Info", L"REJECTED LINES=[%ld]\n\nLONGER THAN [%d] CHARACTERS=[%ld]", (long)rejected,
                 SIM_LINE_CHARS, (long)too_long);
  else if (rejected > 0)
    ShellMessage(L"Info", L"REJECTED LINES=[%ld]", (long)rejected);
}

bool SimImportTracing(void) { return Debug.Local == DEBUG_AREA_IMPORT && Debug.fp != nullptr; }
