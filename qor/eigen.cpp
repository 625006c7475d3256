// Eigenvalue routines of the rotor programs (EISPACK htridi, htribk and the
// first-release tql2), written from the published algorithms. Column storage,
// 1-based indices through the access macros below.
#include "qor/eigen.h"

#include <cmath>
#include <vector>

// The element loops are compiled for AVX2 as well as for the base instruction
// set; the processor picks at load time. Additions and multiplications stay
// separate (no fused multiply-add), so both give the same results.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define QOR_EIGEN_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QOR_EIGEN_CLONES
#endif

// 1-based column-major access to a(i, j); every function using it must define ldim, the leading
// dimension, in its own scope.
#define M2(a, i, j) a[((i) - 1) + (size_t)((j) - 1) * ldim]
#define V1(a, i) a[(i) - 1]
// tau is a 2 x n column-major array: row 1 holds the real part and row 2 the imaginary part of the
// phase factor of each index.
#define TAU(r, i) tau[((r) - 1) + 2 * (size_t)((i) - 1)]

// Scales by the larger magnitude so that no square can overflow: re = 3e200, im = 4e200 gives p =
// 4e200, r = 0.75 and 5e200. When q is negligible beside p, including when both are zero, p is
// returned without a division.
double cplx_abs(doublereal re, doublereal im)
{
    double p = std::fabs(re), q = std::fabs(im);
    if (q > p) {
        double t = p;
        p = q;
        q = t;
    }
    if (p + q == p) return p;
    double r = q / p;
    return p * std::sqrt(1.0 + r * r);
}

double cplx_abs_(doublereal *z)
{
    return cplx_abs(z[0], z[1]);
}

QOR_EIGEN_CLONES int htridi_(integer *nm, integer *n, doublereal *ar, doublereal *ai,
            doublereal *d, doublereal *e, doublereal *e2, doublereal *tau)
{
    // ldim is read by the M2 macro.
    const size_t ldim = (size_t)*nm;
    const integer nn = *n;

    // Six scratch vectors of length n: the copied Householder row (ur, ui) and the per-row factors
    // fr, gr, fi, gi of the rank-two update.
    std::vector<double> work(6 * (size_t)nn);
    // The phase of the last index is 1; each row step derives tau(., l) from tau(., i), so the
    // rows must be taken from n downwards.
    TAU(1, nn) = 1.0;
    TAU(2, nn) = 0.0;
    // d starts as the given diagonal; at the end of each row step it is swapped with ar(i, i), so
    // d gets the reduced diagonal and ar gets back the given one.
    for (integer i = 1; i <= nn; ++i) V1(d, i) = M2(ar, i, i);

    for (integer i = nn; i >= 1; --i) {
        integer l = i - 1;
        double h = 0.0, scale = 0.0;
        if (l >= 1) {
            // The 1-norm of the row scales it, keeping the sum of squares h from overflowing or
            // underflowing.
            for (integer k = 1; k <= l; ++k)
                scale += std::fabs(M2(ar, i, k)) + std::fabs(M2(ai, i, k));
            // A zero row needs no reflection; its phase is set to 1 and e(i) to 0 below.
            if (scale == 0.0) {
                TAU(1, l) = 1.0;
                TAU(2, l) = 0.0;
            }
        }
        if (l < 1 || scale == 0.0) {
            V1(e, i) = 0.0;
            V1(e2, i) = 0.0;
        } else {
            for (integer k = 1; k <= l; ++k) {
                M2(ar, i, k) /= scale;
                M2(ai, i, k) /= scale;
                h += M2(ar, i, k) * M2(ar, i, k) + M2(ai, i, k) * M2(ai, i, k);
            }
            V1(e2, i) = scale * scale * h;
            double g = std::sqrt(h);
            V1(e, i) = scale * g;
            double pair[2] = {M2(ar, i, l), M2(ai, i, l)};
            // f = |a(i, l)|; when it is non-zero, the phase of a(i, l) combined with tau(i) gives
            // tau(l), and the element is scaled by 1 + g/f to form the Householder vector.
            double f = cplx_abs_(pair);
            double si;
            bool reduce = true;
            if (f != 0.0) {
                TAU(1, l) = (M2(ai, i, l) * TAU(2, i) - M2(ar, i, l) * TAU(1, i)) / f;
                si = (M2(ar, i, l) * TAU(2, i) + M2(ai, i, l) * TAU(1, i)) / f;
                h += f * g;
                g = 1.0 + g / f;
                M2(ar, i, l) *= g;
                M2(ai, i, l) *= g;
                // With a single element left, the reflection changes no other element, so the
                // update of the remaining block is skipped.
                if (l == 1) reduce = false;
            } else {
                // A zero a(i, l) has no phase of its own: tau(l) continues from tau(i), and the
                // element becomes g.
                TAU(1, l) = -TAU(1, i);
                si = TAU(2, i);
                M2(ar, i, l) = g;
            }
            if (reduce) {
                // row i (the Householder vector) is read many times: a copy
                double *ur = work.data(), *ui = work.data() + nn;
                for (integer k = 1; k <= l; ++k) {
                    ur[k - 1] = M2(ar, i, k);
                    ui[k - 1] = M2(ai, i, k);
                }
                // p = A u / h into e (real) and tau(2, .) (imaginary)
                f = 0.0;
                for (integer j = 1; j <= l; ++j) {
                    double gr = 0.0, gi = 0.0;
                    for (integer k = 1; k <= j; ++k) {
                        gr += M2(ar, j, k) * ur[k - 1] + M2(ai, j, k) * ui[k - 1];
                        gi += -M2(ar, j, k) * ui[k - 1] + M2(ai, j, k) * ur[k - 1];
                    }
                    const double *arj = &M2(ar, 1, j), *aij = &M2(ai, 1, j);
                    for (integer k = j + 1; k <= l; ++k) {
                        gr += arj[k - 1] * ur[k - 1] - aij[k - 1] * ui[k - 1];
                        gi += -arj[k - 1] * ui[k - 1] - aij[k - 1] * ur[k - 1];
                    }
                    V1(e, j) = gr / h;
                    TAU(2, j) = gi / h;
                    f += V1(e, j) * ur[j - 1] - TAU(2, j) * ui[j - 1];
                }
                // hh = (u^H p) / 2h is the correction that turns p into q = p - hh u for the
                // rank-two update.
                double hh = f / (h + h);
                // reduced lower triangle of rows 1..l: first the new e and
                // tau(2, .) with the factors of each row, then the elements
                // column by column (each element is updated once, by the same
                // expression as row by row)
                double *fr_v = work.data() + 2 * nn, *gr_v = work.data() + 3 * nn;
                double *fi_v = work.data() + 4 * nn, *gi_v = work.data() + 5 * nn;
                // The factor vectors are stored first so that the element update can then run down
                // contiguous columns; since j starts at k, only the lower triangle is updated.
                for (integer j = 1; j <= l; ++j) {
                    double fr = ur[j - 1];
                    double gr = V1(e, j) - hh * fr;
                    V1(e, j) = gr;
                    double fi = -ui[j - 1];
                    double gi = TAU(2, j) - hh * fi;
                    TAU(2, j) = -gi;
                    fr_v[j - 1] = fr;
                    gr_v[j - 1] = gr;
                    fi_v[j - 1] = fi;
                    gi_v[j - 1] = gi;
                }
                for (integer k = 1; k <= l; ++k) {
                    const double ek = V1(e, k), tk = TAU(2, k), uk = ur[k - 1], vk = ui[k - 1];
                    double *ark = &M2(ar, 1, k), *aik = &M2(ai, 1, k);
                    for (integer j = k; j <= l; ++j) {
                        ark[j - 1] = ark[j - 1] - fr_v[j - 1] * ek - gr_v[j - 1] * uk + fi_v[j - 1] * tk +
                                     gi_v[j - 1] * vk;
                        aik[j - 1] = aik[j - 1] - fr_v[j - 1] * tk - gr_v[j - 1] * vk - fi_v[j - 1] * ek -
                                     gi_v[j - 1] * uk;
                    }
                }
            }
            // The row is scaled back, so htribk reads the unscaled Householder vector.
            for (integer k = 1; k <= l; ++k) {
                M2(ar, i, k) *= scale;
                M2(ai, i, k) *= scale;
            }
            TAU(2, l) = -si;
        }
        double hh = V1(d, i);
        V1(d, i) = M2(ar, i, i);
        M2(ar, i, i) = hh;
        // ai(i, i) keeps the reflection's normaliser, which htribk divides by; a zero value there
        // tells htribk to skip the row.
        M2(ai, i, i) = scale * std::sqrt(h);
    }
    return 0;
}

QOR_EIGEN_CLONES int tql2_(integer *nm, integer *n, doublereal *d, doublereal *e, doublereal *z,
          integer *ierr)
{
    const size_t ldim = (size_t)*nm;
    const integer nn = *n;
    // A fixed relative tolerance; b holds the largest bound met so far and decides when an
    // off-diagonal element is negligible.
    const double machep = 2e-11;

    *ierr = 0;
    if (nn == 1) return 0;
    const integer kRowBlock = 32;
    std::vector<double> rot_c(nn), rot_s(nn);
    // e is shifted down so that e(i) couples d(i) and d(i+1); e(n) = 0 ends every search for a
    // split.
    for (integer i = 2; i <= nn; ++i) V1(e, i - 1) = V1(e, i);
    // f accumulates the shifts subtracted from the diagonal; they are added back to each
    // eigenvalue once it has converged.
    double f = 0.0, b = 0.0;
    V1(e, nn) = 0.0;

    for (integer l = 1; l <= nn; ++l) {
        integer j = 0;
        double h = machep * (std::fabs(V1(d, l)) + std::fabs(V1(e, l)));
        if (b < h) b = h;
        integer m = l;
        // m is the first index at which the matrix splits; m == l means d(l) has already
        // converged.
        for (; m < nn; ++m)
            if (std::fabs(V1(e, m)) <= b) break;
        // e(n) is zero for finite input; the bound keeps a NaN inside the arrays
        if (m != l) {
            do {
                // After 30 sweeps on one eigenvalue the routine gives up, leaving the values
                // unsorted.
                if (j == 30) {
                    *ierr = l;
                    return 0;
                }
                ++j;
                // shift from the leading 2 x 2 block
                double g = V1(d, l);
                // The shift is the eigenvalue of the leading 2 x 2 block closer to d(l); the sign
                // of r follows p to avoid cancellation.
                double p = (V1(d, l + 1) - g) / (2.0 * V1(e, l));
                double r = std::sqrt(p * p + 1.0);
                V1(d, l) = V1(e, l) / (p + (p >= 0.0 ? std::fabs(r) : -std::fabs(r)));
                h = g - V1(d, l);
                for (integer i = l + 1; i <= nn; ++i) V1(d, i) -= h;
                f += h;
                // QL sweep: the plane rotations are found first and then
                // applied to z in blocks of rows; every element still receives
                // the same rotations in the same order.
                p = V1(d, m);
                double c = 1.0, s = 0.0;
                for (integer i = m - 1; i >= l; --i) {
                    g = c * V1(e, i);
                    h = c * p;
                    // The ratio is always taken as the smaller magnitude over the larger, so c*c
                    // stays at most 1 and cannot overflow.
                    if (std::fabs(p) >= std::fabs(V1(e, i))) {
                        c = V1(e, i) / p;
                        r = std::sqrt(c * c + 1.0);
                        V1(e, i + 1) = s * p * r;
                        s = c / r;
                        c = 1.0 / r;
                    } else {
                        c = p / V1(e, i);
                        r = std::sqrt(c * c + 1.0);
                        V1(e, i + 1) = s * V1(e, i) * r;
                        s = 1.0 / r;
                        c = c * s;
                    }
                    p = c * V1(d, i) - s * g;
                    V1(d, i + 1) = h + s * (c * g + s * V1(d, i));
                    // The rotations are saved because they are applied to z only after the whole
                    // sweep has been found.
                    rot_c[i - 1] = c;
                    rot_s[i - 1] = s;
                }
                // Rows are processed in blocks of 32 so that the two columns being rotated stay in
                // cache; each element still receives the rotations i = m-1 down to l in the same
                // order.
                for (integer k0 = 0; k0 < nn; k0 += kRowBlock) {
                    const integer k1 = k0 + kRowBlock < nn ? k0 + kRowBlock : nn;
                    for (integer i = m - 1; i >= l; --i) {
                        const double ci = rot_c[i - 1], si = rot_s[i - 1];
                        double *zi = &M2(z, 1, i);
                        double *zi1 = &M2(z, 1, i + 1);
                        for (integer k = k0; k < k1; ++k) {
                            double hz = zi1[k];
                            zi1[k] = si * zi[k] + ci * hz;
                            zi[k] = ci * zi[k] - si * hz;
                        }
                    }
                }
                V1(e, l) = s * p;
                V1(d, l) = c * p;
            } while (std::fabs(V1(e, l)) > b);
        }
        // The accumulated shifts are restored; the eigenvalue is final from here on.
        V1(d, l) += f;
    }

    // order eigenvalues and vectors ascending; later equal values stay behind
    for (integer i = 1; i < nn; ++i) {
        integer k = i;
        double p = V1(d, i);
        for (integer jj = i + 1; jj <= nn; ++jj) {
            // The strict < leaves the first of several equal values where it is; each swap of
            // values also swaps their vector columns.
            if (V1(d, jj) < p) {
                k = jj;
                p = V1(d, jj);
            }
        }
        if (k != i) {
            V1(d, k) = V1(d, i);
            V1(d, i) = p;
            double *zi = &M2(z, 1, i);
            double *zk = &M2(z, 1, k);
            for (integer jj = 0; jj < nn; ++jj) {
                double t = zi[jj];
                zi[jj] = zk[jj];
                zk[jj] = t;
            }
        }
    }
    return 0;
}

QOR_EIGEN_CLONES int htribk_(integer *nm, integer *n, doublereal *ar, doublereal *ai,
            doublereal *tau, integer *m, doublereal *vr, doublereal *vi)
{
    const size_t ldim = (size_t)*nm;
    const integer nn = *n, mm = *m;
    // With no vectors requested, nothing is touched.
    if (mm == 0) return 0;

    // Each component k is multiplied by its phase factor from tau, turning the real tridiagonal
    // eigenvectors into complex ones.
    for (integer k = 1; k <= nn; ++k) {
        for (integer j = 1; j <= mm; ++j) {
            M2(vi, k, j) = -M2(vr, k, j) * TAU(2, k);
            M2(vr, k, j) = M2(vr, k, j) * TAU(1, k);
        }
    }
    // With n = 1 there are no reflections to apply.
    if (nn == 1) return 0;

    // Row i of the reduction data is copied once per i; the columns j are
    // taken four at a time with separate sums, each summed in the same order
    // as one column alone, so the result does not depend on the grouping.
    std::vector<double> rr(nn), ri(nn);
    for (integer i = 2; i <= nn; ++i) {
        integer l = i - 1;
        double h = M2(ai, i, i);
        // h = 0 marks a row that htridi left unreflected.
        if (h == 0.0) continue;
        for (integer k = 1; k <= l; ++k) {
            rr[k - 1] = M2(ar, i, k);
            ri[k - 1] = M2(ai, i, k);
        }
        const double *a = rr.data(), *b = ri.data();
        integer j = 1;
        for (; j + 3 <= mm; j += 4) {
            double *r0 = &M2(vr, 1, j), *r1 = &M2(vr, 1, j + 1), *r2 = &M2(vr, 1, j + 2), *r3 = &M2(vr, 1, j + 3);
            double *i0 = &M2(vi, 1, j), *i1 = &M2(vi, 1, j + 1), *i2 = &M2(vi, 1, j + 2), *i3 = &M2(vi, 1, j + 3);
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, t0 = 0.0, t1 = 0.0, t2 = 0.0, t3 = 0.0;
            for (integer k = 0; k < l; ++k) {
                s0 += a[k] * r0[k] - b[k] * i0[k];
                t0 += a[k] * i0[k] + b[k] * r0[k];
                s1 += a[k] * r1[k] - b[k] * i1[k];
                t1 += a[k] * i1[k] + b[k] * r1[k];
                s2 += a[k] * r2[k] - b[k] * i2[k];
                t2 += a[k] * i2[k] + b[k] * r2[k];
                s3 += a[k] * r3[k] - b[k] * i3[k];
                t3 += a[k] * i3[k] + b[k] * r3[k];
            }
            double *rc[4] = {r0, r1, r2, r3}, *ic[4] = {i0, i1, i2, i3};
            double sc[4] = {s0, s1, s2, s3}, tc[4] = {t0, t1, t2, t3};
            for (int q = 0; q < 4; ++q) {
                // Dividing by h twice instead of by h*h matches the single-column path exactly and
                // keeps h*h from overflowing.
                double sv = (sc[q] / h) / h, si = (tc[q] / h) / h;
                double *vrj = rc[q], *vij = ic[q];
                for (integer k = 0; k < l; ++k) {
                    vrj[k] = vrj[k] - sv * a[k] - si * b[k];
                    vij[k] = vij[k] - si * a[k] + sv * b[k];
                }
            }
        }
        for (; j <= mm; ++j) {
            double sv = 0.0, si = 0.0;
            double *vrj = &M2(vr, 1, j);
            double *vij = &M2(vi, 1, j);
            for (integer k = 0; k < l; ++k) {
                sv += a[k] * vrj[k] - b[k] * vij[k];
                si += a[k] * vij[k] + b[k] * vrj[k];
            }
            sv = (sv / h) / h;
            si = (si / h) / h;
            for (integer k = 0; k < l; ++k) {
                vrj[k] = vrj[k] - sv * a[k] - si * b[k];
                vij[k] = vij[k] - si * a[k] + sv * b[k];
            }
        }
    }
    return 0;
}
