// The heapsort index of the numerical library as it was first written, kept
// apart as the reference of its faster forms: the order it gives equal keys
// is the one the sorted line arrays of a simulation set must keep.
#pragma once

#include <vector>

#include "platform/types.h"

// indx[1..n] such that key[indx[1..n]] ascends; key and indx are 1-based.
template <typename T>
inline void ReferenceHeapIndex(LONG n, const T *key, LONG *indx) {
  for (LONG j = 1; j <= n; j++) indx[j] = j;
  if (n < 2) return;
  LONG l = n / 2 + 1, ir = n;
  for (;;) {
    LONG t;
    T q;
    if (l > 1) {
      t = indx[--l];
      q = key[t];
    } else {
      t = indx[ir];
      q = key[t];
      indx[ir] = indx[1];
      if (--ir == 1) {
        indx[1] = t;
        return;
      }
    }
    LONG i = l, j = l + l;
    while (j <= ir) {
      if (j < ir && key[indx[j]] < key[indx[j + 1]]) j++;
      if (!(q < key[indx[j]])) break;
      indx[i] = indx[j];
      i = j;
      j += j;
    }
    indx[i] = t;
  }
}

// The same for 0-based keys: the 1-based line number of each position.
template <typename T>
inline std::vector<LONG> ReferenceHeapOrder(const std::vector<T> &key) {
  LONG n = (LONG)key.size();
  std::vector<T> one(1, T());
  one.insert(one.end(), key.begin(), key.end());
  std::vector<LONG> indx((size_t)n + 1);
  ReferenceHeapIndex(n, one.data(), indx.data());
  return std::vector<LONG>(indx.begin() + 1, indx.end());
}
