// The column formatter of read-back files, against the C library: a value
// the column holds exactly is written as printf writes it; every other value
// is written so that scanf and strtod read it back whole, in the column's
// width, never running into the next column.
#include "vexa/core/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Printf(const char *form, double v) {
  char buf[2000];
  std::snprintf(buf, sizeof buf, form, v);
  return buf;
}

const char *const kForms[] = {"%15.6lf", "%10.6lf", "%-15.8le", "%.8e", "%15.4f", "%lf", "%-18lf", "%11.4lf",
                              "%9.3f",   "%+.3f",   "%.9g",     "%-5.0e", "%10.4le", "%7.1f", "%-24.16le"};

// Values of every size a column may meet: the table of the read-back files.
const double kValues[] = {0.0,   1e-300, 1e-45,  1e-20,     1e-7,       0.5,     1e7,  1e30,    -1e-20, -0.5,
                          -1e30, 0.1234567, 12345.678901234567, 2.5e-320, DBL_MAX, -DBL_MIN, 296.0, 1.0 / 3.0};

TEST(NumText, ValuesTheColumnHoldsAreWrittenAsPrintfWritesThem) {
  struct Case {
    const char *form;
    double v;
  } cases[] = {
      {"%15.6lf", 0.0},     {"%15.6lf", 0.5},      {"%15.6lf", -1234.25}, {"%10.6lf", 0.001},  {"%15.6lf", 1e7},
      {"%-15.8le", 2.5e-3}, {"%.8e", 1e-19},        {"%15.4f", 12345.6789}, {"%2.0f", 3.0},    {"%+.3f", 1.5},
      {"% .1f", 2.5},       {"%08.3f", -1.5},       {"%.9g", 0.25},        {"%-5.0e", 1e30},  {"%7.1f", -2.5},
      {"%lf", -0.0},        {"%E", 1.5e-7},         {"%G", 1e-5},          {"%-18.2lf", 29979.25},
  };
  for (const Case &c : cases) {
    const std::string p = Printf(c.form, c.v);
    EXPECT_EQ(NumText(c.form, c.v), p) << c.form << " " << c.v;
    EXPECT_EQ(NumTextW(c.form, c.v), std::wstring(p.begin(), p.end()));
  }
  // A float the column holds as a float: printf's text of its double.
  EXPECT_EQ(NumText("%15.4f", 0.1f), Printf("%15.4f", 0.1));
  EXPECT_EQ(NumText("%10.6lf", 1.5f), Printf("%10.6lf", 1.5));
}

TEST(NumText, EveryValueReadsBackWholeInTheColumnsWidth) {
  for (const char *form : kForms) {
    int width = 0;
    std::sscanf(form + 1 + (form[1] == '-' || form[1] == '+'), "%d", &width);
    const bool left = form[1] == '-';
    for (double v : kValues) {
      const std::string t = NumText(form, v);
      double back = -1.0;
      ASSERT_EQ(std::sscanf(t.c_str(), "%lf", &back), 1) << form << " [" << t << "]";
      EXPECT_EQ(back, v) << form << " [" << t << "]";
      EXPECT_EQ(std::strtod(t.c_str(), nullptr), v) << form << " [" << t << "]";
      EXPECT_GE((int)t.size(), width) << form << " [" << t << "]";
      const std::string p = Printf(form, v);
      if (std::strtod(p.c_str(), nullptr) == v && p.size() <= std::max<size_t>(width, 24)) {
        EXPECT_EQ(t, p) << form;
      } else {
        // Another form: an exponent, blank-separated on the side the form pads.
        EXPECT_NE(t.find_first_of("eE"), std::string::npos) << form << " [" << t << "]";
        EXPECT_LE(t.size(), std::max<size_t>(width, 25)) << form << " [" << t << "]";
        if (width > 0) {
          EXPECT_EQ(left ? t.back() : t.front(), ' ') << form << " [" << t << "]";
        }
      }
    }
  }
  // The values of the issue: an intensity of a catalog and a HITRAN strength
  // in the fit parameter file's columns come back, not 0.
  EXPECT_EQ(NumText("%15.6lf", 2.4e-19), "        2.4e-19");
  EXPECT_EQ(NumText("%10.6lf", 4.0e-46), "     4e-46");
  EXPECT_EQ(NumText("%15.6lf", 0.1234567), "   1.234567e-01");
}

TEST(NumText, FloatsAreJudgedAsFloats) {
  const float values[] = {0.0f, 1e-45f, FLT_MIN, FLT_MAX, -FLT_MAX, 0.1f, 1.2345678e-3f, 2.4e-19f, 0.5f, 1e7f,
                          -3.3333333f};
  for (const char *form : kForms)
    for (float v : values) {
      const std::string t = NumText(form, v);
      float f = -1.0f;
      ASSERT_EQ(std::sscanf(t.c_str(), "%f", &f), 1) << form << " [" << t << "]";
      EXPECT_EQ(f, v) << form << " [" << t << "]";
      EXPECT_EQ((float)std::strtod(t.c_str(), nullptr), v) << form << " [" << t << "]";
      EXPECT_TRUE(NumTextReadsBack(t, v));
    }
  // A float's shortest text is shorter than its double's.
  EXPECT_EQ(NumText("%10.6f", 1.2345678e-3f), " 1.2345678e-03");
  EXPECT_EQ(NumText("%15.6f", 2.4e-19f), "        2.4e-19");
}

TEST(NumText, ColumnsWithoutBlanksBetweenThemStaySeparate) {
  const double v[3] = {1234.5678901234, -0.000123456789, 7.25};
  // Values the columns hold that fill them: printf gave "10000000.000000000"
  // twice without a blank between; NumTextAbut keeps them apart, left- and
  // right-aligned, and leaves the others as printf writes them.
  const std::string full = NumTextAbut("%-18.9lf", 1e7) + NumTextAbut("%-18.9lf", 2e7) + NumTextAbut("%.9lf", 3e7);
  EXPECT_EQ(full, "10000000.000000000 20000000.000000000 30000000.000000000");
  EXPECT_EQ(NumTextAbut("%15.3f", 12345678901.5) + NumTextAbut("%15.3f", 0.25), " 12345678901.500          0.250");
  EXPECT_EQ(NumTextAbut("%-18lf", 2.5), Printf("%-18lf", 2.5));
  EXPECT_EQ(NumText("%-18.9lf", 1e7), "10000000.000000000");
  double f[3] = {0, 0, 0};
  ASSERT_EQ(std::sscanf(full.c_str(), "%lf%lf%lf", &f[0], &f[1], &f[2]), 3) << full;
  EXPECT_EQ(f[0], 1e7);
  EXPECT_EQ(f[1], 2e7);
  EXPECT_EQ(f[2], 3e7);
  for (const char *form : {"%15.3f", "%-18lf", "%9.3f"}) {
    const std::string row = NumTextAbut(form, v[0]) + NumTextAbut(form, v[1]) + NumTextAbut(form, v[2]);
    double back[3] = {0, 0, 0};
    ASSERT_EQ(std::sscanf(row.c_str(), "%lf%lf%lf", &back[0], &back[1], &back[2]), 3) << form << " [" << row << "]";
    for (int k = 0; k < 3; k++) EXPECT_EQ(back[k], v[k]) << form << " [" << row << "]";
  }
}

TEST(NumText, OddValuesAndForms) {
  // Not a number and infinity as printf writes them; no reader takes them.
  EXPECT_EQ(NumText("%10.6lf", INFINITY), Printf("%10.6lf", INFINITY));
  EXPECT_EQ(NumText("%-8.2e", -INFINITY), Printf("%-8.2e", -INFINITY));
  EXPECT_NE(NumText("%lf", NAN).find("nan"), std::string::npos);
  // A form that is no floating conversion: the shortest text.
  EXPECT_EQ(NumText("%d", 2.5), "2.5e+00");
  EXPECT_EQ(NumText("15.6lf", 1e-19), "1e-19");
  EXPECT_EQ(NumText("%15.6lf and more", 0.5), "5e-01");
  // A long fixed text of an exact value gives way to the exponent.
  EXPECT_EQ(NumText("%lf", 1e30), "1e+30");
  EXPECT_EQ(NumText("%-15.6lf", 1e20), "1e+20          ");
  EXPECT_EQ(NumText("%E", 1.2345678901e-300), "1.2345678901E-300");
}

}  // namespace
