// Co-adding of numbered files: weights from a count file (given, zero,
// missing at its end, none), the range of numbers, the refusals of unequal
// lengths and reversed ranges, an output that is one of its inputs, a failed
// write, and the COADD_FILE command of the operation sequence.
#include "opseq_script.h"

#include <fstream>

#include "support/file_size_limit.h"
#include "support/special_files.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/opseq/file_coadd.h"

namespace {

std::vector<std::wstring> g_lines;
BOOL RecordLine(BOOL) {
  g_lines.push_back(Dsp.MsgPostKill_DspStr);
  return TRUE;
}

class FileCoadd : public OpseqScriptTest {
protected:
  void SetUp() override {
    OpseqScriptTest::SetUp();
    g_lines.clear();
    ShellGui.MsgWindowShow = RecordLine;
  }
  void TearDown() override {
    ShellGui.MsgWindowShow = nullptr;
    OpseqScriptTest::TearDown();
  }
  static void WriteLongs(const std::string &name, const std::vector<int32_t> &v) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(v.data()), (std::streamsize)(v.size() * 4));
  }
  static BOOL Coadd(const wchar_t *out, const wchar_t *num, short b, short e, BOOL msg = FALSE) {
    return ManBinFileCoadd(Name(L"f"), Name(out), num ? (TCHAR *)Name(num) : nullptr, b, e, msg);
  }
  static bool Said(const std::wstring &part) {
    for (auto &l : g_lines)
      if (l.find(part) != std::wstring::npos) return true;
    return false;
  }
};

TEST_F(FileCoadd, WeightsOfTheCountFile) {
  WriteFloats("f001", {1, 1});
  WriteFloats("f002", {3, 3});
  WriteLongs("cnt", {1, 3});
  ASSERT_TRUE(Coadd(L"ave", L"cnt", 1, 2));
  EXPECT_EQ(ReadFloats("ave"), (std::vector<float>{2.5f, 2.5f}));
  EXPECT_TRUE(Said(L"[1] AVES=[1] READ"));
  ASSERT_TRUE(Coadd(L"ave", nullptr, 1, 2));
  EXPECT_EQ(ReadFloats("ave"), (std::vector<float>{2, 2}));
  EXPECT_TRUE(Said(L"[1] AVES=[1] NONE"));
  // A zero counts as 1; a count missing at the end of the file also.
  WriteLongs("cnt", {0});
  ASSERT_TRUE(Coadd(L"ave", L"cnt", 1, 2));
  EXPECT_EQ(ReadFloats("ave"), (std::vector<float>{2, 2}));
  EXPECT_TRUE(Said(L"[1] AVES=[1] ZERO"));
  WriteLongs("cnt", {});
  ASSERT_TRUE(Coadd(L"ave", L"cnt", 1, 2));
  EXPECT_TRUE(Said(L"[1] AVES=[1] DEF"));
  EXPECT_FALSE(Coadd(L"ave", L"nocnt", 1, 2));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN BINARY INPUT FILE [nocnt] FOR READING"), 1);
}

TEST_F(FileCoadd, RangeOfNumbersAndItsReport) {
  for (int n = 8; n <= 12; ++n) WriteFloats("f0" + std::to_string(n < 10 ? 0 : 1) + std::to_string(n % 10), {(float)n});
  ASSERT_TRUE(Coadd(L"ave", nullptr, 8, 12, TRUE));
  EXPECT_EQ(ReadFloats("ave"), (std::vector<float>{10.0f}));
  EXPECT_EQ(CountBoxes(L"Info", L"NUMBER OF FILES USED IN AVERAGE=[5]"), 1);
  EXPECT_TRUE(Said(L"   BEG AVE=[8] END AVE=[12]  "));
}

TEST_F(FileCoadd, RefusalsLeaveTheOutputAsItWas) {
  WriteFloats("f001", {1, 2, 3});
  WriteFloats("f002", {1, 2});
  WriteFloats("ave", {7});
  EXPECT_FALSE(Coadd(L"ave", nullptr, 1, 2));
  EXPECT_EQ(CountBoxes(L"Warning", L"FILE [f002] LENGTH [2] != FILE [f001] LENGTH [3]"), 1);
  EXPECT_FALSE(Coadd(L"ave", nullptr, 2, 1));
  EXPECT_EQ(CountBoxes(L"Warning", L"FIRST NUMBER=[2] > LAST NUMBER=[1]"), 1);
  EXPECT_FALSE(Coadd(L"ave", nullptr, 1, 3)); // f003 is missing
  EXPECT_EQ(ReadFloats("ave"), (std::vector<float>{7}));
  // A write that fails keeps the old output too.
  WriteFloats("f002", {3, 4, 5});
  {
    FileSizeLimit limit(8);
    EXPECT_FALSE(Coadd(L"ave", nullptr, 1, 2));
  }
  EXPECT_EQ(ReadFloats("ave"), (std::vector<float>{7}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"ave", "f001", "f002"}));
  // The output may be one of the inputs: every input is read first.
  ASSERT_TRUE(Coadd(L"f002", nullptr, 1, 2));
  EXPECT_EQ(ReadFloats("f002"), (std::vector<float>{2, 3, 4}));
}

// A file of the series that is no data file, holds no point or changes while
// it is read gives no average: the old output stays, and the warning names
// the file and the cause.
TEST_F(FileCoadd, SeriesFilesThatGiveNoAverageReplaceNothing) {
  const std::vector<SpecialMessage> cases = PresentNoRegularMessages(
      L"ManBinFileCoadd()\n\nFAILED TO OPEN BINARY FILE [f002] FOR READING\n\nTHE FILE ", L"",
      {{"empty", SpecialFile::kEmpty, L"INPUT FILE [f002] HOLDS NO WHOLE POINT ([0] BYTES)\n\nFILE [ave] NOT REPLACED"},
       {"3 bytes", SpecialFile::kThreeBytes, L"INPUT FILE [f002] HOLDS NO WHOLE POINT ([3] BYTES)\n\nFILE [ave] NOT REPLACED"},
       {"grown while read", SpecialFile::kMissing,
        L"INPUT FILE [f002] CHANGED WHILE IT WAS READ\n\nFILE [ave] NOT REPLACED"}});
  for (const SpecialMessage &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("f002");
    if (c.kind == SpecialFile::kMissing)
      WriteFloats("f002", {3, 4});
    else
      MakeSpecialFile(c.kind, "f002");
    WriteFloats("f001", {1, 2});
    WriteFloats("ave", {7});
    ChangeAtCheck("f002", c.kind == SpecialFile::kMissing ? Change::kGrown : Change::kNone);
    boxes_.clear();
    EXPECT_FALSE(Coadd(L"ave", nullptr, 1, 2));
    EXPECT_EQ(CountBoxes(L"Warning", c.text), 1);
    EXPECT_EQ(ReadFloats("ave"), std::vector<float>{7});
    EXPECT_EQ(Files(), (std::vector<std::string>{"ave", "f001", "f002"}));
  }
}

TEST_F(FileCoadd, CoaddFileCommand) {
  OpsLinks.ManBinFileCoadd = ManBinFileCoadd;
  WriteFloats("f001", {2, 4});
  WriteFloats("f002", {6, 8});
  WriteLongs("cnt1", {3, 1});
  ASSERT_TRUE(Run("COADD_FILE\n2 f out? cnt? 1 2\n"));
  EXPECT_EQ(ReadFloats("out1"), (std::vector<float>{3, 5}));
  EXPECT_EQ(std::wstring(Dsp.TFlnm[2]), L"out1");
  EXPECT_EQ(CountBoxes(L"Info", L"NUMBER OF FILES USED IN AVERAGE=[2]"), 1);
}

// An output that cannot be made is refused with the system's reason (a
// folder part that is a regular file: the same as root and as a user).
TEST_F(FileCoadd, ACreateFailureNamesTheReason) {
  WriteFloats("f001", {1, 1});
  WriteFloats("plain", {5});
  EXPECT_FALSE(Coadd(L"plain/ave", nullptr, 1, 1));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO CREATE BINARY OUTPUT FILE [plain/ave] FOR WRITING\n\nNot a directory"), 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"f001", "plain"}));
}

} // namespace
