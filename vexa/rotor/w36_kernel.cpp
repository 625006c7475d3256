// Hindered internal-rotor kernel (see w36_kernel.h).
#include "vexa/rotor/w36_kernel.h"

#include <cmath>
#include <limits>

#include "vexa/core/line_print.h"

namespace {

// Element (i, j), 1-based, of a matrix stored by column with leading
// dimension W36_LD.
inline double &At(double *m, LONG i, LONG j) { return m[(i - 1) + (size_t)(j - 1) * W36_LD]; }

// Relative precision of the QL iteration's small-element test.
constexpr double kMachep = 2e-11;

} // namespace

// Fills the leading nn x nn block column by column: diagonal k^2 + (v3 + v6)/2, first off-diagonal
// -v3/4, second off-diagonal -v6/4. Neighbouring indices differ in k by 3, the step that cos 3a
// couples. For nn = 40, n0 = 21, so k runs from -59 (i = 1) to 58 (i = 40) when isig is 1.
LONG matrix_(double *e, LONG *n, double *v3, double *v6, LONG *isig) {
  const LONG nn = *n, n0 = nn / 2 + 1;
  for (LONG j = 1; j <= nn; j++)
    for (LONG i = 1; i <= nn; i++) At(e, i, j) = 0.0;
  for (LONG i = 1; i <= nn; i++) {
    double k = 3.0 * (double)(i - n0) + (double)*isig;
    At(e, i, i) = k * k + 0.5 * (*v3 + *v6);
    if (i <= nn - 1) At(e, i, i + 1) = -0.25 * *v3;
    if (i <= nn - 2) At(e, i, i + 2) = -0.25 * *v6;
  }
  // Mirrors the upper bands into the lower triangle, which is the part tred2_vorn_ reads.
  for (LONG i = 2; i <= nn; i++) {
    At(e, i, i - 1) = At(e, i - 1, i);
    if (i >= 3) At(e, i, i - 2) = At(e, i - 2, i);
  }
  return 0;
}

// Reduces rows from the last up to the second, building each Householder vector in row i of z and
// then multiplying the reflections into z.
LONG tred2_vorn_(LONG * /*nm*/, LONG *n, double *a, double *d, double *e, double *z) {
  const LONG nn = *n;
  for (LONG i = 1; i <= nn; i++)
    for (LONG j = 1; j <= i; j++) At(z, i, j) = At(a, i, j);
  for (LONG i = nn; i >= 2; i--) {
    const LONG l = i - 1;
    double h = 0.0, scale = 0.0;
    if (l >= 2)
      for (LONG k = 1; k <= l; k++) scale += std::fabs(At(z, i, k));
    // A row with fewer than two elements left of the diagonal, or with all of them zero, needs no
    // reflection; d = 0 marks it, so the accumulation below skips it.
    if (l < 2 || scale == 0.0) {
      e[i - 1] = At(z, i, l);
      d[i - 1] = h;
      continue;
    }
    for (LONG k = 1; k <= l; k++) {
      At(z, i, k) /= scale;
      h += At(z, i, k) * At(z, i, k);
    }
    double f = At(z, i, l);
    // Taking g opposite in sign to f keeps f - g free of cancellation.
    double g = -std::copysign(std::sqrt(h), f);
    e[i - 1] = scale * g;
    h -= f * g;
    At(z, i, l) = f - g;
    f = 0.0;
    for (LONG j = 1; j <= l; j++) {
      At(z, j, i) = At(z, i, j) / h;
      g = 0.0;
      for (LONG k = 1; k <= j; k++) g += At(z, j, k) * At(z, i, k);
      for (LONG k = j + 1; k <= l; k++) g += At(z, k, j) * At(z, i, k);
      e[j - 1] = g / h;
      f += e[j - 1] * At(z, i, j);
    }
    const double hh = f / (h + h);
    for (LONG j = 1; j <= l; j++) {
      f = At(z, i, j);
      g = e[j - 1] - hh * f;
      e[j - 1] = g;
      for (LONG k = 1; k <= j; k++) At(z, j, k) -= f * e[k - 1] + g * At(z, i, k);
    }
    d[i - 1] = h;
  }
  d[0] = 0.0;
  e[0] = 0.0;
  for (LONG i = 1; i <= nn; i++) {
    const LONG l = i - 1;
    // Only rows that were reflected (d nonzero) add their transformation to z.
    if (d[i - 1] != 0.0)
      for (LONG j = 1; j <= l; j++) {
        double g = 0.0;
        for (LONG k = 1; k <= l; k++) g += At(z, i, k) * At(z, k, j);
        for (LONG k = 1; k <= l; k++) At(z, k, j) -= g * At(z, k, i);
      }
    d[i - 1] = At(z, i, i);
    At(z, i, i) = 1.0;
    for (LONG j = 1; j <= l; j++) {
      At(z, i, j) = 0.0;
      At(z, j, i) = 0.0;
    }
  }
  return 0;
}

LONG tql2_vorn_(LONG * /*nm*/, LONG *n, double *d, double *e, double *z, LONG *ierr) {
  const LONG nn = *n;
  *ierr = 0;
  if (nn == 1) return 0;
  // Moves the sub-diagonal one place down, so e[i-1] couples d[i-1] and d[i] and the last entry is
  // zero.
  for (LONG i = 2; i <= nn; i++) e[i - 2] = e[i - 1];
  double f = 0.0, b = 0.0;
  e[nn - 1] = 0.0;
  for (LONG l = 1; l <= nn; l++) {
    int j = 0;
    // b keeps the largest tolerance seen so far, so a sub-diagonal element counts as negligible
    // relative to the largest scale met, not only the current one.
    double h = kMachep * (std::fabs(d[l - 1]) + std::fabs(e[l - 1]));
    if (b < h) b = h;
    LONG m = l;
    for (; m <= nn; m++)
      if (std::fabs(e[m - 1]) <= b) break;
    if (m > nn) m = nn;  // e(n) is 0, so the search always stops by n
    if (m != l) {
      do {
        // Returns after 30 sweeps on eigenvalue l with ierr = l, leaving d unsorted.
        if (j == 30) {
          *ierr = l;
          return 0;
        }
        j++;
        const LONG l1 = l + 1;
        double g = d[l - 1];
        // The shift is taken from the leading 2 x 2 block.
        double p = (d[l1 - 1] - g) / (2.0 * e[l - 1]);
        double r = std::sqrt(p * p + 1.0);
        d[l - 1] = e[l - 1] / (p + std::copysign(r, p));
        h = g - d[l - 1];
        for (LONG i = l1; i <= nn; i++) d[i - 1] -= h;
        f += h;
        p = d[m - 1];
        double c = 1.0, s = 0.0;
        for (LONG i = m - 1; i >= l; i--) {
          g = c * e[i - 1];
          h = c * p;
          // Divides by the larger of p and e so the ratio stays at most 1 in magnitude and c*c + 1
          // cannot overflow.
          if (std::fabs(p) >= std::fabs(e[i - 1])) {
            c = e[i - 1] / p;
            r = std::sqrt(c * c + 1.0);
            e[i] = s * p * r;
            s = c / r;
            c = 1.0 / r;
          } else {
            c = p / e[i - 1];
            r = std::sqrt(c * c + 1.0);
            e[i] = s * e[i - 1] * r;
            s = 1.0 / r;
            c *= s;
          }
          p = c * d[i - 1] - s * g;
          d[i] = h + s * (c * g + s * d[i - 1]);
          // Applies the same plane rotation to columns i and i+1 of z, so the eigenvectors follow
          // the eigenvalues.
          for (LONG k = 1; k <= nn; k++) {
            h = At(z, k, i + 1);
            At(z, k, i + 1) = s * At(z, k, i) + c * h;
            At(z, k, i) = c * At(z, k, i) - s * h;
          }
        }
        e[l - 1] = s * p;
        d[l - 1] = c * p;
      } while (std::fabs(e[l - 1]) > b);
    }
    // Restores the shifts accumulated in f.
    d[l - 1] += f;
  }
  // Sorts the eigenvalues ascending with a selection sort and swaps the eigenvector columns with
  // them.
  for (LONG ii = 2; ii <= nn; ii++) {
    const LONG i = ii - 1;
    LONG k = i;
    double p = d[i - 1];
    for (LONG j = ii; j <= nn; j++)
      if (d[j - 1] < p) {
        k = j;
        p = d[j - 1];
      }
    if (k == i) continue;
    d[k - 1] = d[i - 1];
    d[i - 1] = p;
    for (LONG j = 1; j <= nn; j++) {
      double t = At(z, j, i);
      At(z, j, i) = At(z, j, k);
      At(z, j, k) = t;
    }
  }
  return 0;
}

LONG di_(LONG *nm, LONG *n, double *a, double *w, double *fv1, double *z) {
  LONG ierr = 0;
  tred2_vorn_(nm, n, a, w, fv1, z);
  tql2_vorn_(nm, n, w, fv1, z, &ierr);
  return ierr;
}

namespace {

// Sum over j >= 2 of 4 s_j^2 / (d(1) - d(j)), s_j = sum_i k_i z(i,1) z(i,j).
double SecondOrder(double *z, const double *d, LONG n, LONG sigma) {
  // Column 1 of z is the lowest level. The denominators are negative when the levels are ascending
  // and distinct, so the sum is at most zero.
  const LONG n0 = n / 2 + 1;
  double sum = 0.0;
  for (LONG j = 2; j <= n; j++) {
    double s = 0.0;
    for (LONG i = 1; i <= n; i++) s += (3.0 * (double)(i - n0) + (double)sigma) * At(z, i, 1) * At(z, i, j);
    sum += 4.0 * s * s / (d[0] - d[j - 1]);
  }
  return 1.0 + sum;
}

} // namespace

// Both blocks are diagonalized on stack arrays. Their lowest eigenvectors give the coefficients.
LONG w36_(double *s3, double *s6, double *w1, double *wa2, double *we2, double * /*pp1e*/, double * /*pp2e*/,
          double * /*pp3e*/, FILE *out_fp) {
  double v3 = 2.25 * *s3, v6 = 2.25 * *s6;
  static_assert(W36_NA <= W36_LD && W36_NE <= W36_LD, "blocks fit the fixed leading dimension");
  double e[W36_LD * W36_LD], z0[W36_LD * W36_LD], z1[W36_LD * W36_LD];
  double d0[W36_LD], d1[W36_LD], wk[W36_LD];
  LONG nm = W36_LD, na = W36_NA, ne = W36_NE, sig0 = 0, sig1 = 1, ierr0 = 0, ierr1 = 0;
  // The matrix e can be rebuilt for the E block because tred2_vorn_ has already copied the A block
  // into z0.
  matrix_(e, &na, &v3, &v6, &sig0);
  tred2_vorn_(&nm, &na, e, d0, wk, z0);
  tql2_vorn_(&nm, &na, d0, wk, z0, &ierr0);
  matrix_(e, &ne, &v3, &v6, &sig1);
  tred2_vorn_(&nm, &ne, e, d1, wk, z1);
  tql2_vorn_(&nm, &ne, d1, wk, z1, &ierr1);
  // A failure in either block makes all three outputs NaN.
  if (ierr0 != 0 || ierr1 != 0) {
    *w1 = *wa2 = *we2 = std::numeric_limits<double>::quiet_NaN();
    return 0;
  }
  if (out_fp) {
    // Only 40 values are printed per block, so the 41st A level is not listed.
    for (long i = 0; i < 40; i++) FilePrintf(out_fp, "A[%ld]=%lf\n", i, d0[i]);
    for (long i = 0; i < 40; i++) FilePrintf(out_fp, "E[%ld]=%lf\n", i, d1[i]);
  }
  // n0 is 21 for the 40-level E block. The sum is the weighted mean of k over the lowest E
  // eigenvector, and W(1) is minus twice it.
  const LONG n0 = W36_NE / 2 + 1;
  double sum = 0.0;
  for (LONG i = 1; i <= W36_NE; i++) {
    double c = At(z1, i, 1);
    // Components of magnitude 1e-70 or less are left out of the sum.
    if (std::fabs(c) <= 1e-70) continue;
    sum += (3.0 * (double)(i - n0) + 1.0) * c * c;
  }
  *w1 = -2.0 * sum;
  *wa2 = SecondOrder(z0, d0, W36_NA, 0);
  *we2 = SecondOrder(z1, d1, W36_NE, 1);
  return 1;
}
