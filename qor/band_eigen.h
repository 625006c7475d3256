// Eigen-solver of qor's Hamiltonian blocks: real symmetric or complex
// Hermitian band matrices (every element farther than b from the diagonal is
// zero; b <= BANDEIG_MAX_B). The band is reduced to a real tridiagonal
// matrix by plane rotations that chase the bulges down the band; the
// eigenvalues of that matrix come from the implicit QL method (values only);
// each eigenvector comes from inverse iteration on the band matrix itself,
// shifted by its eigenvalue (band LU with partial pivoting), with the vectors
// of a group of nearly equal eigenvalues kept orthogonal to each other, and
// afterwards each vector orthogonalised against those of the eigenvalues
// within 1e-3 of the matrix norm (the range in which the rounding errors of
// inverse iteration would leave a departure above a few 1e-15). The work
// grows as n^2 b^2 (plus n times the neighbours of each eigenvalue) instead
// of the n^3 of a dense solver.
//
// Band storage (lower triangle): element (j+d, j) of the n x n matrix, d = 0..b,
// lies at ab[d + j*ldab], ldab >= b+1. A Hermitian matrix passes its real and
// imaginary parts in two such arrays.
#pragma once

#include "platform/types.h"

// Largest half-bandwidth the solver takes.
#define BANDEIG_MAX_B 6

// Work arrays for orders up to nmax and half-bandwidths up to bmax, owned by
// one caller (one per thread).
struct BANDEIGWORK {
    LONG nmax;
    int bmax;
    double *red;    // band copy reduced in place (complex: pairs re, im)
    double *lu;     // shifted band LUs of a batch of eigenvalues (complex: pairs)
    double *x;      // their iteration vectors (complex: pairs)
    double *cband;  // a Hermitian band as complex pairs
    double *d, *e;  // tridiagonal matrix
    LONG *ipiv;     // pivot rows of the LUs
    double *table;  // pseudo-random start values of inverse iteration
    LONG *sel;      // the eigenvalues whose vectors BandEigSolve wants (all)
    // Span of the table the start vectors are taken from: 2 nmax after
    // BandEigAlloc. A caller whose results must not depend on the order the
    // work was made for sets it to 2n (at most 2 nmax) before a solve of order n.
    LONG seed_span;
};

// TRUE, or FALSE when memory runs out (nothing then stays allocated).
BOOL BandEigAlloc(BANDEIGWORK *work, LONG nmax, int bmax);
void BandEigFree(BANDEIGWORK *work);

// Eigenvalues ascending in w (n values) and the unit eigenvectors in the
// columns of zr (and zi, imaginary parts; leading dimension ldz) of the band
// matrix abr (+ i abi; abi nullptr for a real matrix, zi is then not used).
// Each vector's largest component (the first of equal ones) is made real and
// positive. FALSE when an element is not finite, the QL iteration does not
// converge, or b (after clipping to n-1) or n exceeds what the work was made
// for or BANDEIG_MAX_B; w and z are then undefined.
BOOL BandEigSolve(LONG n, int b, const double *abr, const double *abi, int ldab, double *w, double *zr, double *zi,
                  LONG ldz, BANDEIGWORK *work);
// The two halves of BandEigSolve, for a caller that wants the vectors of some
// eigenvalues only: the eigenvalues ascending in w, then the unit vectors of
// the m eigenvalues w[sel[0..m-1]] (sel ascending, w from BandEigValues of
// the same matrix) in columns 0..m-1 of zr (zi). The vectors of close chosen
// eigenvalues are orthogonal to each other; a vector is not orthogonalised
// against eigenvalues that were not chosen. FALSE as BandEigSolve.
// Sets the relative window of the orthogonalisation of neighbouring vectors
// (default 1e-3; 0 leaves it out). For the benchmark, which measures its cost.
void BandEigSetNeighbourWindow(double relative);
BOOL BandEigValues(LONG n, int b, const double *abr, const double *abi, int ldab, double *w, BANDEIGWORK *work);
BOOL BandEigVectors(LONG n, int b, const double *abr, const double *abi, int ldab, const double *w, LONG m,
                    const LONG *sel, double *zr, double *zi, LONG ldz, BANDEIGWORK *work);
