// kiv's surface scan: the mismatch Z = sqrt(chi-square) of the rotational
// constants and rotor angles over a grid of the scanned parameters' values,
// one line per grid point in "kiv.out", and the grid point of least Z.
#include "kiv/kiv.h"
#include "kiv/text.h"
#include "vexa/core/line_print.h"

#include <cmath>

namespace {

// Weighted square of the misfit of observable i, 0 when it is not observed.
double Misfit2(const KIVRUN *run, const double *vals, int i)
{
  if (i >= run->nobs) return 0.0;
  double d = (run->obs[i] - vals[i]) / run->sig[i];
  return d * d;
}

// Evaluates the geometry of the current values, writes its line and keeps
// the best point.
bool GridPoint(KIVRUN *run)
{
  double vals[KIV_MAX_OBS] = {};
  if (!KivEvaluate(run, run->prm, -1, 0.0, vals)) return false;
  for (long p = 0; p < run->nprm; p++) FilePrintf(run->out, "%8.1lf ", run->prm[p]);
  double crc = 0, cang = 0;
  for (int i = 0; i < 3; i++) crc += Misfit2(run, vals, i);
  for (int r = 0; r < KIV_MAX_ROTORS; r++)
    if (run->rotor_atoms[r] > 0)
      for (int k = 0; k < 3; k++) cang += Misfit2(run, vals, 3 * (r + 1) + k);
  double z = std::sqrt(crc + cang);
  FilePrintf(run->out, "%10.2lf\n", z);
  run->grid_count++;
  if (z < run->best_z) {
    run->best_z = z;
    run->best_count = run->grid_count;
    run->best_rc = std::sqrt(std::fabs(crc));
    run->best_ang = std::sqrt(std::fabs(cang));
  }
  return true;
}

} // namespace

int ScanRun(KIVRUN *run, long d)
{
  long p = run->scan_list[d];
  for (long i = 0; i < run->scan_pts[p]; i++) {
    // From the start by whole steps, so that no rounding piles up along the grid.
    run->prm[p] = run->scan_beg[p] + (double)i * run->scan_stp[p];
    if (d == run->nscan - 1 ? !GridPoint(run) : !ScanRun(run, d + 1)) return 0;
  }
  return 1;
}

int KivScan(KIVRUN *run)
{
  long total = 1;
  run->nscan = 0;
  for (long p = 0; p < run->nprm; p++) {
    if (run->vary[p] >= 0) continue;
    run->scan_list[run->nscan] = p;
    run->scan_stp[p] = run->scan_pts[p] > 1 ? (run->scan_end[p] - run->scan_beg[p]) / (double)(run->scan_pts[p] - 1) : 0.0;
    run->prm[p] = run->scan_beg[p];
    FilePrintf(run->out, "%8s ", run->prm_name[p]);
    printf("VAR=%s STPS=%ld CNT=%ld LIST=%ld\n", run->prm_name[p], run->scan_pts[p], run->nscan, p);
    total *= run->scan_pts[p];
    run->nscan++;
  }
  FilePrintf(run->out, "  Z=SQRT(CHI^2)\n");
  printf("\nSURFACE SCAN WITH Z=SQRT(CHI^2)\nSCANNED DIMS=[%ld] TOTAL CALCS=[%ld]\n", run->nscan, total);
  run->grid_count = 0;
  run->best_count = 0;
  run->best_z = 1e20;
  run->best_rc = run->best_ang = 0;
  if (!ScanRun(run, 0)) {
    fflush(run->out);
    if (!run->fatal) KivError("SURFACE SCAN ABORTED AT GRID POINT [%ld]\n", run->grid_count + 1);
    return 0;
  }
  KivPrintBoth(run->out, "GLOBAL MIN\nLINE   =%16ld\nCHI^2  =%16.6lf\nSQRT   =%16.6lf\nRotCon =%16.6lf\nAng    =%16.6lf\n",
               run->best_count, run->best_z * run->best_z, run->best_z, run->best_rc, run->best_ang);
  return 1;
}
