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
#include "support/console_program.h"
#include "support/input_spoil.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace nembo_input_table {

namespace fs = std::filesystem;

struct Case {
  const char *input;  // the file spoiled
  SpoilKind spoil;
  int check;          // for a change: 1 at its read, 2 before the outputs are put in place
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.input << " " << c.spoil.name << " " << c.check; }

bool IsMatrix(const Case &c) { return std::string(c.input) == "fg.fgm"; }

std::vector<Case> Cases() {
  std::vector<Case> v;
  for (const SpoilKind &s : Spoils()) {
    v.push_back({"FG.in", s, 1});
    if (SpoilIsChange(s.spoil)) v.push_back({"FG.in", s, 2});
    if (s.spoil != Spoil::kEmpty && s.spoil != Spoil::kThreeBytes) v.push_back({"fg.fgm", s, 1});
  }
  return v;
}

// What nembo says after the name.
std::string Cause(const Case &c) {
  if (c.spoil.spoil == Spoil::kEmpty) return "HOLDS NO BANNER";
  if (c.spoil.spoil == Spoil::kThreeBytes) return "NO BANNER";
  if (SpoilIsChange(c.spoil.spoil)) return "CHANGED WHILE IT WAS READ";
  return c.spoil.spoil == Spoil::kFolder ? "IS A FOLDER" : "IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)";
}

bool NamedOnOneLine(const std::string &text, const std::string &name, const std::string &cause) {
  for (const std::string &line : OutputLines(text))
    if (line.find(name) != std::string::npos && line.find(cause) != std::string::npos) return true;
  return false;
}

// nembo in this process with these arguments and keys; its console.
int RunHere(std::vector<std::string> args, const std::string &keys, std::string *out) {
  args.insert(args.begin(), "nembo");
  std::vector<char *> argv;
  for (std::string &s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::string text = keys;
  FILE *in = fmemopen(text.data(), text.size(), "r");
  testing::internal::CaptureStdout();
  const int code = NemboMain((int)args.size(), argv.data(), in);
  *out = testing::internal::GetCapturedStdout();
  fclose(in);
  return code;
}

class NemboInputTable : public ::testing::TestWithParam<Case> {
protected:
  void TearDown() override { UnspoilInputs(); }
};

TEST_P(NemboInputTable, ASpoiledInputIsRefusedAndNamed) {
  const Case &c = GetParam();
  TempDir dir;
  fs::copy_file(fs::path(NEMBO_EXAMPLES) / "FG.in", "FG.in");
  ASSERT_EQ(RunProgram(NEMBO_EXE, {"FG.in", "R"}, fs::current_path()).code, NEMBO_EXIT_OK);
  // The menu reads the matrix file under its own name.
  fs::copy_file("Dimer.fgm", "fg.fgm");
  SpoilInput(c.input, c.spoil.spoil, c.check);
  auto before = FolderSnapshot(fs::current_path());
  before.erase(c.input);
  const std::vector<std::string> args = IsMatrix(c) ? std::vector<std::string>{} : std::vector<std::string>{"FG.in", "R"};
  const std::string keys = IsMatrix(c) ? "Z\nQ\n" : "";
  std::string out;
  int code;
  if (SpoilIsChange(c.spoil.spoil)) {
    code = RunHere(args, keys, &out);
  } else {
    TestFiles::WriteText("keys", keys);
    ProgramRun r = RunProgram(NEMBO_EXE, args, fs::current_path(), 20, (fs::current_path() / "keys").string());
    fs::remove("keys");
    code = r.code;
    out = r.out;
  }
  UnspoilInputs();
  EXPECT_EQ(code, IsMatrix(c) ? NEMBO_EXIT_OK : NEMBO_EXIT_REFUSED) << out;
  EXPECT_TRUE(NamedOnOneLine(out, std::string("[") + c.input + "]", Cause(c))) << out;
  auto after = FolderSnapshot(fs::current_path());
  after.erase(c.input);
  EXPECT_EQ(SnapshotDiff(before, after), "");
  EXPECT_TRUE(NamesStartingWith(fs::current_path(), ".nembo-").empty());
}

INSTANTIATE_TEST_SUITE_P(Spoils, NemboInputTable, ::testing::ValuesIn(Cases()), [](const auto &info) {
  const Case &c = info.param;
  return std::string(IsMatrix(c) ? "MatrixFile_" : "InputFile_") + c.spoil.name +
         (c.check > 1 ? "BeforeTheOutputsArePutInPlace" : "");
});

}  // namespace nembo_input_table
