// Derivative re-simulation of a set's line frequencies.
#include "vexa/simfiles/sim_devrun.h"

#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/sim_text.h"

// Energy of one debye in a field of 1 V/cm, in MHz.
static const double kDebyeField = 0.50341125;

BOOL SimFIDevRun(short s, SIMDEF *sp) {
  LONG dvs0 = sp->FI_Dvs_No[0][s], dvs1 = sp->FI_Dvs_No[1][s];
  if (dvs0 + dvs1 == 0) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nNUMBER OF DERIVATIVES ZERO\n\nABORTING", SimLbl(s), SimName(s));
    return FALSE;
  }
  double value[2 * 22];
  LONG count[2] = {0, 0}, nv = 0;
  for (int st = 0; st < 2; st++)
    for (int k = 0; k < 22; k++) {
      if (!sp->FI_DevStat[s][st][k]) continue;
      double v = sp->FI_Prm[s][st][k];
      if (sp->DM_Global_Stat[s] && k >= 6 && k <= 8) v *= kDebyeField * sp->DM_Field[s];
      value[nv++] = v;
      count[st]++;
    }
  BOOL one = sp->OneState_Stat[s];
  LONG n = one ? 2 * dvs0 : dvs0 + dvs1;
  // The derivatives must belong to the flagged constants, or the sums mean nothing.
  if (!sp->FI_Dev[s] || count[0] != dvs0 || (!one && count[1] != dvs1)) {
    ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nNUMBER OF DERIVATIVES INCORRECT\n\nABORTING", SimLbl(s), SimName(s));
    return FALSE;
  }
  double origin = sp->FI_Prm[s][1][22];
  for (LONG i = 0; i < sp->FI_Lines[s]; i++) {
    const double *dev = sp->FI_Dev[s] + (size_t)i * n;
    double f = origin;
    if (one)
      for (LONG k = 0; k < dvs0; k++) f += value[k] * (dev[k] + dev[dvs0 + k]);
    else
      for (LONG k = 0; k < n; k++) f += value[k] * dev[k];
    sp->FI_Sim_Erg[s][i] = f;
  }
  return SimFISort(s, sp);
}
