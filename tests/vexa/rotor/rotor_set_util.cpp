/*
 * Builds and empties simulation sets in the global Sim record. RotorMakeDevSet empties the set
 * through RotorFreeSet, flags the given (state, constant) pairs and fills the frequency and
 * derivative tables. RotorDevFrq rebuilds line i from the same derivative values and the set's
 * current constants.
 */
#include "rotor_set_util.h"

#include <cstring>
#include <cwchar>

#include "vexa/core/typed_arrays.h"
#include "vexa/simfiles/sim_lines.h"

// After SimFIFreeVXS, counts, flags and constants are zeroed here too, so a reused set keeps no
// old line count or flag.
void RotorFreeSet(short s) {
  SimFIFreeVXS(s, &Sim, FALSE);
  Sim.FI_Lines[s] = 0;
  Sim.FI_Dvs_No[0][s] = Sim.FI_Dvs_No[1][s] = 0;
  std::memset(Sim.FI_DevStat[s], 0, sizeof Sim.FI_DevStat[s]);
  std::memset(Sim.FI_Prm[s], 0, sizeof Sim.FI_Prm[s]);
  Sim.Dvs_Stat[s] = 0;
  Sim.OneState_Stat[s] = 0;
  wcscpy(Sim.Dsp_TFlnm[s], L"NoName");
}

// Example: n=2, flagged {(0,3),(1,5)} gives frequencies {1000, 1001} and derivatives row by line:
// {0.001, 0.002}, {0.002, 0.004}.
void RotorMakeDevSet(short s, LONG n, const std::vector<std::pair<int, int>> &flagged, const wchar_t *name) {
  RotorFreeSet(s);
  wcscpy(Sim.Dsp_TFlnm[s], name);
  Sim.FI_Lines[s] = n;
  Sim.Dvs_Stat[s] = 1;
  for (auto [st, k] : flagged) {
    Sim.FI_DevStat[s][st][k] = 1;
    Sim.FI_Dvs_No[st][s]++;
  }
  const LONG cols = (LONG)flagged.size();
  DAlloc1Dim(&Sim.FI_Sim_Erg[s], n);
  // With nothing flagged the derivative table still gets n entries, never zero.
  DAlloc1Dim(&Sim.FI_Dev[s], n * (cols > 0 ? cols : 1));
  for (LONG i = 0; i < n; i++) {
    Sim.FI_Sim_Erg[s][i] = 1000.0 + i;
    for (LONG c = 0; c < cols; c++) Sim.FI_Dev[s][i * cols + c] = (i + 1) * 1e-3 * (c + 1);
  }
}

double RotorDevFrq(short s, LONG i, const std::vector<std::pair<int, int>> &flagged) {
  // Derivative columns follow state, then constant order, as SimFIDevRun reads them.
  std::vector<std::pair<int, int>> order;
  for (int st = 0; st < 2; st++)
    for (int k = 0; k < 22; k++)
      for (auto f : flagged)
        if (f.first == st && f.second == k) order.push_back(f);
  // Example: i=1 and one flagged constant of 2 give origin + 2 x 0.002 = origin + 0.004.
  double f = Sim.FI_Prm[s][1][22];
  for (size_t c = 0; c < order.size(); c++) f += Sim.FI_Prm[s][order[c].first][order[c].second] * (i + 1) * 1e-3 * (c + 1);
  return f;
}
