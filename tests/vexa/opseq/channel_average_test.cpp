// The point-by-point average of the selected channels' files.
#include "opseq_fixture.h"

#include <filesystem>

#include "support/special_files.h"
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

// A channel file that is no data file, holds no point or changes while it is
// averaged gives no average: the old output stays as it was, and the warning
// names the file and the cause.
TEST_F(ChannelAverage, FilesThatGiveNoAverageReplaceNothing) {
  struct Case {
    std::string what;
    SpecialFile kind; // kMissing: a good file that grows while it is read
    std::wstring cause;
  };
  std::vector<Case> cases = {
      {"empty", SpecialFile::kEmpty, L"INPUT FILE [b.bin] IN CHN=[3] HOLDS NO WHOLE POINT ([0] BYTES)\n\nFILE [AveBinF] NOT REPLACED"},
      {"3 bytes", SpecialFile::kThreeBytes,
       L"INPUT FILE [b.bin] IN CHN=[3] HOLDS NO WHOLE POINT ([3] BYTES)\n\nFILE [AveBinF] NOT REPLACED"},
      {"grown while read", SpecialFile::kMissing,
       L"INPUT FILE [b.bin] IN CHN=[3] CHANGED WHILE IT WAS READ\n\nFILE [AveBinF] NOT REPLACED"}};
  for (const SpecialCase &c : PresentNoRegularFiles())
    cases.push_back({c.what, c.kind, std::wstring(L"FAILED TO OPEN BINARY INPUT FILE [b.bin] IN CHN=[3] FOR READING\n\nTHE FILE ") + c.fault});
  std::wcscpy(Dsp.TFlnm[1], L"a.bin");
  std::wcscpy(Dsp.TFlnm[3], L"b.bin");
  Cnv.Cnv_Stat[1] = Cnv.Cnv_Stat[3] = TRUE;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("b.bin");
    if (c.kind == SpecialFile::kMissing)
      WriteFloats("b.bin", {3, 4});
    else
      MakeSpecialFile(c.kind, "b.bin");
    WriteFloats("a.bin", {1, 2});
    WriteFloats("AveBinF", {9});
    ChangeAtCheck("b.bin", c.kind == SpecialFile::kMissing ? Change::kGrown : Change::kNone);
    boxes_.clear();
    EXPECT_FALSE(AveDspFiles(1, 0));
    EXPECT_EQ(CountBoxes(L"Warning", c.cause), 1);
    EXPECT_EQ(ReadFloats("AveBinF"), std::vector<float>{9});
    EXPECT_EQ(Files(), (std::vector<std::string>{"AveBinF", "a.bin", "b.bin"}));
  }
}

} // namespace
