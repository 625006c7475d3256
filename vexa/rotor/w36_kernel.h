// Torsional levels of a threefold hindered internal rotor (a methyl top) and
// the perturbation coefficients that carry the torsion into the rotational
// Hamiltonian: the first-order coefficient W(1) of the E state and the
// second-order coefficients W(2) of the A and E states.
//
// The routines keep the calling form of a translated numerical library: every
// argument by address, matrices by column with 1-based indices and a fixed
// leading dimension of W36_LD whatever nm says. They keep no static state, so
// several threads may call them at once.
//
// Hamiltonian in units of the internal-rotation constant F:
//   H/F = p^2 + (v3/2)(1 - cos 3a) + (v6/2)(1 - cos 6a),  v3 = 2.25 s3, v6 = 2.25 s6,
// in the free-rotor basis exp(i k a), k = 3(i - n0) + sigma, n0 = n/2 + 1: the
// A block (sigma 0) of order 41 and the E block (sigma 1) of order 40.
#pragma once

#include <cstdio>

#include "platform/types.h"

enum { W36_LD = 50, W36_NA = 41, W36_NE = 40 };

// W(1) of the lowest E level and W(2) of the lowest A and E levels for the
// reduced barriers s3, s6. pp1e, pp2e and pp3e are accepted and left as they
// are. With out_fp the first 40 eigenvalues of each block are listed
// ("A[%ld]=%lf", then "E[%ld]=%lf"). Returns 1; 0 when an eigenvalue did not
// converge, with w1, wa2 and we2 set to NaN.
LONG w36_(double *s3, double *s6, double *w1, double *wa2, double *we2, double *pp1e, double *pp2e, double *pp3e,
          FILE *out_fp);

// The symmetric pentadiagonal matrix of order n and symmetry number isig in
// the leading n x n block of e (column order, leading dimension W36_LD).
LONG matrix_(double *e, LONG *n, double *v3, double *v6, LONG *isig);

// Householder reduction of the symmetric matrix a (lower triangle used) to
// tridiagonal form: diagonal d, sub-diagonal e (e(1) = 0), transformation z.
LONG tred2_vorn_(LONG *nm, LONG *n, double *a, double *d, double *e, double *z);

// QL iteration with implicit shifts on the tridiagonal d, e, applied to z:
// eigenvalues ascending in d, eigenvectors as columns of z. *ierr is 0, or the
// index of the eigenvalue that did not converge in 30 iterations (the first
// ierr - 1 eigenvalues are then correct but unordered).
LONG tql2_vorn_(LONG *nm, LONG *n, double *d, double *e, double *z, LONG *ierr);

// tred2_vorn_ then tql2_vorn_ on a; eigenvalues in w, eigenvectors in z,
// fv1 work. Returns the error index of the QL iteration (0 when converged).
LONG di_(LONG *nm, LONG *n, double *a, double *w, double *fv1, double *z);
