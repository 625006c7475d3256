// Sorting by index: an index routine finds the permutation that puts a key array
// in ascending order without moving it; a reorder routine applies that permutation
// to a set of parallel arrays. Every array is 1-based (element 0 is never touched).
#pragma once

#include "platform/types.h"
#include "vexa/core/typed_arrays.h"

// Heapsort index of arrin[1..n]: fills indx[1..n] so that arrin[indx[1..n]]
// ascends. Equal keys end in the order the heapsort produces. Returns 1.
short DIndexx(LONG n, double *arrin, LONG *indx);
// DIndexx with the work table it may need (16 bytes a key) in the caller's
// kept block instead of a fresh one; the same index table. *distinct (when
// not null) receives TRUE when the keys were found all different (no two
// equal, no NaN), FALSE when they may not be.
short DIndexxWith(LONG n, double *arrin, LONG *indx, WorkBlock *work, BOOL *distinct);
short FIndexx(LONG n, float *arrin, LONG *indx);
short LIndexx(LONG n, LONG *arrin, LONG *indx);

// Reorders lvar1, lvar2 and dvar3 (each when non-null): new[j] = old[idx[j]],
// j = 1..n. Returns 1, or -1 after an Error box when a work array cannot be made.
short LldSort123(LONG n, LONG *idx, LONG *lvar1, LONG *lvar2, double *dvar3);

// Reorders every non-null array by idx. With dvs_no > 0 each record of every array
// but s6var holds dvs_no elements (record j at j*dvs_no); s6var always holds six
// shorts per record. Returns 1, or -1 after an Error box on allocation failure
// (arrays handled earlier stay reordered).
short Csi6sfdrddASort(LONG n, LONG *idx, char *cvar, BOOL *bvar, short *svar, LONG *lvar, short *s6var,
                      float *fvar, double *dvar, LONG dvs_no);

// As Csi6sfdrddASort without the BOOL array; only dvar has dvs_no elements per record.
short Csi6sfdrddSort(LONG n, LONG *idx, char *cvar, short *svar, LONG *lvar, short *s6var, float *fvar,
                     double *dvar, LONG dvs_no);
