// 1-based vectors and matrices: a vector v[nl..nh] is one block addressed so
// that v[nl] is its second element; a matrix is a table of row pointers into
// one block, rows one after the other. Allocation failures end the run
// through nrerror.
#include "kaltor/nrutil.h"

#include <cstdlib>

double *vector(long nl, long nh)
{
    // nh-nl+2 zeroed elements are allocated; slot 0 is spare, and the returned pointer is shifted
    // so that v[nl] is slot 1. For example, vector(1,3) allocates 4 doubles and v[1..3] map to
    // slots 1..3.
    double *v = (double *)calloc((size_t)(nh - nl + 2), sizeof(double));
    if (!v) nrerror("allocation failure in vector()");
    return v - nl + 1;
}

int *ivector(long nl, long nh)
{
    int *v = (int *)calloc((size_t)(nh - nl + 2), sizeof(int));
    if (!v) nrerror("allocation failure in ivector()");
    return v - nl + 1;
}

short *svector(long nl, long nh)
{
    short *v = (short *)calloc((size_t)(nh - nl + 2), sizeof(short));
    if (!v) nrerror("allocation failure in svector()");
    return v - nl + 1;
}

template <typename T>
static T **alloc_rows(long nrl, long nrh, long ncl, long nch, const char *m1, const char *m2)
{
    long nrow = nrh - nrl + 1, ncol = nch - ncl + 1;
    // The row-pointer table has one spare slot in front, and the shifts make m[nrl] its slot 1.
    T **m = (T **)calloc((size_t)(nrow + 1), sizeof(T *));
    if (!m) nrerror(m1);
    m += 1;
    m -= nrl;
    // All elements sit in one zeroed block with one spare slot; a 2 x 3 matrix takes 7 elements.
    m[nrl] = (T *)calloc((size_t)(nrow * ncol + 1), sizeof(T));
    if (!m[nrl]) {
        // The table is freed first because nrerror throws and does not return.
        free(m + nrl - 1);
        nrerror(m2);
    }
    m[nrl] += 1;
    m[nrl] -= ncl;
    // Each row begins ncol elements after the previous one, so the rows are contiguous.
    for (long i = nrl + 1; i <= nrh; i++) m[i] = m[i - 1] + ncol;
    return m;
}

template <typename T>
static void free_rows(T **m, long nrl, long ncl)
{
    if (!m) return;
    // Undoes the shifts made in alloc_rows to reach the pointers calloc returned; nrl and ncl must
    // match the allocation.
    free(m[nrl] + ncl - 1);
    free(m + nrl - 1);
}

double **matrix(long nrl, long nrh, long ncl, long nch)
{
    return alloc_rows<double>(nrl, nrh, ncl, nch, "allocation failure 1 in matrix()",
                              "allocation failure 2 in matrix()");
}

int **imatrix(long nrl, long nrh, long ncl, long nch)
{
    return alloc_rows<int>(nrl, nrh, ncl, nch, "allocation failure 1 in matrix()",
                           "allocation failure 2 in matrix()");
}

short **smatrix(long nrl, long nrh, long ncl, long nch)
{
    return alloc_rows<short>(nrl, nrh, ncl, nch, "allocation failure 1 in smatrix()",
                             "allocation failure 2 in smatrix()");
}

// The upper bound is not needed to free; the lower bound restores the block start.
void free_vector(double *v, long nl, long) { if (v) free(v + nl - 1); }
void free_ivector(int *v, long nl, long) { if (v) free(v + nl - 1); }
void free_svector(short *v, long nl, long) { if (v) free(v + nl - 1); }
void free_matrix(double **m, long nrl, long, long ncl, long) { free_rows(m, nrl, ncl); }
void free_imatrix(int **m, long nrl, long, long ncl, long) { free_rows(m, nrl, ncl); }
void free_smatrix(short **m, long nrl, long, long ncl, long) { free_rows(m, nrl, ncl); }
