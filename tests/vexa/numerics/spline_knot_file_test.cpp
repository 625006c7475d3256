// The double spline's knot file takes its name from the calibration record.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "num_test_util.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/cnl.h"
#include "vexa/records/text_init.h"

namespace {

TEST(SplineKnotFile, NameComesFromTheRecord)
{
  // The scratch folder becomes the working folder so the knot file lands there. The old folder is
  // put back before any assertion, so a failing ASSERT cannot leave the process in the scratch
  // folder.
  ScratchDir dir;
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  TCHAR saved[200];
  // Saves the record's 200-character name buffer, which is restored after the calls so later tests
  // see the name they expect.
  std::memcpy(saved, Cnl.C_Ascii_TFlnm, sizeof saved);
  RecTextInit(Cnl.C_Ascii_TFlnm, L"Knots.txt");
  // Element 0 is a placeholder, because the arrays are 1-based. The two knots are (-2, 10) and
  // (0.5, 0.25), and only these two appear as lines in the file.
  std::vector<double> x = {0, -2, 0.5}, y = {0, 10, 0.25}, y2(3);
  // TRUE requests the knot file, which is named by the record ("Knots.txt") rather than the
  // default PLOT.dat checked at the end.
  int rc = DSpline(x.data(), y.data(), 2, 1e30, 1e30, y2.data(), TRUE);
  // Without the request nothing is written, whatever the name.
  RecTextInit(Cnl.C_Ascii_TFlnm, L"Other.txt");
  int rc2 = DSpline(x.data(), y.data(), 2, 1e30, 1e30, y2.data(), FALSE);
  std::memcpy(Cnl.C_Ascii_TFlnm, saved, sizeof saved);
  std::filesystem::current_path(old);

  ASSERT_EQ(rc, 1);
  ASSERT_EQ(rc2, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "PLOT.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Other.txt"));
  std::ifstream in(dir.Path() / "Knots.txt");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"     -2.000000      10.000000", "      0.500000       0.250000"}));
}

} // namespace
