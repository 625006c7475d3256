// The conversion record starts with the documented defaults and keyword table.
#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <string>

#include "vexa/records/cnv.h"

// Reads the global Cnv record directly, with no fixture, so it sees the start-up values only if no
// earlier test in the same process has written them.
TEST(CnvRecord, FreshStartDefaults) {
  EXPECT_STREQ(Cnv.OpSeq_TFlnm, L"OpASeq100.dat");
  EXPECT_STREQ(Cnv.OpSeq_Sub_TFlnm, L"100");
  EXPECT_STREQ(Cnv.AveOut_TFlnm, L"AveBinF");
  EXPECT_STREQ(Cnv.OutFlnmExt_TStr, L"00");
  EXPECT_STREQ(Cnv.A2B_Bin_TFlnm[0], L"Output0.bin");
  EXPECT_STREQ(Cnv.A2B_Bin_TFlnm[3], L"Output3.bin");
  EXPECT_STREQ(Cnv.FTMW_In_Path, L"FTWM.bin");
  EXPECT_STREQ(Cnv.OpSel_TStr, L"CHNSUB");
  // Every per-set array must hold the same default in each of the CNV_SETS sets; the trace names
  // the failing set.
  for (int s = 0; s < CNV_SETS; ++s) {
    SCOPED_TRACE(s);
    EXPECT_STREQ(Cnv.Sub_TFlnm[s], L"SubBin");
    EXPECT_STREQ(Cnv.MixingRatio_TFlnm[s], L"MixingRatio");
    EXPECT_STREQ(Cnv.SclOfs_TFlnm[s], L"Func.txt");
    EXPECT_STREQ(Cnv.SclOfsFunc_TStr[s], L"LINEAR");
    EXPECT_EQ(Cnv.Scalar_FAry[s], 1.0f);
    EXPECT_EQ(Cnv.OffSet_FAry[s], 0.0f);
    EXPECT_EQ(Cnv.Flip_FAry[s], 1.0f);
    EXPECT_EQ(Cnv.INot_FAry[s], 1.0f);
    EXPECT_FALSE(Cnv.Limit_Stat[s]);
    EXPECT_EQ(Cnv.AvePts_LAry[s], 1);
    EXPECT_EQ(Cnv.CCRad_LAry[s], 5);
    EXPECT_EQ(Cnv.CCNStps_LAry[s], 1);
    EXPECT_EQ(Cnv.CCDamp_DAry[s], 0.01);
    EXPECT_EQ(Cnv.CombSpacing_DAry[s], 100.0);
    EXPECT_EQ(Cnv.RSFrqStpIn_DAry[s], 1.0);
    EXPECT_EQ(Cnv.MixingRatioScl_DAry[s], 1.0);
    EXPECT_EQ(Cnv.SclOfsPrm3_DAry[s], 0.0);
    // Only the first character is checked, so an empty name here passes whatever follows it.
    EXPECT_EQ(Cnv.Out_TFlnm[s][8][0], L'\0');
  }
  EXPECT_TRUE(Cnv.Bipolar_Stat);
  EXPECT_TRUE(Cnv.Bit16_Stat);
  EXPECT_EQ(Cnv.FFT_Win, 4.0f);
  EXPECT_EQ(Cnv.Degl_Win, 10.0f);
  EXPECT_EQ(Cnv.PMTDisc_SkipTot, 20);
  EXPECT_EQ(Cnv.PMTDisc_LvlTot, 500);
  EXPECT_EQ(Cnv.PMTDisc_LvlLo, -0.02);
  EXPECT_EQ(Cnv.PMTDisc_LvlHi, -0.62);
  EXPECT_EQ(Cnv.A2B_Cnv_Chn[0], 1);
  EXPECT_EQ(Cnv.A2B_Cnv_Chn[1], 0);
  EXPECT_EQ(Cnv.A2B_MaxValue[2], 1.0f);
  EXPECT_EQ(Cnv.FFT_WinFunc_ID, 1);
  EXPECT_EQ(Cnv.Sine_Period, 0.001);
  // Index 29 is the last entry checked in this pointer table; it must hold no buffer yet.
  EXPECT_EQ(Cnv.Tmp_CCEqual_LPt[29], nullptr);
}

TEST(CnvRecord, KeywordTableHas55DistinctEntriesWithoutEndMarker) {
  // A change in the table's element count breaks the build here rather than failing at run time.
  static_assert(sizeof Cnv.OpSel_TList / sizeof Cnv.OpSel_TList[0] == 55);
  std::set<std::wstring> seen;
  // ASSERT_NE ends the test at the first empty entry, since the later checks would be meaningless
  // there; no entry may be "EOL", so the table carries no end-marker row.
  for (int k = 0; k < CNV_OPSEL_TOT; ++k) {
    ASSERT_NE(Cnv.OpSel_TList[k][0], L'\0') << k;
    EXPECT_STRNE(Cnv.OpSel_TList[k], L"EOL");
    seen.insert(Cnv.OpSel_TList[k]);
  }
  // The set keeps only distinct strings, so a size of 55 means no keyword appears twice among the
  // entries visited.
  EXPECT_EQ(seen.size(), 55u);
  struct Entry {
    int id;
    const wchar_t *keyword;
  };
  const Entry probes[] = {{0, L"CHNSUB"},        {3, L"FFTSEQ_ARY"},     {4, L"FFTSEQ_FILE"},
                          {16, L"REMSECT_FILE"}, {19, L"SHIFTSECT_FILE"}, {28, L"NORMALIZE"},
                          {43, L"SEQCCFILEFIX"}, {53, L"MIXINGRATIO_FILE"}, {54, L"AVEOFFSET"}};
  // Spot checks at both ends and in the middle pin the id of each keyword; the streamed id names
  // the one that fails.
  for (const Entry &e : probes) EXPECT_STREQ(Cnv.OpSel_TList[e.id], e.keyword) << e.id;
}
