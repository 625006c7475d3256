// Two-file point operations: subtraction, multiplication, append and the
// mixing-ratio correction, with the size question and in-place use.
#include "opseq_fixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/special_files.h"
#include "vexa/opseq/file_ops.h"

namespace {

class TwoFileOps : public OpseqTest {};

TEST_F(TwoFileOps, Table) {
  struct Case {
    const char *what;
    WPARAM id;
    short cmd;
    BOOL limits;
    std::vector<float> data, second, expect;
  };
  const std::vector<Case> cases = {
      {"subtract everywhere", OSI_SUBTRACT, 1, FALSE, {5, 0, 3, 1}, {1, 2, 3, 4}, {4, -2, 0, -3}},
      {"subtract keeps zero data", OSI_SUBTRACT, 2, FALSE, {5, 0, 3, 0}, {1, 2, 3, 4}, {4, 0, 0, 0}},
      {"subtract between marks 1 and 3 keeps the points before the low mark", OSI_SUBTRACT, 1, TRUE,
       {5, 5, 5, 5, 5}, {1, 2, 3, 4, 5}, {5, 3, 2, 5, 5}},
      {"multiply by ones and a scalar 2 doubles", OSI_MULTIPLY, 1, FALSE, {1, -2, 3}, {1, 1, 1}, {2, -4, 6}},
      {"multiply between marks", OSI_MULTIPLY, 1, TRUE, {1, 1, 1, 1, 1}, {3, 3, 3, 3, 3}, {1, 6, 6, 1, 1}},
      {"append", OSI_APPEND, 1, TRUE, {1, 2}, {7, 8, 9}, {1, 2, 7, 8, 9}},
      {"mixing ratio 0.5 doubles, 1 keeps", OSI_MIXINGRATIO, 1, FALSE, {3, 3, 3}, {0.5f, 1, 0}, {6, 3, 3}},
  };
  Cnv.Scalar_FAry[0] = 2.0f;
  Win.Mark_LAry[0][0] = 1;
  Win.Mark_LAry[0][1] = 3;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteFloats("data.bin", c.data);
    WriteFloats("SubBin", c.second);
    WriteFloats("MixingRatio", c.second);
    Cnv.Limit_Stat[0] = c.limits;
    ASSERT_TRUE(OSIFile(0, 0, c.id, Name(L"data.bin"), Name(L"out.bin"), c.cmd, FALSE, FALSE));
    EXPECT_EQ(ReadFloats("out.bin"), c.expect);
  }
  EXPECT_EQ(CountBoxes(L"Info", L"MULTIPLY | SUBTRACT FILE OPERATION\n\nOVERALL SCALE FACTOR USED=[2.000000]"), 2);
}

// A second file shorter by many blocks is asked about once, not once for
// every block the data file has left; Yes keeps the shorter count.
TEST_F(TwoFileOps, TheSizeQuestionComesOnce) {
  WriteFloats("data.bin", Ramp(5 * OSI_BLK_PTS));
  WriteFloats("SubBin", std::vector<float>(OSI_BLK_PTS + 10, 1.0f));
  Answer({IDYES});
  ASSERT_TRUE(OSIFile(0, 0, OSI_SUBTRACT, Name(L"data.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin").size(), (size_t)OSI_BLK_PTS + 10);
  EXPECT_EQ(CountBoxes(L"Question", L"ARE DIFFERENT BY"), 1);
}

// A second file cut while it is read (here at the scale-factor note, after
// its open and before its first block) ends the stream without a question;
// the output is not replaced and the warning names the second file.
MessageBoxHandler g_queue_handler = nullptr;
int CutAtTheNote(HWND owner, const TCHAR *text, const TCHAR *caption, UINT type) {
  if (std::wstring(text).find(L"OVERALL SCALE FACTOR") != std::wstring::npos)
    std::filesystem::resize_file("SubBin", 4 * (OSI_BLK_PTS + 10));
  return g_queue_handler(owner, text, caption, type);
}

TEST_F(TwoFileOps, ASecondFileCutWhileReadIsNamedWithoutAQuestion) {
  WriteFloats("data.bin", Ramp(5 * OSI_BLK_PTS));
  WriteFloats("SubBin", std::vector<float>(5 * OSI_BLK_PTS, 1.0f));
  WriteFloats("out.bin", {9, 9});
  g_queue_handler = SetMessageBoxHandler(CutAtTheNote);
  const BOOL ok = OSIFile(0, 0, OSI_MULTIPLY, Name(L"data.bin"), Name(L"out.bin"), 1, FALSE, FALSE);
  SetMessageBoxHandler(g_queue_handler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(CountBoxes(L"Question", L"ARE DIFFERENT BY"), 0);
  EXPECT_EQ(CountBoxes(L"Warning", L"INPUT FILE [SubBin]"), 1);
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{9, 9}));
}

TEST_F(TwoFileOps, ShorterSecondFile) {
  // Blocks of different length are asked about; Yes keeps the shorter count.
  WriteFloats("data.bin", {5, 6, 7, 8});
  WriteFloats("SubBin", {1, 1});
  Answer({IDYES});
  ASSERT_TRUE(OSIFile(0, 0, OSI_SUBTRACT, Name(L"data.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{4, 5}));
  EXPECT_EQ(CountBoxes(L"Question", L"FILE SIZES OF\n[data.bin] &\n[SubBin] ARE DIFFERENT BY >[2]"), 1);

  // No in place: FALSE and the input stays as it was.
  Answer({IDNO});
  EXPECT_FALSE(OSIFile(0, 0, OSI_SUBTRACT, Name(L"data.bin"), Name(L"data.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("data.bin"), (std::vector<float>{5, 6, 7, 8}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"SubBin", "data.bin", "out.bin"}));
}

TEST_F(TwoFileOps, SubtractAsksWhetherZerosStay) {
  WriteFloats("data.bin", {0, 4});
  WriteFloats("SubBin", {1, 1});
  Answer({IDYES});
  ASSERT_TRUE(OSIFile(0, 0, OSI_SUBTRACT, Name(L"data.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{0, 3}));
}

TEST_F(TwoFileOps, MissingSecondFile) {
  WriteFloats("data.bin", {1});
  EXPECT_FALSE(OSIFile(0, 0, OSI_SUBTRACT, Name(L"data.bin"), Name(L"data.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"MULTIPLY | SUBTRACT FILE OPERATION\n\nFAILED TO OPEN BINARY FILE [SubBin] FOR READING"), 1);
  EXPECT_EQ(ReadFloats("data.bin"), (std::vector<float>{1}));
  EXPECT_EQ(Files(), std::vector<std::string>{"data.bin"});
}

TEST_F(TwoFileOps, AppendWithoutOutputLengthensTheInput) {
  WriteFloats("data.bin", {1, 2});
  WriteFloats("SubBin", {3});
  ASSERT_TRUE(OSIFile(0, 0, OSI_APPEND, Name(L"data.bin"), nullptr, 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("data.bin"), (std::vector<float>{1, 2, 3}));
}

TEST_F(TwoFileOps, AppendingAFileToItselfDoublesItOnce) {
  // Larger than one block, so a reader that followed the growing file would
  // never see its end.
  std::vector<float> data = Ramp(OSI_BLK_PTS + 10);
  WriteFloats("data.bin", data);
  std::wcscpy(Cnv.Sub_TFlnm[0], L"./data.bin");
  ASSERT_TRUE(OSIFile(0, 0, OSI_APPEND, Name(L"data.bin"), nullptr, 1, FALSE, FALSE));
  std::vector<float> twice = data;
  twice.insert(twice.end(), data.begin(), data.end());
  EXPECT_TRUE(ReadFloats("data.bin") == twice);

  // With the output named as the input: through the scratch file.
  WriteFloats("small.bin", {1, 2});
  std::wcscpy(Cnv.Sub_TFlnm[0], L"small.bin");
  ASSERT_TRUE(OSIFile(0, 0, OSI_APPEND, Name(L"small.bin"), Name(L"small.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("small.bin"), (std::vector<float>{1, 2, 1, 2}));
}

TEST_F(TwoFileOps, OutputThatIsTheSecondFileIsReadBeforeItIsReplaced) {
  WriteFloats("data.bin", {10, 20});
  WriteFloats("SubBin", {1, 2});
  ASSERT_TRUE(OSIFile(0, 0, OSI_SUBTRACT, Name(L"data.bin"), Name(L"SubBin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("SubBin"), (std::vector<float>{9, 18}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"SubBin", "data.bin"}));
}

TEST_F(TwoFileOps, MixingRatioAllInvalidWarns) {
  WriteFloats("data.bin", {3, 4});
  WriteFloats("MixingRatio", {1, 2});
  ASSERT_TRUE(OSIFile(0, 0, OSI_MIXINGRATIO, Name(L"data.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{3, 4}));
  EXPECT_EQ(CountBoxes(L"Warning", L"MIXING RATIO INVALID DATA TOT=[2]\n\nORIGINAL DATA PRESERVED"), 1);
}

// Every operation that reads a second file, with a second file that is no
// data file, holds no point, or changes while the operation runs: the
// existing output (for APPEND without an output name, the input itself) stays
// byte for byte as it was, no scratch file is left, and the warning names the
// second file and the cause.
TEST_F(TwoFileOps, SecondInputsThatGiveNoResultReplaceNothing) {
  struct Op {
    const char *what;
    WPARAM id;
    bool in_place; // APPEND without an output name
    const wchar_t *head;
  };
  const Op ops[] = {
      {"subtract", OSI_SUBTRACT, false, L"MULTIPLY | SUBTRACT FILE OPERATION"},
      {"multiply", OSI_MULTIPLY, false, L"MULTIPLY | SUBTRACT FILE OPERATION"},
      {"append", OSI_APPEND, false, L"APPEND FILE OPERATION"},
      {"append in place", OSI_APPEND, true, L"APPEND FILE OPERATION"},
      {"mixing ratio", OSI_MIXINGRATIO, false, L"MIXINGRATIO_FILE"},
      {"normalize", OSI_NORMALIZE, false, L"NORMALIZE"},
      {"sequence ratio", OSI_SEQRATIO, false, L"SEQUENCE RATIO FILE OPERATION"},
  };
  std::wcscpy(Cnv.Sub_TFlnm[0], L"second.bin");
  std::wcscpy(Cnv.MixingRatio_TFlnm[0], L"second.bin");
  std::wcscpy(Cnl.N_NrmFlnm, L"second.bin");
  Cnv.AvePts_LAry[0] = 2;
  for (const Op &op : ops) {
    for (const BadInput &k : BadInputs()) {
      SCOPED_TRACE(std::string(op.what) + ", second file " + k.what);
      std::filesystem::remove_all("second.bin");
      WriteFloats("data.bin", {1, 2, 3, 4});
      WriteFloats("out.bin", {9, 8, 7});
      const std::vector<char> data_before = ReadBytes("data.bin"), out_before = ReadBytes("out.bin");
      const std::wstring target = op.in_place ? L"data.bin" : L"out.bin";
      const bool special = k.change == Change::kNone && k.special != SpecialFile::kEmpty &&
                           k.special != SpecialFile::kThreeBytes;
      const std::wstring cause =
          special ? L"FAILED TO OPEN BINARY FILE [second.bin] FOR READING\n\nTHE FILE " + k.cause
                  : L"INPUT FILE [second.bin] " + k.cause + L"\n\nFILE [" + target + L"] NOT REPLACED";
      MakeBadInput(k, "second.bin", {0.5f, 0.5f, 0.5f, 0.5f});
      boxes_.clear();
      EXPECT_FALSE(OSIFile(0, 0, op.id, Name(L"data.bin"), op.in_place ? nullptr : (TCHAR *)Name(L"out.bin"), 1, FALSE,
                           FALSE));
      int named = 0;
      for (const auto &b : boxes_) named += b.text.find(cause) != std::wstring::npos;
      EXPECT_EQ(named, 1) << "no warning with the cause";
      EXPECT_EQ(ReadBytes("data.bin"), data_before);
      EXPECT_EQ(ReadBytes("out.bin"), out_before);
      EXPECT_EQ(Files(), (std::vector<std::string>{"data.bin", "out.bin", "second.bin"})) << "no scratch file left";
    }
  }
}

// The size question answered Yes with a second file of no whole point gave
// an empty result that replaced the output: now nothing is asked or replaced.
TEST_F(TwoFileOps, SubtractWithAnEmptySecondFileKeepsTheOutput) {
  WriteFloats("data.bin", {1, 2, 3});
  WriteFloats("out.bin", {9, 8, 7});
  std::ofstream("SubBin", std::ios::binary);
  Answer({IDYES}); // skip zero regions; a size question now would fail the test
  EXPECT_FALSE(OSIFile(0, 0, OSI_SUBTRACT, Name(L"data.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{9, 8, 7}));
  EXPECT_EQ(CountBoxes(L"Warning", L"INPUT FILE [SubBin] HOLDS NO WHOLE POINT ([0] BYTES)\n\nFILE [out.bin] NOT REPLACED"), 1);
}

} // namespace

#include "vexa/opseq/osi_frame.h"

namespace {

class Normalize : public OpseqTest {
protected:
  OSICALPRM cal_{};
  void SetUp() override {
    OpseqTest::SetUp();
    cal_.nrm_flnm = L"UVPowPDF";
    cal_.vm_mult = 1.0f;
  }
};

TEST_F(Normalize, Table) {
  struct Case {
    const char *what;
    BOOL pc_ofs, neg;
    float vm, vs, vp, thresh;
    std::vector<float> signal, power, expect;
  };
  const std::vector<Case> cases = {
      {"signal 4 over power 2; zero power cut", FALSE, FALSE, 1, 0, 0, 0, {4, 5, 6}, {2, 0, 3}, {2, 0, 2}},
      {"offsets and a scalar", FALSE, FALSE, 2, 1, 1, 0, {5, 3}, {3, 5}, {4, 1}},
      {"threshold cuts low power", FALSE, FALSE, 1, 0, 0, 1.5f, {4, 4, 4}, {1, 2, 1.4f}, {0, 2, 0}},
      {"negative power reverses the cut", FALSE, TRUE, 1, 0, 0, -1.5f, {4, 4}, {-1, -2}, {0, -2}},
      {"fractional power offset", TRUE, FALSE, 1, 0, 0.5f, 0, {4, 4}, {4, 0}, {2, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    cal_.pc_ofs_stat = c.pc_ofs;
    cal_.pow_neg_stat = c.neg;
    cal_.vm_mult = c.vm;
    cal_.vs_ofs = c.vs;
    cal_.vp_ofs = c.vp;
    cal_.vp_thresh = c.thresh;
    WriteFloats("sig.bin", c.signal);
    WriteFloats("UVPowPDF", c.power);
    ASSERT_TRUE(OsiFileWith(0, 0, OSI_NORMALIZE, Name(L"sig.bin"), Name(L"out.bin"), 1, FALSE, FALSE, &cal_));
    EXPECT_EQ(ReadFloats("out.bin"), c.expect);
  }
}

TEST_F(Normalize, Reports) {
  WriteFloats("sig.bin", {4, 6});
  WriteFloats("UVPowPDF", {2, 0});
  ASSERT_TRUE(OsiFileWith(0, 0, OSI_NORMALIZE, Name(L"sig.bin"), Name(L"sig.bin"), 1, FALSE, TRUE, &cal_));
  EXPECT_EQ(ReadFloats("sig.bin"), (std::vector<float>{2, 0}));
  EXPECT_EQ(CountBoxes(L"Info", L"NORMALIZE FILE OPERATION\n\nNORM FILE=[sig.bin]\n\nNORM DATA ZEROED BELOW CUT=[1] OF [2]"
                                L"\n\nUNITY RATIO=[2.000000]"),
            1);
  // Every point cut, an empty file included: a warning, and the result stands.
  WriteFloats("empty.bin", {});
  ASSERT_TRUE(OsiFileWith(0, 0, OSI_NORMALIZE, Name(L"empty.bin"), Name(L"out.bin"), 1, FALSE, FALSE, &cal_));
  EXPECT_EQ(CountBoxes(L"Warning", L"NORM FILE=[out.bin]\n\nALL DATA=[0] BELOW CUT & ZEROED\n\nCONTINUING"), 1);
  // A threshold that cannot apply is ignored with a note.
  cal_.vp_ofs = 2.0f;
  cal_.vp_thresh = 1.0f;
  WriteFloats("UVPowPDF", {3, 4});
  ASSERT_TRUE(OsiFileWith(0, 0, OSI_NORMALIZE, Name(L"sig.bin"), Name(L"out.bin"), 1, FALSE, FALSE, &cal_));
  EXPECT_EQ(CountBoxes(L"Info", L"CUT THRESHOLD IGNORED"), 1);
}

} // namespace
