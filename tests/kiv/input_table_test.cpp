// kiv's input file and Z-matrix file spoiled every way. An empty or
// three-byte file, a FIFO, a folder or a link to /dev/zero is refused as the
// program runs (exit 3, the file named with its cause, nothing of the folder
// changed); a file cut, grown or rewritten while it is read, or after its
// read before the results are put in place, is refused the same way (kiv run
// in this process, which can change the file at that moment).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kiv/kiv.h"
#include "kiv_test_util.h"
#include "support/console_input_table.h"

namespace kiv_input_table {

namespace fs = std::filesystem;

std::vector<ConsoleInputCase> Cases() {
  return ConsoleInputCases({{"kiv.in", "InputFile"}, {"user.zmt", "ZMatrixFile"}});
}

// What kiv answers to an empty or three-byte file: the name it gives, what it
// says of it and its exit code. An empty input names no Z-matrix file; one of
// three bytes names the file "abc", which is not there. A Z-matrix file
// without a Z-matrix gives the outside program nothing to compute: the
// parameter is not in it, and the fit fails.
struct ShortAnswer {
  std::string name, fault;
  int code;
};
ShortAnswer Short(const ConsoleInputCase &c) {
  if (c.input == "user.zmt") return {"[user.zmt]", "NOT IN THE Z-MATRIX FILE", KIV_EXIT_FAILED};
  if (c.spoil.spoil == Spoil::kThreeBytes) return {"[abc]", "FAILED TO OPEN JOB FILE", KIV_EXIT_INPUT};
  return {"[kiv.in]", "INPUT FILE", KIV_EXIT_INPUT};
}

class KivInputTable : public ConsoleInputTable {};

TEST_P(KivInputTable, ASpoiledInputIsRefusedAndNamed) {
  const ConsoleInputCase &c = GetParam();
  KivDir dir;
  double a, b;
  Ch3fConstants(1.383, 1.086, 108.8, &a, &b);
  WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
  WriteFile("kiv.in", KivInput("user.zmt", 20, 1e-8, {a, b, b}, {10, 1, 1}, "0", "1\n1 HCF"));
  ASSERT_EQ(RunKiv({"kiv.in"}).code, KIV_EXIT_OK);
  // kiv reads the Z-matrix file by its full name, and checks its input from
  // its work folder.
  const std::string path = (fs::current_path() / c.input).string();
  SpoiledConsoleRun run = RunSpoiledConsole(
      c,
      [] {
        std::vector<std::string> args = {"kiv", "kiv.in"};
        CaughtRun r = RunCaught([&args] { return KivMain(2, MainArgv(args).data()); });
        return ConsoleAnswer{r.code, r.err};
      },
      [] {
        KivRun r = RunKiv({"kiv.in"});
        return ConsoleAnswer{r.code, r.err + r.out};
      },
      path, c.input == "kiv.in" ? "kiv.in" : path);
  const ConsoleAnswer &answer = run.answer;
  const ShortAnswer s = Short(c);
  EXPECT_EQ(answer.code, c.spoil.cause ? KIV_EXIT_INPUT : s.code) << answer.text;
  EXPECT_TRUE(NamedOnOneLine(answer.text, c.spoil.cause ? c.input + "]" : s.name, ConsoleSpoilCause(c.spoil, s.fault)))
      << answer.text;
  EXPECT_NE(answer.text.find("NO FILE OF THE FOLDER WAS CHANGED"), std::string::npos) << answer.text;
  EXPECT_EQ(SnapshotDiff(run.before, run.after), "");
}

INSTANTIATE_TEST_SUITE_P(Spoils, KivInputTable, ::testing::ValuesIn(Cases()), ConsoleInputCaseName("Results"));

}  // namespace kiv_input_table
