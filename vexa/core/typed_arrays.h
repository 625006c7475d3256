// Typed heap arrays. Every heap array of the program is made, resized and
// freed through these routines, named by a type letter, the operation and the
// number of dimensions. The caller owns the pointer variable and passes its
// address; the routine replaces it. Alloc and ReAlloc return 1 on success and
// -1 on failure (exhausted memory or a negative size); they show no message
// about it, the caller reports "... - CORE ALLOCATION ERROR".
//
// Type letters: T wide char, C char, B BOOL, S short, US unsigned short,
// I int, L 32-bit LONG, LL long long, UL 32-bit ULONG, F float, D double.
//
// 1-D: one zero-filled block; Alloc frees a live array first. ReAlloc keeps
//   the first min(old, sz) values, size 0 frees, a null pointer allocates.
//   When a resize fails the old block stays in the pointer, untouched.
// 2-D: an array of sz1 row pointers, each row its own block of sz2 elements.
// 3-D: sz1 pointers to sz2 pointers to blocks of sz3 elements.
//   2-D and 3-D blocks are not zero-filled. A failed allocation releases what
//   it made and leaves the caller's pointer as it was. The family keeps no
//   sizes: Free and ReAlloc take the counts the array was made with.
#pragma once

#include <cstddef>

#include "platform/types.h"

#define VEXA_DECLARE_1DIM(P, T, SZ)        \
  short P##Alloc1Dim(T **ptpt, SZ sz);     \
  short P##ReAlloc1Dim(T **ptpt, SZ sz);   \
  void P##Free1Dim(T **ptpt);

#define VEXA_DECLARE_2DIM(P, T)                                          \
  short P##Alloc2Dim(T ***ptptpt, LONG sz1, LONG sz2);                   \
  short P##ReAlloc2Dim(T ***ptptpt, LONG sz1_old, LONG sz1, LONG sz2);   \
  void P##Free2Dim(T ***ptptpt, LONG sz);

#define VEXA_DECLARE_3DIM(P, T)                                          \
  short P##Alloc3Dim(T ****ptptptpt, LONG sz1, LONG sz2, LONG sz3);      \
  void P##Free3Dim(T ****ptptptpt, LONG sz1, LONG sz2);

VEXA_DECLARE_1DIM(T, TCHAR, LONG)
VEXA_DECLARE_1DIM(C, char, LONG)
VEXA_DECLARE_1DIM(B, BOOL, LONG)
VEXA_DECLARE_1DIM(S, short, LONG)
VEXA_DECLARE_1DIM(US, unsigned short, LONG)
VEXA_DECLARE_1DIM(I, int, LONG)
VEXA_DECLARE_1DIM(L, LONG, LONG)
VEXA_DECLARE_1DIM(LL, long long, long long)
VEXA_DECLARE_1DIM(UL, ULONG, LONG)
VEXA_DECLARE_1DIM(F, float, LONG)
VEXA_DECLARE_1DIM(D, double, LONG)

VEXA_DECLARE_2DIM(T, TCHAR)
VEXA_DECLARE_2DIM(C, char)
VEXA_DECLARE_2DIM(L, LONG)
VEXA_DECLARE_2DIM(F, float)
VEXA_DECLARE_2DIM(D, double)

VEXA_DECLARE_3DIM(F, float)
VEXA_DECLARE_3DIM(D, double)

#undef VEXA_DECLARE_1DIM
#undef VEXA_DECLARE_2DIM
#undef VEXA_DECLARE_3DIM

// Test seam: when set, an allocation whose byte count equals the limit or
// exceeds it fails as if memory were exhausted. 0 (the default) means no limit.
void TypedArraySetFailLimit(unsigned long long bytes);

// Working memory that a hot path keeps between calls, so that repeated calls
// and the blocks of one call write into pages already in use instead of
// fresh ones. The owner is a processing set's, a thread's or a caller's
// workspace object, never a static of the routine. Reserve(bytes) gives a
// block of at least that size (64-byte aligned), the same block while it is
// large enough; a larger request replaces it (the contents are then lost, and
// the new block is not cleared). The fail limit of the typed arrays applies to
// every request, kept block or not. Null when the memory cannot be made.
class WorkBlock {
 public:
  WorkBlock() = default;
  WorkBlock(const WorkBlock &) = delete;
  WorkBlock &operator=(const WorkBlock &) = delete;
  ~WorkBlock() { Free(); }
  void *Reserve(size_t bytes);
  void Free();
  size_t Bytes() const { return bytes_; }
  void *Data() const { return p_; }

 private:
  void *p_ = nullptr;
  size_t bytes_ = 0;
};

// A WorkBlock of n elements of a trivially copyable type.
template <class T>
class WorkArray {
 public:
  // Room for at least n elements; null for a negative count or when the
  // memory cannot be made.
  T *Size(long long n) {
    if (n < 0 || (unsigned long long)n > (size_t)-1 / sizeof(T)) return nullptr;
    return (T *)block_.Reserve((size_t)n * sizeof(T));
  }
  // The block as it stands (null before the first Size).
  T *Data() const { return (T *)block_.Data(); }
  void Free() { block_.Free(); }

 private:
  WorkBlock block_;
};
