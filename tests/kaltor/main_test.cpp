// The program kaltor as a user starts it from a shell: its options, the
// console lines of a run in the words the program has always printed, and a
// next input file whose numbers are written in their shortest exact form.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "kaltor_test_util.h"
#include "support/run_program.h"
#include "vexa/core/console_args.h"

namespace {

namespace fs = std::filesystem;

class KaltorCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(KaltorCommandLine, AnswersAsEveryProgramDoes)
{
    KtWorkDir wd;
    ExpectCommandLine(KALTOR_EXE, GetParam(), wd.path());
}

INSTANTIATE_TEST_SUITE_P(
    Words, KaltorCommandLine,
    ::testing::Values(
        CommandLineCase{"help", {"--help"}, 0, "Usage: kaltor [inputfile]", ""},
        CommandLineCase{"version", {"--version"}, 0, std::string("kaltor ") + VexaVersionText() + "\n", ""},
        CommandLineCase{"unknown_option", {"--fit"}, CONSOLE_EXIT_USAGE, "", "kaltor: unknown option '--fit'\n"},
        CommandLineCase{"missing_input_file", {"nothing.in"}, KT_EXIT_INPUT, "", "I still can't open nothing.in"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KaltorProgram, ExamplePrintsItsLinesAndWritesAShortNextInput)
{
    KtWorkDir wd;
    for (const char *f : {"kaltor.in", "kaltor.asn"})
        fs::copy_file(fs::path(KALTOR_EXAMPLES) / f, wd.path() / f);
    ProgramRun run = RunProgram(KALTOR_EXE, {}, wd.path());
    ASSERT_EQ(run.code, KT_EXIT_OK) << run.err;
    // The console lines of the frame and the merge, word for word.
    EXPECT_EQ(run.out,
              "starting m = 0\nstarting m = 1\nstarting m = 2\nstarting m = 3\nstarting m = 4\nstarting m = 5\n"
              "tpy = 0 numlines = 490\n"
              "zero feild  lines: 106 \nDelta M = 0 lines: 447 \nDelta M = 1 lines: 0 \n");
    // Every number of the next input file is the shortest text of its value.
    std::istringstream next(read_text("KALTOR.in"));
    std::string line;
    int numbers = 0;
    while (std::getline(next, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            char *end = nullptr;
            double v = strtod(w.c_str(), &end);
            if (*end != 0) continue;  // the two file names
            EXPECT_EQ(kt_shortest(v), w) << line;
            numbers++;
        }
    }
    EXPECT_GT(numbers, 60);
}

TEST(KaltorNextInput, NumbersAreTheShortestTextThatReadsBack)
{
    struct Case {
        double v;
        const char *text;
    } cases[] = {{0.1, "0.1"},       {1.5 - std::ldexp(1.0, -52), "1.4999999999999998"},
                 {3000.0, "3000"},   {-30.000029106804, "-30.000029106804"},
                 {1e-7, "1e-07"},    {0.0, "0"}};
    for (const Case &c : cases) EXPECT_EQ(kt_shortest(c.v), c.text) << c.text;
    // Any double reads back to itself.
    double v = 1.0;
    for (int i = 0; i < 2000; i++) {
        v = v * 1.6180339887498949 + 1.0 / (i + 3.0);
        if (v > 1e12) v /= 7.0e11;
        std::string t = kt_shortest(-v);
        EXPECT_EQ(strtod(t.c_str(), nullptr), -v) << t;
    }
}

}  // namespace
