// Dense linear algebra on 1-based vectors and row-pointer matrices (m[1][1] is
// the first element): linear least squares by singular value decomposition and by
// the normal equations, Gauss-Jordan elimination with full pivoting, and LU
// decomposition. Every routine keeps its work arrays to the call, so fits on
// different threads never share them. Results: 1, or -1 after an Error box.
#pragma once

#include "platform/types.h"

// Linear least squares by SVD. funcs holds for point i = 1..ndata the values of the
// ma basis functions at i*(ma+1)+k, k = 1..ma. lista[1..mfit] name the fitted
// parameters, lista[mfit+1..ma] the held ones (their contribution is subtracted).
// u: ndata rows, v: mfit rows of at least mfit columns. On return a[lista[1..mfit]]
// hold the fit, w[1..mfit] the edited singular values, *chisq the weighted
// chi-square over all parameters. x is not used.
short svdfit(double *x, double *y, LONG ndata, double *a, LONG ma, LONG *lista, LONG mfit, double **u, double **v,
             double *w, double *chisq, double *funcs, double *sig);

// svdfit with the caller's work vector b[0..ndata] (a kept array of its
// workspace) instead of one of its own; the same results.
short svdfitWith(double *x, double *y, LONG ndata, double *a, LONG ma, LONG *lista, LONG mfit, double **u, double **v,
                 double *w, double *chisq, double *funcs, double *sig, double *b);

// a[1..m][1..n] = U diag(w) V^T; U replaces a. Refuses m < n.
short svdcmp(double **a, LONG m, LONG n, double *w, double **v);

// Solves U diag(w) V^T x = b for the n fitted parameters; component k goes to
// x[lista[k]]. Zero singular values are left out.
short svbksb(double **u, double *w, double **v, LONG m, LONG n, double *b, double *x, LONG *lista);

// Covariance matrix cvm[1..mfit][1..mfit] of the fitted parameters, in fit order.
short svdvar(double **v, LONG mfit, double *w, double **cvm);

// Linear least squares by the normal equations, unit weights; lista is checked and
// completed as by mrqmin. covar[1..mfit][1..mfit] receives the covariance in lista
// order. x is not used.
short lfit(double *x, double *y, LONG ndata, double *a, LONG ma, LONG *lista, LONG mfit, double **covar,
           double *chisq, double *funcs);

// Inverts a[1..n][1..n] in place and replaces the m columns of b[1..n][1..m] by the
// solutions.
short gaussj(double **a, LONG n, double **b, LONG m);

// LU decomposition of a[1..n][1..n] in place (Crout, implicit partial pivoting);
// indx receives the row permutation, *d +1 or -1 by the parity of interchanges.
short ludcmp(double **a, LONG n, LONG *indx, double *d);

// Solves with the decomposition of ludcmp; b[1..n] is replaced by the solution.
short lubksb(double **a, LONG n, LONG *indx, double *b);

// Checks lista[1..mfit] and appends the parameters not named there, ascending, as
// lista[mfit+1..ma]. FALSE after "<fn>\n\nBAD LISTA PERMUTATION (1)" (a parameter
// named twice) or "(2)" (an entry outside 1..ma). Shared with the Levenberg-Marquardt step.
BOOL ListaComplete(const TCHAR *fn, LONG *lista, LONG ma, LONG mfit);
