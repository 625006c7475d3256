// The engine's frame: point range, in-place replacement through a scratch
// file, refusals that leave the input untouched, failed writes, and failures
// that leave no new output and an existing output unchanged.
#include "opseq_fixture.h"

#include <sys/stat.h>

#include <cwchar>
#include <fstream>
#include <limits>
#include <optional>

#include "support/file_size_limit.h"
#include "support/special_files.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/osi_frame.h"

namespace {

class OsiFrame : public OpseqTest {};

TEST_F(OsiFrame, RangeFromMarks) {
  // SCALE by 2 shows the range: the output starts at the low limit, values
  // inside [low, high) are doubled, the rest follow unchanged.
  struct Case {
    const char *what;
    BOOL limits;
    LONG m0, m1;
    std::vector<float> expect;
  };
  const Case cases[] = {
      {"limits off", FALSE, 2, 4, {0, 2, 4, 6, 8, 10}},
      {"marks 2 and 4", TRUE, 2, 4, {4, 6, 4, 5}},
      {"low mark beyond the end starts at 0", TRUE, 9, 4, {0, 2, 4, 6, 4, 5}},
      {"high mark not above low mark ends at the end", TRUE, 3, 3, {6, 8, 10}},
      {"high mark beyond the end ends at the end", TRUE, 1, 50, {2, 4, 6, 8, 10}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteFloats("in.bin", {0, 1, 2, 3, 4, 5});
    Cnv.Limit_Stat[0] = c.limits;
    Win.Mark_LAry[0][0] = c.m0;
    Win.Mark_LAry[0][1] = c.m1;
    Cnv.Scalar_FAry[0] = 2.0f;
    ASSERT_TRUE(OSIFile(0, 0, OSI_SCALE, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
    EXPECT_EQ(ReadFloats("out.bin"), c.expect);
  }
}

TEST_F(OsiFrame, InPlaceReplacesInputAndLeavesNoScratchFile) {
  namespace fs = std::filesystem;
  WriteFloats("a.bin", {1, 2, 3});
  fs::permissions("a.bin", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // A scratch file an earlier run left behind is neither used nor removed.
  WriteFloats("__vxosi003.tmp", {9});
  Cnv.Scalar_FAry[3] = -1.0f;
  Name in(L"a.bin"), out(L"a.bin");
  ASSERT_TRUE(OSIFile(3, 0, OSI_SCALE, in, out, 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("a.bin"), (std::vector<float>{-1, -2, -3}));
  EXPECT_EQ(fs::status("a.bin").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_STREQ(out.buf, L"a.bin");
  EXPECT_STREQ(in.buf, L"a.bin");
  EXPECT_EQ(Files(), (std::vector<std::string>{"__vxosi003.tmp", "a.bin"}));
  EXPECT_EQ(ReadFloats("__vxosi003.tmp"), std::vector<float>{9});
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(OsiFrame, SameFileWrittenDifferentlyIsNotTruncatedBeforeItIsRead) {
  std::filesystem::create_directory("sub");
  WriteFloats("sub/a.bin", {1, 2, 3, 4});
  Cnv.OffSet_FAry[0] = 10.0f;
  ASSERT_TRUE(OSIFile(0, 0, OSI_OFFSET, Name(L"sub/a.bin"), Name(L"./sub/../sub/a.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("sub/a.bin"), (std::vector<float>{11, 12, 13, 14}));
  EXPECT_EQ(Files(), std::vector<std::string>{"sub"});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("sub"), std::filesystem::directory_iterator()), 1);
}

TEST_F(OsiFrame, OverwriteQuestion) {
  WriteFloats("a.bin", {1, 2});
  Cnv.Scalar_FAry[0] = 5.0f;
  Answer({IDNO});
  EXPECT_FALSE(OSIFile(0, 0, OSI_SCALE, Name(L"a.bin"), Name(L"a.bin"), 1, TRUE, FALSE));
  EXPECT_EQ(ReadFloats("a.bin"), (std::vector<float>{1, 2}));
  EXPECT_EQ(Files(), std::vector<std::string>{"a.bin"});
  EXPECT_EQ(CountBoxes(L"Question", L"I/O FILENAMES ARE IDENTICAL\n\n[a.bin]\n\nOVERWRITE INPUT FILE?"), 1);

  Answer({IDYES});
  EXPECT_TRUE(OSIFile(0, 0, OSI_SCALE, Name(L"a.bin"), Name(L"a.bin"), 1, TRUE, FALSE));
  EXPECT_EQ(ReadFloats("a.bin"), (std::vector<float>{5, 10}));
}

TEST_F(OsiFrame, IdWithoutOperation) {
  WriteFloats("a.bin", {1, 2});
  // Into a new file: an empty output, as the dialog has always produced.
  EXPECT_TRUE(OSIFile(0, 0, 2020, Name(L"a.bin"), Name(L"b.bin"), 0, FALSE, FALSE));
  EXPECT_TRUE(std::filesystem::exists("b.bin"));
  EXPECT_EQ(std::filesystem::file_size("b.bin"), 0u);
  // In place it is refused: the input must not become an empty file.
  EXPECT_FALSE(OSIFile(0, 0, 2020, Name(L"a.bin"), Name(L"a.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("a.bin"), (std::vector<float>{1, 2}));
  EXPECT_EQ(CountBoxes(L"Warning", L"NO FILE OPERATION FOR THIS ID"), 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"a.bin", "b.bin"}));
}

TEST_F(OsiFrame, OpeningFailures) {
  EXPECT_FALSE(OSIFile(0, 0, OSI_SCALE, Name(L"missing.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"OSIFile()\n\nCASE ID=[2005]\n\nFAILED TO OPEN BINARY FILE [missing.bin] FOR READING"), 1);
  EXPECT_FALSE(std::filesystem::exists("out.bin"));

  WriteFloats("a.bin", {1});
  EXPECT_FALSE(OSIFile(0, 0, OSI_SCALE, Name(L"a.bin"), Name(L"nodir/out.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO CREATE BINARY FILE=[nodir/out.bin] FOR WRITING"), 1);
}

TEST_F(OsiFrame, ResultMessageNamesTheLimits) {
  WriteFloats("a.bin", Ramp(10));
  Limits(0, 2, 7);
  ASSERT_TRUE(OSIFile(0, 0, OSI_FLIP, Name(L"a.bin"), Name(L"b.bin"), 1, FALSE, TRUE));
  EXPECT_EQ(CountBoxes(L"Info", L"[a.bin] CONVERTED TO [b.bin]\n\nOVER LIMITS FROM [2] TO [7]"), 1);
  Cnv.Limit_Stat[0] = FALSE;
  ASSERT_TRUE(OSIFile(0, 0, OSI_FLIP, Name(L"a.bin"), Name(L"b.bin"), 1, FALSE, TRUE));
  EXPECT_EQ(CountBoxes(L"Info", L"[a.bin] CONVERTED TO [b.bin]"), 2);
}

TEST_F(OsiFrame, FailedWriteInPlaceKeepsTheOriginalByteForByte) {
  // Three blocks of data; the disk "fills up" in the middle of the second.
  std::vector<float> data = Ramp(3 * OSI_BLK_PTS, 0.5f, 0.25f);
  WriteFloats("big.bin", data);
  const std::vector<char> before = ReadBytes("big.bin");
  struct Case {
    WPARAM id;
    short cmd;
  };
  const Case cases[] = {{OSI_SCALE, 1}, {OSI_ADDSECT, 1}, {OSI_SHIFTSECT, 3}, {OSI_FFTSMOOTH, 0}};
  Cnv.Scalar_FAry[0] = 3.0f;
  Cnv.ShiftPts_LAry[0] = 7;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    boxes_.clear();
    BOOL ok;
    {
      FileSizeLimit limit(4 * OSI_BLK_PTS + 4 * 1000);
      ok = OSIFile(0, 0, c.id, Name(L"big.bin"), Name(L"big.bin"), c.cmd, FALSE, FALSE);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO WRITE BINARY FILE=[big.bin]"), 1);
    EXPECT_TRUE(ReadBytes("big.bin") == before);
    EXPECT_EQ(Files(), std::vector<std::string>{"big.bin"});
  }
}

TEST_F(OsiFrame, FailedWriteIntoNewFileIsReported) {
  WriteFloats("big.bin", Ramp(2 * OSI_BLK_PTS));
  BOOL ok;
  {
    FileSizeLimit limit(4 * 1000);
    ok = OSIFile(0, 0, OSI_FLIP, Name(L"big.bin"), Name(L"out.bin"), 1, FALSE, TRUE);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO WRITE BINARY FILE=[out.bin]"), 1);
  EXPECT_EQ(CountBoxes(L"Info", L"CONVERTED"), 0);
}

// Operations that fail after their output was opened: a second input that is
// not there, a write that hits the file-size limit part way through, a
// question answered No. A new output must not stay behind (empty or partial,
// it would pass for a result), and an output that existed keeps every byte.
// No scratch file remains either way.
TEST_F(OsiFrame, FailedOperationLeavesNoNewOutputAndTheOldOneIntact) {
  struct Case {
    const char *what;
    WPARAM id;
    short cmd;
    BOOL with_input;
    rlim_t size_limit; // 0: none
    int answer;        // 0: no question
    const wchar_t *caption;
    const wchar_t *msg;
  };
  const rlim_t mid_second_block = 4 * OSI_BLK_PTS + 4 * 1000;
  const Case cases[] = {
      {"subtract, second file missing", OSI_SUBTRACT, 1, TRUE, 0, 0, L"Warning",
       L"MULTIPLY | SUBTRACT FILE OPERATION\n\nFAILED TO OPEN BINARY FILE [absent.bin]"},
      {"append, second file missing", OSI_APPEND, 1, TRUE, 0, 0, L"Warning",
       L"APPEND FILE OPERATION\n\nFAILED TO OPEN BINARY FILE [absent.bin] FOR READING\n\nTHE FILE DOES NOT EXIST"},
      {"normalize, power file missing", OSI_NORMALIZE, 1, TRUE, 0, 0, L"Warning",
       L"NORMALIZE\n\nFAILED TO OPEN BINARY FILE [absent.bin]"},
      {"scale, write fails in the second block", OSI_SCALE, 1, TRUE, mid_second_block, 0, L"Warning",
       L"FAILED TO WRITE BINARY FILE=[out.bin]"},
      {"shift, write fails in the second block", OSI_SHIFTSECT, 3, TRUE, mid_second_block, 0, L"Warning",
       L"FAILED TO WRITE BINARY FILE=[out.bin]"},
      {"fft smooth, write fails in the second block", OSI_FFTSMOOTH, 0, TRUE, mid_second_block, 0, L"Warning",
       L"FAILED TO WRITE BINARY FILE=[out.bin]"},
      {"blank space, new step declined", OSI_BLANK_SPACE, 1, FALSE, 0, IDNO, L"Question", L"ARE NOT THE SAME"},
  };
  WriteFloats("in.bin", Ramp(3 * OSI_BLK_PTS, 0.5f, 0.25f));
  std::wcscpy(Cnv.Sub_TFlnm[0], L"absent.bin");
  Cnv.Scalar_FAry[0] = 3.0f;
  Cnv.ShiftPts_LAry[0] = 7;
  Cnv.A2B_OutFrq_L = 100.0;
  Cnv.A2B_OutFrq_H = 200.0;
  Cnv.A2B_OutDig_Res = 0.5;
  Dsp.Pts_FSR = 10;
  Dsp.Fsr = 1.0;
  OSICALPRM cal{};
  cal.nrm_flnm = L"absent.bin";
  cal.vm_mult = 1.0f;
  const std::vector<float> old_out = {4, 5, 6};
  for (const Case &c : cases) {
    for (bool existed : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (existed ? ", output existed" : ", new output"));
      std::filesystem::remove("out.bin");
      if (existed) WriteFloats("out.bin", old_out);
      const std::vector<char> before = existed ? ReadBytes("out.bin") : std::vector<char>{};
      boxes_.clear();
      if (c.answer) Answer({c.answer});
      BOOL ok;
      {
        std::optional<FileSizeLimit> limit;
        if (c.size_limit) limit.emplace(c.size_limit);
        ok = OsiFileWith(0, 3, c.id, c.with_input ? (TCHAR *)Name(L"in.bin") : nullptr, Name(L"out.bin"), c.cmd, FALSE,
                         FALSE, &cal);
      }
      EXPECT_FALSE(ok);
      EXPECT_EQ(CountBoxes(c.caption, c.msg), 1);
      if (existed) {
        EXPECT_TRUE(ReadBytes("out.bin") == before);
        EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "out.bin"}));
      } else {
        EXPECT_EQ(Files(), std::vector<std::string>{"in.bin"});
      }
    }
  }
}

// Inputs that are no data file, or hold no whole point, never replace an
// existing output: SCALE, SMOOTH and AVERAGE on an empty, a 3-byte, a folder,
// a FIFO and a link to /dev/zero as the input are refused at once (nothing
// blocks or runs on), with the cause named, and out.bin keeps its 32 bytes.
TEST_F(OsiFrame, InputsThatAreNoDataFileKeepTheOutput) {
  const std::vector<SpecialMessage> inputs = PresentNoRegularMessages(
      L"FAILED TO OPEN BINARY FILE [in.bin] FOR READING\n\nTHE FILE ", L"",
      {{"empty", SpecialFile::kEmpty, L"INPUT FILE [in.bin] HOLDS NO WHOLE POINT ([0] BYTES)\n\nFILE [out.bin] NOT REPLACED"},
       {"3 bytes", SpecialFile::kThreeBytes,
        L"INPUT FILE [in.bin] HOLDS NO WHOLE POINT ([3] BYTES)\n\nFILE [out.bin] NOT REPLACED"}});
  const WPARAM ops[] = {OSI_SCALE, OSI_FFTSMOOTH, OSI_AVERAGE};
  Cnv.Scalar_FAry[0] = 2.0f;
  Cnv.FFT_Win = 4.0f;
  Cnv.AvePts_LAry[0] = 2;
  const std::vector<float> old_out = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const SpecialMessage &in : inputs) {
    for (WPARAM op : ops) {
      SCOPED_TRACE(std::string(in.what) + " " + std::to_string(op));
      std::filesystem::remove_all("in.bin");
      MakeSpecialFile(in.kind, "in.bin");
      WriteFloats("out.bin", old_out);
      boxes_.clear();
      EXPECT_FALSE(OSIFile(0, 0, op, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
      EXPECT_EQ(CountBoxes(L"Warning", in.text), 1);
      EXPECT_EQ(ReadFloats("out.bin"), old_out);
      EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "out.bin"}));
    }
  }
}

// An input that changes while it is read (here: data appended while the
// operation asks its question) gives no result: an existing output stays,
// a new one is not left behind, and the warning says why.
TEST_F(OsiFrame, InputChangedWhileReadReplacesNothing) {
  static int changed = 0;
  struct Grow {
    static int Respond(HWND, const TCHAR *text, const TCHAR *caption, UINT) {
      OpseqTest::boxes_.push_back({caption, text});
      if (std::wcscmp(caption, L"Question") != 0) return IDOK;
      std::ofstream("in.bin", std::ios::binary | std::ios::app) << std::string(400, 'x');
      changed++;
      return IDNO;
    }
  };
  for (bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "output existed" : "new output");
    WriteFloats("in.bin", Ramp(1000));
    std::filesystem::remove("out.bin");
    if (existed) WriteFloats("out.bin", {4, 5, 6});
    boxes_.clear();
    SetMessageBoxHandler(&Grow::Respond);
    const BOOL ok = OSIFile(0, 0, OSI_CUTSECT, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, TRUE);
    SetMessageBoxHandler(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CountBoxes(L"Warning", L"INPUT FILE [in.bin] CHANGED WHILE IT WAS READ\n\nFILE [out.bin] NOT REPLACED"), 1);
    if (existed)
      EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{4, 5, 6}));
    else
      EXPECT_FALSE(std::filesystem::exists("out.bin"));
    EXPECT_EQ(Files().size(), existed ? 2u : 1u) << "no scratch file left";
  }
  EXPECT_EQ(changed, 2);
}

// An input of more points than a position can count (2^31 + 1, a sparse
// file) is refused with the limit, the output kept.
TEST_F(OsiFrame, InputLongerThanThePointLimitIsRefused) {
  std::ofstream("in.bin");
  std::filesystem::resize_file("in.bin", 8589934592ULL + 4);
  WriteFloats("out.bin", {4, 5, 6});
  EXPECT_FALSE(OSIFile(0, 0, OSI_SCALE, Name(L"in.bin"), Name(L"out.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"INPUT FILE [in.bin] HOLDS [2147483649] POINTS, MORE THAN THE LIMIT OF [2147483647]"),
            1);
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{4, 5, 6}));
}

// Marks beyond the input are cut to it with a warning; a window wider than
// the file smooths as one as wide as the file, with a warning.
TEST_F(OsiFrame, RangesAndWindowsBeyondTheDataAreCutWithAWarning) {
  WriteFloats("in.bin", Ramp(100));
  Limits(0, 0, 2147483647);
  ASSERT_TRUE(OSIFile(0, 0, OSI_CUTSECT, Name(L"in.bin"), Name(L"cut.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"MARKED RANGE [0]-[2147483647] LIES BEYOND THE [100] POINTS OF FILE [in.bin]\n\n"
                                   L"RANGE CUT TO [0]-[100]"),
            1);
  EXPECT_EQ(ReadFloats("cut.bin"), Ramp(100));
  Cnv.Limit_Stat[0] = FALSE;
  boxes_.clear();
  Cnv.FFT_Win = 1e30f;
  ASSERT_TRUE(OSIFile(0, 0, OSI_FFTSMOOTH, Name(L"in.bin"), Name(L"smooth.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"FFT WINDOW=[1e+30] WIDER THAN THE [100] POINTS OF FILE [in.bin]\n\nWINDOW SET TO "
                                   L"[100]"),
            1);
  Cnv.FFT_Win = 100.0f;
  ASSERT_TRUE(OSIFile(0, 0, OSI_FFTSMOOTH, Name(L"in.bin"), Name(L"as_wide.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("smooth.bin"), ReadFloats("as_wide.bin"));
  Cnv.FFT_Win = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(OSIFile(0, 0, OSI_FFTSMOOTH, Name(L"in.bin"), Name(L"smooth.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"FFT WINDOW=[inf] NOT A FINITE NUMBER >= 0"), 1);
  EXPECT_EQ(ReadFloats("smooth.bin"), ReadFloats("as_wide.bin"));
}

// A result that replaces an existing output is written beside it and takes its
// place whole: the old file's access rights stay, no scratch file remains, and
// through a symbolic link the data land in the linked file, the link kept.
TEST_F(OsiFrame, ExistingOutputIsReplacedWhole) {
  namespace fs = std::filesystem;
  const fs::perms rw_r_r = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  WriteFloats("in.bin", {1, 2, 3});
  WriteFloats("out.bin", {9, 9, 9, 9, 9});
  fs::permissions("out.bin", rw_r_r);
  Cnv.Scalar_FAry[0] = 2.0f;
  Name out(L"out.bin");
  ASSERT_TRUE(OSIFile(0, 0, OSI_SCALE, Name(L"in.bin"), out, 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("out.bin"), (std::vector<float>{2, 4, 6}));
  EXPECT_EQ(fs::status("out.bin").permissions() & fs::perms::all, rw_r_r);
  EXPECT_STREQ(out.buf, L"out.bin");
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "out.bin"}));

  fs::create_directory("data");
  WriteFloats("data/real.bin", {7});
  fs::create_symlink("data/real.bin", "link.bin");
  ASSERT_TRUE(OSIFile(0, 0, OSI_SCALE, Name(L"in.bin"), Name(L"link.bin"), 1, FALSE, FALSE));
  EXPECT_TRUE(fs::is_symlink("link.bin"));
  EXPECT_EQ(ReadFloats("data/real.bin"), (std::vector<float>{2, 4, 6}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"data", "in.bin", "link.bin", "out.bin"}));
  EXPECT_EQ(std::distance(fs::directory_iterator("data"), fs::directory_iterator()), 1);
}

TEST_F(OsiFrame, ReadOnlyFolderRefusesTheInPlaceOperation) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  std::filesystem::create_directory("ro");
  WriteFloats("ro/a.bin", {1, 2, 3});
  std::filesystem::permissions("ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(OSIFile(0, 0, OSI_SCALE, Name(L"ro/a.bin"), Name(L"ro/a.bin"), 1, FALSE, FALSE));
  std::filesystem::permissions("ro", std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadFloats("ro/a.bin"), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO CREATE SCRATCH FILE FOR [ro/a.bin]\n\nPermission denied"), 1);
}

// An output that cannot be made is refused with the system's reason.
TEST_F(OsiFrame, CreateFailuresNameTheReason) {
  WriteFloats("a.bin", {1, 2});
  EXPECT_FALSE(OSIFile(0, 0, OSI_SCALE, Name(L"a.bin"), Name(L"gone/b.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO CREATE BINARY FILE=[gone/b.bin] FOR WRITING\n\nNo such file or directory"),
            1);
  EXPECT_EQ(Files(), std::vector<std::string>{"a.bin"});
}

TEST_F(OsiFrame, OperationsWhoseLinkIsEmptyAreRefused) {
  WriteFloats("a.bin", {1, 2});
  EXPECT_FALSE(OSIFile(0, 0, OSI_SATNCORR, Name(L"a.bin"), Name(L"b.bin"), 1, FALSE, FALSE));
  EXPECT_FALSE(std::filesystem::exists("b.bin"));
  EXPECT_EQ(CountBoxes(L"Warning", L"NOT AVAILABLE"), 1);
}

TEST_F(OsiFrame, OnlyTheLowWordSelectsTheOperation) {
  WriteFloats("a.bin", {1, 2});
  Cnv.Flip_FAry[0] = 10.0f;
  ASSERT_TRUE(OSIFile(0, 0, ((WPARAM)7 << 16) | OSI_FLIP, Name(L"a.bin"), Name(L"b.bin"), 1, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("b.bin"), (std::vector<float>{9, 8}));
}

} // namespace
