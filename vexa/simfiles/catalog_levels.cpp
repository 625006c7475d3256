// The unit of a catalog set's level energies, told by its lines: pairs of
// lines that share a level, and the upper minus lower energy of one-state sets.
#include "vexa/simfiles/catalog_levels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A catalog's lower state energies have four decimals in cm-1: two of them
// differ from the exact difference by up to 1e-4 cm-1 (3 MHz). A frequency
// of 50 MHz or more keeps the two units apart by far more than that.
const double kCmTolerance = 2.05e-4;
const double kMHzTolerance = kCmTolerance * CATALOG_MHZ_PER_CM;
const double kLeastFrequency = 50.0;

// A level: J, Ka, Kc and the bits of F (0 where the set has no F numbers).
struct LevelKey {
  short q[3];
  uint32_t f;
  bool operator<(const LevelKey &o) const {
    for (int k = 0; k < 3; k++)
      if (q[k] != o.q[k]) return q[k] < o.q[k];
    return f < o.f;
  }
  bool operator==(const LevelKey &o) const { return q[0] == o.q[0] && q[1] == o.q[1] && q[2] == o.q[2] && f == o.f; }
};

// The upper (st 0) or lower (st 1) level of line i.
LevelKey LevelOf(const SIMDEF *sp, short s, LONG i, int st) {
  LevelKey k{};
  const short *q = sp->FI_Jkk_Lbl[s] + 6 * (size_t)i + 3 * st;
  for (int j = 0; j < 3; j++) k.q[j] = q[j];
  if (sp->FI_FM_Stat[s] && sp->FI_FM_Lbl[s] != nullptr) k.f = std::bit_cast<uint32_t>(sp->FI_FM_Lbl[s][2 * (size_t)i + st]);
  return k;
}

// The level energy of state st of line i, or FALSE when the set has none.
bool EnergyOf(const SIMDEF *sp, short s, int st, LONG i, double *e) {
  const double *v = sp->FI_HamErg_Vector[s][st];
  const LONG *idx = sp->FI_Erg_Idx[s][st];
  if (v == nullptr || idx == nullptr) return false;
  const LONG k = idx[i];
  if (k < 0 || k >= sp->FI_Erg_Sz[s]) return false;
  *e = v[k];
  return true;
}

// The unit that nearly every voting line names: one unit with no vote for
// the other, or with ten times as many (a pair of levels of two vibrational
// states that bear the same labels can vote by chance).
CatalogLevelUnit Verdict(long mhz, long cm) {
  if (mhz > 0 && mhz >= 10 * cm) return CATALOG_UNIT_MHZ;
  if (cm > 0 && cm >= 10 * mhz) return CATALOG_UNIT_CM;
  return CATALOG_UNIT_UNKNOWN;
}

bool Usable(const SIMDEF *sp, short s) {
  return sp->FI_Lines[s] > 0 && sp->FI_Sim_Erg[s] != nullptr && sp->FI_Jkk_Lbl[s] != nullptr &&
         sp->FI_HamErg_Vector[s][0] != nullptr && sp->FI_Erg_Idx[s][0] != nullptr;
}

}  // namespace

CatalogLevelUnit CatalogLowerUnit(const SIMDEF *sp, short s) {
  if (!Usable(sp, s)) return CATALOG_UNIT_UNKNOWN;
  const LONG n = sp->FI_Lines[s];
  struct Lower {
    LevelKey key;
    double e;
  };
  std::vector<Lower> lower;
  lower.reserve((size_t)n);
  for (LONG i = 0; i < n; i++) {
    double e;
    if (EnergyOf(sp, s, 0, i, &e)) lower.push_back({LevelOf(sp, s, i, 1), e});
  }
  std::stable_sort(lower.begin(), lower.end(), [](const Lower &a, const Lower &b) { return a.key < b.key; });
  long mhz = 0, cm = 0;
  for (LONG i = 0; i < n; i++) {
    const double nu = sp->FI_Sim_Erg[s][i];
    double e;
    if (!(nu >= kLeastFrequency) || !EnergyOf(sp, s, 0, i, &e)) continue;
    const LevelKey up = LevelOf(sp, s, i, 0);
    auto at = std::lower_bound(lower.begin(), lower.end(), up, [](const Lower &a, const LevelKey &k) { return a.key < k; });
    if (at == lower.end() || !(at->key == up)) continue;
    // The upper level of line i is the lower level of another line.
    const double step = at->e - e;
    if (std::fabs(step - nu) <= kMHzTolerance + 1e-7 * nu) mhz++;
    else if (std::fabs(step - nu / CATALOG_MHZ_PER_CM) <= kCmTolerance + 1e-7 * nu / CATALOG_MHZ_PER_CM) cm++;
  }
  return Verdict(mhz, cm);
}

CatalogLevelUnit CatalogStepUnit(const SIMDEF *sp, short s) {
  if (!Usable(sp, s) || sp->FI_HamErg_Vector[s][1] == nullptr || sp->FI_Erg_Idx[s][1] == nullptr)
    return CATALOG_UNIT_UNKNOWN;
  long mhz = 0, cm = 0;
  for (LONG i = 0; i < sp->FI_Lines[s]; i++) {
    const double nu = sp->FI_Sim_Erg[s][i];
    double lo, up;
    if (!(nu > 0.0) || !EnergyOf(sp, s, 0, i, &lo) || !EnergyOf(sp, s, 1, i, &up)) continue;
    // The import stored the upper energy as the lower one plus the
    // frequency: the difference is the frequency to the rounding of the sum.
    const double tol = 1e-9 * (std::fabs(lo) + std::fabs(up) + nu);
    if (std::fabs(up - lo - nu) <= tol) mhz++;
    else if (std::fabs(up - lo - nu / CATALOG_MHZ_PER_CM) <= tol) cm++;
  }
  return Verdict(mhz, cm);
}

BOOL CatalogLowerEnergiesZero(const SIMDEF *sp, short s) {
  if (!Usable(sp, s)) return TRUE;
  for (LONG i = 0; i < sp->FI_Lines[s]; i++) {
    double e;
    if (EnergyOf(sp, s, 0, i, &e) && e != 0.0) return FALSE;
  }
  return TRUE;
}
