// The console program nembo run as a user runs it: a batch run of the
// "FG.in" that vexa writes, refused input, the command line and the menu.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/kept_records.h"
#include "tests/support/temp_dir.h"
#include "vexa/models/fg_engine.h"
#include "vexa/models/fg_model.h"

namespace {

// vexa's defaults written as "FG.in": five slots, basis sizes 5, 0, 0, 0, 0,
// base name "Fg"; nembo computes one vibration of basis 5 (R = 50) and its
// matrix file holds the eigenvalues of vexa's in-process run.
TEST(Nembo, BatchRunOfVexasInputFile) {
  TempDir dir;
  ASSERT_TRUE(FgWriteInputPrm(&Fg, L"FG.in"));
  ProgramRun run = RunProgram(NEMBO_EXE, {"FG.in", "R"}, dir.Path());
  EXPECT_EQ(run.code, 0) << run.out;
  for (const char *f : {"Fg.out", "Fg.txt", "Fg.fgm"}) EXPECT_TRUE(std::filesystem::exists(f)) << f;
  auto bytes = TempDir::ReadBytes("Fg.fgm");
  const size_t R = 50;
  ASSERT_EQ(bytes.size(), 36 + 84 + 8 * R + 8 * R * R);
  EXPECT_EQ(std::string((const char *)bytes.data(), 4), "v2.0");
  EXPECT_EQ(bytes[4], 0);  // 8-bit version text
  auto f = std::make_unique<FGDEF>();
  *f = Fg;
  f->Err_Stat[0] = 0;
  wcscpy(f->Mat_TFlnm, L"own.fgm");
  for (int v = 0; v < 5; v++) f->HO_Bssz[v] = f->HO_BsszD[v];
  FgCompactSlots(f.get(), 5);
  ASSERT_TRUE(FgMatFull(f.get(), FgHalfBasis(f.get())));
  for (size_t n = 0; n < R; n++) {
    double e;
    std::memcpy(&e, bytes.data() + 36 + 84 + 8 * n, 8);
    EXPECT_NEAR(e, f->Erg[n], 1e-12) << n;
  }
  TestKeepRecord(std::move(f));
  std::string listing = TempDir::ReadText("Fg.out");
  EXPECT_NE(listing.find("\nABSORPTION : S1 [-](I) <- S0(00) SPECTRUM\n"), std::string::npos);
  EXPECT_NE(listing.find("\nS- INTENSITIES\n"), std::string::npos);
}

struct Case {
  const char *name;
  std::vector<std::string> args;
  std::string file;  // "FG.in" contents ("" none)
  int code;
  std::string out_has;
};

class NemboCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(NemboCommandLine, Answers) {
  TempDir dir;
  const Case &c = GetParam();
  if (!c.file.empty()) std::ofstream("FG.in") << c.file;
  ProgramRun run = RunProgram(NEMBO_EXE, c.args, dir.Path());
  EXPECT_EQ(run.code, c.code);
  EXPECT_NE((run.out + run.err).find(c.out_has), std::string::npos) << run.out << run.err;
  if (c.code == 3) {
    EXPECT_FALSE(std::filesystem::exists("fg.fgm"));
  }
}

const std::string kOneVib =
    "#\n# FG INPUT FILE : VERSION v2.0\nCOMMENT\nout\n1.0 1.0\n1\n3\n0.5 0.2 0.2 0.2 100 100 100 100 100 100\n1 1 1 1 1 0 1\n"
    "100 100\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, NemboCommandLine,
    ::testing::Values(
        Case{"MissingInputRefused", {"none.in", "R"}, "", 3, "FAILED TO OPEN INPUT FILE [none.in]"},
        Case{"ShortParameterLineRefused",
             {"FG.in", "R"},
             "#\n# FG INPUT FILE : VERSION v2.0\nC\nb\n1 1\n1\n2\n1 2 3\n0 1 1 1 1 0 1\n9 9\n",
             3,
             "VIB PRMS - WRONG NUMBER OF PRMS ON"},
        Case{"EmittingLevelOutsideRefused", {"FG.in", "R"}, std::string(kOneVib).replace(kOneVib.find("1 0 1\n"), 6, "1 0 99\n"),
             3, "EMISSION LEVEL [99]"},
        Case{"UnknownOption", {"--frobnicate"}, "", 2, "unknown option"},
        Case{"MenuEndsAtEndOfInput", {}, "", 0, "(Q) QUIT"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
