// Every file the rotor unit reads, spoiled every way: an empty or three-byte
// file, a FIFO, a folder or a link to /dev/zero in its place, or the file
// cut, grown or rewritten while it is read (and, where a result made from it
// replaces a file, before that). The rotor record stays as it was, no file of
// the folder changes (no result written, no scratch file left), and a message
// names the input and the cause.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/thread.h"
#include "rotor_test_util.h"
#include "standin_result.h"
#include "support/read_table.h"
#include "support/sim_read_lock.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/rotor/backend.h"
#include "vexa/rotor/kaltor_file.h"
#include "vexa/rotor/kaltor_result.h"
#include "vexa/rotor/rotor_file.h"
#include "vexa/rotor/rotor_text.h"

namespace {

const QORDEF kRecord = Qor;

std::string RotorState() { return StateBytes(Qor); }

// A rotor input file of the oldest layout (file version 1.2) that names the
// assignment file "asn1.asn", which its reader offers to rescale.
std::string OldestLayout() {
  std::string o = "Oldest file comment\nBase1\nasn1.asn\n20 5\n25\n";
  o += "3000.5 2000.25 1000.125\n0 0 0\n1 1 1\n1 0 0\n0.5 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n";
  o += "DISTORTION TERMS\n1 1\n0.002 0.0003\n1 0\n2990.5 1990.25 995.125\n0 0 0\n1 1 1\n";
  o += "1 0 0\n0.5 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n1 1\n0.0021 0.00031\n0 0\n24000.5 1\nA 2 0\n0\n";
  return o + "5.5 0.003\n2.0 599.5\nN E O\n4 1 300.0\n0 -1\n0 -1\n0\n";
}

// The Stark program's outputs: a line list of three lines, the fit log and
// the derivatives of the lines.
void StarkOutputs() {
  std::string list;
  for (int j = 0; j < 3; ++j)
    list += RotorFormat("%c %d 0 %d 1.0 %d 1 %d 0.0 0.5 %.4f %.4f\n", 'a', j + 1, j + 1, j, j, 0.0, 20000.0 + j);
  RotorWriteFile("KALTOR.a", list);
  static const char *const names[14] = {"A", "B", "C", "DK", "DJK", "DJ", "dK", "dJ", "PX", "PY", "PZ", "uA", "uB", "uC"};
  std::string log = "KALTOR FIT\nOld New Change StdDev\n";
  for (int st = 0; st < 2; ++st) {
    log += RotorFormat("\n%s\n\n", st ? "Excited State" : "Ground State");
    for (int k = 0; k < 14; ++k) log += RotorFormat("%-5s %12.4f %12.4f %8.4f %8.4f\n", names[k], 1.0, k + 0.5, 0.1, 0.01);
  }
  RotorWriteFile("KALTOR.log", log + "\nOrigin\n  20000.0 20000.5 0.5 0.02\n");
  std::vector<double> d(3 * 28, 1.5);
  RotorWriteFile("KALTOR.D", std::string((const char *)d.data(), 8 * d.size()));
  Qor.Stark_Stat = 1;
  Qor.Lsf_ECycs = 1;
  Qor.DM_Field = 500.0;
  RotorSetText(Sim.Dsp_TFlnm[8], "UserSetI");
}

SpoiledRead StarkResult(const char *name, const char *input, const wchar_t *short_fault, bool skip_short) {
  return {name,
          input,
          StarkOutputs,
          [] { return KaltorReadOutputPrm() != FALSE; },
          [] { return StateBytes(Qor.RC_Prm_A); },
          short_fault,
          skip_short,
          skip_short,
          2};
}

const std::vector<SpoiledRead> &RotorCases() {
  static const std::vector<SpoiledRead> cases = {
      // A file without a version is taken for the oldest layout: its reader
      // asks first, naming the file.
      {"RotorInputFile", "rotor.in",
       [] {
         ASSERT_TRUE(QorWriteInputPrm(&Qor, L"rotor.in"));
         Qor.RC_Prm[0][QOR_A] += 1.0;
         RotorSetText(Qor.Input_TFlnm, "rotor.in");
       },
       [] { return QorReadInputPrm(&Qor) != FALSE; }, RotorState, L"FORMAT [1.0]"},
      // An empty or three-byte file is no Stark file: it is read as a rotor
      // input file (the case above).
      {"StarkInputFile", "stark.in",
       [] {
         Qor.Stark_Stat = 1;
         Qor.J_Max = 12;
         Qor.DM_M_Max = 12;
         Qor.DM_J_Span = 3;
         RotorSetText(Qor.Base_TFlnm, "Stark");
         ASSERT_TRUE(KaltorWriteInputPrm(&Qor, L"stark.in"));
         Qor = kRecord;
         RotorSetText(Qor.Input_TFlnm, "stark.in");
       },
       [] { return QorReadInputPrm(&Qor) != FALSE; }, RotorState, L"", true, true},
      // The assignment file that a file of the oldest layout names, rescaled
      // by 100 and renamed over itself; an empty one has nothing to rescale.
      {"AssignmentRescale", "asn1.asn",
       [] {
         RotorWriteFile("asn1.asn", "A  1    0   1     0   0   0     1234.500000\n//\nC  3 0 3 2 0 2 99.0\n");
         RotorWriteFile("old.in", OldestLayout());
         RotorSetText(Qor.Input_TFlnm, "old.in");
         g_boxes.answers = {IDYES, IDYES};
       },
       [] { return QorReadInputPrm(&Qor) != FALSE; }, RotorState, L"FORMAT ERROR IN ASN FILE", true, false, 2},
      // A result shorter than its header is a run that failed: the failure
      // question of the back-end tests.
      {"ResultHeader", "QOR.VXS",
       [] {
         ASSERT_TRUE(WriteStandInResult("ok", ""));
         RotorSetText(Qor.Sim_TFlnm, "NO_SIM");
       },
       [] { return QorFinish(&Qor) != FALSE; }, RotorState, L"", true, true},
      StarkResult("StarkLineList", "KALTOR.a", L"CONTAINS NO LINES", false),
      // A log that does not give its table is named and passed over; a
      // derivative file too short is refused by its count (the conversion's
      // own tests).
      StarkResult("StarkFitLog", "KALTOR.log", L"", true),
      StarkResult("StarkDerivatives", "KALTOR.D", L"", true),
  };
  return cases;
}

class RotorInputTable : public ::testing::TestWithParam<SpoiledReadParam> {
protected:
  static void SetUpTestSuite() { TestSimReadLock(); }
  void SetUp() override {
    RotorInstallBoxes();
    Qor = kRecord;
  }
  void TearDown() override {
    UnspoilInputs();
    Qor = kRecord;
  }
  RotorScratch scratch;
};

TEST_P(RotorInputTable, ASpoiledInputGivesNoResultAndIsNamed) {
  RunSpoiledRead(
      GetParam(), [] { g_boxes.seen.clear(); },
      [] {
        std::vector<std::wstring> w;
        for (const RotorBox &b : g_boxes.seen) w.push_back(RotorWide(b.text));
        return w;
      });
}

INSTANTIATE_TEST_SUITE_P(Rotor, RotorInputTable, ::testing::ValuesIn(SpoiledReadParams(RotorCases())), SpoiledReadName);

}  // namespace
