// The number reader of the parameter files and the console programs'
// inputs: each spelling that other readers take for something else, and the
// forms the writers write, as whole tokens.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "vexa/rotor/rotor_text.h"

namespace {

// Each token is checked against both readers: RotorNumberReal must give the listed fault, and
// RotorParseDouble must give TRUE only when that fault is ROTOR_NUMBER_OK.
TEST(RotorNumbers, RealsAreReadAsWrittenInDecimal) {
  struct Case {
    const char *token;
    RotorNumberFault fault;
    // Compared only when the fault is ROTOR_NUMBER_OK; the other rows hold 0 here, and it is
    // ignored.
    double value;  // when taken
  } cases[] = {
      // As the writers write them.
      {"3000.0", ROTOR_NUMBER_OK, 3000.0},
      {"-1.5000000000e+01", ROTOR_NUMBER_OK, -15.0},
      {"+2.5", ROTOR_NUMBER_OK, 2.5},
      {".5", ROTOR_NUMBER_OK, 0.5},
      {"7.", ROTOR_NUMBER_OK, 7.0},
      {"1E3", ROTOR_NUMBER_OK, 1000.0},
      {"-0", ROTOR_NUMBER_OK, 0.0},
      {"0e-999", ROTOR_NUMBER_OK, 0.0},  // 0 as written
      {"1e-310", ROTOR_NUMBER_OK, 1e-310},  // below the normal range, not 0
      {"1.7976931348623157e308", ROTOR_NUMBER_OK, DBL_MAX},
      // Read as something else elsewhere: refused.
      {"+-1", ROTOR_NUMBER_NONE, 0},
      {"-+1", ROTOR_NUMBER_NONE, 0},
      {"--1", ROTOR_NUMBER_NONE, 0},
      {"0x5", ROTOR_NUMBER_NONE, 0},
      {"0x1p12", ROTOR_NUMBER_NONE, 0},
      {"1,5", ROTOR_NUMBER_NONE, 0},
      {"1.5d0", ROTOR_NUMBER_NONE, 0},
      {"1e", ROTOR_NUMBER_NONE, 0},
      {"1e+", ROTOR_NUMBER_NONE, 0},
      {".", ROTOR_NUMBER_NONE, 0},
      {"+", ROTOR_NUMBER_NONE, 0},
      {"", ROTOR_NUMBER_NONE, 0},
      {"abc", ROTOR_NUMBER_NONE, 0},
      {"nan", ROTOR_NUMBER_NOT_FINITE, 0},
      {"-inf", ROTOR_NUMBER_NOT_FINITE, 0},
      {"Infinity", ROTOR_NUMBER_NOT_FINITE, 0},
      {"1e-400", ROTOR_NUMBER_TOO_SMALL, 0},
      {"-2e-324", ROTOR_NUMBER_TOO_SMALL, 0},
      {"0.000001e-320", ROTOR_NUMBER_TOO_SMALL, 0},
      {"1e400", ROTOR_NUMBER_TOO_LARGE, 0},
      {"-1.8e308", ROTOR_NUMBER_TOO_LARGE, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.token);
    // Seeded with 42.0 so the check below sees whether a refused token wrote to v; it must not,
    // even for a fault such as ROTOR_NUMBER_TOO_SMALL.
    double v = 42.0;
    EXPECT_EQ(RotorNumberReal(c.token, &v), c.fault);
    // The comparison is exact: "1E3" must give exactly 1000.0 and "1e-310" exactly 1e-310, not a
    // neighbouring double or 0.
    EXPECT_EQ(v, c.fault == ROTOR_NUMBER_OK ? c.value : 42.0);
    EXPECT_EQ(RotorParseDouble(c.token, &v), c.fault == ROTOR_NUMBER_OK ? TRUE : FALSE);
  }
}

// The signed 64-bit range is the limit: 9223372036854775807 is taken, and one past either end
// gives ROTOR_NUMBER_TOO_LARGE. A token with a point or an exponent gives ROTOR_NUMBER_NOT_WHOLE
// even when its value is whole, as "1e3" shows.
TEST(RotorNumbers, WholeNumbersAreReadInBase10) {
  struct Case {
    const char *token;
    RotorNumberFault fault;
    long long value;
  } cases[] = {
      {"35", ROTOR_NUMBER_OK, 35},
      {"-1", ROTOR_NUMBER_OK, -1},
      {"+7", ROTOR_NUMBER_OK, 7},
      {"010", ROTOR_NUMBER_OK, 10},  // no octal mark
      {"9223372036854775807", ROTOR_NUMBER_OK, 9223372036854775807LL},
      {"+-1", ROTOR_NUMBER_NONE, 0},
      {"0x5", ROTOR_NUMBER_NONE, 0},
      {"5x", ROTOR_NUMBER_NONE, 0},
      {"1.0", ROTOR_NUMBER_NOT_WHOLE, 0},
      {"1e3", ROTOR_NUMBER_NOT_WHOLE, 0},
      {"nan", ROTOR_NUMBER_NOT_FINITE, 0},
      {"9223372036854775808", ROTOR_NUMBER_TOO_LARGE, 0},
      {"-9223372036854775809", ROTOR_NUMBER_TOO_LARGE, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.token);
    // Seeded with 42 for the same reason as in the real-number test: a refused token must leave v
    // as it was.
    long long v = 42;
    EXPECT_EQ(RotorNumberWhole(c.token, &v), c.fault);
    EXPECT_EQ(v, c.fault == ROTOR_NUMBER_OK ? c.value : 42);
  }
}

}  // namespace
