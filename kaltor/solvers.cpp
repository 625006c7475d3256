// Eigen solvers of kaltor: Householder reduction with QL iteration and the
// cyclic Jacobi method for real symmetric matrices (Numerical Recipes), the
// EISPACK route for complex Hermitian matrices (htridi_, tql2_, htribk_ of
// the qor library), the driver diag that picks one of them, the index sort
// and the ranking used to assign levels to J blocks.
#include "kaltor/nrutil.h"

#include "qor/eigen.h"
#include "vexa/numerics/splines.h"

#include <cmath>
#include <vector>

// |a| with the sign of b, the sign transfer of the published routines.
static inline double sign_of(double a, double b)
{
    // d_sign takes its arguments by address, so the local copies a and b are handed over; for
    // example sign_of(3, -0.5) gives -3.
    return d_sign(&a, &b);
}

// Returns sqrt(a*a + b*b) by factoring out the larger magnitude, so no square can overflow or
// underflow. For a = 3, b = 4 the second branch gives 4 * sqrt(1 + 0.5625) = 5; with both zero it
// returns 0 without dividing.
double pythag(double a, double b)
{
    double absa = fabs(a), absb = fabs(b);
    if (absa > absb) return absa * sqrt(1.0 + (absb / absa) * (absb / absa));
    return absb == 0.0 ? 0.0 : absb * sqrt(1.0 + (absa / absb) * (absa / absb));
}

// Householder reduction of kaltor's own diagonaliser. File-local: vexa's
// numerics have a tred2 of their own with the same link name, and kaltor
// links both.
static void tred2(double **a, int n, double *d, double *e)
{
    // Works from row n down to row 2 on the symmetric matrix held in a[1..n][1..n], reducing it in
    // place to tridiagonal form. During this loop d[i] holds the scalar h of step i, and e[i]
    // holds the sub-diagonal element coupling rows i and i-1.
    for (int i = n; i >= 2; i--) {
        int l = i - 1;
        double h = 0.0, scale = 0.0;
        if (l > 1) {
            for (int k = 1; k <= l; k++) scale += fabs(a[i][k]);
            // A row whose leading part is all zero needs no reflection; h stays 0, and this marks
            // the step as skipped for the accumulation loop.
            if (scale == 0.0) {
                e[i] = a[i][l];
            } else {
                for (int k = 1; k <= l; k++) {
                    a[i][k] /= scale;
                    h += a[i][k] * a[i][k];
                }
                double f = a[i][l];
                // g takes the sign opposite to f, so that f - g adds magnitudes instead of
                // cancelling.
                double g = -sign_of(sqrt(h), f);
                e[i] = scale * g;
                h -= f * g;
                a[i][l] = f - g;
                f = 0.0;
                for (int j = 1; j <= l; j++) {
                    // The reflection vector divided by h is stored in column i, where the second
                    // loop reads it back.
                    a[j][i] = a[i][j] / h;
                    g = 0.0;
                    for (int k = 1; k <= j; k++) g += a[j][k] * a[i][k];
                    for (int k = j + 1; k <= l; k++) g += a[k][j] * a[i][k];
                    e[j] = g / h;
                    f += e[j] * a[i][j];
                }
                double hh = f / (h + h);
                for (int j = 1; j <= l; j++) {
                    f = a[i][j];
                    e[j] = g = e[j] - hh * f;
                    for (int k = 1; k <= j; k++) a[j][k] -= (f * e[k] + g * a[i][k]);
                }
            }
        } else {
            e[i] = a[i][l];
        }
        d[i] = h;
    }
    // e[1] couples nothing and d[1] has no reflection, so both are cleared before the
    // accumulation.
    d[1] = 0.0;
    e[1] = 0.0;
    std::vector<double> row((size_t)n + 1);
    // Accumulates the reflections into a, so that a returns as the orthogonal transformation. Only
    // steps with a nonzero d[i] act; d[i] is then overwritten by the diagonal element, and row and
    // column i become identity.
    for (int i = 1; i <= n; i++) {
        int l = i - 1;
        if (d[i] != 0.0) {
            // g_j = sum_k a[i][k] a[k][j], formed row by row for cache order.
            for (int j = 1; j <= l; j++) row[j] = 0.0;
            for (int k = 1; k <= l; k++) {
                double aik = a[i][k];
                const double *ak = a[k];
                for (int j = 1; j <= l; j++) row[j] += aik * ak[j];
            }
            for (int k = 1; k <= l; k++) {
                double aki = a[k][i];
                double *ak = a[k];
                for (int j = 1; j <= l; j++) ak[j] -= row[j] * aki;
            }
        }
        d[i] = a[i][i];
        a[i][i] = 1.0;
        for (int j = 1; j <= l; j++) a[j][i] = a[i][j] = 0.0;
    }
}

// QL with implicit shifts; e[1..n-1] holds the sub-diagonal (already shifted
// down by the caller). The transformation is accumulated into z, whose
// element [k][i] is component k of vector i when rows is false; with rows
// true z is stored transposed (row i = vector i), which keeps the rotations
// of two vectors on contiguous memory.
static void tqli_any(double *d, double *e, int n, double **z, bool rows)
{
    // Isolates eigenvalue l. The search finds the first m at or after l whose e[m] is negligible,
    // meaning that adding it leaves the sum of the neighbouring diagonal magnitudes unchanged in
    // floating point.
    for (int l = 1; l <= n; l++) {
        int iter = 0, m;
        do {
            for (m = l; m <= n - 1; m++) {
                double dd = fabs(d[m]) + fabs(d[m + 1]);
                if (fabs(e[m]) + dd == dd) break;
            }
            if (m != l) {
                // Each eigenvalue gets 30 QL iterations; the 31st is fatal through nrerror.
                if (iter++ == 30) nrerror("Too many iterations in tqli");
                // The shift comes from the 2x2 block at rows l and l+1 and speeds convergence of
                // d[l].
                double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
                double r = pythag(g, 1.0);
                g = d[m] - d[l] + e[l] / (g + sign_of(r, g));
                double s = 1.0, c = 1.0, p = 0.0;
                int i;
                for (i = m - 1; i >= l; i--) {
                    double f = s * e[i];
                    double b = c * e[i];
                    e[i + 1] = (r = pythag(f, g));
                    // A zero r is an underflow: the partial shift p is undone, and the continue at
                    // the end of the sweep restarts the iteration.
                    if (r == 0.0) {
                        d[i + 1] -= p;
                        e[m] = 0.0;
                        break;
                    }
                    s = f / r;
                    c = g / r;
                    g = d[i + 1] - p;
                    r = (d[i] - g) * s + 2.0 * c * b;
                    d[i + 1] = g + (p = s * r);
                    g = c * r - b;
                    // Both branches apply the same plane rotation to vectors i and i+1. They
                    // differ only in whether the vectors are rows or columns of z.
                    if (rows) {
                        double *zi = z[i], *zi1 = z[i + 1];
                        for (int k = 1; k <= n; k++) {
                            f = zi1[k];
                            zi1[k] = s * zi[k] + c * f;
                            zi[k] = c * zi[k] - s * f;
                        }
                    } else {
                        for (int k = 1; k <= n; k++) {
                            f = z[k][i + 1];
                            z[k][i + 1] = s * z[k][i] + c * f;
                            z[k][i] = c * z[k][i] - s * f;
                        }
                    }
                }
                if (r == 0.0 && i >= l) continue;
                // After a complete sweep, the shift is taken out of d[l] and the new coupling goes
                // into e[l]. Clearing e[m] keeps the split found by the search.
                d[l] -= p;
                e[l] = g;
                e[m] = 0.0;
            }
        } while (m != l);
    }
}

// Only the strict upper triangle of a is read and rotated, and it is destroyed. d receives the
// eigenvalues, the columns of v receive the eigenvectors, and nrot receives the number of
// rotations.
void jacobi(double **a, int n, double *d, double **v, int *nrot)
{
    std::vector<double> b((size_t)n + 1), z((size_t)n + 1);
    for (int ip = 1; ip <= n; ip++) {
        for (int iq = 1; iq <= n; iq++) v[ip][iq] = 0.0;
        v[ip][ip] = 1.0;
        // b holds the diagonal at the start of each sweep and z holds the changes within the
        // sweep. Adding them once per sweep limits rounding in d.
        b[ip] = d[ip] = a[ip][ip];
        z[ip] = 0.0;
    }
    *nrot = 0;
    auto rotate = [](double **m, int i, int j, int k, int l, double s, double tau) {
        double g = m[i][j], h = m[k][l];
        m[i][j] = g - s * (h + g * tau);
        m[k][l] = h + s * (g - h * tau);
    };
    for (int sweep = 1; sweep <= 50; sweep++) {
        double sm = 0.0;
        for (int ip = 1; ip <= n - 1; ip++)
            for (int iq = ip + 1; iq <= n; iq++) sm += fabs(a[ip][iq]);
        if (sm == 0.0) return;
        // During the first three sweeps only elements above the threshold are rotated; for n = 4
        // and sm = 1.6 the threshold is 0.2 * 1.6 / 16 = 0.02. Later sweeps rotate every nonzero
        // element.
        double tresh = sweep < 4 ? 0.2 * sm / ((double)n * n) : 0.0;
        for (int ip = 1; ip <= n - 1; ip++) {
            for (int iq = ip + 1; iq <= n; iq++) {
                double g = 100.0 * fabs(a[ip][iq]);
                // After sweep 4, an element whose hundredfold value changes neither diagonal
                // magnitude is set to zero without a rotation.
                if (sweep > 4 && fabs(d[ip]) + g == fabs(d[ip]) && fabs(d[iq]) + g == fabs(d[iq])) {
                    a[ip][iq] = 0.0;
                } else if (fabs(a[ip][iq]) > tresh) {
                    double h = d[iq] - d[ip], t;
                    // When h dwarfs the element, t = a/h avoids squaring a huge theta.
                    if (fabs(h) + g == fabs(h)) {
                        t = a[ip][iq] / h;
                    } else {
                        double theta = 0.5 * h / a[ip][iq];
                        // t is the smaller root of t*t + 2*theta*t - 1 = 0, which keeps the
                        // rotation angle at most a quarter turn.
                        t = 1.0 / (fabs(theta) + sqrt(1.0 + theta * theta));
                        if (theta < 0.0) t = -t;
                    }
                    double c = 1.0 / sqrt(1 + t * t), s = t * c, tau = s / (1.0 + c);
                    h = t * a[ip][iq];
                    z[ip] -= h;
                    z[iq] += h;
                    d[ip] -= h;
                    d[iq] += h;
                    a[ip][iq] = 0.0;
                    // The three ranges of j address the pairs through the upper triangle only: j
                    // before ip, j between ip and iq, and j after iq.
                    for (int j = 1; j <= ip - 1; j++) rotate(a, j, ip, j, iq, s, tau);
                    for (int j = ip + 1; j <= iq - 1; j++) rotate(a, ip, j, j, iq, s, tau);
                    for (int j = iq + 1; j <= n; j++) rotate(a, ip, j, iq, j, s, tau);
                    for (int j = 1; j <= n; j++) rotate(v, j, ip, j, iq, s, tau);
                    ++(*nrot);
                }
            }
        }
        for (int ip = 1; ip <= n; ip++) {
            b[ip] += z[ip];
            d[ip] = b[ip];
            z[ip] = 0.0;
        }
    }
    // Fifty sweeps without an all-zero upper triangle are fatal.
    nrerror("Too many iterations in routine jacobi");
}

// Selection sort into ascending order; among equal values the later one
// moves first.
void eigsrt(double *d, double **v, int n)
{
    for (int i = 1; i < n; i++) {
        int k = i;
        double p = d[i];
        for (int j = i + 1; j <= n; j++)
            if (d[j] <= p) p = d[k = j];
        if (k != i) {
            d[k] = d[i];
            d[i] = p;
            // The columns of v are swapped along with d, so that each vector stays with its value.
            for (int j = 1; j <= n; j++) {
                double t = v[j][i];
                v[j][i] = v[j][k];
                v[j][k] = t;
            }
        }
    }
}

// typ 2 (Householder with QL) and typ 3 (Jacobi) use only the real H and return ascending
// eigenvalues, with the vectors as columns of H. typ 6 handles H + i*Hi and returns the real and
// imaginary parts of the vectors in columns of H and Hi, without eigsrt. Any other typ is fatal,
// and the function always returns 0.
int diag(double **H, double **Hi, double *d, int n, int typ)
{
    if (typ == 2) {
        std::vector<double> e((size_t)n + 2, 0.0);
        tred2(H, n, d, e.data());
        // tred2 leaves the sub-diagonal in e[2..n], but tqli_any expects it in e[1..n-1].
        for (int i = 2; i <= n; i++) e[i - 1] = e[i];
        e[n] = 0.0;
        // Rotate the transposed transformation, then sort and transpose back.
        KtMat Z(1, n, 1, n);
        // With Z transposed, vector i is row i, so each QL rotation touches two contiguous rows. H
        // is restored to column form before sorting.
        for (int i = 1; i <= n; i++)
            for (int j = 1; j <= n; j++) Z[j][i] = H[i][j];
        tqli_any(d, e.data(), n, Z, true);
        for (int i = 1; i <= n; i++)
            for (int j = 1; j <= n; j++) H[i][j] = Z[j][i];
        eigsrt(d, H, n);
    } else if (typ == 3) {
        KtMat v(1, n, 1, n);
        int nrot = 0;
        // jacobi overwrites H's upper triangle, so H receives v afterwards.
        jacobi(H, n, d, v, &nrot);
        eigsrt(d, v, n);
        for (int i = 1; i <= n; i++)
            for (int j = 1; j <= n; j++) H[i][j] = v[i][j];
    } else if (typ == 6) {
        size_t nn = (size_t)n * n;
        std::vector<double> ar(nn), ai(nn), vr(nn, 0.0), vi(nn, 0.0);
        std::vector<double> e((size_t)n), e2((size_t)n), tau(2 * (size_t)n);
        // The copy is zero-based and column-major for the f2c-style routines, with element (i, j)
        // at index (j-1)*n + (i-1).
        for (int j = 1; j <= n; j++)
            for (int i = 1; i <= n; i++) {
                ar[(size_t)(j - 1) * n + (i - 1)] = H[i][j];
                ai[(size_t)(j - 1) * n + (i - 1)] = Hi[i][j];
            }
        // vr starts as the identity. tql2_ accumulates the tridiagonal vectors into it, and
        // htribk_ turns them into the complex vectors held in vr and vi. Eigenvalues are written
        // from d+1, so that d stays one-based.
        for (int i = 0; i < n; i++) vr[(size_t)i * n + i] = 1.0;
        // m = n asks htribk_ to transform all n vectors.
        integer nm = n, nn32 = n, ierr = 0, m = n;
        htridi_(&nm, &nn32, ar.data(), ai.data(), d + 1, e.data(), e2.data(), tau.data());
        tql2_(&nm, &nn32, d + 1, e.data(), vr.data(), &ierr);
        if (ierr != 0) nrerror("Too many iterations in tql2");
        htribk_(&nm, &nn32, ar.data(), ai.data(), tau.data(), &m, vr.data(), vi.data());
        for (int j = 1; j <= n; j++)
            for (int i = 1; i <= n; i++) {
                H[i][j] = vr[(size_t)(j - 1) * n + (i - 1)];
                Hi[i][j] = vi[(size_t)(j - 1) * n + (i - 1)];
            }
    } else {
        run_time_error("no meaning for typ in diag");
    }
    return 0;
}

void indexx(int n, const double *arr, int *indx)
{
    const int M = 7, NSTACK = 50;
    int istack[NSTACK + 1];
    int ir = n, l = 1, jstack = 0;
    for (int j = 1; j <= n; j++) indx[j] = j;
    auto swap = [](int &x, int &y) { int t = x; x = y; y = t; };
    for (;;) {
        // A range of at most seven entries is insertion-sorted; the next range is then popped from
        // istack, and an empty stack ends the sort. With n = 0, ir - l is -1, so the function
        // returns at once.
        if (ir - l < M) {
            for (int j = l + 1; j <= ir; j++) {
                int indxt = indx[j];
                double a = arr[indxt];
                int i;
                for (i = j - 1; i >= l; i--) {
                    if (arr[indx[i]] <= a) break;
                    indx[i + 1] = indx[i];
                }
                indx[i + 1] = indxt;
            }
            if (jstack == 0) break;
            ir = istack[jstack--];
            l = istack[jstack--];
        } else {
            // The median of arr at l, the middle and ir is placed at l+1 as the pivot. This leaves
            // arr[l] <= pivot <= arr[ir], which stop the scans below without bounds tests.
            int k = (l + ir) >> 1;
            swap(indx[k], indx[l + 1]);
            if (arr[indx[l]] > arr[indx[ir]]) swap(indx[l], indx[ir]);
            if (arr[indx[l + 1]] > arr[indx[ir]]) swap(indx[l + 1], indx[ir]);
            if (arr[indx[l]] > arr[indx[l + 1]]) swap(indx[l], indx[l + 1]);
            int i = l + 1, j = ir;
            int indxt = indx[l + 1];
            double a = arr[indxt];
            for (;;) {
                do i++; while (arr[indx[i]] < a);
                do j--; while (arr[indx[j]] > a);
                if (j < i) break;
                swap(indx[i], indx[j]);
            }
            indx[l + 1] = indx[j];
            indx[j] = indxt;
            // The larger part is pushed and the smaller one is sorted next, which keeps the stack
            // shallow; overflowing its 50 slots is fatal.
            jstack += 2;
            if (jstack > NSTACK) nrerror("NSTACK too small in indexx.");
            if (ir - i + 1 >= j - l) {
                istack[jstack] = ir;
                istack[jstack - 1] = i;
                ir = j - 1;
            } else {
                istack[jstack] = j - 1;
                istack[jstack - 1] = l;
                l = i;
            }
        }
    }
}

// rank[i] is 1 plus the number of values strictly greater than arr[i], so ties share a rank: {5,
// 7, 5} gives {2, 1, 2}. The cost is quadratic in n.
void rank_desc(int n, const double *arr, int *rank)
{
    for (int i = 1; i <= n; i++) {
        int r = 1;
        for (int j = 1; j <= n; j++)
            if (j != i && arr[j] > arr[i]) r++;
        rank[i] = r;
    }
}
