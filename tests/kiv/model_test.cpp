// kiv's link to the outside program and the evaluation of one geometry: the
// start without a shell and its redirections, stale outputs never read, the
// readers of "wq.out" and "coord.out" on good and broken files, and the
// rotor-axis angles of the three axis methods against hand-computed axes.
#include <gtest/gtest.h>

#include <cmath>

#include "kiv/kiv.h"
#include "kiv_test_util.h"

// The script copies its standard input to "got.keys", prints one line and writes its own name and
// argument count to "got.args". "./wq95 0" shows it was started from the current folder with no
// arguments. The checks show "wq.in" fed to it and its output kept in "wq.menu".
TEST(RunWq, StartsTheProgramWithKeystrokesInAndMenuOutWithoutAShell)
{
  KivDir dir(false);
  WriteFile("wq.in", "\nq\n");
  WriteFakeWq("cat > got.keys\necho menu-text\necho \"$0 $#\" > got.args\n");
  ASSERT_TRUE(RunWq());
  EXPECT_EQ(ReadFile("got.keys"), "\nq\n");
  EXPECT_EQ(ReadFile("wq.menu"), "menu-text\n");
  EXPECT_EQ(ReadFile("got.args"), "./wq95 0\n");
}

// Outputs of an earlier run are removed before the program starts, so a program that writes
// nothing leaves nothing for the readers. Reading the constants then fails on the missing
// "wq.out".
TEST(RunWq, OldOutputsAreDeletedBeforeEveryRun)
{
  KivDir dir(false);
  WriteFile("wq.in", "\nq\n");
  WriteFile("wq.out", "RCMHz(x)    1.0\nRCMHz(y)    1.0\nRCMHz(z)    1.0\n");
  WriteFile("coord.out", "1 C 6 0 0 0 0 0 0 12\n");
  WriteFakeWq("exit 0\n");
  ASSERT_TRUE(RunWq());
  EXPECT_FALSE(Exists("wq.out"));
  EXPECT_FALSE(Exists("coord.out"));
  double rc[3];
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadRotConstants(rc), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "FAILED TO OPEN FILE wq.out\n");
}

TEST(RunWq, AProgramThatCannotBeFoundOrStartedIsReported)
{
  KivDir dir(false);
  WriteFile("wq.in", "\nq\n");
  std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  // PATH names only a path under the scratch folder with no "wq95" in it, and the folder itself
  // has none, so the program cannot be found.
  setenv("PATH", (dir.Path() / "empty").c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RunWq());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Z-MATRIX PROGRAM [wq95] NOT FOUND"), std::string::npos);
  setenv("PATH", old_path.c_str(), 1);
  // Found, but its keystroke file is gone: nothing starts.
  WriteFakeWq("echo ran > ran.txt\n");
  // The script exists but its keystroke file does not; "ran.txt" staying absent shows the script
  // never ran.
  std::remove("wq.in");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RunWq());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("FAILED TO START Z-MATRIX PROGRAM"), std::string::npos);
  EXPECT_FALSE(Exists("ran.txt"));
}

namespace {

// One row: the text of "wq.out", whether reading it succeeds, and how the error message must start
// ("" for accepted rows).
struct RcCase {
  const char *name;
  const char *wq_out;
  bool ok;
  const char *error;  // start of the message when refused
};

} // namespace

TEST(ReadRotConstants, ReadsBCAFromTheThirteenthCharacterOrRefuses)
{
  // "RCMHz(x)" is 8 characters followed by four spaces, so the value starts at character 13. A
  // line with nothing there, text that is no number, zero and inf are all reported as the key not
  // found.
  const RcCase cases[] = {
      {"good", "header\n\nRCMHz(x)    25763.8\nRCMHz(y)    25763.9\nRCMHz(z)    158151.4\n", true, ""},
      {"crlf", "RCMHz(x)    2.5\r\nRCMHz(y)    3.5\r\nRCMHz(z)    4.5\r\n", true, ""},
      {"missing_key", "RCMHz(y)    1\nRCMHz(z)    2\n", false, "'RCMHz(x)' NOT FOUND IN FILE wq.out"},
      {"short_line", "RCMHz(x)    1\nRCMHz(y)\nRCMHz(z)    2\n", false, "'RCMHz(y)' NOT FOUND IN FILE wq.out"},
      {"not_a_number", "RCMHz(x)    1\nRCMHz(y)    2\nRCMHz(z)    ***\n", false, "'RCMHz(z)' NOT FOUND"},
      {"file_ends_early", "RCMHz(x)    1\nRCMHz(y)    2\n", false, "'RCMHz(z)' NOT FOUND"},
      {"zero", "RCMHz(x)    0.0\nRCMHz(y)    2\nRCMHz(z)    3\n", false, "'RCMHz(x)' NOT FOUND"},
      {"infinite", "RCMHz(x)    1\nRCMHz(y)    2\nRCMHz(z)    inf\n", false, "'RCMHz(z)' NOT FOUND"},
  };
  for (const RcCase &c : cases) {
    KivDir dir(false);
    WriteFile("wq.out", c.wq_out);
    double rc[3] = {0, 0, 0};
    testing::internal::CaptureStderr();
    int ok = ReadRotConstants(rc);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.ok ? 1 : 0) << c.name << err;
    // rfind(prefix, 0) == 0 checks that err starts with the expected text.
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.name << err;
  }
  KivDir dir(false);
  WriteFile("wq.out", "RCMHz(x)    25763.8\nRCMHz(y)    25763.9\nRCMHz(z)    158151.4\n");
  double rc[3];
  ASSERT_EQ(ReadRotConstants(rc), 1);
  // The constants come back in the order z, x, y: rc[0] holds the RCMHz(z) value, rc[1] the x
  // value and rc[2] the y value.
  EXPECT_EQ(rc[0], 158151.4);
  EXPECT_EQ(rc[1], 25763.8);
  EXPECT_EQ(rc[2], 25763.9);
}

namespace {

// A coord.out line for an atom at (a, b, c) with mass m: the file's x, y, z are b, c, a.
std::string CoordLine(int n, double a, double b, double c, double m)
{
  char buf[256];
  // Fixed columns: the number, a label made from it, a 0, three coordinates, three zeros and the
  // mass last.
  snprintf(buf, sizeof buf, "%4d X%-3d  0 %16.10f %16.10f %16.10f 0.0 0.0 0.0 %14.8f\n", n, n, b, c, a, m);
  return buf;
}

double Deg(double x) { return x * 180.0 / std::acos(-1.0); }

// The reported angle of an axis d with unit axis k: between 0 and 90 degrees.
double Folded(const double d[3], int k)
{
  // acos of one component over the length gives 0 to 180 degrees. Folding values above 90 makes an
  // axis and its reverse report the same angles.
  double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  double t = Deg(std::acos(d[k] / len));
  return t > 90 ? 180 - t : t;
}

// A zero-filled run with only rotor 0 set: its atom count, atom numbers and axis method.
KIVRUN Rotor(std::vector<long> atoms, long method)
{
  KIVRUN run{};
  run.rotor_atoms[0] = (long)atoms.size();
  for (size_t i = 0; i < atoms.size(); i++) run.rotor_atom[0][i] = atoms[i];
  run.rotor_method[0] = method;
  return run;
}

} // namespace

TEST(ReadCoordinates, AxisAnglesOfTheThreeMethods)
{
  KivDir dir(false);
  // Five atoms of a tilted rotor: C1, C2 and three H of unequal masses (so that
  // the centre of atoms 3..5 differs from their plain mean).
  const double p[5][3] = {{1.2, 0.3, -0.4}, {0.1, -0.2, 0.3}, {-0.5, 0.9, 0.2}, {-0.3, -0.8, 0.7}, {-0.6, 0.1, -0.9}};
  const double m[5] = {12.0, 12.0, 1.0, 2.0, 3.0};
  std::string text;
  for (int i = 0; i < 5; i++) text += CoordLine(i + 1, p[i][0], p[i][1], p[i][2], m[i]);
  WriteFile("coord.out", text);
  // Mass-weighted centre of the atoms from index first to 4, counted from 0, so centre(1) covers
  // atoms 2 to 5 and centre(2) atoms 3 to 5.
  auto centre = [&](int first) {
    std::vector<double> c(3, 0.0);
    double ms = 0;
    for (int i = first; i < 5; i++) {
      ms += m[i];
      for (int k = 0; k < 3; k++) c[k] += m[i] * p[i][k];
    }
    for (double &v : c) v /= ms;
    return c;
  };
  std::vector<double> c1 = centre(1), c2 = centre(2);
  // The axis expected for each method. Method 0 runs from atom 2 to atom 1. Method 1 runs from the
  // centre of atoms 2..5 to atom 1. Method 2 runs from the centre of atoms 3..5 to atom 2.
  const double axes[3][3] = {{p[0][0] - p[1][0], p[0][1] - p[1][1], p[0][2] - p[1][2]},
                             {p[0][0] - c1[0], p[0][1] - c1[1], p[0][2] - c1[2]},
                             {p[1][0] - c2[0], p[1][1] - c2[1], p[1][2] - c2[2]}};
  for (int method = 0; method < 3; method++) {
    KIVRUN run = Rotor({1, 2, 3, 4, 5}, method);
    double vals[KIV_MAX_OBS] = {};
    ASSERT_EQ(ReadCoordinates(&run, 0, vals, method), 1);
    // Rotor 0's three angles land in vals[3..5], after the three slots the constants' readings
    // take.
    for (int k = 0; k < 3; k++) EXPECT_NEAR(vals[3 + k], Folded(axes[method], k), 1e-9) << method << " " << k;
  }
  // The second rotor's angles go to observables 6..8.
  KIVRUN run{};
  // Atoms in the order 2, 1 reverse method 0's axis; after folding, the angles equal those of the
  // order 1, 2.
  run.rotor_atoms[1] = 2;
  run.rotor_atom[1][0] = 2;
  run.rotor_atom[1][1] = 1;
  double vals[KIV_MAX_OBS] = {};
  ASSERT_EQ(ReadCoordinates(&run, 1, vals, 0), 1);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(vals[6 + k], Folded(axes[0], k), 1e-9);
  // Rotor 0's slots stay untouched when only rotor 1 is read.
  EXPECT_EQ(vals[3], 0.0);
}

TEST(ReadCoordinates, AnAxisAt120DegreesToAIsReportedAs60)
{
  KivDir dir(false);
  const double t = 120.0 * std::acos(-1.0) / 180.0;
  // Atom 1 sits at a = cos 120° = -0.5, b = sin 120° ≈ 0.866, and atom 2 at the origin. The axis
  // makes acos(-0.5) = 120° with a, folded to 60, 30° with b and 90° with c.
  WriteFile("coord.out", CoordLine(1, std::cos(t), std::sin(t), 0, 12) + CoordLine(2, 0, 0, 0, 12));
  KIVRUN run = Rotor({1, 2}, 0);
  double vals[KIV_MAX_OBS] = {};
  ASSERT_EQ(ReadCoordinates(&run, 0, vals, 0), 1);
  EXPECT_NEAR(vals[3], 60.0, 1e-9);
  EXPECT_NEAR(vals[4], 30.0, 1e-9);
  EXPECT_NEAR(vals[5], 90.0, 1e-9);
}

TEST(ReadCoordinates, RefusesMissingFileMissingOrShortAtomLineAndAxisWithoutLength)
{
  struct Case {
    const char *name;
    std::string coord;  // null-like "<none>" for no file
    std::vector<long> atoms;
    const char *error;
  } cases[] = {
      {"no_file", "<none>", {1, 2}, "FAILED TO OPEN FILE coord.out"},
      {"atom_beyond_the_file", CoordLine(1, 1, 0, 0, 12) + CoordLine(2, 0, 0, 0, 12), {1, 3},
       "ATOM [3] OF ROTOR [0] NOT FOUND IN FILE coord.out"},
      {"short_line", CoordLine(1, 1, 0, 0, 12) + "   2 X2   0 0.0 0.0\n", {1, 2}, "SCAN ERROR IN FILE coord.out LINE 2"},
      {"zero_length_axis", CoordLine(1, 0.5, 0.5, 0, 12) + CoordLine(2, 0.5, 0.5, 0, 12), {1, 2},
       "AXIS OF ROTOR [0] (METHOD 0) HAS NO LENGTH"},
  };
  for (const Case &c : cases) {
    KivDir dir(false);
    if (c.coord != "<none>") WriteFile("coord.out", c.coord);
    KIVRUN run = Rotor(c.atoms, 0);
    double vals[KIV_MAX_OBS] = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadCoordinates(&run, 0, vals, 0), 0) << c.name;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.name << ": " << err;
  }
}

TEST(KivEvaluate, MomentsAndAnglesOfTheCh3fJobThroughTheStandIn)
{
  KivDir dir;
  WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 108.8));
  testing::internal::CaptureStdout();
  ASSERT_EQ(ZMatrixToJob("user.zmt"), 1);
  testing::internal::GetCapturedStdout();
  WriteFile("wq.in", "\nq\n");
  // Atom 2 (F) first and atom 1 (C) second put method 0's axis on the C–F bond, the molecule's
  // symmetry axis. It therefore makes 0° with a and 90° with the other two.
  KIVRUN run = Rotor({2, 1, 3, 4, 5}, 0);
  run.nprm = 1;
  snprintf(run.prm_name[0], sizeof run.prm_name[0], "HCF");
  double values[1] = {108.8}, vals[KIV_MAX_OBS] = {};
  ASSERT_TRUE(KivEvaluate(&run, values, -1, 0.0, vals));
  double a, b;
  Ch3fConstants(1.383, 1.086, 108.8, &a, &b);
  // vals[0..2] are moments of inertia. Ch3fConstants returns a = kMhzAmuA2 / I_a, so kMhzAmuA2 / a
  // gives back I_a, and B = C yields the same I_b twice.
  EXPECT_NEAR(vals[0], kMhzAmuA2 / a, 1e-9);
  EXPECT_NEAR(vals[1], kMhzAmuA2 / b, 1e-8);
  EXPECT_NEAR(vals[2], kMhzAmuA2 / b, 1e-8);
  EXPECT_NEAR(vals[3], 0.0, 1e-5);
  EXPECT_NEAR(vals[4], 90.0, 1e-5);
  EXPECT_NEAR(vals[5], 90.0, 1e-5);
  // A trial value for the parameter moves the geometry.
  ASSERT_TRUE(KivEvaluate(&run, values, 0, 120.0, vals));
  Ch3fConstants(1.383, 1.086, 120.0, &a, &b);
  EXPECT_NEAR(vals[0], kMhzAmuA2 / a, 1e-9);
  EXPECT_EQ(StandInRuns(), 2);
}

TEST(KivEvaluate, AMissingOutputEndsTheEvaluation)
{
  KivDir dir(false);
  WriteFile("wq.job", "C1    \n\nR      1.0\n");
  WriteFile("wq.in", "\nq\n");
  KIVRUN run{};
  double vals[KIV_MAX_OBS] = {};
  // The script writes "wq.out" but never "coord.out".
  WriteFakeWq("printf 'RCMHz(x)    1\\nRCMHz(y)    2\\nRCMHz(z)    3\\n' > wq.out\n");
  run.rotor_atoms[0] = 2;
  run.rotor_atom[0][0] = 1;
  run.rotor_atom[0][1] = 2;
  testing::internal::CaptureStderr();
  // Without "coord.out" the evaluation fails but fatal stays 0, so this failure does not end the
  // program.
  EXPECT_FALSE(KivEvaluate(&run, nullptr, -1, 0.0, vals));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "FAILED TO OPEN FILE coord.out\n");
  EXPECT_EQ(run.fatal, 0);
  // A job that cannot be written is fatal.
  std::remove("wq.job");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(KivEvaluate(&run, nullptr, -1, 0.0, vals));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.fatal, KIV_EXIT_INPUT);
}
