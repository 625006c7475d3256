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
#include "support/console_program.h"
#include "support/input_spoil.h"

namespace kiv_input_table {

namespace fs = std::filesystem;

struct Case {
  const char *input;  // the file spoiled
  SpoilKind spoil;
  int check;          // for a change: 1 at its read, 2 before the results are put in place
  // For an empty or three-byte file: the name kiv gives and what it says of
  // it, and the exit code.
  const char *short_name, *short_fault;
  int short_code;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.input << " " << c.spoil.name << " " << c.check; }

std::vector<Case> Cases() {
  std::vector<Case> v;
  for (const char *input : {"kiv.in", "user.zmt"}) {
    const bool zmat = std::string(input) == "user.zmt";
    for (const SpoilKind &s : Spoils()) {
      // An empty input names no Z-matrix file; one of three bytes names the
      // file "abc", which is not there. A Z-matrix file without a Z-matrix
      // gives the outside program nothing to compute: the parameter is not
      // in it, and the fit fails.
      if (zmat) v.push_back({input, s, 1, "[user.zmt]", "NOT IN THE Z-MATRIX FILE", KIV_EXIT_FAILED});
      else if (s.spoil == Spoil::kThreeBytes) v.push_back({input, s, 1, "[abc]", "FAILED TO OPEN JOB FILE", KIV_EXIT_INPUT});
      else v.push_back({input, s, 1, "[kiv.in]", "INPUT FILE", KIV_EXIT_INPUT});
      if (SpoilIsChange(s.spoil)) v.push_back({input, s, 2, "", "", KIV_EXIT_INPUT});
    }
  }
  return v;
}

std::string Cause(const Case &c) {
  if (!c.spoil.cause) return c.short_fault;
  if (SpoilIsChange(c.spoil.spoil)) return "CHANGED WHILE IT WAS READ";
  return c.spoil.spoil == Spoil::kFolder ? "IS A FOLDER" : "IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)";
}

bool NamedOnOneLine(const std::string &text, const std::string &name, const std::string &cause) {
  for (const std::string &line : OutputLines(text))
    if (line.find(name) != std::string::npos && line.find(cause) != std::string::npos) return true;
  return false;
}

// Runs kiv in this process on "kiv.in"; its console's error stream.
int RunHere(std::string *err) {
  std::vector<std::string> store = {"kiv", "kiv.in"};
  std::vector<char *> argv;
  for (std::string &s : store) argv.push_back(s.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = KivMain(2, argv.data());
  *err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return code;
}

class KivInputTable : public ::testing::TestWithParam<Case> {
protected:
  void TearDown() override { UnspoilInputs(); }
};

TEST_P(KivInputTable, ASpoiledInputIsRefusedAndNamed) {
  const Case &c = GetParam();
  KivDir dir;
  double a, b;
  Ch3fConstants(1.383, 1.086, 108.8, &a, &b);
  WriteFile("user.zmt", Ch3fZMatrix(1.383, 1.086, 105.0));
  WriteFile("kiv.in", KivInput("user.zmt", 20, 1e-8, {a, b, b}, {10, 1, 1}, "0", "1\n1 HCF"));
  ASSERT_EQ(RunKiv({"kiv.in"}).code, KIV_EXIT_OK);
  // kiv reads the Z-matrix file by its full name, and checks its input from
  // its work folder.
  const std::string path = (fs::current_path() / c.input).string();
  SpoilInput(path, c.spoil.spoil, c.check, std::string(c.input) == "kiv.in" ? "kiv.in" : path);
  auto before = FolderSnapshot(fs::current_path());
  before.erase(c.input);
  std::string err;
  int code;
  if (SpoilIsChange(c.spoil.spoil)) {
    code = RunHere(&err);
  } else {
    KivRun r = RunKiv({"kiv.in"});
    code = r.code;
    err = r.err + r.out;
  }
  UnspoilInputs();
  EXPECT_EQ(code, c.spoil.cause ? KIV_EXIT_INPUT : c.short_code) << err;
  EXPECT_TRUE(NamedOnOneLine(err, c.spoil.cause ? std::string(c.input) + "]" : c.short_name, Cause(c))) << err;
  EXPECT_NE(err.find("NO FILE OF THE FOLDER WAS CHANGED"), std::string::npos) << err;
  auto after = FolderSnapshot(fs::current_path());
  after.erase(c.input);
  EXPECT_EQ(SnapshotDiff(before, after), "");
}

INSTANTIATE_TEST_SUITE_P(Spoils, KivInputTable, ::testing::ValuesIn(Cases()), [](const auto &info) {
  const Case &c = info.param;
  return std::string(std::string(c.input) == "kiv.in" ? "InputFile_" : "ZMatrixFile_") + c.spoil.name +
         (c.check > 1 ? "BeforeTheResultsArePutInPlace" : "");
});

}  // namespace kiv_input_table
