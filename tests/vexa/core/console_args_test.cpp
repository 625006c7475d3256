// The command-line conventions shared by every program: help, version,
// refused options and "--", on the words of a command line.
#include "vexa/core/console_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The usage text as given; the help cases expect it printed word for word, followed by an
// "Options:" list.
const char *const kUsage = "Usage: prog [file]\nDoes one thing.\n";

// One command line, and what ConsoleOptions must return, print and leave in argv.
struct OptionCase {
  const char *name;
  std::vector<std::string> words;  // after the program name
  int code;
  // Each is matched as a substring of what was captured; an empty one means that stream must be
  // exactly empty.
  std::string out_has, err_has;    // "" when that stream must stay empty
  std::vector<std::string> left;   // the arguments the program goes on with
};

class ConsoleOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ConsoleOptionsTest, HandlesTheCommandLine) {
  const OptionCase &c = GetParam();
  // `store` owns the words, and `argv` points into its strings, so `store` must stay alive and
  // unchanged until the checks below have read `argv`.
  std::vector<std::string> store = {"prog"};
  store.insert(store.end(), c.words.begin(), c.words.end());
  std::vector<char *> argv;
  for (std::string &s : store) argv.push_back(s.data());
  // A closing null, as a real argv has; the check at the end makes sure the call keeps one after
  // the words it leaves.
  argv.push_back(nullptr);
  int argc = (int)store.size();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // ConsoleOptions can shrink argc and move the pointers in argv in place, so both are read again
  // afterwards.
  int code = ConsoleOptions("prog", kUsage, &argc, argv.data());
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, c.code);
  if (c.out_has.empty()) EXPECT_EQ(out, ""); else EXPECT_NE(out.find(c.out_has), std::string::npos) << out;
  if (c.err_has.empty()) EXPECT_EQ(err, ""); else EXPECT_NE(err.find(c.err_has), std::string::npos) << err;
  // Leftovers are checked only when the program goes on to run. For example {"--", "-x.in",
  // "--help"} must end with argc 3, argv[1..2] = "-x.in", "--help", and argv[3] null.
  if (code == CONSOLE_RUN) {
    std::vector<std::string> left(argv.begin() + 1, argv.begin() + argc);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(argv[argc], nullptr);
  }
}

// The last argument turns each case's name into its test name, so a failure reads as, for example,
// ".../unknown_option".
INSTANTIATE_TEST_SUITE_P(
    Words, ConsoleOptionsTest,
    ::testing::Values(
        OptionCase{"no_words", {}, CONSOLE_RUN, "", "", {}},
        OptionCase{"one_file", {"run.in"}, CONSOLE_RUN, "", "", {"run.in"}},
        OptionCase{"long_help", {"--help"}, 0, "Usage: prog [file]\nDoes one thing.\nOptions:\n", "", {}},
        OptionCase{"short_help_after_a_file", {"run.in", "-h"}, 0, "  --version   print the version and exit", "", {}},
        OptionCase{"version", {"--version"}, 0, std::string("prog ") + VexaVersionText() + "\n", "", {}},
        OptionCase{"unknown_option", {"-x", "run.in"}, CONSOLE_EXIT_USAGE, "",
                   "prog: unknown option '-x'\nUsage: prog [file]", {}},
        OptionCase{"unknown_long_option", {"--verbose"}, CONSOLE_EXIT_USAGE, "", "unknown option '--verbose'", {}},
        OptionCase{"lone_dash_is_a_file", {"-"}, CONSOLE_RUN, "", "", {"-"}},
        OptionCase{"dash_dash_ends_options", {"--", "-x.in", "--help"}, CONSOLE_RUN, "", "", {"-x.in", "--help"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A program's own whole-number option, and the usage naming the program as
// it was invoked.
TEST(ConsoleOptionsOwn, WholeNumberOptionsAndTheInvokedName) {
  // Unlike OptionCase, the words include argv[0], so the path the program was invoked by can vary.
  struct Case {
    const char *name;
    std::vector<std::string> words;  // argv[0] first
    int code;
    long value;                      // the option's value afterwards
    std::string err_has;
    std::vector<std::string> left;
  } cases[] = {
      {"default", {"/opt/bin/prog", "run.in"}, CONSOLE_RUN, 7, "", {"run.in"}},
      {"separate_value", {"prog", "--wait", "30", "run.in"}, CONSOLE_RUN, 30, "", {"run.in"}},
      {"joined_value", {"prog", "run.in", "--wait=0"}, CONSOLE_RUN, 0, "", {"run.in"}},
      {"no_value", {"prog", "--wait"}, CONSOLE_EXIT_USAGE, 7, "prog: option '--wait' needs a whole number from 0 to 99, not ''", {}},
      {"word_value", {"prog", "--wait=soon"}, CONSOLE_EXIT_USAGE, 7, "not 'soon'", {}},
      {"value_out_of_range", {"prog", "--wait", "100"}, CONSOLE_EXIT_USAGE, 7, "not '100'", {}},
      {"similar_name", {"prog", "--waiting=3"}, CONSOLE_EXIT_USAGE, 7, "prog: unknown option '--waiting=3'", {}},
      {"last_one_holds", {"prog", "--wait=2", "--wait", "3", "a"}, CONSOLE_RUN, 3, "", {"a"}},
      {"after_dash_dash_an_argument", {"prog", "--", "--wait", "2"}, CONSOLE_RUN, 7, "", {"--wait", "2"}},
      {"signed_value", {"prog", "--wait=+2"}, CONSOLE_EXIT_USAGE, 7, "not '+2'", {}},
      {"value_with_a_space", {"prog", "--wait", " 2"}, CONSOLE_EXIT_USAGE, 7, "not ' 2'", {}},
      {"trailing_text", {"prog", "--wait=4x"}, CONSOLE_EXIT_USAGE, 7, "not '4x'", {}},
      {"beyond_a_long", {"prog", "--wait", "99999999999999999999"}, CONSOLE_EXIT_USAGE, 7, "not '99999999999999999999'", {}},
      {"usage_names_the_invoked_program", {"/opt/bin/prog5", "-x"}, CONSOLE_EXIT_USAGE, 7,
       "prog5: unknown option '-x'\nUsage: prog5 [--wait N] [file]", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> store = c.words;
    std::vector<char *> argv;
    for (std::string &w : store) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = (int)store.size();
    // Reset to 7 for every case; each refused case expects 7, so a bad value must leave the option
    // untouched.
    long wait = 7;
    // --wait takes a whole number from 0 to 99, given as a separate word or after "=". "100",
    // "+2", " 2", "4x" and a number too big for a long are refused.
    const ConsoleOption opts[] = {{"--wait", &wait, 0, 99}};
    testing::internal::CaptureStderr();
    // "$0" in the usage becomes the last part of argv[0], not the name passed here.
    // "/opt/bin/prog5" makes both the "prog5:" prefix and "Usage: prog5 ...".
    int code = ConsoleOptions("prog", "Usage: $0 [--wait N] [file]\n", &argc, argv.data(), opts, 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(wait, c.value);
    if (c.err_has.empty()) { EXPECT_EQ(err, ""); }
    else EXPECT_NE(err.find(c.err_has), std::string::npos) << err;
    // The words left after argv[0] must match, with --wait and its value taken out (for example,
    // only "run.in" stays).
    if (code == CONSOLE_RUN) { EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.begin() + argc), c.left); }
  }
}

TEST(ConsoleVersion, ComesFromTheBuild) {
  std::string v = VexaVersionText();
  ASSERT_FALSE(v.empty());
  // Only digits and dots may appear in the version text, so it can follow "prog " on the --version
  // line.
  EXPECT_EQ(v.find_first_not_of("0123456789."), std::string::npos) << v;
}

}  // namespace
