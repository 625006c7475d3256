// Every reading operation of the simulation files against every kind of
// input (an empty file, 3 bytes, a FIFO, a folder, a link to /dev/zero, a file
// cut, grown or rewritten while read): the frequency extraction of a
// quantum-chemistry output, the line-list import, the converter of the older
// back-end set, the read of a simulation file and of an assignment list. The
// older outputs and the set in memory stay as they were, a warning names the
// input, nothing waits and no temporary is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/read_op_table.h"
#include "support/temp_dir.h"
#include "tests/vexa/simfiles/sim_fixture.h"
#include "vexa/records/dsp.h"
#include "vexa/records/qor.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/asn_files.h"
#include "vexa/simfiles/gaussian_frq.h"
#include "vexa/simfiles/legacy_set.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/vxs_file.h"

namespace {

namespace fs = std::filesystem;
using F = TestFiles;

const char *kGaussianOutput =
    " Harmonic frequencies\n a\n b\n c\n 1\n A\n"
    " Frequencies --    100.0000\n"
    " Red. masses --      1.0000\n"
    " Frc consts  --      1.0000\n"
    " IR Inten    --      1.0000\n"
    "  Atom  AN      X      Y      Z\n"
    "     1   6     0.30   0.40   0.00\n"
    " -----\n";

// The older back-end set "old" of two lines: ".f" with 21 bytes a line (two
// frequencies, an intensity and a band letter), ".q" with six quantum numbers.
void WriteOlderSet() {
  std::string f, q;
  for (int line = 0; line < 2; line++) {
    const double frq[2] = {1000.0 + line, 1000.5 + line};
    const float itn = 0.5f;
    f.append((const char *)frq, 16);
    f.append((const char *)&itn, 4);
    f.push_back('a');
    for (short k = 0; k < 6; k++) {
      const short v = (short)(line + k);
      q.append((const char *)&v, 2);
    }
  }
  F::WriteText("old.f", f);
  F::WriteText("old.q", q);
}

// A set of four lines in set 0 with no assignment.
void BuildUnassigned() {
  ResetSets();
  WinActiveChannelMake(9);
  Dsp.Init_FrqAbs = 0.0;
  BuildSet(0, 4, 0, L"Asn");
  for (LONG i = 0; i < 4; i++) {
    for (int k = 0; k < 6; k++) Sim.FI_Jkk_Lbl[0][6 * i + k] = (short)(i + 1 + k);
    Sim.FI_Exp_Erg[0][i] = 0.0;
  }
  SimFIAsnCalc(0, FALSE, FALSE);
}

bool NoAssignment() {
  for (LONG i = 0; i < Sim.FI_Lines[0]; i++)
    if (Sim.FI_Exp_Erg[0][i] != 0.0) return false;
  return true;
}

const std::vector<ReadOp> &Ops() {
  static const std::vector<ReadOp> ops = {
      {"GaussianExtraction", {"mol.out"}, {"_Gaussian.txt"}, [] { F::WriteText("mol.out", kGaussianOutput); },
       [] { return SimGaussianFrqExtract(L"mol.out") == TRUE; }},
      {"LineListImport", {"lines.txt"}, {},
       [] {
         ResetSets();
         F::WriteText("lines.txt", "1000.5 0.25\n2000.25 0.5\n");
       },
       [] { return SimFIAscii2Binary(0, L"lines.txt", L"ASCII_FRQITN") == TRUE && Sim.FI_Lines[0] > 0; },
       nullptr, false, false, [] { return Sim.FI_Lines[0] == 0; }},
      // The converter keeps the older files unless the new one was written
      // from them whole; an empty or short ".f" has rules of its own.
      {"OlderSetConversion", {"old.f", "old.q"}, {"old.VXS"},
       [] {
         ResetSets();
         WriteOlderSet();
       },
       [] {
         TCHAR base[] = L"old";
         return SimFI2VXS(base) == TRUE && !fs::exists("old.f");
       },
       nullptr, true},
      {"SimulationFileRead", {"Set.VXS"}, {},
       [] {
         ResetSets();
         BuildSet(0, 4, 0, L"Set");
         SimFIWriteVXS(0, &Sim);
         ResetSets();
         wcscpy(Sim.Dsp_TFlnm[0], L"Set");
       },
       [] { return SimFIReadVXS(0, &Sim, FALSE, TRUE) == TRUE; }, nullptr, false, false,
       [] { return Sim.FI_Lines[0] == 0; }},
      {"AssignmentRead", {"In.asn"}, {},
       [] {
         BuildUnassigned();
         F::WriteText("In.asn", "A 1 2 3 4 5 6 1000.5 0.1\nC 3 4 5 6 7 8 1020.25 0.03\n");
         wcscpy(Qor.Asn_TFlnm, L"In.asn");
       },
       [] { return SimFIAsnRead(0, &Sim) == TRUE && !NoAssignment(); }, nullptr, false, false, NoAssignment},
  };
  return ops;
}

class SimfilesReadTable : public ::testing::TestWithParam<ReadCase> {
 protected:
  void TearDown() override { ResetSets(); }
  TempDir dir_{"vexa_simfiles_reads_"};
  MsgBoxRecorder boxes_{IDYES};
};

TEST_P(SimfilesReadTable, OlderOutputsStayAndTheInputIsNamed) { RunReadCase(Ops()[GetParam().op], GetParam(), &boxes_); }

INSTANTIATE_TEST_SUITE_P(Reads, SimfilesReadTable, ::testing::ValuesIn(ReadCases(Ops())), ReadCaseNames(Ops()));

TEST(SimfilesReadTableInputs, GoodInputsGiveResults) {
  TempDir dir("vexa_simfiles_reads_");
  MsgBoxRecorder boxes(IDYES);
  ExpectGoodInputsGiveResults(Ops());
  ResetSets();
}

}  // namespace
