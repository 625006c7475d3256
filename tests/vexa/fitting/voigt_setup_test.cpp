// Set-up of the Voigt fit: the per-line fit arrays, start widths, the lines
// of the fit window, the interval of a single fit and the sequences of a
// sequence fit.
#include <gtest/gtest.h>

#include "fit_fixture.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_lines.h"

namespace {

// Checks how VoigtNLLsfAlloc sets up a fit for a set at its different stages. It covers the
// per-line arrays and their flags, the start widths, the lines inside the fit window, the interval
// of a single fit and the sequences of a sequence fit. Channel writes a flat channel at step 1 and
// selects the fit set. The fixture's boxes_ records every message box and can answer them, and
// AnyBox searches the recorded texts. The interval tests set the run flag with FitRunSetStat
// before the allocation and clear it afterwards, because the allocation reports its outcome
// through that flag.
class VoigtSetup : public FitTest {
 protected:
  // Writes a flat channel of the given length starting at 0 with step 1, so point indices and axis
  // values coincide.
  void Channel(LONG points) {
    FitWriteChannel(std::vector<float>(points, 1.0f), 0.0, 1.0);
    Lsf.Sim_Set = kSet;
    Lsf.ManOp_Stat = 1;
  }
  // True when any recorded message box contains the given text anywhere in it.
  bool AnyBox(const std::wstring &part) {
    for (const RecordedBox &b : boxes_.Boxes())
      if (b.text.find(part) != std::wstring::npos) return true;
    return false;
  }
};

TEST_F(VoigtSetup, FirstAllocationAsksOnceAndClearsEveryFlag) {
  FitMakeSet({{1.0, 1.0f, 0.5f, 0.5f}, {2.0, 1.0f, 0.5f, 0.5f}}, TRUE);
  // The first allocation asks exactly one question, about reusing the existing width parameters.
  EXPECT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_NE(boxes_.Boxes()[0].text.find(L"USE EXISTING LINEWIDTH PRMS [YES]"), std::wstring::npos);
  // Two lines with five slots each gives ten flags, all cleared.
  for (int k = 0; k < 10; k++) EXPECT_EQ(Sim.FI_LS_VarStat[kSet][k], 0);
  EXPECT_EQ(Lsf.FI_Lines_Save[kSet], 2);
  EXPECT_EQ(Sim.FI_LS_NLLsf_Stat[kSet], 1);
  // A line added later gets unflagged slots; the earlier flags stay.
  Sim.FI_LS_VarStat[kSet][1] = 1;
  ASSERT_TRUE(SimFIAddDelLineVXS(TRUE, TRUE, kSet, &Sim, FALSE));
  ASSERT_TRUE(VoigtNLLsfAlloc(1, 0, kSet));
  // The saved size follows the line count: three lines times five slots gives 15.
  EXPECT_EQ(Sim.FI_LS_StdDev_1DSz_Old[kSet], 15);
  EXPECT_EQ(Sim.FI_LS_VarStat[kSet][1], 1);
  for (int k = 10; k < 15; k++) EXPECT_EQ(Sim.FI_LS_VarStat[kSet][k], 0);
  // Still one box, so growing the set asks no new question.
  EXPECT_EQ(boxes_.Boxes().size(), 1u);
}

TEST_F(VoigtSetup, SetWithoutLinesFreesItsArraysAndKeepsTheSavedCount) {
  FitMakeSet({{1.0, 1.0f, 0.5f, 0.5f}}, TRUE);
  Lsf.FI_Lines_Save[kSet] = 7;
  ASSERT_TRUE(SimFIFreeVXS(kSet, &Sim, FALSE));
  // A set without lines still allocates successfully. It frees its arrays and leaves the saved
  // line count alone.
  EXPECT_TRUE(VoigtNLLsfAlloc(1, 0, kSet));
  EXPECT_EQ(Sim.FI_LS_VarStat[kSet], nullptr);
  EXPECT_EQ(Sim.FI_LS_StdDev[kSet], nullptr);
  EXPECT_EQ(Lsf.FI_Lines_Save[kSet], 7);
}

TEST_F(VoigtSetup, DefaultWidthsGiveEveryLineTheCommonWidths) {
  FitMakeSet({{1.0, 1.0f, 0.5f, 0.25f}, {2.0, 1.0f, 0.75f, 0.3f}}, TRUE);
  Sim.LS_Gau_FWHM[kSet] = 0.4;
  Sim.LS_Lor_FWHM[kSet] = 0.2;
  Sim.FI_RTemp[kSet][0] = 10.0;
  Sim.FI_RTemp[kSet][1] = 25.0;
  // Answering no sets each line's widths to the common widths rather than reusing the line's own.
  boxes_.Answer(IDNO);
  ASSERT_TRUE(VoigtNLLsfAlloc(2, 0, kSet));
  for (int l = 0; l < 2; l++) {
    EXPECT_FLOAT_EQ(Sim.FI_Gau_FWHM[kSet][l], 0.4f);
    EXPECT_FLOAT_EQ(Sim.FI_Lor_FWHM[kSet][l], 0.2f);
  }
  // The ratio of the second temperature to the first: 25 / 10 = 2.5.
  EXPECT_DOUBLE_EQ(Sim.FI_RTemp[kSet][3], 2.5);
}

// The interval of a single fit from the main-plot marks.
struct SingleCase {
  const char *name;
  // The main-plot marks and the sequence size.
  LONG m0, m1, seq_sz;
  // The expected result of the allocation.
  bool ok;
  // The expected fit interval, which is set even when the allocation fails.
  LONG fit_beg, fit_end;
};

class VoigtSingleInterval : public VoigtSetup, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(VoigtSingleInterval, FromTheMainPlotMarks) {
  const SingleCase &c = GetParam();
  Channel(1000);
  FitMakeSet({{50.0, 1.0f, 0.5f, 0.5f}}, TRUE);
  Win.Mark_LAry[0][0] = c.m0;
  Win.Mark_LAry[0][1] = c.m1;
  Lsf.Seq_Sz = c.seq_sz;
  FitRunSetStat(kSet, TRUE);
  // Mode 4 computes the interval from the marks. It fails when the interval is longer than one
  // sequence.
  EXPECT_EQ(VoigtNLLsfAlloc(4, 0, kSet), c.ok);
  EXPECT_EQ(Lsf.Fit_Beg[0], c.fit_beg);
  EXPECT_EQ(Lsf.Fit_End[0], c.fit_end);
  if (c.ok) {
    EXPECT_EQ(Lsf.Seq_No, 1);
    EXPECT_EQ(Lsf.Mark_Beg[0], 0);
    // The fit size is end minus start, for example 100 - 10 = 90.
    EXPECT_EQ(Lsf.Fit_USz, (ULONG)(c.fit_end - c.fit_beg));
    EXPECT_TRUE(Lsf.Run_Stat[kSet]);
  } else {
    // A failed interval is reported in a message box and leaves the run flag clear.
    EXPECT_TRUE(AnyBox(L"EXCEEDS SEQ SZ"));
    EXPECT_FALSE(Lsf.Run_Stat[kSet]);
  }
  FitRunSetStat(kSet, FALSE);
}

const SingleCase kSingle[] = {
    {"MarkedInsideSequence", 10, 100, 123, true, 10, 100},
    {"MarkedBeyondSequence", 10, 100, 50, false, 10, 100},
    {"ReversedMarksTakeTheWholeFile", 100, 10, 2000, true, 0, 1000},
    {"MarksBeyondTheFileTakeItWhole", 10, 5000, 2000, true, 0, 1000},
    {"WholeFileBeyondTheSequence", 100, 100, 123, false, 0, 1000},
};
INSTANTIATE_TEST_SUITE_P(Marks, VoigtSingleInterval, ::testing::ValuesIn(kSingle),
                         [](const ::testing::TestParamInfo<SingleCase> &i) { return std::string(i.param.name); });

// The sequences of a sequence fit from the main-plot marks and the window
// marked in the channel's frequency child window.
struct SequenceCase {
  const char *name;
  // The main-plot marks, the sequence size and the points per segment.
  LONG m0, m1, seq_sz, seg_pts;
  // The expected sequence count, segment count and sequence-aligned marks.
  LONG seq_no, seg_tot, mark_beg, mark_end;
};

class VoigtSequences : public VoigtSetup, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(VoigtSequences, CountedFromTheMarks) {
  const SequenceCase &c = GetParam();
  Channel(2000);
  FitMakeSet({{5.0, 1.0f, 0.5f, 0.5f}}, TRUE);
  Lsf.VoigtSeqFit_Stat = 1;
  Win.Mark_LAry[0][0] = c.m0;
  Win.Mark_LAry[0][1] = c.m1;
  // Child marks 2..40 give a fit window of 38 points inside each sequence, whatever the main marks
  // are.
  Win.Child_Mark_LAry[kChn][1][0] = 2;
  Win.Child_Mark_LAry[kChn][1][1] = 40;
  Lsf.Seq_Sz = c.seq_sz;
  Lsf.Seg_Pts = c.seg_pts;
  FitRunSetStat(kSet, TRUE);
  ASSERT_TRUE(VoigtNLLsfAlloc(4, 0, kSet));
  EXPECT_EQ(Lsf.Seq_No, c.seq_no);
  EXPECT_EQ(Lsf.Seg_Tot, c.seg_tot);
  EXPECT_EQ(Lsf.Mark_Beg[0], c.mark_beg);
  EXPECT_EQ(Lsf.Mark_End[0], c.mark_end);
  EXPECT_EQ(Lsf.Fit_USz, 38u);
  ASSERT_NE(Lsf.ChiSq_FAry, nullptr);
  // The chi-square series gets one entry per sequence, each starting at zero.
  for (LONG i = 0; i < c.seq_no; i++) EXPECT_EQ(Lsf.ChiSq_FAry[i], 0.0f);
  FitRunSetStat(kSet, FALSE);
}

const SequenceCase kSequences[] = {
    {"MarksRoundedToWholeSequences", 0, 1000, 123, 10000000, 8, 1, 0, 984},
    {"SpanLongerThanASegment", 100, 1700, 100, 500, 15, 3, 0, 500},
    {"MarksInsideOneSequence", 130, 200, 123, 10000000, 1, 1, 123, 246},
};
INSTANTIATE_TEST_SUITE_P(Marks, VoigtSequences, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<SequenceCase> &i) { return std::string(i.param.name); });

TEST_F(VoigtSetup, AnsweringNoLeavesTheRunFlagClearAndNoSeriesSized) {
  Channel(2000);
  FitMakeSet({{5.0, 1.0f, 0.5f, 0.5f}}, TRUE);
  Lsf.VoigtSeqFit_Stat = 1;
  Win.Mark_LAry[0][1] = 1000;
  Win.Child_Mark_LAry[kChn][1][1] = 40;
  FitRunSetStat(kSet, TRUE);
  boxes_.Answer(IDNO);
  // Answering no to the sequence question ends the allocation before any per-sequence series is
  // allocated.
  EXPECT_FALSE(VoigtNLLsfAlloc(4, 0, kSet));
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
  EXPECT_EQ(Lsf.ChiSq_FAry, nullptr);
  EXPECT_EQ(Lsf.Itn_FMat, nullptr);
}

TEST_F(VoigtSetup, WindowWithoutLinesReportsNone) {
  Channel(1000);
  // The line at 500 lies far outside the marks 10..100, so the window holds no lines.
  FitMakeSet({{500.0, 1.0f, 0.5f, 0.5f}}, TRUE);
  Win.Mark_LAry[0][0] = 10;
  Win.Mark_LAry[0][1] = 100;
  ASSERT_TRUE(VoigtNLLsfAlloc(4, 0, kSet));
  EXPECT_EQ(Lsf.Fit_Lines[kSet], 0);
  EXPECT_EQ(Lsf.Idx_Beg[kSet], -1);
  // With no lines the end index is one below the start index of -1, so any loop from start to end
  // runs zero times.
  EXPECT_EQ(Lsf.Idx_End[kSet], -2);
  EXPECT_TRUE(AnyBox(L"SIM LINES=[0] USED BETWEEN LIMITS"));
}

// Each set keeps its own row count of the precomputed line shapes, so sets
// with different numbers of fitted lines resize only their own rows.
TEST_F(VoigtSetup, LineShapeRowsFollowEachSetsOwnLines) {
  Channel(1000);
  Win.Mark_LAry[0][0] = 0;
  Win.Mark_LAry[0][1] = 900;
  Lsf.Seq_Sz = 1000;
  FitMakeSet({{10.0, 1.0f, 1.f, 1.f}, {20.0, 1.0f, 1.f, 1.f}, {30.0, 1.0f, 1.f, 1.f}, {40.0, 1.0f, 1.f, 1.f},
              {50.0, 1.0f, 1.f, 1.f}},
             TRUE);
  ASSERT_TRUE(VoigtNLLsfAlloc(4, 0, kSet));
  ASSERT_EQ(Lsf.Fit_Lines[kSet], 5);
  // Marks each row with its own index one past the fit size, to check later that the row survives
  // the other set's resize.
  for (int r = 0; r < 5; r++) Lsf.LS_DPtPt[kSet][r][Lsf.Fit_USz + 1] = r;
  // Another set with two lines, then the first again with three.
  const short other = 4;
  Sim.FI_LS_IdvWidth_Stat[other] = 1;
  for (double f : {15.0, 25.0}) {
    ASSERT_TRUE(SimFIAddDelLineVXS(TRUE, TRUE, other, &Sim, FALSE));
    Sim.FI_Sim_Erg[other][Sim.FI_Lines[other] - 1] = f;
  }
  ASSERT_TRUE(VoigtNLLsfAlloc(3, 0, other));
  ASSERT_EQ(Lsf.Fit_Lines[other], 2);
  // Writes the other set's rows. That must not touch the rows of the first set.
  for (int r = 0; r < 2; r++) Lsf.LS_DPtPt[other][r][0] = 1.0;
  // Shrinking the first set to three lines reallocates only its own rows. The markers in its first
  // three rows stay intact.
  Sim.FI_Lines[kSet] = 3;
  ASSERT_TRUE(VoigtNLLsfAlloc(3, 0, kSet));
  ASSERT_EQ(Lsf.Fit_Lines[kSet], 3);
  for (int r = 0; r < 3; r++) EXPECT_EQ(Lsf.LS_DPtPt[kSet][r][Lsf.Fit_USz + 1], r);
}

}  // namespace
