// Singular value decomposition and the linear fit built on it, the normal-equation
// fit, Gauss-Jordan elimination and LU decomposition.
#include "vexa/numerics/linalg.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "vexa/numerics/report.h"

// Returns the magnitude of a with the sign of b, where a b of zero counts as positive: SignOf(-3,
// 0) is 3 and SignOf(3, -0.5) is -3.
static inline double SignOf(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// sqrt(a^2 + b^2) without overflow or destructive underflow.
static inline double Hypot(double a, double b)
{
  // Dividing the smaller magnitude by the larger keeps q at or below 1, so squaring cannot
  // overflow. For a = 3 and b = 4: big = 4, q = 0.75, and 4 x sqrt(1.5625) = 5.
  double aa = std::fabs(a), bb = std::fabs(b);
  double big = aa > bb ? aa : bb;
  double small = aa > bb ? bb : aa;
  // With both inputs zero, q would be 0/0.
  if (big == 0.0) return 0.0;
  double q = small / big;
  return big * std::sqrt(1.0 + q * q);
}

// lista[1..mfit] holds the numbers of the fitted parameters. Each parameter 1..ma found there zero
// times is appended in rising order at lista[mfit+1..ma]. For ma = 4, mfit = 2 and lista {3, 1},
// the tail becomes {2, 4} and kk ends at 5 = ma + 1. A parameter listed twice gives Error box (1)
// and FALSE.
BOOL ListaComplete(const TCHAR *fn, LONG *lista, LONG ma, LONG mfit)
{
  LONG kk = mfit + 1;
  for (LONG k = 1; k <= ma; k++) {
    LONG ihit = 0;
    for (LONG j = 1; j <= mfit; j++)
      if (lista[j] == k) ihit++;
    if (ihit == 0) {
      // An entry outside 1..ma leaves too many parameters unlisted. This guard keeps the writes
      // inside lista[1..ma], and the count then ends above ma + 1, giving box (2).
      if (kk <= ma) lista[kk] = k;
      kk++;
    } else if (ihit > 1) {
      ShellMessage(L"Error", L"%ls\n\nBAD LISTA PERMUTATION (1)", fn);
      return FALSE;
    }
  }
  if (kk != ma + 1) {
    ShellMessage(L"Error", L"%ls\n\nBAD LISTA PERMUTATION (2)", fn);
    return FALSE;
  }
  return TRUE;
}

// Decomposes the 1-based m x n matrix a, with m >= n, as U diag(w) V^T. a is overwritten by U,
// w[1..n] gets the singular values (not sorted), and v gets V itself, not its transpose. Returns
// 1, or -1 after an Error box when m < n, when allocation fails, or when one singular value needs
// more than 30 sweeps.
short svdcmp(double **a, LONG m, LONG n, double *w, double **v)
{
  if (m < n) {
    ShellMessage(L"Error", L"svdcmp()\n\nAUGMENT MATRIX A MUST BE AUGMENTED WITH EXTRA ZERO ROWS");
    return -1;
  }
  double *rv1 = (double *)calloc((size_t)n + 1, sizeof(double));
  if (!rv1) {
    ShellMessage(L"Error", L"svdcmp()/rv1 - CORE ALLOCATION ERROR");
    return -1;
  }
  // rv1 collects the superdiagonal of the bidiagonal form. anorm, the largest |w[i]| + |rv1[i]|,
  // is the yardstick for the tests below: an entry x is negligible when x + anorm == anorm.
  double g = 0.0, scale = 0.0, anorm = 0.0;
  LONG l = 0;

  // Householder reduction to bidiagonal form, columns then rows.
  for (LONG i = 1; i <= n; i++) {
    l = i + 1;
    // On the first pass scale and g are 0, so rv1[1] is always 0. The convergence search below
    // relies on this to stop at l = 1 without reading w[0].
    rv1[i] = scale * g;
    g = scale = 0.0;
    double s = 0.0;
    if (i <= m) {
      // Scaling the column by its absolute sum keeps s from overflowing or underflowing. An
      // all-zero column skips the reflection and leaves g, and so w[i], at 0.
      for (LONG k = i; k <= m; k++) scale += std::fabs(a[k][i]);
      if (scale != 0.0) {
        for (LONG k = i; k <= m; k++) {
          a[k][i] /= scale;
          s += a[k][i] * a[k][i];
        }
        double f = a[i][i];
        g = -SignOf(std::sqrt(s), f);
        double h = f * g - s;
        a[i][i] = f - g;
        for (LONG j = l; j <= n; j++) {
          double sum = 0.0;
          for (LONG k = i; k <= m; k++) sum += a[k][i] * a[k][j];
          double fac = sum / h;
          for (LONG k = i; k <= m; k++) a[k][j] += fac * a[k][i];
        }
        for (LONG k = i; k <= m; k++) a[k][i] *= scale;
      }
    }
    // scale x g undoes the scaling: w[i] is the diagonal entry left by the column reflection.
    w[i] = scale * g;
    g = s = scale = 0.0;
    if (i <= m && i != n) {
      for (LONG k = l; k <= n; k++) scale += std::fabs(a[i][k]);
      if (scale != 0.0) {
        for (LONG k = l; k <= n; k++) {
          a[i][k] /= scale;
          s += a[i][k] * a[i][k];
        }
        double f = a[i][l];
        g = -SignOf(std::sqrt(s), f);
        double h = f * g - s;
        a[i][l] = f - g;
        for (LONG k = l; k <= n; k++) rv1[k] = a[i][k] / h;
        for (LONG j = l; j <= m; j++) {
          double sum = 0.0;
          for (LONG k = l; k <= n; k++) sum += a[j][k] * a[i][k];
          for (LONG k = l; k <= n; k++) a[j][k] += sum * rv1[k];
        }
        for (LONG k = l; k <= n; k++) a[i][k] *= scale;
      }
    }
    double t = std::fabs(w[i]) + std::fabs(rv1[i]);
    if (t > anorm) anorm = t;
  }

  // Right-hand transformations into v.
  for (LONG i = n; i >= 1; i--) {
    if (i < n) {
      if (g != 0.0) {
        for (LONG j = l; j <= n; j++) v[j][i] = (a[i][j] / a[i][l]) / g;
        for (LONG j = l; j <= n; j++) {
          double sum = 0.0;
          for (LONG k = l; k <= n; k++) sum += a[i][k] * v[k][j];
          for (LONG k = l; k <= n; k++) v[k][j] += sum * v[k][i];
        }
      }
      for (LONG j = l; j <= n; j++) v[i][j] = v[j][i] = 0.0;
    }
    v[i][i] = 1.0;
    g = rv1[i];
    l = i;
  }

  // Left-hand transformations into a.
  for (LONG i = n; i >= 1; i--) {
    l = i + 1;
    g = w[i];
    for (LONG j = l; j <= n; j++) a[i][j] = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (LONG j = l; j <= n; j++) {
        double sum = 0.0;
        for (LONG k = l; k <= m; k++) sum += a[k][i] * a[k][j];
        double f = (sum / a[i][i]) * g;
        for (LONG k = i; k <= m; k++) a[k][j] += f * a[k][i];
      }
      for (LONG j = i; j <= m; j++) a[j][i] *= g;
    } else {
      for (LONG j = i; j <= m; j++) a[j][i] = 0.0;
    }
    a[i][i] += 1.0;
  }

  // Diagonalisation of the bidiagonal form by implicit-shift QR sweeps.
  for (LONG k = n; k >= 1; k--) {
    for (int its = 1; its <= 30; its++) {
      BOOL cancel = TRUE;
      LONG nm = 0;
      // Looks for the nearest negligible superdiagonal rv1[l], or else a negligible diagonal w[nm]
      // just above it. rv1[1] = 0 guarantees the search ends.
      for (l = k; l >= 1; l--) {
        nm = l - 1;
        if (std::fabs(rv1[l]) + anorm == anorm) {
          cancel = FALSE;
          break;
        }
        if (std::fabs(w[nm]) + anorm == anorm) break;
      }
      // A negligible w[nm] makes the block split there. Givens rotations chase rv1[l..k] to zero,
      // and the same rotations are applied to columns nm and i of U.
      if (cancel) {
        double c = 0.0, s = 1.0;
        for (LONG i = l; i <= k; i++) {
          double f = s * rv1[i];
          if (std::fabs(f) + anorm != anorm) {
            g = w[i];
            double h = Hypot(f, g);
            w[i] = h;
            h = 1.0 / h;
            c = g * h;
            s = -f * h;
            for (LONG j = 1; j <= m; j++) {
              double y = a[j][nm];
              double z = a[j][i];
              a[j][nm] = y * c + z * s;
              a[j][i] = z * c - y * s;
            }
          }
        }
      }
      double z = w[k];
      // l == k means nothing couples w[k] to the rest, so it has converged. A negative value is
      // made positive by negating column k of V, which keeps the product unchanged.
      if (l == k) {
        if (z < 0.0) {
          w[k] = -z;
          for (LONG j = 1; j <= n; j++) v[j][k] = -v[j][k];
        }
        break;
      }
      if (its == 30) {
        free(rv1);
        ShellMessage(L"Error", L"svdcmp()\n\nNO CONVERGENCE IN 30 ITERATIONS");
        return -1;
      }
      // The shift comes from the trailing 2 x 2 block (entries w[nm], w[k], rv1[nm], rv1[k]). The
      // loop below then chases the bulge down from l to k, rotating columns j and i of V and of U
      // alike.
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = rv1[nm];
      double h = rv1[k];
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = Hypot(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + SignOf(g, f))) - h)) / x;
      double c = 1.0, s = 1.0;
      for (LONG j = l; j <= nm; j++) {
        LONG i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = Hypot(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y = y * c;
        for (LONG jj = 1; jj <= n; jj++) {
          x = v[jj][j];
          z = v[jj][i];
          v[jj][j] = x * c + z * s;
          v[jj][i] = z * c - x * s;
        }
        z = Hypot(f, h);
        w[j] = z;
        if (z != 0.0) {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (LONG jj = 1; jj <= m; jj++) {
          y = a[jj][j];
          z = a[jj][i];
          a[jj][j] = y * c + z * s;
          a[jj][i] = z * c - y * s;
        }
      }
      rv1[l] = 0.0;
      rv1[k] = f;
      w[k] = x;
    }
  }
  free(rv1);
  return 1;
}

// Forms x = V diag(1/w) U^T b, so a zero w[j] contributes nothing to the solution. Result j goes
// to x[lista[j]], which leaves the parameters in lista's tail untouched; n is the number of fitted
// parameters.
short svbksb(double **u, double *w, double **v, LONG m, LONG n, double *b, double *x, LONG *lista)
{
  double *tmp = (double *)calloc((size_t)n + 1, sizeof(double));
  if (!tmp) {
    ShellMessage(L"Error", L"svbksb()/tmp - CORE ALLOCATION ERROR");
    return -1;
  }
  for (LONG j = 1; j <= n; j++) {
    double s = 0.0;
    if (w[j] != 0.0) {
      for (LONG i = 1; i <= m; i++) s += u[i][j] * b[i];
      s /= w[j];
    }
    tmp[j] = s;
  }
  for (LONG j = 1; j <= n; j++) {
    double s = 0.0;
    for (LONG k = 1; k <= n; k++) s += v[j][k] * tmp[k];
    x[lista[j]] = s;
  }
  free(tmp);
  return 1;
}

// Builds cvm = V diag(1/w^2) V^T over the fitted parameters in lista order, filling both
// triangles; w entries of 0 add nothing.
short svdvar(double **v, LONG mfit, double *w, double **cvm)
{
  double *wti = (double *)calloc((size_t)mfit + 1, sizeof(double));
  if (!wti) {
    ShellMessage(L"Error", L"svdvar()/wti - CORE ALLOCATION ERROR");
    return -1;
  }
  for (LONG i = 1; i <= mfit; i++) wti[i] = w[i] != 0.0 ? 1.0 / (w[i] * w[i]) : 0.0;
  for (LONG i = 1; i <= mfit; i++) {
    for (LONG j = 1; j <= i; j++) {
      double sum = 0.0;
      for (LONG k = 1; k <= mfit; k++) sum += v[i][k] * v[j][k] * wti[k];
      cvm[j][i] = cvm[i][j] = sum;
    }
  }
  free(wti);
  return 1;
}

// Supplies a temporary b of ndata + 1 doubles to svdfitWith and frees it whatever the result.
short svdfit(double *x, double *y, LONG ndata, double *a, LONG ma, LONG *lista, LONG mfit, double **u, double **v,
             double *w, double *chisq, double *funcs, double *sig)
{
  double *b = (double *)calloc((size_t)ndata + 1, sizeof(double));
  if (!b) {
    ShellMessage(L"Error", L"svdfit()/b - CORE ALLOCATION ERROR\n\nSIZE=[%ld]", (long)(ndata + 1));
    return -1;
  }
  short r = svdfitWith(x, y, ndata, a, ma, lista, mfit, u, v, w, chisq, funcs, sig, b);
  free(b);
  return r;
}

// Row i of funcs (1..ndata, stride ma + 1, columns 1..ma) holds the basis values at point i. The
// held parameters lista[mfit+1..ma] are subtracted from y at their current values, then each row
// is divided by sig[i]. lista must already be complete; this function does not complete it, unlike
// lfit.
short svdfitWith(double *x, double *y, LONG ndata, double *a, LONG ma, LONG *lista, LONG mfit, double **u, double **v,
                 double *w, double *chisq, double *funcs, double *sig, double *b)
{
  (void)x;
  const size_t row = (size_t)ma + 1;
  for (LONG i = 1; i <= ndata; i++) {
    const double *fi = funcs + (size_t)i * row;
    double tmp = 1.0 / sig[i];
    double ym = y[i];
    for (LONG j = mfit + 1; j <= ma; j++) ym -= a[lista[j]] * fi[lista[j]];
    for (LONG j = 1; j <= mfit; j++) u[i][j] = fi[lista[j]] * tmp;
    b[i] = ym * tmp;
  }
  if (svdcmp(u, ndata, mfit, w, v) == -1) return -1;
  double wmax = 0.0;
  for (LONG j = 1; j <= mfit; j++)
    if (w[j] > wmax) wmax = w[j];
  // Singular values below 1e-20 of the largest are set to 0 so svbksb drops them: with wmax = 1e6,
  // anything under 1e-14 goes.
  double thresh = 1.0e-20 * wmax;
  for (LONG j = 1; j <= mfit; j++)
    if (w[j] < thresh) w[j] = 0.0;
  if (svbksb(u, w, v, ndata, mfit, b, a, lista) == -1) return -1;
  // Weighted chi-square over all ma parameters, the fitted ones just solved and the held ones
  // alike.
  double chi = 0.0;
  for (LONG i = 1; i <= ndata; i++) {
    const double *fi = funcs + (size_t)i * row;
    double sum = 0.0;
    for (LONG k = 1; k <= ma; k++) sum += a[k] * fi[k];
    double r = (y[i] - sum) / sig[i];
    chi += r * r;
  }
  *chisq = chi;
  return 1;
}

// Least squares through the normal equations, unweighted (no sig), with lista completed here. On
// return covar[1..mfit][1..mfit] holds the inverse of the normal matrix in lista order, and *chisq
// is the plain sum of squared residuals.
short lfit(double *x, double *y, LONG ndata, double *a, LONG ma, LONG *lista, LONG mfit, double **covar,
           double *chisq, double *funcs)
{
  (void)x;
  const size_t row = (size_t)ma + 1;
  // Right-hand side as an (ma+1) x 2 matrix, column 1 used.
  std::vector<double> store;
  std::vector<double *> beta;
  try {
    // Turns an allocation failure of either vector into the Error box and -1.
    store.assign(row * 2, 0.0);
    beta.resize(row);
  } catch (...) {
    ShellMessage(L"Error", L"lfit()/beta - CORE ALLOCATION ERROR");
    return -1;
  }
  // gaussj takes row pointers counted from 1, so each row of store has two slots and only slot 1
  // carries the right-hand side.
  for (size_t r = 0; r < row; r++) beta[r] = &store[r * 2];
  if (!ListaComplete(L"lfit()", lista, ma, mfit)) return -1;
  for (LONG j = 1; j <= mfit; j++) {
    for (LONG k = 1; k <= mfit; k++) covar[j][k] = 0.0;
    beta[j][1] = 0.0;
  }
  for (LONG i = 1; i <= ndata; i++) {
    const double *fi = funcs + (size_t)i * row;
    double ym = y[i];
    for (LONG j = mfit + 1; j <= ma; j++) ym -= a[lista[j]] * fi[lista[j]];
    for (LONG j = 1; j <= mfit; j++) {
      double wt = fi[lista[j]];
      for (LONG k = 1; k <= j; k++) covar[j][k] += wt * fi[lista[k]];
      beta[j][1] += ym * wt;
    }
  }
  // Only the lower triangle was accumulated; it is mirrored before the inversion.
  for (LONG j = 2; j <= mfit; j++)
    for (LONG k = 1; k < j; k++) covar[k][j] = covar[j][k];
  if (gaussj(covar, mfit, beta.data(), 1) == -1) return -1;
  for (LONG j = 1; j <= mfit; j++) a[lista[j]] = beta[j][1];
  double chi = 0.0;
  for (LONG i = 1; i <= ndata; i++) {
    const double *fi = funcs + (size_t)i * row;
    double sum = 0.0;
    for (LONG k = 1; k <= ma; k++) sum += a[k] * fi[k];
    chi += (y[i] - sum) * (y[i] - sum);
  }
  *chisq = chi;
  return 1;
}

// Gauss-Jordan elimination with full pivoting. a[1..n][1..n] is replaced by its inverse and the m
// columns of b by the solutions. Returns -1 after an Error box on an allocation failure or a
// singular matrix.
short gaussj(double **a, LONG n, double **b, LONG m)
{
  // Pivot bookkeeping belongs to this call.
  LONG *indxc = (LONG *)calloc((size_t)n + 1, sizeof(LONG));
  LONG *indxr = indxc ? (LONG *)calloc((size_t)n + 1, sizeof(LONG)) : nullptr;
  LONG *ipiv = indxr ? (LONG *)calloc((size_t)n + 1, sizeof(LONG)) : nullptr;
  if (!ipiv) {
    ShellMessage(L"Error", !indxc ? L"gaussj()/indxc - CORE ALLOCATION ERROR"
                                : !indxr ? L"gaussj()/indxr - CORE ALLOCATION ERROR"
                                         : L"gaussj()/ipiv - CORE ALLOCATION ERROR");
    free(indxc);
    free(indxr);
    return -1;
  }
  short result = 1;
  LONG irow = 1, icol = 1;
  for (LONG i = 1; i <= n && result == 1; i++) {
    double big = 0.0;
    for (LONG j = 1; j <= n && result == 1; j++) {
      // ipiv[k] counts how often column k has served as pivot. A count above 1 shows the matrix is
      // singular (1).
      if (ipiv[j] == 1) continue;
      for (LONG k = 1; k <= n; k++) {
        if (ipiv[k] == 0) {
          // The comparison with >= accepts zero magnitudes too, so an all-zero remainder still
          // picks a pivot. It is then rejected as singular (2).
          if (std::fabs(a[j][k]) >= big) {
            big = std::fabs(a[j][k]);
            irow = j;
            icol = k;
          }
        } else if (ipiv[k] > 1) {
          ShellMessage(L"Error", L"gaussj()\n\nSINGULAR MATRIX (1)\n\nPRM=[%ld] OF [%ld]", (long)i, (long)n);
          result = -1;
          break;
        }
      }
    }
    if (result != 1) break;
    ipiv[icol]++;
    // Rows are swapped so the pivot lands on the diagonal. The implied column interchange is
    // recorded in indxr and indxc and undone at the end.
    if (irow != icol) {
      for (LONG l = 1; l <= n; l++) std::swap(a[irow][l], a[icol][l]);
      for (LONG l = 1; l <= m; l++) std::swap(b[irow][l], b[icol][l]);
    }
    indxr[i] = irow;
    indxc[i] = icol;
    if (a[icol][icol] == 0.0) {
      ShellMessage(L"Error", L"gaussj()\n\nSINGULAR MATRIX (2)\n\nPRM=[%ld] OF [%ld]", (long)(i - 1), (long)(n - 1));
      result = -1;
      break;
    }
    double pivinv = 1.0 / a[icol][icol];
    // Setting the pivot to 1 before scaling the row leaves pivinv in its place, which builds the
    // inverse within a.
    a[icol][icol] = 1.0;
    for (LONG l = 1; l <= n; l++) a[icol][l] *= pivinv;
    for (LONG l = 1; l <= m; l++) b[icol][l] *= pivinv;
    for (LONG ll = 1; ll <= n; ll++) {
      if (ll == icol) continue;
      double dum = a[ll][icol];
      a[ll][icol] = 0.0;
      for (LONG l = 1; l <= n; l++) a[ll][l] -= a[icol][l] * dum;
      for (LONG l = 1; l <= m; l++) b[ll][l] -= b[icol][l] * dum;
    }
  }
  if (result == 1) {
    // Column swaps are undone in the reverse order of the pivots.
    for (LONG l = n; l >= 1; l--) {
      if (indxr[l] != indxc[l])
        for (LONG k = 1; k <= n; k++) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    }
  }
  free(ipiv);
  free(indxr);
  free(indxc);
  return result;
}

// Crout LU decomposition with partial pivoting on scaled magnitudes: vv[i] is 1 over the largest
// |a[i][j]| of row i. a is replaced by L (unit diagonal, not stored) and U. indx[j] records the
// row swapped in at step j, and *d becomes +1 or -1 by the parity of the swaps. An all-zero row
// gives an Error box and -1.
short ludcmp(double **a, LONG n, LONG *indx, double *d)
{
  const double tiny = 1.0e-20;
  double *vv = (double *)calloc((size_t)n + 1, sizeof(double));
  if (!vv) {
    ShellMessage(L"Error", L"ludcmp()/vv - CORE ALLOCATION ERROR");
    return -1;
  }
  *d = 1.0;
  for (LONG i = 1; i <= n; i++) {
    double big = 0.0;
    for (LONG j = 1; j <= n; j++)
      if (std::fabs(a[i][j]) > big) big = std::fabs(a[i][j]);
    if (big == 0.0) {
      free(vv);
      ShellMessage(L"Error", L"ludcmp()\n\nSINGULAR MATRIX\n\nPRM=[%ld] OF [%ld]", (long)i, (long)n);
      return -1;
    }
    vv[i] = 1.0 / big;
  }
  for (LONG j = 1; j <= n; j++) {
    for (LONG i = 1; i < j; i++) {
      double sum = a[i][j];
      for (LONG k = 1; k < i; k++) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    LONG imax = j;
    for (LONG i = j; i <= n; i++) {
      double sum = a[i][j];
      for (LONG k = 1; k < j; k++) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      double dum = vv[i] * std::fabs(sum);
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (j != imax) {
      for (LONG k = 1; k <= n; k++) std::swap(a[imax][k], a[j][k]);
      *d = -(*d);
      vv[imax] = vv[j];
    }
    indx[j] = imax;
    // A zero pivot is replaced by 1e-20 so the decomposition, and any later division by it, can go
    // on.
    if (a[j][j] == 0.0) a[j][j] = tiny;
    if (j != n) {
      double dum = 1.0 / a[j][j];
      for (LONG i = j + 1; i <= n; i++) a[i][j] *= dum;
    }
  }
  free(vv);
  return 1;
}

// Solves A x = b in place using the output of ludcmp. Forward substitution applies indx's swaps as
// it goes, and back substitution follows. ii marks the first nonzero entry of the permuted b, so
// leading zeros skip the inner sums. Returns 1 in every case.
short lubksb(double **a, LONG n, LONG *indx, double *b)
{
  LONG ii = 0;
  for (LONG i = 1; i <= n; i++) {
    LONG ip = indx[i];
    double sum = b[ip];
    b[ip] = b[i];
    if (ii) {
      for (LONG j = ii; j < i; j++) sum -= a[i][j] * b[j];
    } else if (sum != 0.0) {
      ii = i;
    }
    b[i] = sum;
  }
  for (LONG i = n; i >= 1; i--) {
    double sum = b[i];
    for (LONG j = i + 1; j <= n; j++) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
  return 1;
}
