// Compile-time filling of fixed-size wide text members, word lists and arrays,
// used by the records' default values so that every record is initialised
// before any code runs.
#pragma once

#include <cstddef>

#include "platform/types.h"

// Copies src into dst[n], cut to n - 1 characters, and ends it; a null src
// leaves dst empty.
template <size_t N>
constexpr void RecTextInit(TCHAR (&dst)[N], const TCHAR *src) {
  size_t i = 0;
  for (; src && src[i] != 0 && i + 1 < N; i++) dst[i] = src[i];
  for (; i < N; i++) dst[i] = 0;
}

// Fills the words of a fixed-width word list (a _TList member) from words[];
// rows beyond the words given stay empty.
template <size_t M, size_t N, size_t K>
constexpr void RecTListInit(TCHAR (&dst)[M][N], const TCHAR *const (&words)[K]) {
  static_assert(K <= M, "more words than rows in the list");
  for (size_t i = 0; i < M; i++) RecTextInit(dst[i], i < K ? words[i] : L"");
}

// Sets every element of an array of any rank to value.
template <typename T, typename V>
constexpr void RecFill(T &dst, const V &value) {
  dst = value;
}
template <typename T, size_t N, typename V>
constexpr void RecFill(T (&dst)[N], const V &value) {
  for (size_t i = 0; i < N; i++) RecFill(dst[i], value);
}
