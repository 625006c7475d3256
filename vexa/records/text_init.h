// Compile-time filling of fixed-size wide text members, used by the records'
// default values so that every record is initialised before any code runs.
#pragma once

#include "platform/types.h"

// Copies src into dst[n], cut to n - 1 characters, and ends it.
template <size_t N>
constexpr void RecTextInit(TCHAR (&dst)[N], const TCHAR *src) {
  size_t i = 0;
  for (; src[i] != 0 && i + 1 < N; i++) dst[i] = src[i];
  for (; i < N; i++) dst[i] = 0;
}
