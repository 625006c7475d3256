// nembo's input file (a batch run) and matrix file (the menu's "Z") spoiled
// every way. An empty or three-byte input, a FIFO, a folder or a link to
// /dev/zero is refused as the program runs, the file named with its cause
// and nothing of the folder changed; a file cut, grown or rewritten while it
// is read, or an input after its read before the outputs are put in place,
// is refused the same way (nembo run in this process, which can change the
// file at that moment). (A matrix file too short has the menu's own message,
// tested with the damaged matrix files.)
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "nembo/nembo.h"
#include "support/console_input_table.h"
#include "support/temp_dir.h"

namespace nembo_input_table {

namespace fs = std::filesystem;

bool IsMatrix(const ConsoleInputCase &c) { return c.input == "fg.fgm"; }

std::vector<ConsoleInputCase> Cases() {
  return ConsoleInputCases({{"FG.in", "InputFile"}, {"fg.fgm", "MatrixFile"}}, [](const ConsoleInputCase &c) {
    return !IsMatrix(c) || (!SpoilIsShort(c.spoil.spoil) && c.check == 1);
  });
}

// What nembo says of an empty or three-byte input besides its name.
std::string ShortFault(const ConsoleInputCase &c) {
  return c.spoil.spoil == Spoil::kEmpty ? "HOLDS NO BANNER" : "NO BANNER";
}

// nembo in this process with these arguments and keys; its console.
ConsoleAnswer RunHere(std::vector<std::string> args, const std::string &keys) {
  args.insert(args.begin(), "nembo");
  std::string text = keys;
  FILE *in = fmemopen(text.data(), text.size(), "r");
  CaughtRun r = RunCaught([&] { return NemboMain((int)args.size(), MainArgv(args).data(), in); });
  fclose(in);
  return {r.code, r.out};
}

class NemboInputTable : public ConsoleInputTable {};

TEST_P(NemboInputTable, ASpoiledInputIsRefusedAndNamed) {
  const ConsoleInputCase &c = GetParam();
  TempDir dir;
  fs::copy_file(fs::path(NEMBO_EXAMPLES) / "FG.in", "FG.in");
  ASSERT_EQ(RunProgram(NEMBO_EXE, {"FG.in", "R"}, fs::current_path()).code, NEMBO_EXIT_OK);
  // The menu reads the matrix file under its own name.
  fs::copy_file("Dimer.fgm", "fg.fgm");
  const std::vector<std::string> args = IsMatrix(c) ? std::vector<std::string>{} : std::vector<std::string>{"FG.in", "R"};
  const std::string keys = IsMatrix(c) ? "Z\nQ\n" : "";
  SpoiledConsoleRun run = RunSpoiledConsole(
      c, [&] { return RunHere(args, keys); },
      [&] {
        TestFiles::WriteText("keys", keys);
        ProgramRun r = RunProgram(NEMBO_EXE, args, fs::current_path(), 20, (fs::current_path() / "keys").string());
        fs::remove("keys");
        return ConsoleAnswer{r.code, r.out};
      });
  const ConsoleAnswer &a = run.answer;
  EXPECT_EQ(a.code, IsMatrix(c) ? NEMBO_EXIT_OK : NEMBO_EXIT_REFUSED) << a.text;
  EXPECT_TRUE(NamedOnOneLine(a.text, "[" + c.input + "]", ConsoleSpoilCause(c.spoil, ShortFault(c)))) << a.text;
  EXPECT_EQ(SnapshotDiff(run.before, run.after), "");
  EXPECT_TRUE(NamesStartingWith(fs::current_path(), ".nembo-").empty());
}

INSTANTIATE_TEST_SUITE_P(Spoils, NemboInputTable, ::testing::ValuesIn(Cases()), ConsoleInputCaseName("Outputs"));

}  // namespace nembo_input_table
