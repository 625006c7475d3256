// Combination-difference error analysis against the ground-state energies.
#include "vexa/simfiles/cd_error.h"

#include <vector>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/ascii_files.h"
#include "vexa/numerics/linear_fit.h"
#include "vexa/numerics/sorting.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/sim_text.h"

BOOL CDErrorAnalysis(short s, double frq_beg, double frq_end) {
  // The state-0 energy vector and its line index must exist, since every difference below is read
  // from them.
  if (!Sim.RTemp_Global_Stat[s] || !Sim.FI_HamErg_Vector[s][0] || !Sim.FI_Erg_Idx[s][0]) {
    ShellMessage(L"Warning",
               L"COMBINATION DIFFERENCE ANALYSIS\n\nGROUND STATE MW ENERGIES NOT FOUND!\n\nRERUN QOR WITH T1=[0]");
    return FALSE;
  }
  LONG n = Sim.FI_Lines[s];
  const double *obs = Sim.FI_Exp_Erg[s];
  const short *q = Sim.FI_Jkk_Lbl[s];
  // The window is open, so a line exactly at frq_beg or frq_end is left out; unassigned lines
  // (0.0) never count.
  auto inside = [&](LONG i) { return obs[i] != 0.0 && obs[i] > frq_beg && obs[i] < frq_end; };
  std::vector<LONG> pair_b, pair_a;
  // Each unordered pair a < b is taken once when both lines share label columns 0-2, the upper
  // level. The search is quadratic in the line count.
  for (LONG a = 0; a < n; a++) {
    if (!inside(a)) continue;
    for (LONG b = a + 1; b < n; b++) {
      if (!inside(b) || q[6 * b] != q[6 * a] || q[6 * b + 1] != q[6 * a + 1] || q[6 * b + 2] != q[6 * a + 2]) continue;
      pair_b.push_back(b);
      pair_a.push_back(a);
    }
  }
  LONG found = (LONG)pair_a.size();
  // The pair count is published before any later abort can occur.
  Qor.CD_Match_ULns = (ULONG)found;
  if (found == 0) {
    ShellMessage(L"Warning", L"COMBINATION DIFFERENCE ANALYSIS\n\nNO COMBINATION DIFFERENCES FOUND!\n\nABORTING");
    return FALSE;
  }
  // D: calculated ground-state difference; R: observed difference minus D.
  const double *erg = Sim.FI_HamErg_Vector[s][0];
  const LONG *idx = Sim.FI_Erg_Idx[s][0];
  LONG esz = Sim.FI_Erg_Sz[s];
  // Index 0 stays unused: entries 1..found are filled below, and the order from DIndexx is read
  // back for k = 1..found.
  std::vector<double> d((size_t)found + 1), r((size_t)found + 1);
  std::vector<LONG> order((size_t)found + 1);
  for (LONG p = 0; p < found; p++) {
    LONG a = pair_a[(size_t)p], b = pair_b[(size_t)p];
    // A single line without a valid energy index aborts the whole analysis, with the same message
    // as a failed sort.
    if (idx[a] < 0 || idx[a] >= esz || idx[b] < 0 || idx[b] >= esz) {
      ShellMessage(L"Warning", L"CDErrorAnalysis()\n\nSORT FAILED!\n\nABORTING");
      return FALSE;
    }
    // Since the two lines share an upper level, obs[b] - obs[a] is the lower-level difference E(a)
    // - E(b). For example, E(a) 10.0 and E(b) 4.0 give D 6.0; obs 100.000 and 106.002 give R
    // 0.002.
    d[(size_t)p + 1] = erg[idx[a]] - erg[idx[b]];
    r[(size_t)p + 1] = (obs[b] - obs[a]) - d[(size_t)p + 1];
  }
  if (DIndexx(found, d.data(), order.data()) != 1) {
    ShellMessage(L"Warning", L"CDErrorAnalysis()\n\nSORT FAILED!\n\nABORTING");
    return FALSE;
  }
  // The pair file replaces an older one only when whole.
  PlatformReplaceFile out;
  FILE *fp = out.Open(Qor.CD_Out_TFlnm, L"__vxcd", L"w") ? out.Fp() : nullptr;
  if (!fp) {
    ShellMessage(L"Warning", L"CDErrorAnalysis()\n\nFAILED TO CREATE OUTPUT FILE [%ls] FOR WRITING!", Qor.CD_Out_TFlnm);
    return FALSE;
  }
  LONG written = 0;
  // Walks the pairs in ascending D. It drops D of zero, and drops an entry whose D or R equals
  // that of the previous entry in sorted order, even when that previous entry was itself dropped.
  for (LONG k = 1; k <= found; k++) {
    double dk = d[(size_t)order[(size_t)k]], rk = r[(size_t)order[(size_t)k]];
    if (dk == 0.0) continue;
    if (k > 1) {
      double dp = d[(size_t)order[(size_t)k - 1]], rp = r[(size_t)order[(size_t)k - 1]];
      if (dk == dp || rk == rp) continue;
    }
    // Read back for the fit below, which works on the energies as written
    // (four decimals).
    FilePrintf(fp, "%-14.4lf %-14.4lf\n", dk, rk);
    written++;
  }
  if (!out.Commit()) {
    ShellMessage(L"Warning", L"CDErrorAnalysis()\n\nFAILED TO CREATE OUTPUT FILE [%ls] FOR WRITING!", Qor.CD_Out_TFlnm);
    return FALSE;
  }
  // A smaller written count replaces the pair count, and the user is told how many pairs survived.
  if (written < found) {
    ShellMessage(L"Info", L"COMBINATION DIFFERENCE ANALYSIS\n\nNON-DUPLICATES & NON-ZERO ENERGIES=[%ld] OUT OF CD MATCHES=[%lu]",
               (long)written, (unsigned long)found);
    Qor.CD_Match_ULns = (ULONG)written;
  }
  DebugArea(127, L"NUMBER OF COMBINATION DIFFERENCES FOUND=%ld", (long)written);

  double *mw = nullptr, *dev = nullptr;
  ULONG got_d = 0, got_r = 0;
  // Column 1 (D) and column 2 (R) are read back from the file, so the fit sees the four-decimal
  // values.
  BOOL ok = ManAsciiFileRead(Qor.CD_Out_TFlnm, 1, nullptr, nullptr, &mw, &got_d, FALSE) &&
            ManAsciiFileRead(Qor.CD_Out_TFlnm, 2, nullptr, nullptr, &dev, &got_r, FALSE);
  if (!ok) {
    DFree1Dim(&mw);
    DFree1Dim(&dev);
    ShellMessage(L"Warning", L"CDErrorAnalysis()\n\nFAILED TO OPEN/READ FILE [%ls]!", Qor.CD_Out_TFlnm);
    return FALSE;
  }
  // The published count becomes the number of rows actually read back.
  Qor.CD_Match_ULns = got_d;
  // Fits R against D into Qor.CD_Slp and Qor.CD_Intp. Both arrays are freed before the result is
  // checked, so both outcomes release them.
  ok = LsfLineFit((LONG)got_d, mw, dev, TRUE, FALSE, &Qor.CD_Slp, &Qor.CD_Intp, 1e10);
  DFree1Dim(&mw);
  DFree1Dim(&dev);
  if (!ok) {
    ShellMessage(L"Warning", L"CDErrorAnalysis()\n\nLSF ROUTINE FAILED FOR SLOPE DETERMINATION!\n\nABORTING");
    return FALSE;
  }
  return TRUE;
}
