// Round trips through the other writers of line lists: the rotor program's
// ".asc" table imported as "ASCII_6QN" equals the simulation file the same
// run wrote, and the Stark program's ".a" list imported as "ASCII_8QN" equals
// the simulation file the Stark result pick-up makes of it. Both programs
// run on their bundled examples in the test's scratch folder, so that the
// test follows their current output formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/vexa/simfiles/import_test_util.h"
#include "vexa/rotor/kaltor_result.h"

namespace {

const std::filesystem::path kExamples = std::filesystem::path(VEXA_TEST_DATA) / ".." / ".." / "examples";

// The example's input file and assignment file.
void CopyExample(const char *folder, const char *input, const char *asn, const std::filesystem::path &to) {
  for (const char *name : {input, asn}) std::filesystem::copy_file(kExamples / folder / name, to / name);
}

// A line as the text lists print it: band letter, quantum numbers, F pair,
// and intensity, experimental and calculated frequency.
struct Row {
  char band;
  std::vector<short> q;
  float f1, f2;
  double itn, exp_frq, frq;
};

std::vector<Row> Rows(short s) {
  std::vector<Row> rows;
  for (LONG i = 0; i < Sim.FI_Lines[s]; i++) {
    Row r{Sim.FI_BT_Lbl[s][i], std::vector<short>(Sim.FI_Jkk_Lbl[s] + 6 * i, Sim.FI_Jkk_Lbl[s] + 6 * i + 6),
          Sim.FI_FM_Lbl[s] ? Sim.FI_FM_Lbl[s][2 * i] : 0.0f, Sim.FI_FM_Lbl[s] ? Sim.FI_FM_Lbl[s][2 * i + 1] : 0.0f,
          Sim.FI_Sim_Itn[s][i], Sim.FI_Exp_Erg[s][i], Sim.FI_Sim_Erg[s][i]};
    rows.push_back(r);
  }
  std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
    return std::tie(a.q, a.f1, a.f2, a.band) < std::tie(b.q, b.f1, b.f2, b.band);
  });
  return rows;
}

// The imported rows against the simulation file's: quantum numbers and band
// letters exactly, numbers to the decimals the list prints.
void ExpectSameRows(short imported, short loaded, double itn_step) {
  std::vector<Row> a = Rows(imported), b = Rows(loaded);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 100u);
  for (size_t i = 0; i < a.size(); i++) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(a[i].q, b[i].q);
    EXPECT_EQ(a[i].band, b[i].band);
    EXPECT_EQ(a[i].f1, b[i].f1);
    EXPECT_EQ(a[i].f2, b[i].f2);
    EXPECT_NEAR(a[i].itn, b[i].itn, itn_step * 0.5001);
    EXPECT_NEAR(a[i].exp_frq, b[i].exp_frq, 0.00005001);
    EXPECT_NEAR(a[i].frq, b[i].frq, 0.00005001);
  }
}

using WriterRoundTrip = ImportTest;

TEST_F(WriterRoundTrip, RotorProgramTableEqualsItsSimulationFile) {
  CopyExample("qor", "Example.in", "Example.asn", dir.Work());
  ProgramRun run = RunProgram(QOR_EXE, {"Example.in"}, dir.Work());
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  ASSERT_TRUE(Import(0, L"ExampleOut.asc", L"ASCII_6QN"));
  // The heading counts as the one rejected line.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"REJECTED LINES=[1]");
  SaveAndReload(0, L"Imported");
  wcscpy(Sim.Dsp_TFlnm[1], L"ExampleOut");
  ASSERT_TRUE(SimFIReadVXS(1, &Sim, 0, 0));
  EXPECT_GT(Sim.FI_AsnLns[1], 0);
  EXPECT_EQ(Sim.FI_AsnLns[0], Sim.FI_AsnLns[1]);
  ExpectSameRows(0, 1, 0.0001);
}

TEST_F(WriterRoundTrip, StarkProgramListEqualsThePickedUpResult) {
  CopyExample("kaltor", "kaltor.in", "kaltor.asn", dir.Work());
  ProgramRun run = RunProgram(KALTOR_EXE, {"kaltor.in"}, dir.Work());
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  // The pick-up reads the list at the fitted constants when there is one.
  ASSERT_TRUE(std::filesystem::exists(dir.Work() / "KALTORd.a"));
  Qor.Lsf_ECycs = 1;
  ASSERT_TRUE(KaltorReadOutputPrm());
  ASSERT_TRUE(Import(0, L"KALTORd.a", L"ASCII_8QN"));
  EXPECT_EQ(Sim.FI_FM_Stat[0], 1);
  SaveAndReload(0, L"Imported");
  wcscpy(Sim.Dsp_TFlnm[1], L"QOR");
  ASSERT_TRUE(SimFIReadVXS(1, &Sim, 0, 0));
  EXPECT_GT(Sim.FI_AsnLns[1], 0);
  EXPECT_EQ(Sim.FI_AsnLns[0], Sim.FI_AsnLns[1]);
  // The derivative file holds 28 doubles for every line of the list.
  EXPECT_EQ((LONG)(std::filesystem::file_size(dir.Work() / "KALTOR.d") / (28 * 8)), Sim.FI_Lines[0]);
  ExpectSameRows(0, 1, 0.001);
}

} // namespace
