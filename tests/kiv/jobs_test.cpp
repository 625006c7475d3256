// kiv's job files as table tests on small texts: the Z-matrix turned into
// "wq.job", trial jobs with parameter values, the final job and the line
// search of the readers.
#include <gtest/gtest.h>

#include <cstdio>

#include "kiv/kiv.h"
#include "kiv_test_util.h"

namespace {

std::string Repeat(const std::string &s, int n)
{
  std::string r;
  for (int i = 0; i < n; i++) r += s;
  return r;
}

// One row of the conversion table: the Z-matrix text written to "user.zmt" and the "wq.job" the
// conversion must both write and echo.
struct ZCase {
  const char *name;
  std::string zmat;
  const char *job;  // expected "wq.job"; null when the conversion is refused
};

} // namespace

TEST(ZMatrixToJob, ConvertsLabelsReferencesAndVariables)
{
  const ZCase cases[] = {
      {"labels_references_fields_and_variable_forms",
       "C\nF C1 CF\nH 1 CH F2 HCF\nH1 1 CH 2 HCF 3 D1\nH 1 CH 2 HCF 3 D2 extra\n\nCF 1.383\nHCF = 108.8\n"
       "a b c d\nstop\nD1 120\n",
       "C1    \nF2    1     CF    \nH3    1     CH    2     HCF   \nH1    1     CH    2     HCF   3     D1    \n"
       "H5    1     CH    2     HCF   3     D2    \n\nCF               1.383\nHCF              108.8\na b c d\nstop\n"
       "D1                 120\n"},
      {"empty_line_among_the_first_five_lines_keeps_the_part_going",
       "C\n\nF 1 CF\n\n\nH 1 CH 3 A\n\nCF 1.0\n",
       "C1    \n\nF3    1     CF    \n\n\nH6    1     CH    3     A     \n\nCF                 1.0\n"},
      {"crlf_line_ends", "C\r\nF 1 CF\r\nH 1 CH 2 A\r\nH 1 CH 2 A 3 D\r\nH 1 CH 2 A 3 E\r\n\r\nCF 1.0\r\n",
       "C1    \nF2    1     CF    \nH3    1     CH    2     A     \nH4    1     CH    2     A     3     D     \n"
       "H5    1     CH    2     A     3     E     \n\nCF                 1.0\n"},
      {"byte_order_mark_and_crlf", "\xEF\xBB\xBF" "C\r\nF 1 CF\r\nH 1 CH 2 A\r\nH 1 CH 2 A 3 D\r\nH 1 CH 2 A 3 E\r\n\r\nCF 1.0\r\n",
       "C1    \nF2    1     CF    \nH3    1     CH    2     A     \nH4    1     CH    2     A     3     D     \n"
       "H5    1     CH    2     A     3     E     \n\nCF                 1.0\n"},
      {"word_longer_than_three_characters", "C\nF 1 1.383\n", nullptr},
      // Line 100 numbers a bare label "H" as "H100".
      {"label_numbered_beyond_three_characters", "C\n" + Repeat("H 1 R\n", 98) + "H\n", nullptr},
      {"variable_name_longer_than_three_characters", "C\nF 1 R\nH 1 R 2 A\nH 1 R 2 A 3 D\nH 1 R 2 A 3 D\n\nHCFX 1.0\n",
       nullptr},
      {"value_longer_than_nineteen_characters",
       "C\nF 1 R\nH 1 R 2 A\nH 1 R 2 A 3 D\nH 1 R 2 A 3 D\n\nR = 1.38300000000000000001\n", nullptr},
  };
  // A fresh scratch folder per row, without wq95, so no row reads the "wq.job" of another.
  for (const ZCase &c : cases) {
    KivDir dir(false);
    WriteFile("user.zmt", c.zmat);
    // Both streams are captured: the written job is echoed on standard output, and refusals go to
    // standard error.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int ok = ZMatrixToJob("user.zmt");
    std::string echo = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    if (c.job) {
      EXPECT_EQ(ok, 1) << c.name << err;
      EXPECT_EQ(ReadFile("wq.job"), c.job) << c.name;
      EXPECT_EQ(echo, c.job) << c.name;
    } else {
      EXPECT_EQ(ok, 0) << c.name;
      // The four refused rows share only the "LONGER THAN" wording, so only that part of the
      // message is checked.
      EXPECT_NE(err.find("LONGER THAN"), std::string::npos) << c.name << err;
    }
  }
}

TEST(ZMatrixToJob, MissingFileIsReported)
{
  KivDir dir(false);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZMatrixToJob("none.zmt"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "FAILED TO OPEN JOB FILE [none.zmt]\n");
  // A conversion that cannot open its source leaves no "wq.job" behind.
  EXPECT_FALSE(Exists("wq.job"));
}

namespace {

// A converted job: atom lines and a blank, then variable lines, a line "XY   abc" whose name is no
// parameter, "stop", and a variable after it.
const char kJob[] = "C1    \nF2    1     CF    \n\nCF               1.383\nXY   abc\nHCF              108.8\n"
                    "stop\nD1                 120\n";

// One trial row: parameter names and current values, index k of the parameter given the trial
// value (-1 for none), the expected "t1.job", and the value parameter k had in the job with
// whether it was found.
struct TrialCase {
  const char *name;
  std::vector<std::string> names;
  std::vector<double> values;
  long k;
  double trial;
  const char *t1;  // expected "t1.job"
  double held;
  bool found;
};

} // namespace

TEST(WriteTrialJob, WritesTheValuesAndReturnsTheHeldOne)
{
  // In the second row HCF (k = 1) is written as the trial 111.25 instead of its current 110, while
  // held gets 108.8, the value the job itself carried. The third row skips "ZZ", which the job
  // lacks, and leaves HCF's line untouched. The fourth writes nothing after "stop", so D1 is never
  // found.
  const TrialCase cases[] = {
      {"current_values", {"CF", "HCF"}, {1.5, 110}, -1, 0,
       "C1    \nF2    1     CF    \n\nCF      1.5000000000\nXY   abc\nHCF    110.0000000000\n", 0, false},
      {"trial_value_of_one_parameter", {"CF", "HCF"}, {1.5, 110}, 1, 111.25,
       "C1    \nF2    1     CF    \n\nCF      1.5000000000\nXY   abc\nHCF    111.2500000000\n", 108.8, true},
      {"parameter_missing_from_the_job_keeps_zero", {"CF", "ZZ"}, {1.5, 7}, 1, 8,
       "C1    \nF2    1     CF    \n\nCF      1.5000000000\nXY   abc\nHCF              108.8\n", 0, false},
      {"stop_ends_the_job", {"D1"}, {99}, 0, 98, "C1    \nF2    1     CF    \n\nCF               1.383\nXY   abc\n"
       "HCF              108.8\n", 0, false},
  };
  for (const TrialCase &c : cases) {
    KivDir dir(false);
    WriteFile("wq.job", kJob);
    // A zero-filled name table of the fixed shape the function takes; snprintf cuts a name longer
    // than KIV_NAME_MAX characters.
    char names[KIV_MAX_PRMS][KIV_NAME_MAX + 1] = {};
    for (size_t i = 0; i < c.names.size(); i++) snprintf(names[i], sizeof names[i], "%s", c.names[i].c_str());
    // Start values unlike every expectation, so the checks show that the call sets both even when
    // nothing is found (held 0, found false).
    double held = -1;
    bool found = true;
    // ASSERT ends the whole test at the first row whose call fails, leaving the later rows
    // unchecked.
    ASSERT_EQ(WriteTrialJob((long)c.names.size(), names, c.values.data(), c.k, c.trial, &held, &found), KIV_EXIT_OK)
        << c.name;
    EXPECT_EQ(ReadFile("t1.job"), c.t1) << c.name;
    EXPECT_EQ(held, c.held) << c.name;
    EXPECT_EQ(found, c.found) << c.name;
  }
}

TEST(WriteTrialJob, RefusesAnUnreadableValueAndAMissingJob)
{
  KivDir dir(false);
  char names[KIV_MAX_PRMS][KIV_NAME_MAX + 1] = {"CF"};
  double values[1] = {1.0}, held;
  WriteFile("wq.job", "C1    \n\nCF    x1.383\n");
  testing::internal::CaptureStderr();
  // A parameter line whose value does not read as a number refuses the job, and the line is echoed
  // after "SCAN ERROR!".
  EXPECT_EQ(WriteTrialJob(1, names, values, 0, 1.0, &held), KIV_EXIT_INPUT);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SCAN ERROR!\nCF    x1.383\n");
  std::remove("wq.job");
  testing::internal::CaptureStderr();
  // With "wq.job" gone the same call cannot open it and gives the same exit code.
  EXPECT_EQ(WriteTrialJob(1, names, values, -1, 0.0, &held), KIV_EXIT_INPUT);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "FAILED TO OPEN FILE wq.job\n");
}

TEST(WriteOptJob, HeaderThenTheTrialJob)
{
  KivDir dir(false);
  WriteFile("t1.job", "C1    \n\nCF      1.3830000000\n");
  ASSERT_EQ(WriteOptJob(), KIV_EXIT_OK);
  // "Opt.gjf" is a fixed header of five lines followed by "t1.job" copied unchanged.
  EXPECT_EQ(ReadFile("Opt.gjf"), "# Temp\n\nCOMMENT\n\n0 1\nC1    \n\nCF      1.3830000000\n");
}

TEST(FindKeyLine, FindsAKeyThenSkipsLines)
{
  KivDir dir(false);
  WriteFile("f.txt", "\nfoo 1\n\nRCMHz(x)    5\r\nbar\n");
  FILE *fp = fopen("f.txt", "r");
  ASSERT_NE(fp, nullptr);
  long n = -1;
  std::string buf;
  // Mode 0 looks for the key from the top of the file. n becomes the 1-based number of the line
  // found: 4, counting both empty lines. buf holds that line without its "\r\n".
  EXPECT_TRUE(FindKeyLine(0, &n, fp, "RCMHz(x)", 0, buf));
  EXPECT_EQ(n, 4);
  EXPECT_EQ(buf, "RCMHz(x)    5");
  EXPECT_TRUE(FindKeyLine(1, &n, fp, nullptr, 1, buf));
  EXPECT_EQ(n, 5);
  EXPECT_EQ(buf, "bar");
  // At the end of the file there is no next line, so the call fails.
  EXPECT_FALSE(FindKeyLine(1, &n, fp, nullptr, 1, buf));
  // Mode 0 starts again from the top.
  EXPECT_TRUE(FindKeyLine(0, &n, fp, "foo", 0, buf));
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(FindKeyLine(0, &n, fp, "RCMHz(y)", 0, buf));
  fclose(fp);
}
