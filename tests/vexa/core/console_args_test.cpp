// The command-line conventions shared by every program: help, version,
// refused options and "--", on the words of a command line.
#include "vexa/core/console_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const kUsage = "Usage: prog [file]\nDoes one thing.\n";

struct OptionCase {
  const char *name;
  std::vector<std::string> words;  // after the program name
  int code;
  std::string out_has, err_has;    // "" when that stream must stay empty
  std::vector<std::string> left;   // the arguments the program goes on with
};

class ConsoleOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ConsoleOptionsTest, HandlesTheCommandLine) {
  const OptionCase &c = GetParam();
  std::vector<std::string> store = {"prog"};
  store.insert(store.end(), c.words.begin(), c.words.end());
  std::vector<char *> argv;
  for (std::string &s : store) argv.push_back(s.data());
  argv.push_back(nullptr);
  int argc = (int)store.size();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int code = ConsoleOptions("prog", kUsage, &argc, argv.data());
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, c.code);
  if (c.out_has.empty()) EXPECT_EQ(out, ""); else EXPECT_NE(out.find(c.out_has), std::string::npos) << out;
  if (c.err_has.empty()) EXPECT_EQ(err, ""); else EXPECT_NE(err.find(c.err_has), std::string::npos) << err;
  if (code == CONSOLE_RUN) {
    std::vector<std::string> left(argv.begin() + 1, argv.begin() + argc);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(argv[argc], nullptr);
  }
}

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

TEST(ConsoleVersion, ComesFromTheBuild) {
  std::string v = VexaVersionText();
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.find_first_not_of("0123456789."), std::string::npos) << v;
}

}  // namespace

namespace {

struct CountCase {
  const char *name;
  std::vector<std::string> words;  // after the program name
  int code;
  int value;                       // the value after the call (start 0)
  std::vector<std::string> left;   // the words left for ConsoleOptions
};

class ConsoleCountOptionTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(ConsoleCountOptionTest, TakesTheOptionOut) {
  const CountCase &c = GetParam();
  std::vector<std::string> store = {"prog"};
  store.insert(store.end(), c.words.begin(), c.words.end());
  std::vector<char *> argv;
  for (std::string &s : store) argv.push_back(s.data());
  argv.push_back(nullptr);
  int argc = (int)store.size(), value = 0;
  testing::internal::CaptureStderr();
  int code = ConsoleCountOption("prog", kUsage, "--threads", &value, &argc, argv.data());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(value, c.value);
  if (code == CONSOLE_RUN) {
    EXPECT_EQ(err, "");
    std::vector<std::string> left(argv.begin() + 1, argv.begin() + argc);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(argv[argc], nullptr);
  } else {
    EXPECT_NE(err.find("prog: option '--threads' needs a whole number of at least 1\nUsage: prog"),
              std::string::npos) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Words, ConsoleCountOptionTest,
    ::testing::Values(
        CountCase{"absent", {"run.in", "-x"}, CONSOLE_RUN, 0, {"run.in", "-x"}},
        CountCase{"separate_value", {"--threads", "4", "run.in"}, CONSOLE_RUN, 4, {"run.in"}},
        CountCase{"joined_value_after_the_file", {"run.in", "--threads=2"}, CONSOLE_RUN, 2, {"run.in"}},
        CountCase{"last_one_holds", {"--threads=2", "--threads", "3", "a"}, CONSOLE_RUN, 3, {"a"}},
        CountCase{"after_dash_dash_an_argument", {"--", "--threads", "2"}, CONSOLE_RUN, 0, {"--", "--threads", "2"}},
        CountCase{"other_option_of_like_name", {"--threadsx=2"}, CONSOLE_RUN, 0, {"--threadsx=2"}},
        CountCase{"missing_value", {"run.in", "--threads"}, CONSOLE_EXIT_USAGE, 0, {}},
        CountCase{"zero", {"--threads", "0", "run.in"}, CONSOLE_EXIT_USAGE, 0, {}},
        CountCase{"negative", {"--threads=-2"}, CONSOLE_EXIT_USAGE, 0, {}},
        CountCase{"signed", {"--threads=+2"}, CONSOLE_EXIT_USAGE, 0, {}},
        CountCase{"not_a_number", {"--threads", "all"}, CONSOLE_EXIT_USAGE, 0, {}},
        CountCase{"trailing_text", {"--threads=4x"}, CONSOLE_EXIT_USAGE, 0, {}},
        CountCase{"beyond_int", {"--threads", "99999999999"}, CONSOLE_EXIT_USAGE, 0, {}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
