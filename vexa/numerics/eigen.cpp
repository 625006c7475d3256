// Symmetric eigenvalue routines: Householder tridiagonalisation and the QL method
// with shifts, column-major by-address form and row-pointer form.
#include "vexa/numerics/eigen.h"

#include <cmath>

#include "vexa/numerics/report.h"

// |a| with the sign of b (b = 0 counts as positive).
static inline double SignOf(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Copies the lower triangle of a into z and works only in z, so a is read and not written unless
// it is z. Row i is handled from n down to 2: a reflection zeroes Z(i, 1..i-2), scaled by the
// row's absolute sum. Afterwards the stored reflections are multiplied out into the
// transformation.
int tred2_(integer *nm, integer *n, doublereal *a, doublereal *d__, doublereal *e, doublereal *z__)
{
  const integer ld = *nm;
  const integer nn = *n;
  // 1-based accessors on the column-major storage.
#define A(i, j) a[((i)-1) + (size_t)((j)-1) * ld]
#define Z(i, j) z__[((i)-1) + (size_t)((j)-1) * ld]
#define D(i) d__[(i)-1]
#define E(i) e[(i)-1]
  // Only the lower triangle, diagonal included, is copied; the upper part of z is built by the
  // reduction.
  for (integer i = 1; i <= nn; i++)
    for (integer j = 1; j <= i; j++) Z(i, j) = A(i, j);

  if (nn != 1) {
    for (integer i = nn; i >= 2; i--) {
      integer l = i - 1;
      double h = 0.0;
      double scale = 0.0;
      for (integer k = 1; k <= l; k++) scale += std::fabs(Z(i, k));
      // For l < 2 the row has a single off-diagonal element and is already tridiagonal. A row of
      // zeros also needs no reflection. In both cases h stays 0.
      if (l < 2 || scale == 0.0) {
        E(i) = Z(i, l);
      } else {
        for (integer k = 1; k <= l; k++) {
          Z(i, k) /= scale;
          h += Z(i, k) * Z(i, k);
        }
        double f = Z(i, l);
        // g takes the sign opposite to f, so f - g adds two magnitudes instead of cancelling.
        double g = -SignOf(std::sqrt(h), f);
        E(i) = scale * g;
        h -= f * g;
        Z(i, l) = f - g;
        f = 0.0;
        for (integer j = 1; j <= l; j++) {
          Z(j, i) = Z(i, j) / h;
          g = 0.0;
          for (integer k = 1; k <= j; k++) g += Z(j, k) * Z(i, k);
          for (integer k = j + 1; k <= l; k++) g += Z(k, j) * Z(i, k);
          E(j) = g / h;
          f += E(j) * Z(i, j);
        }
        // hh enters the rank-two update below, which keeps the reduced leading block symmetric
        // while only its lower triangle is updated.
        double hh = f / (h + h);
        for (integer j = 1; j <= l; j++) {
          f = Z(i, j);
          g = E(j) - hh * f;
          E(j) = g;
          for (integer k = 1; k <= j; k++) Z(j, k) -= f * E(k) + g * Z(i, k);
        }
      }
      // D(i) holds h for now. A non-zero value tells the accumulation below that row i carries a
      // reflection.
      D(i) = h;
    }
  }

  D(1) = 0.0;
  E(1) = 0.0;
  // Accumulate the transformation.
  for (integer i = 1; i <= nn; i++) {
    integer l = i - 1;
    if (D(i) != 0.0) {
      for (integer j = 1; j <= l; j++) {
        double g = 0.0;
        for (integer k = 1; k <= l; k++) g += Z(i, k) * Z(k, j);
        for (integer k = 1; k <= l; k++) Z(k, j) -= g * Z(k, i);
      }
    }
    D(i) = Z(i, i);
    Z(i, i) = 1.0;
    for (integer j = 1; j <= l; j++) {
      Z(i, j) = 0.0;
      Z(j, i) = 0.0;
    }
  }
  return 0;
}

// A 1x1 matrix returns at once with ierr 0: its eigenvalue is D(1) and its vector is the unit
// column that tred2_ left.
int imtql2_(integer *nm, integer *n, doublereal *d__, doublereal *e, doublereal *z__, integer *ierr)
{
  const integer ld = *nm;
  const integer nn = *n;
  // Fixed relative precision of the convergence test.
  const double prec = 2.0e-11;
  *ierr = 0;
  if (nn == 1) return 0;

  // Shifts the sub-diagonal down so that E(i) couples i and i+1. E(nn) = 0 stops the split scan at
  // the last row.
  for (integer i = 2; i <= nn; i++) E(i - 1) = E(i);
  E(nn) = 0.0;
  double f = 0.0;
  double b = 0.0;

  for (integer l = 1; l <= nn; l++) {
    integer j = 0;
    // b is the largest prec*(|D|+|E|) seen so far and never shrinks. An E(m) at or below it counts
    // as zero and splits the matrix at m.
    double h = prec * (std::fabs(D(l)) + std::fabs(E(l)));
    if (b < h) b = h;
    integer m = l;
    while (m <= nn && std::fabs(E(m)) > b) m++;
    if (m > nn) m = nn;
    if (m != l) {
      do {
        // After 30 sweeps for eigenvalue l, it gives up with ierr = l. The eigenvalues are then
        // left unsorted.
        if (j == 30) {
          *ierr = l;
          return 0;
        }
        j++;
        integer l1 = l + 1;
        double g = D(l);
        // The shift comes from the leading 2x2 block. It is taken off D(l+1..nn), and D(l) is set
        // directly; f sums the shifts, and D(l) += f below adds them back once l has converged.
        double p = (D(l1) - g) / (2.0 * E(l));
        double r = std::sqrt(p * p + 1.0);
        D(l) = E(l) / (p + SignOf(r, p));
        h = g - D(l);
        for (integer i = l1; i <= nn; i++) D(i) -= h;
        f += h;

        // QL sweep from m-1 up to l.
        p = D(m);
        double c = 1.0;
        double s = 0.0;
        // Each step is a plane rotation on rows i and i+1. The branch divides by the larger of
        // |E(i)| and |p|, so the ratio is at most 1 and c, s come without overflow. The same
        // rotation is applied to columns i and i+1 of Z.
        for (integer i = m - 1; i >= l; i--) {
          g = c * E(i);
          h = c * p;
          if (std::fabs(E(i)) <= std::fabs(p)) {
            c = E(i) / p;
            r = std::sqrt(c * c + 1.0);
            E(i + 1) = s * p * r;
            s = c / r;
            c = 1.0 / r;
          } else {
            c = p / E(i);
            r = std::sqrt(c * c + 1.0);
            E(i + 1) = s * E(i) * r;
            s = 1.0 / r;
            c *= s;
          }
          p = c * D(i) - s * g;
          D(i + 1) = h + s * (c * g + s * D(i));
          for (integer k = 1; k <= nn; k++) {
            double t = Z(k, i + 1);
            Z(k, i + 1) = s * Z(k, i) + c * t;
            Z(k, i) = c * Z(k, i) - s * t;
          }
        }
        E(l) = s * p;
        D(l) = c * p;
      } while (std::fabs(E(l)) > b);
    }
    D(l) += f;
  }

  // Selection sort of the eigenvalues, carrying the vectors along.
  for (integer i = 1; i < nn; i++) {
    integer k = i;
    double p = D(i);
    for (integer jj = i + 1; jj <= nn; jj++) {
      if (D(jj) < p) {
        k = jj;
        p = D(jj);
      }
    }
    if (k != i) {
      D(k) = D(i);
      D(i) = p;
      for (integer r = 1; r <= nn; r++) {
        double t = Z(r, i);
        Z(r, i) = Z(r, k);
        Z(r, k) = t;
      }
    }
  }
  return 0;
#undef A
#undef Z
#undef D
#undef E
}

// Works in place on a[1..n][1..n], with d and e indexed from 1, and replaces a by the
// transformation. The steps are those of tred2_, with the row scaling done only when l > 1.
short tred2(double **a, LONG n, double *d, double *e)
{
  for (LONG i = n; i >= 2; i--) {
    LONG l = i - 1;
    double h = 0.0;
    if (l > 1) {
      double scale = 0.0;
      for (LONG k = 1; k <= l; k++) scale += std::fabs(a[i][k]);
      if (scale == 0.0) {
        e[i] = a[i][l];
      } else {
        for (LONG k = 1; k <= l; k++) {
          a[i][k] /= scale;
          h += a[i][k] * a[i][k];
        }
        double f = a[i][l];
        // The sign is opposite to f's; f = 0 takes +sqrt(h).
        double g = f > 0.0 ? -std::sqrt(h) : std::sqrt(h);
        e[i] = scale * g;
        h -= f * g;
        a[i][l] = f - g;
        f = 0.0;
        for (LONG j = 1; j <= l; j++) {
          a[j][i] = a[i][j] / h;
          g = 0.0;
          for (LONG k = 1; k <= j; k++) g += a[j][k] * a[i][k];
          for (LONG k = j + 1; k <= l; k++) g += a[k][j] * a[i][k];
          e[j] = g / h;
          f += e[j] * a[i][j];
        }
        double hh = f / (h + h);
        for (LONG j = 1; j <= l; j++) {
          f = a[i][j];
          g = e[j] - hh * f;
          e[j] = g;
          for (LONG k = 1; k <= j; k++) a[j][k] -= f * e[k] + g * a[i][k];
        }
      }
    } else {
      e[i] = a[i][l];
    }
    // A non-zero d[i] marks a row whose reflection the accumulation below must apply.
    d[i] = h;
  }
  d[1] = 0.0;
  e[1] = 0.0;
  for (LONG i = 1; i <= n; i++) {
    LONG l = i - 1;
    if (d[i] != 0.0) {
      for (LONG j = 1; j <= l; j++) {
        double g = 0.0;
        for (LONG k = 1; k <= l; k++) g += a[i][k] * a[k][j];
        for (LONG k = 1; k <= l; k++) a[k][j] -= g * a[k][i];
      }
    }
    d[i] = a[i][i];
    a[i][i] = 1.0;
    for (LONG j = 1; j <= l; j++) a[j][i] = a[i][j] = 0.0;
  }
  return 1;
}

// For each l it repeats implicit-shift QL sweeps until e[l] is negligible. The search stops at
// n-1, so m == n means no split was found before the last row.
short tqli(double *d, double *e, LONG n, double **z)
{
  for (LONG i = 2; i <= n; i++) e[i - 1] = e[i];
  if (n >= 1) e[n] = 0.0;
  for (LONG l = 1; l <= n; l++) {
    int iter = 0;
    LONG m;
    do {
      for (m = l; m <= n - 1; m++) {
        double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        // e[m] counts as zero when adding it to the neighbouring diagonal magnitudes leaves their
        // sum unchanged in double precision.
        if (std::fabs(e[m]) + dd == dd) break;
      }
      if (m != l) {
        // The attempt after 30 sweeps on the same l reports and returns -1. d and z are then only
        // partly transformed.
        if (iter++ == 30) {
          ShellMessage(L"Error", L"tqli()\n\nTOO MANY ITERATIONS");
          return -1;
        }
        double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
        double r = std::sqrt(g * g + 1.0);
        // g becomes d[m] minus the shift taken from the leading 2x2 block; the sweep below starts
        // from it.
        g = d[m] - d[l] + e[l] / (g + SignOf(r, g));
        double s = 1.0, c = 1.0, p = 0.0;
        for (LONG i = m - 1; i >= l; i--) {
          double f = s * e[i];
          double b = c * e[i];
          // The branch divides by the larger of |f| and |g|, so the rotation coefficients come
          // without overflow.
          if (std::fabs(f) >= std::fabs(g)) {
            c = g / f;
            r = std::sqrt(c * c + 1.0);
            e[i + 1] = f * r;
            s = 1.0 / r;
            c *= s;
          } else {
            s = f / g;
            r = std::sqrt(s * s + 1.0);
            e[i + 1] = g * r;
            c = 1.0 / r;
            s *= c;
          }
          g = d[i + 1] - p;
          r = (d[i] - g) * s + 2.0 * c * b;
          p = s * r;
          d[i + 1] = g + p;
          g = c * r - b;
          for (LONG k = 1; k <= n; k++) {
            f = z[k][i + 1];
            z[k][i + 1] = s * z[k][i] + c * f;
            z[k][i] = c * z[k][i] - s * f;
          }
        }
        // The sweep's last rotation folds back into d[l] and e[l]. e[m] = 0 closes the split at m.
        d[l] -= p;
        e[l] = g;
        e[m] = 0.0;
      }
    } while (m != l);
  }
  // Ascending selection sort of the eigenvalues; eigenvector columns are swapped along with them.
  for (LONG i = 1; i < n; i++) {
    LONG k = i;
    double p = d[i];
    for (LONG j = i + 1; j <= n; j++)
      if (d[j] < p) {
        k = j;
        p = d[j];
      }
    if (k != i) {
      d[k] = d[i];
      d[i] = p;
      for (LONG r = 1; r <= n; r++) {
        double t = z[r][i];
        z[r][i] = z[r][k];
        z[r][k] = t;
      }
    }
  }
  return 1;
}
