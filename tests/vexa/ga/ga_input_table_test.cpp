// Every file the GA unit reads, spoiled every way: an empty or three-byte
// file, a FIFO, a folder or a link to /dev/zero in its place, or the file
// cut, grown or rewritten while it is read. The GA set stays as it was, no
// file of the folder changes, and a warning names the input and the cause.
// (The population files have their own table: a refused population drops
// the one read before.)
#include "support/read_table.h"
#include "tests/vexa/ga/ga_fixture.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/ga/ga_chain.h"
#include "vexa/ga/ga_file.h"
#include "vexa/ga/ga_population.h"
#include "vexa/ga/ga_score.h"

namespace {

std::string SetState() { return StateBytes(Ga[0]); }

const std::vector<SpoiledRead> &GaCases() {
  static const std::vector<SpoiledRead> cases = {
      {"GaInputFile", "Set.gai",
       [] {
         wcscpy(Ga[0].Func_Name, L"SIM");
         ASSERT_TRUE(GaWriteInputPrm(&Ga[0], L"Set.gai"));
         Ga[0].Num_Gen = 4321;
       },
       [] { return GaReadInputPrm(&Ga[0], L"Set.gai") != FALSE; }, SetState, L"HAS UNKNOWN VERSION NUMBER"},
      // The ".ini" form passes over what it does not know.
      {"GaInputFileIniForm", "Set.ini",
       [] {
         ga_test::CopyFixture("zandel.ini", "Set.ini");
         Ga[0].Origin = 55.0;
       },
       [] { return GaReadInputPrm(&Ga[0], L"Set.ini") != FALSE; }, SetState, L"", true, true},
      // The optimizer's update file takes as many values as it holds.
      {"GaRunTimeUpdateFile", "Run.upd",
       [] {
         wcscpy(Ga[0].Update_TFlnm, L"Run.upd");
         ga_test::WriteText("Run.upd", "900\n1\n1\n1\n1\n1\n1\n0\n1\n0\n");
         Ga[0].Num_Gen = 800;
       },
       [] { return GaWaitRunUpd(1) != FALSE; }, SetState, L"", true, true},
      // Lines that do not start with two numbers are passed over.
      {"GaDataColumns", "Data.dat", [] { ga_test::WriteText("Data.dat", "1000.0 1.0\n1001.0 2.0\n1002.0 1.5\n"); },
       [] {
         double *frq = nullptr;
         float *itn = nullptr;
         ULONG n = 0;
         const BOOL ok = GaReadDataColumns(L"Data.dat", &frq, &itn, &n, TRUE);
         DFree1Dim(&frq);
         FFree1Dim(&itn);
         return ok != FALSE;
       },
       SetState, L"", true, true},
  };
  return cases;
}

class GaInputTable : public GaTest, public ::testing::WithParamInterface<SpoiledReadParam> {
protected:
  void TearDown() override {
    UnspoilInputs();
    GaTest::TearDown();
  }
};

TEST_P(GaInputTable, ASpoiledInputGivesNoResultAndIsNamed) {
  RunSpoiledRead(GetParam(), &boxes_);
}

INSTANTIATE_TEST_SUITE_P(Ga, GaInputTable, ::testing::ValuesIn(SpoiledReadParams(GaCases())), SpoiledReadName);

}  // namespace
