// Lines defined and labelled by hand.
#include "vexa/simfiles/line_edits.h"

#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/asn_list.h"

// The scan stops at the inclusive index last, skips negative list entries as well as line skip,
// and returns -1 at once when the set has no calculated frequencies. Both sides are truncated
// after scaling, so 1234.5678 and 1234.5671 both become 1234567 and match.
LONG SimQNListMatch(short s, double frq, LONG last, LONG skip) {
  if (Sim.FI_Sim_Erg[s] == nullptr) return -1;
  const long long want = (long long)(frq * 1000.0);
  for (LONG k = 0; k <= last; k++) {
    LONG line = SimQNListLine(s, k);
    if (line < 0 || line == skip) continue;
    if ((long long)(Sim.FI_Sim_Erg[s][line] * 1000.0) == want) return line;
  }
  return -1;
}

namespace {

// Copies width consecutive elements of line from over those of line to; with width 6, from 2 and
// to 5, elements 12..17 go to 30..35. A null array is passed over, so blocks the set lacks are
// skipped.
template <typename T>
void CopyBlock(T *ary, int width, LONG from, LONG to) {
  if (ary == nullptr) return;
  for (int q = 0; q < width; q++) ary[(size_t)width * to + q] = ary[(size_t)width * from + q];
}

}  // namespace

void SimFICopyLine(short s, LONG from, LONG to) {
  CopyBlock(Sim.FI_BT_Lbl[s], 1, from, to);
  CopyBlock(Sim.HT_Mol_Lbl[s], 1, from, to);
  CopyBlock(Sim.FI_Jkk_Lbl[s], 6, from, to);
  if (Sim.FI_FM_Stat[s] == 1) CopyBlock(Sim.FI_FM_Lbl[s], 2, from, to);
  CopyBlock(Sim.FI_Exp_Erg[s], 1, from, to);
  CopyBlock(Sim.FI_Exp_Unc[s], 1, from, to);
  CopyBlock(Sim.FI_Sim_Itn[s], 1, from, to);
  CopyBlock(Sim.HT_Itn296[s], 1, from, to);
  if (Sim.FI_LS_IdvWidth_Stat[s] == 1) {
    CopyBlock(Sim.FI_Gau_FWHM[s], 1, from, to);
    CopyBlock(Sim.FI_Lor_FWHM[s], 1, from, to);
  }
  if (Sim.FI_LS_NLLsf_Stat[s] == 1) {
    CopyBlock(Sim.FI_LS_VarStat[s], 5, from, to);
    CopyBlock(Sim.FI_LS_StdDev[s], 5, from, to);
  }
}

// FI_FM_Stat is set before the allocation and put back to 0 if it fails. With no lines, two floats
// are still allocated so the array is not null. Each line gets its quantum numbers q[0] and q[3],
// or zeros when the set has no quantum-number array.
BOOL SimFMLabelsAdd(short s) {
  const LONG n = Sim.FI_Lines[s];
  Sim.FI_FM_Stat[s] = 1;
  if (FReAlloc1Dim(&Sim.FI_FM_Lbl[s], 2 * (n > 0 ? n : 1)) != 1) {
    Sim.FI_FM_Stat[s] = 0;
    ShellMessage(L"Error", L"JkkQNDialogProc()/FI_FM_Lbl\n\nCORE ALLOCATION ERROR");
    return FALSE;
  }
  for (LONG i = 0; i < n; i++) {
    const short *q = Sim.FI_Jkk_Lbl[s] != nullptr ? Sim.FI_Jkk_Lbl[s] + 6 * (size_t)i : nullptr;
    Sim.FI_FM_Lbl[s][2 * i] = q != nullptr ? (float)q[0] : 0.0f;
    Sim.FI_FM_Lbl[s][2 * i + 1] = q != nullptr ? (float)q[3] : 0.0f;
  }
  return TRUE;
}
