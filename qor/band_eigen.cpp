// Band eigen-solver of qor (see band_eigen.h). One template serves the real
// symmetric and the complex Hermitian case; complex numbers are a plain pair
// whose products are written out (no library range checks in the inner loops).
#include "qor/band_eigen.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Cx {
    double re, im;
};
inline Cx operator+(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
inline Cx operator-(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
inline Cx operator*(Cx a, Cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline Cx operator*(double a, Cx b) { return {a * b.re, a * b.im}; }
inline Cx operator*(Cx a, double b) { return {a.re * b, a.im * b}; }

inline double Conj(double x) { return x; }
inline Cx Conj(Cx x) { return {x.re, -x.im}; }
inline double Abs2(double x) { return x * x; }
inline double Abs2(Cx x) { return x.re * x.re + x.im * x.im; }
inline double Re(double x) { return x; }
inline double Re(Cx x) { return x.re; }
inline bool IsZero(double x) { return x == 0.0; }
inline bool IsZero(Cx x) { return x.re == 0.0 && x.im == 0.0; }
inline double Div(double a, double b) { return a / b; }
inline Cx Div(Cx a, Cx b)
{
    double q = 1.0 / Abs2(b);
    return {(a.re * b.re + a.im * b.im) * q, (a.im * b.re - a.re * b.im) * q};
}
template <class T> T FromParts(double re, double im);
template <> double FromParts<double>(double re, double) { return re; }
template <> Cx FromParts<Cx>(double re, double im) { return {re, im}; }
template <class T> T Real(double v) { return FromParts<T>(v, 0.0); }

// Reduces the Hermitian band (lower storage a, width W >= b+2 to hold the
// bulge) to tridiagonal form by plane rotations, one diagonal after the other
// from the outermost, each annihilated element's bulge chased off the end of
// the band. The diagonal goes to d, the moduli of the sub-diagonal to e.
template <class T> void ReduceBand(LONG n, int b, T *a, int W, double *d, double *e)
{
    auto A = [a, W](LONG r, LONG c) -> T & { return a[(r - c) + (size_t)c * W]; };
    for (int k = b; k >= 2; --k) {
        for (LONG j = 0; j + k < n; ++j) {
            LONG t = j, q = j + k;
            while (q < n) {
                const LONG p = q - 1;
                const T x = A(p, t), y = A(q, t);
                if (IsZero(y)) break;
                const double ax = std::sqrt(Abs2(x)), r = std::sqrt(Abs2(x) + Abs2(y));
                double c;
                T s;
                if (ax == 0.0) {
                    c = 0.0;
                    s = Real<T>(1.0);
                    A(p, t) = y;
                } else {
                    c = ax / r;
                    s = (x * (1.0 / ax)) * Conj(y) * (1.0 / r);
                    A(p, t) = x * (r / ax);
                }
                A(q, t) = Real<T>(0.0);
                const T sc = Conj(s);
                for (LONG col = t + 1; col < p; ++col) {
                    const T xp = A(p, col), yq = A(q, col);
                    A(p, col) = c * xp + s * yq;
                    A(q, col) = c * yq - sc * xp;
                }
                const double app = Re(A(p, p)), aqq = Re(A(q, q)), ss = Abs2(s);
                const T aqp = A(q, p);
                const double rse = Re(s * aqp);
                A(p, p) = Real<T>(c * c * app + 2.0 * c * rse + ss * aqq);
                A(q, q) = Real<T>(ss * app - 2.0 * c * rse + c * c * aqq);
                A(q, p) = (c * (aqq - app)) * sc + (c * c) * aqp - sc * sc * Conj(aqp);
                const LONG rend = q + k < n - 1 ? q + k : n - 1;
                for (LONG rr = q + 1; rr <= rend; ++rr) {
                    const T xr = A(rr, p), yr = A(rr, q);
                    A(rr, p) = c * xr + sc * yr;
                    A(rr, q) = c * yr - s * xr;
                }
                t = p;
                q += k;
            }
        }
    }
    for (LONG i = 0; i < n; ++i) {
        d[i] = Re(A(i, i));
        e[i] = (b > 0 && i + 1 < n) ? std::sqrt(Abs2(A(i + 1, i))) : 0.0;
    }
}

// Eigenvalues of the symmetric tridiagonal matrix (diagonal d, e[i] coupling
// i and i+1) by the rational QL method of Pal, Walker and Kahan: implicit
// shifts, with the squares of the off-diagonal elements and no square root in
// the sweep. Ascending in d; e is destroyed. FALSE when an eigenvalue takes
// more than 30 iterations or a value is not finite.
BOOL TridiagonalValues(LONG n, double *d, double *e)
{
    const double eps = DBL_EPSILON;
    for (LONG i = 0; i + 1 < n; ++i) e[i] *= e[i];
    if (n > 0) e[n - 1] = 0.0;
    double f = 0.0, t = 0.0, b = 0.0, c = 0.0;
    for (LONG l = 0; l < n; ++l) {
        const double h0 = std::fabs(d[l]) + std::sqrt(e[l]);
        if (t < h0) {
            t = h0;
            b = eps * t;
            c = b * b;
        }
        LONG m = l;
        while (m < n - 1 && e[m] > c) ++m;
        int iter = 0;
        while (m > l) {
            if (++iter > 30) return FALSE;
            // shift from the leading 2 x 2 block
            double s = std::sqrt(e[l]);
            double g = d[l];
            double p = (d[l + 1] - g) / (2.0 * s);
            double r = std::sqrt(p * p + 1.0);
            d[l] = s / (p + (p < 0.0 ? -r : r));
            double h = g - d[l];
            for (LONG i = l + 1; i < n; ++i) d[i] -= h;
            f += h;
            // rational QL sweep
            g = d[m];
            if (g == 0.0) g = b;
            h = g;
            s = 0.0;
            for (LONG i = m - 1; i >= l; --i) {
                p = g * h;
                r = p + e[i];
                e[i + 1] = s * r;
                s = e[i] / r;
                d[i + 1] = h + s * (h + d[i]);
                g = d[i] - e[i] / g;
                if (g == 0.0) g = b;
                h = g * p / r;
            }
            e[l] = s * g;
            d[l] = h;
            if (!std::isfinite(d[l]) || !std::isfinite(e[l])) return FALSE;
            // converged when the new coupling is negligible
            if (h == 0.0 || std::fabs(e[l]) <= std::fabs(c / h)) break;
            e[l] *= h;
            if (e[l] == 0.0) break;
            m = l;
            while (m < n - 1 && e[m] > c) ++m;
        }
        d[l] += f;
    }
    // insertion sort: the values are nearly ordered already
    for (LONG i = 1; i < n; ++i) {
        double v = d[i];
        LONG j = i - 1;
        while (j >= 0 && d[j] > v) {
            d[j + 1] = d[j];
            --j;
        }
        d[j + 1] = v;
    }
    return TRUE;
}

// Scales x to unit length; FALSE when it is zero or not finite. (Inverse
// iteration grows a vector by at most about 1/epsilon per solve, far from
// the range of the squares.)
template <class T> BOOL Normalise(LONG n, T *x)
{
    double sum = 0.0;
    for (LONG i = 0; i < n; ++i) sum += Abs2(x[i]);
    if (!(sum > 0.0) || !std::isfinite(sum)) return FALSE;
    const double inv = 1.0 / std::sqrt(sum);
    for (LONG i = 0; i < n; ++i) x[i] = x[i] * inv;
    return TRUE;
}

// Deterministic start vector of inverse iteration for eigenvalue `index`: a
// window of the work's table of pseudo-random values (magnitudes 0.25 to
// 0.75, both signs), shifted with the index.
template <class T> void StartVector(LONG n, LONG index, const double *table, LONG length, T *x)
{
    const LONG at = (index * 7) % (length - n + 1);
    for (LONG i = 0; i < n; ++i) x[i] = Real<T>(table[at + i]);
}

// Makes the largest component (the first of equal ones) real and positive.
void FixPhase(LONG n, double *x)
{
    LONG at = 0;
    double best = -1.0;
    for (LONG i = 0; i < n; ++i)
        if (std::fabs(x[i]) > best) {
            best = std::fabs(x[i]);
            at = i;
        }
    if (x[at] < 0.0)
        for (LONG i = 0; i < n; ++i) x[i] = -x[i];
}
void FixPhase(LONG n, Cx *x)
{
    LONG at = 0;
    double best = -1.0;
    for (LONG i = 0; i < n; ++i)
        if (Abs2(x[i]) > best) {
            best = Abs2(x[i]);
            at = i;
        }
    const double m = std::sqrt(best);
    const Cx ph = {x[at].re / m, -x[at].im / m};
    for (LONG i = 0; i < n; ++i) x[i] = x[i] * ph;
    x[at].im = 0.0;
}

inline void Store(double v, double *zr, double *, size_t at)
{
    zr[at] = v;
}
inline void Store(Cx v, double *zr, double *zi, size_t at)
{
    zr[at] = v.re;
    zi[at] = v.im;
}
inline double Load(const double *zr, const double *, size_t at, double *)
{
    return zr[at];
}
inline Cx Load(const double *zr, const double *zi, size_t at, Cx *)
{
    return {zr[at], zi[at]};
}

// One step of the elimination with partial pivoting in column j of a band
// LU (layout of FactorShifted): km rows below the pivot, nu columns right of
// it. Inlined with constant counts in the bulk of the matrix.
template <class T, int B>
inline __attribute__((always_inline)) void Eliminate(T *base, LONG j, int km, int nu, LONG *ipiv, double tiny)
{
    constexpr int ld = 3 * B + 1;
    T *cj = base + (size_t)j * ld + 2 * B; // cj[i] = element (j + i, j)
    int jp = 0;
    double best = Abs2(cj[0]);
    for (int i = 1; i <= km; ++i) {
        const double v = Abs2(cj[i]);
        if (v > best) {
            best = v;
            jp = i;
        }
    }
    ipiv[j] = j + jp;
    if (jp != 0) {
        // element (j + i, j + c) lies at (i - c + 2B) + (j + c) ld
        for (int c = 0; c <= nu; ++c) {
            T *cc = base + (size_t)(j + c) * ld + 2 * B - c;
            T tmp = cc[0];
            cc[0] = cc[jp];
            cc[jp] = tmp;
        }
    }
    if (best == 0.0) cj[0] = Real<T>(tiny);
    const T inv = Div(Real<T>(1.0), cj[0]);
    cj[0] = inv;
    for (int i = 1; i <= km; ++i) cj[i] = cj[i] * inv;
    for (int c = 1; c <= nu; ++c) {
        T *cc = base + (size_t)(j + c) * ld + 2 * B - c; // cc[i] = element (j + i, j + c)
        const T u = cc[0];
        for (int i = 1; i <= km; ++i) cc[i] = cc[i] - cj[i] * u;
    }
}

// G shifted copies of the band matrix (minus sigma[g]) as general band
// matrices with B sub- and 2B super-diagonals (room for the fill of the row
// exchanges), factored as P L U: copy g, column j holds rows j-2B .. j+B at
// lu[g*n*(3B+1) + (i - j + 2B) + j*(3B+1)]; the diagonal of U is stored as its
// reciprocal. The half-bandwidth and the batch size are template arguments so
// that the short loops unroll, and the G independent factorisations advance
// column by column together, so that their chains of dependent operations
// overlap.
template <class T, int B, int G>
void FactorShifted(LONG n, const T *ab, int ldab, const double *sigma, double tiny, T *lu, LONG *ipiv)
{
    constexpr int ld = 3 * B + 1;
    const size_t stride = (size_t)n * ld;
    for (LONG j = 0; j < n; ++j) {
        T *col = lu + (size_t)j * ld;
        for (int r = 0; r < B; ++r) col[r] = Real<T>(0.0);
        for (int dd = 1; dd <= B; ++dd) {
            // upper element (j - dd, j) mirrors the lower one (j, j - dd)
            col[2 * B - dd] = j - dd >= 0 ? Conj(ab[dd + (size_t)(j - dd) * ldab]) : Real<T>(0.0);
            col[2 * B + dd] = j + dd < n ? ab[dd + (size_t)j * ldab] : Real<T>(0.0);
        }
        col[2 * B] = ab[(size_t)j * ldab];
        for (int g = 1; g < G; ++g)
            for (int r = 0; r < ld; ++r) col[g * stride + r] = col[r];
        for (int g = 0; g < G; ++g) col[g * stride + 2 * B] = col[g * stride + 2 * B] - Real<T>(sigma[g]);
    }
    // away from the end every column has B rows below and 2B columns right
    // of its pivot: fixed loop counts
    const LONG full = n - 2 * B - 1;
    for (LONG j = 0; j < full; ++j)
        for (int g = 0; g < G; ++g) Eliminate<T, B>(lu + g * stride, j, B, 2 * B, ipiv + g * n, tiny);
    for (LONG j = full > 0 ? full : 0; j < n; ++j) {
        const int km = B < n - 1 - j ? B : (int)(n - 1 - j);
        const int nu = 2 * B < n - 1 - j ? 2 * B : (int)(n - 1 - j); // columns right of j
        for (int g = 0; g < G; ++g) Eliminate<T, B>(lu + g * stride, j, km, nu, ipiv + g * n, tiny);
    }
}

// Solves the G factored systems in place (x: G vectors of n); without
// `lower` only U x = x (the first step of inverse iteration, whose start
// vector may stand for L^-1 P times another).
template <class T, int B, int G> void SolveShifted(LONG n, const T *lu, const LONG *ipiv, T *x, BOOL lower)
{
    constexpr int ld = 3 * B + 1;
    const size_t stride = (size_t)n * ld;
    // L: row exchange, then the multipliers of column j (B of them in the bulk)
    auto down = [&](LONG j, int km) __attribute__((always_inline)) {
        for (int g = 0; g < G; ++g) {
            T *xg = x + g * n;
            const T *cj = lu + g * stride + (size_t)j * ld + 2 * B;
            const LONG l = ipiv[g * n + j];
            if (l != j) {
                T tmp = xg[l];
                xg[l] = xg[j];
                xg[j] = tmp;
            }
            const T xj = xg[j];
            for (int i = 1; i <= km; ++i) xg[j + i] = xg[j + i] - cj[i] * xj;
        }
    };
    // U: the reciprocal pivot, then column j above it (2B rows in the bulk)
    auto up = [&](LONG j, int nu) __attribute__((always_inline)) {
        for (int g = 0; g < G; ++g) {
            T *xg = x + g * n;
            const T *cj = lu + g * stride + (size_t)j * ld + 2 * B; // cj[-i] = element (j - i, j)
            const T xj = xg[j] * cj[0];
            xg[j] = xj;
            for (int i = 1; i <= nu; ++i) xg[j - i] = xg[j - i] - cj[-i] * xj;
        }
    };
    if (lower) {
        LONG j = 0;
        for (; j < n - B; ++j) down(j, B);
        for (; j < n; ++j) down(j, (int)(n - 1 - j));
    }
    LONG j = n - 1;
    for (; j >= 2 * B; --j) up(j, 2 * B);
    for (; j >= 0; --j) up(j, (int)j);
}

// Inverse iteration of the G eigenvectors idx[0..G-1] at once: `rounds`
// solves from their deterministic start vectors, each result orthogonalised
// against the vectors of the earlier members of its group of close
// eigenvalues (columns group[g] .. idx[g]-1 of z, computed before) and
// normalised; the results go to columns idx[g] of z. seed[g] picks the start
// vector (the index of the eigenvalue). FALSE when a vector is not finite.
template <class T, int B, int G>
BOOL InverseIteration(LONG n, const T *ab, int ldab, const double *sigma, double tiny, const LONG *idx,
                      const LONG *group, const LONG *seed, int rounds, double *zr, double *zi, LONG ldz,
                      BANDEIGWORK *work)
{
    T *lu = (T *)work->lu, *x = (T *)work->x;
    double shift[G];
    for (int g = 0; g < G; ++g) shift[g] = sigma[idx[g]];
    FactorShifted<T, B, G>(n, ab, ldab, shift, tiny, lu, work->ipiv);
    for (int g = 0; g < G; ++g) StartVector(n, seed[g], work->table, work->seed_span, x + g * n);
    // a solve grows a vector by at most about 1/epsilon: without the
    // orthogonalisation of a group it needs no scaling between the rounds
    for (int it = 0; it < rounds; ++it) {
        SolveShifted<T, B, G>(n, lu, work->ipiv, x, it > 0);
        for (int g = 0; g < G; ++g) {
            T *xg = x + g * n;
            if (group[g] == idx[g] && it + 1 < rounds) continue;
            for (LONG j = group[g]; j < idx[g]; ++j) {
                T dot = Real<T>(0.0);
                for (LONG k = 0; k < n; ++k) dot = dot + Conj(Load(zr, zi, k + (size_t)j * ldz, (T *)nullptr)) * xg[k];
                for (LONG k = 0; k < n; ++k) xg[k] = xg[k] - dot * Load(zr, zi, k + (size_t)j * ldz, (T *)nullptr);
            }
            if (!Normalise(n, xg)) return FALSE;
        }
    }
    for (int g = 0; g < G; ++g) {
        T *xg = x + g * n;
        FixPhase(n, xg);
        for (LONG k = 0; k < n; ++k) Store(xg[k], zr, zi, k + (size_t)idx[g] * ldz);
    }
    return TRUE;
}

// Number of eigenvectors inverse iteration computes together.
constexpr int kBatch = 4;

// The eigenvectors of the m eigenvalues w[sel[0..m-1]] (sel ascending) by
// inverse iteration, into columns 0..m-1 of z. Chosen eigenvalues closer than
// `cluster` form a group whose vectors are orthogonalised against each other
// (equal shifts within a group are set apart by `sep`), so the k-th members
// of all groups (an isolated eigenvalue is a group of one) are computed in
// wave k, kBatch at a time.
template <class T, int B>
BOOL Vectors(LONG n, const T *ab, int ldab, const double *w, LONG m, const LONG *sel, double cluster, double sep,
             double tiny, double *zr, double *zi, LONG ldz, BANDEIGWORK *work)
{
    // per chosen eigenvalue: its shift, the first member of its group and
    // its place in the group
    double *sigma = work->d;
    LONG *group = work->ipiv + (size_t)n * kBatch, *place = group + n;
    LONG waves = 0;
    for (LONG i = 0; i < m; ++i) {
        const double wi = w[sel[i]];
        const BOOL joins = i > 0 && wi - w[sel[i - 1]] <= cluster;
        group[i] = joins ? group[i - 1] : i;
        place[i] = joins ? place[i - 1] + 1 : 0;
        sigma[i] = joins && wi < sigma[i - 1] + sep ? sigma[i - 1] + sep : wi;
        if (place[i] + 1 > waves) waves = place[i] + 1;
    }
    LONG *idx = place + n, *grp = idx + n; // the members of one wave
    for (LONG wave = 0; wave < waves; ++wave) {
        LONG count = 0;
        for (LONG i = 0; i < m; ++i)
            if (place[i] == wave) {
                idx[count] = i;
                grp[count++] = group[i];
            }
        for (LONG at = 0; at < count;) {
            const int g = count - at >= 4 ? 4 : (count - at >= 2 ? 2 : 1);
            // members of a group of close values take a third round
            int rounds = 2;
            LONG seed[4];
            for (int k = 0; k < g; ++k) {
                const LONG i = idx[at + k];
                seed[k] = sel[i];
                if (group[i] != i || (i + 1 < m && group[i + 1] == i)) rounds = 3;
            }
            BOOL ok;
            if (g == 4) ok = InverseIteration<T, B, 4>(n, ab, ldab, sigma, tiny, idx + at, grp + at, seed, rounds, zr, zi, ldz, work);
            else if (g == 2) ok = InverseIteration<T, B, 2>(n, ab, ldab, sigma, tiny, idx + at, grp + at, seed, rounds, zr, zi, ldz, work);
            else ok = InverseIteration<T, B, 1>(n, ab, ldab, sigma, tiny, idx + at, grp + at, seed, rounds, zr, zi, ldz, work);
            if (!ok) return FALSE;
            at += g;
        }
    }
    return TRUE;
}

// Relative distance of eigenvalues (to the infinity norm) within which the
// vectors are orthogonalised after the inverse iteration. At 1e-3 the
// departures left by the rounding of the band LU, about 1e-16 |A| / |w - w_j|
// for the vectors of w and w_j, stay below a few 1e-15.
std::atomic<double> g_neighbour_window{1e-3};

// Classical Gram-Schmidt of each vector against the earlier vectors of
// eigenvalues closer than `window` (those are orthogonal to each other
// already), then normalised and its phase fixed again. The inner products are
// of the order of the departures, far below one, so one pass is enough. dots
// holds n entries.
template <class T>
void OrthogonaliseNeighbours(LONG n, const double *w, LONG count, const LONG *sel, double window, double *zr,
                             double *zi, LONG ldz, T *buf)
{
    T *dots = buf, *x = buf + n;
    LONG lo = 0;
    for (LONG i = 1; i < count; ++i) {
        while (w[sel[i]] - w[sel[lo]] > window) ++lo;
        if (lo == i) continue;
        const LONG m = i - lo;
        const size_t ci = (size_t)i * ldz;
        for (LONG k = 0; k < n; ++k) x[k] = Load(zr, zi, ci + k, (T *)nullptr);
        for (LONG j = 0; j < m; ++j) {
            const size_t cj = (size_t)(lo + j) * ldz;
            T dot = Real<T>(0.0);
            for (LONG k = 0; k < n; ++k) dot = dot + Conj(Load(zr, zi, cj + k, (T *)nullptr)) * x[k];
            dots[j] = dot;
        }
        for (LONG j = 0; j < m; ++j) {
            const size_t cj = (size_t)(lo + j) * ldz;
            const T dot = dots[j];
            for (LONG k = 0; k < n; ++k) x[k] = x[k] - dot * Load(zr, zi, cj + k, (T *)nullptr);
        }
        Normalise(n, x);
        FixPhase(n, x);
        for (LONG k = 0; k < n; ++k) Store(x[k], zr, zi, ci + k);
    }
}

// The infinity norm of the band (1 for a zero matrix); -1 when not finite.
template <class T> double BandNorm(LONG n, int b, const T *ab, int ldab)
{
    double norm = 0.0;
    for (LONG i = 0; i < n; ++i) {
        double row = 0.0;
        for (int dd = 0; dd <= b; ++dd) {
            if (i + dd < n) row += std::sqrt(Abs2(ab[dd + (size_t)i * ldab]));
            if (dd > 0 && i - dd >= 0) row += std::sqrt(Abs2(ab[dd + (size_t)(i - dd) * ldab]));
        }
        if (row > norm) norm = row;
    }
    if (!std::isfinite(norm)) return -1.0;
    return norm == 0.0 ? 1.0 : norm;
}

// Eigenvalues: reduce a copy of the band, then QL.
template <class T> BOOL Values(LONG n, int b, const T *ab, int ldab, double *w, BANDEIGWORK *work)
{
    if (BandNorm(n, b, ab, ldab) < 0.0) return FALSE;
    if (b == 0) {
        for (LONG i = 0; i < n; ++i) w[i] = Re(ab[(size_t)i * ldab]);
        std::sort(w, w + n);
        return TRUE;
    }
    const int W = b + 2;
    T *red = (T *)work->red;
    for (LONG j = 0; j < n; ++j)
        for (int dd = 0; dd < W; ++dd)
            red[dd + (size_t)j * W] = (dd <= b && j + dd < n) ? ab[dd + (size_t)j * ldab] : Real<T>(0.0);
    ReduceBand(n, b, red, W, work->d, work->e);
    if (!TridiagonalValues(n, work->d, work->e)) return FALSE;
    for (LONG i = 0; i < n; ++i) {
        w[i] = work->d[i];
        if (!std::isfinite(w[i])) return FALSE;
    }
    return TRUE;
}

// Eigenvectors of the chosen eigenvalues; eigenvalues closer than `cluster`
// form a group whose vectors are orthogonalised against each other during the
// iteration, and equal shifts within a group are set apart by `sep`.
template <class T>
BOOL ChosenVectors(LONG n, int b, const T *ab, int ldab, const double *w, LONG m, const LONG *sel, double *zr,
                   double *zi, LONG ldz, BANDEIGWORK *work)
{
    const double norm = BandNorm(n, b, ab, ldab);
    if (norm < 0.0) return FALSE;
    const double eps = DBL_EPSILON, cluster = 1e-7 * norm, sep = 10.0 * eps * norm, tiny = eps * norm;
    BOOL ok;
    switch (b) {
    case 1: ok = Vectors<T, 1>(n, ab, ldab, w, m, sel, cluster, sep, tiny, zr, zi, ldz, work); break;
    case 2: ok = Vectors<T, 2>(n, ab, ldab, w, m, sel, cluster, sep, tiny, zr, zi, ldz, work); break;
    case 3: ok = Vectors<T, 3>(n, ab, ldab, w, m, sel, cluster, sep, tiny, zr, zi, ldz, work); break;
    case 4: ok = Vectors<T, 4>(n, ab, ldab, w, m, sel, cluster, sep, tiny, zr, zi, ldz, work); break;
    case 5: ok = Vectors<T, 5>(n, ab, ldab, w, m, sel, cluster, sep, tiny, zr, zi, ldz, work); break;
    default: ok = Vectors<T, 6>(n, ab, ldab, w, m, sel, cluster, sep, tiny, zr, zi, ldz, work); break;
    }
    if (!ok) return FALSE;
    // An inverse-iteration vector departs from its eigenvector towards
    // eigenvector j by about epsilon |A| / |w - w_j|: the vectors of all
    // eigenvalues closer than the window are made orthogonal to each other
    const double window = g_neighbour_window.load(std::memory_order_relaxed);
    if (window > 0.0) OrthogonaliseNeighbours<T>(n, w, m, sel, window * norm, zr, zi, ldz, (T *)work->x);
    return TRUE;
}

} // namespace

BOOL BandEigAlloc(BANDEIGWORK *w, LONG nmax, int bmax)
{
    std::memset(w, 0, sizeof *w);
    const size_t n = nmax > 0 ? (size_t)nmax : 1;
    // complex pairs: twice the doubles of the real case
    w->red = (double *)std::malloc(sizeof(double) * 2 * (bmax + 2) * n);
    w->lu = (double *)std::malloc(sizeof(double) * 2 * (3 * bmax + 1) * n * kBatch);
    w->x = (double *)std::malloc(sizeof(double) * 2 * n * kBatch);
    w->cband = (double *)std::malloc(sizeof(double) * 2 * (bmax + 1) * n);
    w->d = (double *)std::malloc(sizeof(double) * n);
    w->e = (double *)std::malloc(sizeof(double) * n);
    w->ipiv = (LONG *)std::malloc(sizeof(LONG) * n * (kBatch + 4));
    w->table = (double *)std::malloc(sizeof(double) * 2 * n);
    w->sel = (LONG *)std::malloc(sizeof(LONG) * n);
    w->nmax = (LONG)n;
    w->seed_span = 2 * (LONG)n;
    w->bmax = bmax;
    if (w->table) {
        uint32_t state = 0x9E3779B9u;
        for (size_t i = 0; i < 2 * n; ++i) {
            state = state * 1664525u + 1013904223u;
            double v = (double)(state >> 8) / 16777216.0 - 0.5;
            w->table[i] = v + (v >= 0.0 ? 0.25 : -0.25);
        }
    }
    if (!w->red || !w->lu || !w->x || !w->cband || !w->d || !w->e || !w->ipiv || !w->table || !w->sel) {
        BandEigFree(w);
        return FALSE;
    }
    return TRUE;
}

void BandEigFree(BANDEIGWORK *w)
{
    std::free(w->red);
    std::free(w->lu);
    std::free(w->x);
    std::free(w->cband);
    std::free(w->d);
    std::free(w->e);
    std::free(w->ipiv);
    std::free(w->table);
    std::free(w->sel);
    std::memset(w, 0, sizeof *w);
}

namespace {

// Clips b to n-1; FALSE when the band or the order is beyond the work.
BOOL Fits(LONG n, int *b, const BANDEIGWORK *work)
{
    if (*b > n - 1) *b = (int)(n - 1);
    return *b <= BANDEIG_MAX_B && *b <= work->bmax && n <= work->nmax;
}

// The Hermitian band as complex pairs in the work.
const Cx *ComplexBand(LONG n, int b, const double *abr, const double *abi, int ldab, BANDEIGWORK *work)
{
    Cx *band = (Cx *)work->cband;
    for (LONG j = 0; j < n; ++j)
        for (int dd = 0; dd <= b; ++dd)
            band[dd + (size_t)j * (b + 1)] = {abr[dd + (size_t)j * ldab], abi[dd + (size_t)j * ldab]};
    return band;
}

} // namespace

void BandEigSetNeighbourWindow(double relative)
{
    g_neighbour_window.store(relative, std::memory_order_relaxed);
}

BOOL BandEigValues(LONG n, int b, const double *abr, const double *abi, int ldab, double *w, BANDEIGWORK *work)
{
    if (n <= 0) return TRUE;
    if (!Fits(n, &b, work)) return FALSE;
    if (!abi) return Values<double>(n, b, abr, ldab, w, work);
    return Values<Cx>(n, b, ComplexBand(n, b, abr, abi, ldab, work), b + 1, w, work);
}

BOOL BandEigVectors(LONG n, int b, const double *abr, const double *abi, int ldab, const double *w, LONG m,
                    const LONG *sel, double *zr, double *zi, LONG ldz, BANDEIGWORK *work)
{
    if (n <= 0 || m <= 0) return TRUE;
    if (!Fits(n, &b, work)) return FALSE;
    if (b == 0) {
        // a diagonal matrix: unit vectors, equal values in index order
        LONG *order = work->ipiv;
        for (LONG i = 0; i < n; ++i) order[i] = i;
        std::stable_sort(order, order + n, [&](LONG x, LONG y) { return abr[(size_t)x * ldab] < abr[(size_t)y * ldab]; });
        for (LONG c = 0; c < m; ++c)
            for (LONG k = 0; k < n; ++k) {
                zr[k + (size_t)c * ldz] = k == order[sel[c]] ? 1.0 : 0.0;
                if (abi) zi[k + (size_t)c * ldz] = 0.0;
            }
        return TRUE;
    }
    if (!abi) return ChosenVectors<double>(n, b, abr, ldab, w, m, sel, zr, nullptr, ldz, work);
    return ChosenVectors<Cx>(n, b, ComplexBand(n, b, abr, abi, ldab, work), b + 1, w, m, sel, zr, zi, ldz, work);
}

BOOL BandEigSolve(LONG n, int b, const double *abr, const double *abi, int ldab, double *w, double *zr, double *zi,
                  LONG ldz, BANDEIGWORK *work)
{
    if (n <= 0) return TRUE;
    if (!BandEigValues(n, b, abr, abi, ldab, w, work)) return FALSE;
    for (LONG i = 0; i < n; ++i) work->sel[i] = i;
    return BandEigVectors(n, b, abr, abi, ldab, w, n, work->sel, zr, zi, ldz, work);
}
