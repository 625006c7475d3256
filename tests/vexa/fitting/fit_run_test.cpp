// The run claim and the abort request of the fits.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fit_fixture.h"
#include "support/input_spoil.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/records/lsf.h"

namespace {

using FitRun = FitTest;

// An abort between two steps of a run cannot be undone by the TRUE of the
// next step; the set's next run starts without it.
TEST_F(FitRun, AbortRequestOutlivesLaterSteps) {
  ASSERT_TRUE(FitRunClaim(FIT_KIND_VOIGT, 4));
  FitRunSetStat(4, TRUE);
  EXPECT_TRUE(Lsf.Run_Stat[4]);
  FitAbort(4);
  EXPECT_FALSE(Lsf.Run_Stat[4]);
  FitRunSetStat(4, TRUE);
  EXPECT_FALSE(FitRunStat(4));
  FitRunRelease();
  ASSERT_TRUE(FitRunClaim(FIT_KIND_VOIGT, 4));
  EXPECT_FALSE(FitAborted(4));
  FitRunSetStat(4, TRUE);
  EXPECT_TRUE(FitRunStat(4));
  FitRunSetStat(4, FALSE);
  FitRunRelease();
}

TEST_F(FitRun, OneRunAtATime) {
  ASSERT_TRUE(FitRunClaim(FIT_KIND_RDF, 1));
  EXPECT_EQ(FitRunKind(), FIT_KIND_RDF);
  EXPECT_EQ(FitRunSet(), 1);
  EXPECT_FALSE(FitRunClaim(FIT_KIND_VOIGT, 2));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, L"Info");
  EXPECT_EQ(boxes_.Boxes()[0].text, L"NLLSF CALC RUNNING FOR SIM [B]\n\nUSE ABORT TO STOP");
  FitRunRelease();
  EXPECT_EQ(FitRunKind(), 0);
  EXPECT_TRUE(FitRunClaim(FIT_KIND_VOIGT, 2));
  FitRunRelease();
}

// The last worker of a run ends it: flags cleared, claim released.
TEST_F(FitRun, LastWorkerEndsTheRun) {
  ASSERT_TRUE(FitRunClaim(FIT_KIND_VOIGT, 0));
  FitRunSetStat(0, TRUE);
  Lsf.ProcRun_Stat[0] = Lsf.ProcRun_Stat[1] = 1;
  FitRunSetWorkers(2);
  FitWorkerEnd(1, 0);
  EXPECT_EQ(FitRunKind(), FIT_KIND_VOIGT);
  EXPECT_TRUE(Lsf.Run_Stat[0]);
  EXPECT_FALSE(Lsf.ProcRun_Stat[1]);
  FitWorkerEnd(0, 0);
  EXPECT_EQ(FitRunKind(), 0);
  EXPECT_FALSE(Lsf.Run_Stat[0]);
  EXPECT_FALSE(Lsf.ProcRun_Stat[0]);
}

// The worker's next cycle: one up from the count it read, unless the first
// ABORT moved the count to the last cycle in between.
TEST_F(FitRun, CycleCountMovedToTheLastStaysThere) {
  Lsf.Tot_Cycs = 100;
  Lsf.Cur_Cyc[3] = 5;
  FitCycleNext(3, 5);
  EXPECT_EQ(Lsf.Cur_Cyc[3], 6);
  Lsf.Cur_Cyc[3] = Lsf.Tot_Cycs;  // the dialog's first ABORT
  FitCycleNext(3, 6);
  EXPECT_EQ(Lsf.Cur_Cyc[3], 100);
}

}  // namespace

namespace {

// The sensor series a sequence fit reads value by value: one written to since
// the dialog opened it is named with the cause; a series not in use is not
// looked at.
TEST_F(FitRun, ASensorSeriesWrittenToDuringTheFitIsNamed) {
  for (const SpoilKind &k : Spoils()) {
    if (!SpoilIsChange(k.spoil)) continue;
    SCOPED_TRACE(k.name);
    std::ofstream("Press.dat", std::ios::binary | std::ios::trunc) << std::string(40, '\x01');
    CheckedInput *in = FitSeriesInput(kSet, 0);
    ASSERT_TRUE(in->Open(L"Press.dat"));
    Lsf.UpdHT_Pres_Stat[kSet] = 0;
    SpoilInput("Press.dat", k.spoil);
    EXPECT_EQ(FitSeriesFault(kSet), L"");
    Lsf.UpdHT_Pres_Stat[kSet] = 1;
    EXPECT_EQ(FitSeriesFault(kSet), L"INPUT FILE [Press.dat] CHANGED WHILE IT WAS READ");
    UnspoilInputs();
    Lsf.UpdHT_Pres_Stat[kSet] = 0;
    in->Close();
  }
}

}  // namespace
