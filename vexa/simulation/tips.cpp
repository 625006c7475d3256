// TIPS partition sums of the HITRAN molecules 1 to 25: the per-molecule
// routines over the generated constant tables, the range rule and the
// Lagrange interpolation of the published TIPS code (three points at the ends
// of the grid, four inside).
#include "vexa/simulation/tips.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "vexa/core/report.h"
#include "vexa/records/sim.h"
#include "vexa/simulation/tips_tables.h"

namespace {

// The text of each molecule's range warning between "HITRAN " and "TIPS".
const TCHAR *const kLabel[TIPS_MOLECULES] = {
    L"[H2O] ",  L"[CO2] ", L"[O3]  ", L"[N2O] ",  L"[CO]  ",  L"[CH4] ", L"[O2] ",  L"[NO] ",   L"[SO2] ",
    L"[NO2] ",  L"[NH3] ", L"[HNO3] ", L"[OH] ",  L"[HF] ",   L"[HCl] ", L"[HBr] ", L"[HI] ",   L"[ClO] ",
    L"[OCS] ",  L"[H2CO] ", L"[HOCl] ", L"[N2] ", L"[HCN] ",  L"[CH3Cl] ", L"[H2O2] "};

BOOL InRange(double t) { return t >= TIPS_TEMP_LO && t <= TIPS_TEMP_HI; }

// Q of row iso of molecule m (1-based) at t, no range rule.
double Interpolate(const TIPSTABLE &tab, short iso, double t) {
  double q = 0.0;
  HTAtoB(t, &q, Tdat, tab.q[iso - 1], TIPS_GRID_PTS);
  return q;
}

// The routine of molecule m (1-based); warn: show the range warning.
BOOL MoleculeQ(short m, double t, short iso, double *qt, BOOL warn) {
  const TIPSTABLE &tab = TipsTables[m - 1];
  if (iso < 1 || iso > tab.rows) return FALSE;
  if (!InRange(t)) {
    if (warn)
      ShellMessage(L"Warning",
                   L"HITRAN %lsTIPS\n\nTEMPERATURE=[%lf] OUTSIDE OF RANGE [70] TO [3000] K\n\nQt SET TO 296 K FOR "
                   L"UNITY SCALAR",
                   kLabel[m - 1], t);
    *qt = Interpolate(tab, iso, TIPS_TEMP_REF);
    return TRUE;
  }
  *qt = Interpolate(tab, iso, t);
  return TRUE;
}

BOOL (*const kRoutine[TIPS_MOLECULES])(double, short, double *) = {
    HT_QT_H2O,  HT_QT_CO2, HT_QT_O3,   HT_QT_N2O, HT_QT_CO,  HT_QT_CH4, HT_QT_O2,   HT_QT_NO,  HT_QT_SO2,
    HT_QT_NO2,  HT_QT_NH3, HT_QT_HNO3, HT_QT_OH,  HT_QT_HF,  HT_QT_HCl, HT_QT_HBr,  HT_QT_HI,  HT_QT_ClO,
    HT_QT_OCS,  HT_QT_H2CO, HT_QT_HOCl, HT_QT_N2, HT_QT_HCN, HT_QT_CH3Cl, HT_QT_H2O2};

// The temperature each set was last warned about (NaN: none since its last
// temperature inside the range).
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
std::atomic<double> warned_temp[SIM_SETS] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};

}  // namespace

BOOL HTAtoB(double aaa, double *bbb, const double *AA, const double *BB, LONG npt) {
  // Position p (1-based) is element p - 1.
  auto a = [AA](LONG p) { return AA[p - 1]; };
  auto diff = [&a](LONG p, LONG q) {
    double d = a(p) - a(q);
    return d == 0.0 ? 0.0001 : d;
  };
  // Lagrange polynomial through the n positions p.
  auto lagrange = [&](const LONG *p, int n) {
    double sum = 0.0;
    for (int m = 0; m < n; m++) {
      double w = BB[p[m] - 1];
      for (int k = 0; k < n; k++)
        if (k != m) w *= (aaa - a(p[k])) / diff(p[m], p[k]);
      sum += w;
    }
    return sum;
  };
  LONG i = 2;
  while (i <= npt && !(aaa <= a(i))) i++;
  if (i > npt) return TRUE;  // above every abscissa: unchanged
  if (i < 3 || i == npt) {
    const LONG j = i < 3 ? 3 : npt;
    const LONG p[3] = {j - 2, j - 1, j};
    *bbb = lagrange(p, 3);
  } else {
    const LONG p[4] = {i - 2, i - 1, i, i + 1};
    *bbb = lagrange(p, 4);
  }
  return TRUE;
}

BOOL HTTipFunc(short molecule_no, double Temp, short ISO, double *QT) {
  if (molecule_no < 1 || molecule_no > TIPS_MOLECULES) return FALSE;
  return kRoutine[molecule_no - 1](Temp, ISO, QT);
}

BOOL HTTipFuncSet(short sim_set, short molecule_no, double Temp, short ISO, double *QT) {
  if (sim_set < 0 || sim_set >= SIM_SETS) return HTTipFunc(molecule_no, Temp, ISO, QT);
  if (molecule_no < 1 || molecule_no > TIPS_MOLECULES) return FALSE;
  BOOL warn = FALSE;
  if (InRange(Temp)) {
    warned_temp[sim_set].store(kNone);
  } else {
    // Exactly one caller claims the warning for a new temperature.
    double last = warned_temp[sim_set].load();
    while (!(last == Temp) && !warn) warn = warned_temp[sim_set].compare_exchange_weak(last, Temp);
  }
  return MoleculeQ(molecule_no, Temp, ISO, QT, warn);
}

BOOL HT_QT_H2O(double Temp, short ISO, double *QT) { return MoleculeQ(1, Temp, ISO, QT, TRUE); }
BOOL HT_QT_CO2(double Temp, short ISO, double *QT) { return MoleculeQ(2, Temp, ISO, QT, TRUE); }
BOOL HT_QT_O3(double Temp, short ISO, double *QT) { return MoleculeQ(3, Temp, ISO, QT, TRUE); }
BOOL HT_QT_N2O(double Temp, short ISO, double *QT) { return MoleculeQ(4, Temp, ISO, QT, TRUE); }
BOOL HT_QT_CO(double Temp, short ISO, double *QT) { return MoleculeQ(5, Temp, ISO, QT, TRUE); }
BOOL HT_QT_CH4(double Temp, short ISO, double *QT) { return MoleculeQ(6, Temp, ISO, QT, TRUE); }
BOOL HT_QT_O2(double Temp, short ISO, double *QT) { return MoleculeQ(7, Temp, ISO, QT, TRUE); }
BOOL HT_QT_NO(double Temp, short ISO, double *QT) { return MoleculeQ(8, Temp, ISO, QT, TRUE); }
BOOL HT_QT_SO2(double Temp, short ISO, double *QT) { return MoleculeQ(9, Temp, ISO, QT, TRUE); }
BOOL HT_QT_NO2(double Temp, short ISO, double *QT) { return MoleculeQ(10, Temp, ISO, QT, TRUE); }
BOOL HT_QT_NH3(double Temp, short ISO, double *QT) { return MoleculeQ(11, Temp, ISO, QT, TRUE); }
BOOL HT_QT_HNO3(double Temp, short ISO, double *QT) { return MoleculeQ(12, Temp, ISO, QT, TRUE); }
BOOL HT_QT_OH(double Temp, short ISO, double *QT) { return MoleculeQ(13, Temp, ISO, QT, TRUE); }
BOOL HT_QT_HF(double Temp, short ISO, double *QT) { return MoleculeQ(14, Temp, ISO, QT, TRUE); }
BOOL HT_QT_HCl(double Temp, short ISO, double *QT) { return MoleculeQ(15, Temp, ISO, QT, TRUE); }
BOOL HT_QT_HBr(double Temp, short ISO, double *QT) { return MoleculeQ(16, Temp, ISO, QT, TRUE); }
BOOL HT_QT_HI(double Temp, short ISO, double *QT) { return MoleculeQ(17, Temp, ISO, QT, TRUE); }
BOOL HT_QT_ClO(double Temp, short ISO, double *QT) { return MoleculeQ(18, Temp, ISO, QT, TRUE); }
BOOL HT_QT_OCS(double Temp, short ISO, double *QT) { return MoleculeQ(19, Temp, ISO, QT, TRUE); }
BOOL HT_QT_H2CO(double Temp, short ISO, double *QT) { return MoleculeQ(20, Temp, ISO, QT, TRUE); }
BOOL HT_QT_HOCl(double Temp, short ISO, double *QT) { return MoleculeQ(21, Temp, ISO, QT, TRUE); }
BOOL HT_QT_N2(double Temp, short ISO, double *QT) { return MoleculeQ(22, Temp, ISO, QT, TRUE); }
BOOL HT_QT_HCN(double Temp, short ISO, double *QT) { return MoleculeQ(23, Temp, ISO, QT, TRUE); }
BOOL HT_QT_CH3Cl(double Temp, short ISO, double *QT) { return MoleculeQ(24, Temp, ISO, QT, TRUE); }
BOOL HT_QT_H2O2(double Temp, short ISO, double *QT) { return MoleculeQ(25, Temp, ISO, QT, TRUE); }
