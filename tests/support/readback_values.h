// The values every round trip of a file the programs read back is run with:
// zero, values far below any column's decimals (down to 1e-300), the sizes
// of weak catalog and HITRAN intensities, ordinary and large values,
// negatives, and values of more digits than a column holds. A float member
// holds the float of each (1e-300 becomes 0, 1e-45 the least subnormal).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

inline const std::vector<double> &ReadBackValues() {
  static const std::vector<double> v = {0.0,  1e-300, 1e-45, 1e-20,  1e-7,      0.5,       1e7,
                                        1e30, -1e-20, -0.5,  -1e30, 0.1234567, 12345.678901234567};
  return v;
}

// The same without the negatives, for quantities that cannot be negative.
inline std::vector<double> ReadBackPositiveValues() {
  std::vector<double> out;
  for (double x : ReadBackValues())
    if (x >= 0.0) out.push_back(x);
  return out;
}

// What a fixed column of the printf form `form` holds of v: the text printf
// writes, read back.
inline double FixedColumnValue(const char *form, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, form, v);
  return std::strtod(buf, nullptr);
}

// A column whose quantity spans decades gives a value back within a relative
// 1e-6, and never 0 for a value that is not.
inline ::testing::AssertionResult DecadeClose(double got, double want) {
  if (want == 0.0 ? got == 0.0 : (got != 0.0 && std::fabs(got - want) <= 1e-6 * std::fabs(want)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " read back for " << want;
}
