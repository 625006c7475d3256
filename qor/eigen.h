// Eigenvalue routines of the rotor programs: the EISPACK Householder reduction
// of a complex Hermitian matrix (htridi), its back-transformation (htribk) and
// the QL method for symmetric tridiagonal matrices (tql2), in their translated
// form with every argument passed by address. Matrices are stored by columns
// with leading dimension nm; indices in the comments are 1-based.
// Shared by qor, kaltor, nembo and kiv (library qor_eigen).
#pragma once

#include <cstdint>

typedef int32_t integer;
typedef double doublereal;

// Reduces the complex Hermitian matrix (ar + i ai, lower triangle used) of order
// n to a real symmetric tridiagonal matrix by unitary similarity: diagonal in d,
// sub-diagonal in e(2..n) with e(1) = 0, squares in e2; the transformation is
// left in the strict lower triangles of ar and ai, the diagonal of ai and tau
// (2 x n). The diagonal of ar is left as given. Returns 0.
int htridi_(integer *nm, integer *n, doublereal *ar, doublereal *ai,
            doublereal *d, doublereal *e, doublereal *e2, doublereal *tau);

// Eigenvalues (ascending in d) and eigenvectors (columns of z) of the symmetric
// tridiagonal matrix with diagonal d and sub-diagonal e(2..n), by the QL method.
// z enters as the transformation to accumulate (identity for the tridiagonal
// matrix itself). ierr = 0, or the 1-based index l of an eigenvalue that did
// not converge in 30 iterations (values 1..l-1 correct but unsorted). Returns 0.
int tql2_(integer *nm, integer *n, doublereal *d, doublereal *e, doublereal *z,
          integer *ierr);

// Forms the first m eigenvectors of the Hermitian matrix reduced by htridi_
// from the eigenvectors vr of the tridiagonal matrix: real parts in vr,
// imaginary parts in vi. Returns 0.
int htribk_(integer *nm, integer *n, doublereal *ar, doublereal *ai,
            doublereal *tau, integer *m, doublereal *vr, doublereal *vi);

// Modulus of re + i im without overflow of the squares.
double cplx_abs(doublereal re, doublereal im);
// The same for a pair of consecutive doubles, real part first.
double cplx_abs_(doublereal *z);
