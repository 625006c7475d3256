// The three lines the main-job script prints for a run of a rotor program:
// what was computed, the fit result and the folder of the outputs, read from
// the files the programs wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the program on the example folder's files in a scratch folder, then
// the summary; returns its lines.
std::vector<std::string> Summary(TempDir &dir, const char *program, const char *example,
                                 std::vector<std::string> files, std::vector<std::string> args,
                                 const std::string &summary_arg) {
  for (const std::string &f : files) fs::copy_file(fs::path(VEXA_EXAMPLES) / example / f, dir.Path() / f);
  ProgramRun run = RunProgram(program, args, dir.Path());
  EXPECT_EQ(run.code, 0) << run.err;
  std::ofstream(dir.Path() / (std::string(example) + ".console")) << run.out;
  ProgramRun summary = RunProgram("/usr/bin/python3", {RUN_SUMMARY, example, dir.Path().string(), summary_arg}, dir.Path());
  EXPECT_EQ(summary.code, 0) << summary.err;
  EXPECT_EQ(summary.err, "");
  return OutputLines(summary.out);
}

// The fit line: lines accepted plus rejected, and the list of moved constants.
struct FitLine {
  int lines = -1;
  std::string moved;
};
FitLine ReadFitLine(const std::string &line) {
  FitLine fit;
  std::smatch m;
  static const std::regex form("   fit: O-C standard deviation [0-9.]+ MHz, (\\d+) lines accepted, (\\d+) rejected; "
                               "moved: (.*) MHz");
  EXPECT_TRUE(std::regex_match(line, m, form)) << line;
  if (m.empty()) return fit;
  fit.lines = std::stoi(m[1]) + std::stoi(m[2]);
  fit.moved = m[3];
  return fit;
}

TEST(RunSummary, QorTellsTheCalculationTheFitAndTheOutputFolder) {
  TempDir dir;
  auto lines = Summary(dir, QOR_EXE, "qor", {"Example.in", "Example.asn"}, {"Example.in"}, "ExampleOut");
  ASSERT_EQ(lines.size(), 3u);
  // The example: J up to 20, twelve assignments, three exact-energy cycles.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("   computed: rotor levels of both states up to J = 20 and \\d+ "
                                                    "transitions; least-squares fit to 12 assignments in 3 "
                                                    "exact-energy cycles")))
      << lines[0];
  // Its fit moves A, B, C of both states and the origin, and nothing else.
  FitLine fit = ReadFitLine(lines[1]);
  EXPECT_EQ(fit.lines, 12);
  std::vector<std::string> moved;
  std::regex item("([A-Z]+'*) [-0-9.]+ -> [-0-9.]+ \\([-+][0-9.]+\\)");
  for (std::sregex_iterator it(fit.moved.begin(), fit.moved.end(), item), end; it != end; ++it) moved.push_back((*it)[1]);
  EXPECT_EQ(moved, (std::vector<std::string>{"A''", "B''", "C''", "A'", "B'", "C'", "ORI"})) << fit.moved;
  EXPECT_EQ(lines[2], "   outputs in " + dir.Path().string() +
                          ": ExampleOut.VXS ExampleOut.asc ExampleOut.in ExampleOut.log");
}

TEST(RunSummary, KaltorTellsTheCalculationTheFitAndTheOutputFolder) {
  TempDir dir;
  auto lines = Summary(dir, KALTOR_EXE, "kaltor", {"kaltor.in", "kaltor.asn"}, {"kaltor.in"}, "kaltor.in");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("   computed: Stark spectrum up to J = 5, M = 5 in 250 V/cm: \\d+ "
                                                    "zero-field lines, \\d+ delta-M-0 and 0 delta-M-1 lines in the "
                                                    "field")))
      << lines[0];
  FitLine fit = ReadFitLine(lines[1]);
  EXPECT_EQ(fit.lines, 68) << "the example's 68 assignments";
  // Started 1.5, 0.4, 0.3 and 2 MHz away from the constants of its
  // assignments, and ends at them to the fit's precision (the log gives the
  // fitted values whole, not rounded to its three decimals).
  struct Moved {
    const char *from;
    double to;
  } moves[] = {{"A'' 3001.5 -> ", 3000.0}, {"B'' 999.6 -> ", 1000.0}, {"C'' 900.3 -> ", 900.0}, {"ORI 1000002 -> ", 1000000.0}};
  for (const Moved &m : moves) {
    const size_t at = fit.moved.find(m.from);
    ASSERT_NE(at, std::string::npos) << m.from << " in " << fit.moved;
    EXPECT_NEAR(std::stod(fit.moved.substr(at + std::strlen(m.from))), m.to, 0.005) << fit.moved;
  }
  EXPECT_EQ(lines[2], "   outputs in " + dir.Path().string() +
                          ": KALTOR.a KALTOR.d KALTOR.in KALTOR.log KALTORNF.a KALTORd.a");
}

// nembo on its example: two vibrations of basis 6 and 3 (648 states); the
// summed absorption of each kind is M^2 / 2 of the example's moments to the
// basis' truncation.
TEST(RunSummary, NemboTellsTheModelTheSpectraAndTheOutputFolder) {
  TempDir dir;
  auto lines = Summary(dir, NEMBO_EXE, "nembo", {"FG.in"}, {"FG.in", "R"}, "Dimer");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "   computed: exciton model of 2 vibrations (basis 6 x 3), 648 states: energies, absorption and "
                      "emission spectra");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(lines[1], m, std::regex("absorption S1 \\[-\\] ([0-9.]+), S2 \\[\\+\\] ([0-9.]+)")))
      << lines[1];
  EXPECT_NEAR(std::stod(m[1]), 1.225 * 1.225 / 2, 2e-3);
  EXPECT_NEAR(std::stod(m[2]), 0.707 * 0.707 / 2, 2e-3);
  EXPECT_EQ(lines[2], "   outputs in " + dir.Path().string() + ": Dimer.fgm Dimer.out Dimer.txt");
}

// kiv on its example (with the stand-in of its outside program in the
// folder) fits CF and HCF from 1.400 A and 105 degrees to the geometry whose
// constants it is given; as a scan of both over a grid it tells the grid and
// its best point.
TEST(RunSummary, KivTellsTheFitOrTheScanAndTheOutputFolder) {
  struct Case {
    const char *name;
    std::vector<std::pair<std::string, std::string>> edits;  // lines of kiv.in replaced
    std::string computed, fit;                                // regular expressions
    std::string outputs;
  };
  const std::vector<Case> cases = {
      {"fit",
       {},
       "   computed: least-squares fit of the Z-matrix variables CF, HCF to 6 observables \\(A, B, C and the axis "
       "angles of 1 methyl rotor\\) in \\d+ cycles through the outside program wq95",
       "   fit: converged, chi-square [-+.e0-9]+ \\(standard deviation [-+.e0-9]+\\); moved: "
       "CF 1\\.4 -> 1\\.383 \\(-0\\.017\\), HCF 105 -> 108\\.8 \\(\\+3\\.8\\)",
       "Opt.gjf coord.out kiv.out t1.job"},
      {"scan",
       {{"1 CF", "-1 CF 1.37 1.40 4"}, {"1 HCF", "-1 HCF 107 110 3"}},
       "   computed: surface scan of CF, HCF over 12 grid points against A, B, C and the axis angles of 1 methyl "
       "rotor through the outside program wq95",
       // Point 5 (CF 1.38, HCF 108.5) lies nearest the geometry of the constants.
       "   fit: least Z = sqrt\\(chi-square\\) [.0-9]+ at grid point 5",
       "coord.out kiv.out t1.job"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const char *f : {"kiv.in", "ch3f.zmt"}) fs::copy_file(fs::path(VEXA_EXAMPLES) / "kiv" / f, dir.Path() / f);
    fs::create_symlink(WQ95_STANDIN, dir.Path() / "wq95");
    std::ifstream in(dir.Path() / "kiv.in");
    std::string text, line;
    while (std::getline(in, line)) {
      for (const auto &e : c.edits)
        if (line == e.first) line = e.second;
      text += line + "\n";
    }
    in.close();
    std::ofstream(dir.Path() / "kiv.in") << text;
    ProgramRun run = RunProgram(KIV_EXE, {"kiv.in"}, dir.Path());
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    ProgramRun summary = RunProgram("/usr/bin/python3", {RUN_SUMMARY, "kiv", dir.Path().string(), "kiv.out"}, dir.Path());
    EXPECT_EQ(summary.code, 0) << summary.err;
    EXPECT_EQ(summary.err, "");
    auto lines = OutputLines(summary.out);
    ASSERT_EQ(lines.size(), 3u) << summary.out;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(c.computed))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(c.fit))) << lines[1];
    EXPECT_EQ(lines[2], "   outputs in " + dir.Path().string() + ": " + c.outputs);
  }
}

}  // namespace
