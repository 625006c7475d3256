// Eigenvalues and eigenvectors of real symmetric matrices: Householder reduction
// to tridiagonal form followed by the QL method with shifts, in two calling forms.
// The underscore pair takes every argument by address and stores matrices by
// column (element (i,j), 1-based, at (i-1) + (j-1)*nm); the plain pair works on
// 1-based row-pointer matrices. Both leave the eigenvalues ascending with the
// eigenvector of d[k] in column k. All state is local: any number of threads may
// run them at once.
#pragma once

#include "platform/types.h"

typedef int32_t integer;
typedef double doublereal;

// Reduces the symmetric matrix a (only its lower triangle is read; a is left
// unchanged unless it is the same array as z) to tridiagonal form: diagonal in d,
// sub-diagonal in e[2..n] with e[1] = 0, the orthogonal transformation in z.
int tred2_(integer *nm, integer *n, doublereal *a, doublereal *d__, doublereal *e, doublereal *z__);

// All eigenvalues (ascending, in d) and eigenvectors (columns of z, starting from
// the transformation of tred2_) of the tridiagonal matrix d, e. *ierr is 0, or the
// index l of the eigenvalue that did not converge in 30 iterations (d and z are
// then partly transformed and unsorted).
int imtql2_(integer *nm, integer *n, doublereal *d__, doublereal *e, doublereal *z__, integer *ierr);

// Householder reduction of a[1..n][1..n]; a is replaced by the transformation.
// Returns 1.
short tred2(double **a, LONG n, double *d, double *e);

// QL with implicit shifts on d[1..n], e[1..n]; z enters as the transformation of
// tred2 and leaves with the eigenvectors by column; eigenvalues sorted ascending.
// Returns 1, or -1 after the Error box "tqli()\n\nTOO MANY ITERATIONS".
short tqli(double *d, double *e, LONG n, double **z);
