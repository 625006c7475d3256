// The point-by-point average of the selected channels' files.
#include "opseq_fixture.h"

#include "vexa/opseq/channel_average.h"

namespace {

class ChannelAverage : public OpseqTest {};

TEST_F(ChannelAverage, AverageOfSelectedFiles) {
  std::vector<float> a(100000, 1.0f), b(70000, 3.0f);
  a[5] = 0.0f;
  b[5] = 4.0f;
  WriteFloats("a.bin", a);
  WriteFloats("b.bin", b);
  std::wcscpy(Dsp.TFlnm[1], L"a.bin");
  std::wcscpy(Dsp.TFlnm[4], L"b.bin");
  Cnv.Cnv_Stat[1] = Cnv.Cnv_Stat[4] = TRUE;
  Answer({IDYES}); // the sizes differ: continue
  ASSERT_TRUE(AveDspFiles(1, 0));
  std::vector<float> out = ReadFloats("AveBinF");
  ASSERT_EQ(out.size(), 70000u);
  EXPECT_EQ(out[0], 2.0f);
  EXPECT_EQ(out[5], 2.0f);
  EXPECT_EQ(out[69999], 2.0f);
  EXPECT_EQ(CountBoxes(L"Info", L"NUMBER OF FILES USED IN AVERAGE=[2]\n\nZERO VALUES EXCLUDED=[NO]"), 1);

  Answer({IDNO, IDYES}); // zeros are skipped; sizes: continue
  ASSERT_TRUE(AveDspFiles(0, 0));
  out = ReadFloats("AveBinF");
  EXPECT_EQ(out[5], 4.0f);
  EXPECT_EQ(CountBoxes(L"Info", L"ZERO VALUES EXCLUDED=[YES]"), 1);
}

TEST_F(ChannelAverage, AverageRefusals) {
  WriteFloats("a.bin", {1, 2});
  WriteFloats("AveBinF", {9});
  std::wcscpy(Dsp.TFlnm[0], L"a.bin");
  std::wcscpy(Dsp.TFlnm[2], L"./AveBinF");
  Cnv.Cnv_Stat[0] = Cnv.Cnv_Stat[2] = TRUE;
  EXPECT_FALSE(AveDspFiles(1, 0));
  EXPECT_EQ(CountBoxes(L"Warning", L"I/O FILESNAMES [AveBinF] ARE IDENTICAL FOR [2]"), 1);
  EXPECT_EQ(ReadFloats("AveBinF"), std::vector<float>{9});

  std::wcscpy(Dsp.TFlnm[2], L"missing.bin");
  EXPECT_FALSE(AveDspFiles(1, 0));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN BINARY INPUT FILE [missing.bin] IN CHN=[2] FOR READING"), 1);
  // A negative file set averages the files opened before the missing one.
  ASSERT_TRUE(AveDspFiles(1, -1));
  EXPECT_EQ(ReadFloats("AveBinF"), (std::vector<float>{1, 2}));

  Cnv.Cnv_Stat[0] = Cnv.Cnv_Stat[2] = FALSE;
  EXPECT_FALSE(AveDspFiles(1, 0));
  EXPECT_EQ(CountBoxes(L"Warning", L"NO FILES SELECTED (CNV STAT) TO AVERAGE"), 1);
}

} // namespace
