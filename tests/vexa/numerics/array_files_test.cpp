// Headerless array files: byte-exact round trips of each element type, the
// range and size rules of the reader, and writes that fail or are refused
// without harming the file already there.
#include "vexa/numerics/array_files.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/file_size_limit.h"
#include "support/msgbox_recorder.h"
#include "support/sync_recorder.h"
#include "support/temp_dir.h"
#include "vexa/core/typed_arrays.h"

namespace {

std::vector<unsigned char> LittleEndian32(const std::vector<uint32_t> &words) {
  std::vector<unsigned char> b;
  for (uint32_t w : words)
    for (int k = 0; k < 4; k++) b.push_back((unsigned char)(w >> (8 * k)));
  return b;
}

uint32_t FloatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

class ArrayFilesTest : public ::testing::Test {
 protected:
  TempDir dir_;
  MsgBoxRecorder boxes_{IDYES};
};

TEST_F(ArrayFilesTest, EachTypeRoundTripsByteForByte) {
  // Bytes written by hand, little-endian: read, write back, compare.
  const std::vector<unsigned char> longs = LittleEndian32({0x00000001u, 0xFFFFFFFFu, 0x80000000u, 0x12345678u});
  const std::vector<unsigned char> floats =
      LittleEndian32({FloatBits(1.5f), FloatBits(-0.0f), FloatBits(3.4e38f), FloatBits(1e-45f)});
  std::vector<unsigned char> doubles;
  for (double d : {1.0 / 3.0, -2.5e300, 4.9e-324}) {
    uint64_t u;
    memcpy(&u, &d, 8);
    for (int k = 0; k < 8; k++) doubles.push_back((unsigned char)(u >> (8 * k)));
  }
  TempDir::WriteBytes("in0", longs);
  TempDir::WriteBytes("in1", floats);
  TempDir::WriteBytes("in2", doubles);

  LONG *l = nullptr;
  float *f = nullptr;
  double *d = nullptr;
  ULONG n = 0;
  ASSERT_TRUE(ManBinFileRead(L"in0", &l, nullptr, nullptr, 0, 0, 0, &n, TRUE));
  ASSERT_EQ(n, 4u);
  EXPECT_EQ(l[1], -1);
  EXPECT_EQ(l[2], INT32_MIN);
  ASSERT_TRUE(ManBinFileWrite(L"out0", l, nullptr, nullptr, 0, 0, (LONG)n, FALSE, FALSE));
  ASSERT_TRUE(ManBinFileRead(L"in1", nullptr, &f, nullptr, 1, 0, 0, &n, TRUE));
  EXPECT_EQ(f[0], 1.5f);
  ASSERT_TRUE(ManBinFileWrite(L"out1", nullptr, f, nullptr, 1, 0, (LONG)n, FALSE, FALSE));
  ASSERT_TRUE(ManBinFileRead(L"in2", nullptr, nullptr, &d, 2, 0, 0, &n, TRUE));
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(d[1], -2.5e300);
  ASSERT_TRUE(ManBinFileWrite(L"out2", nullptr, nullptr, d, 2, 0, (LONG)n, FALSE, FALSE));

  EXPECT_EQ(TempDir::ReadBytes("out0"), longs);
  EXPECT_EQ(TempDir::ReadBytes("out1"), floats);
  EXPECT_EQ(TempDir::ReadBytes("out2"), doubles);
  EXPECT_TRUE(boxes_.Boxes().empty());
  LFree1Dim(&l);
  FFree1Dim(&f);
  DFree1Dim(&d);
}

TEST_F(ArrayFilesTest, ElementCountComesFromTheFileLength) {
  TempDir::WriteBytes("ten", std::vector<unsigned char>(10, 0));
  float *f = nullptr;
  double *d = nullptr;
  ULONG n = 0;
  ASSERT_TRUE(ManBinFileRead(L"ten", nullptr, &f, nullptr, 1, 0, 0, &n, TRUE));
  EXPECT_EQ(n, 2u);
  ASSERT_TRUE(ManBinFileRead(L"ten", nullptr, nullptr, &d, 2, 0, 0, &n, TRUE));
  EXPECT_EQ(n, 1u);
  FFree1Dim(&f);
  DFree1Dim(&d);
}

TEST_F(ArrayFilesTest, ConversionIntoEveryGivenArray) {
  const float values[] = {3.7f, -3.7f, 16777217.0f, 0.1f};
  ASSERT_TRUE(ManBinFileWrite(L"f", nullptr, values, nullptr, 1, 0, 4, FALSE, FALSE));
  LONG *l = nullptr;
  float *f = nullptr;
  double *d = nullptr;
  ULONG n = 0;
  ASSERT_TRUE(ManBinFileRead(L"f", &l, &f, &d, 1, 0, 0, &n, TRUE));
  EXPECT_EQ(l[0], 3);
  EXPECT_EQ(l[1], -3);
  EXPECT_EQ(f[3], 0.1f);
  EXPECT_EQ(d[3], (double)0.1f);  // float to double is exact
  // Double to float rounds to nearest; integers to float too.
  const double dv[] = {0.1, 1.0 + 1e-9};
  ASSERT_TRUE(ManBinFileWrite(L"d2f", nullptr, nullptr, dv, 1, 0, 2, FALSE, FALSE));
  EXPECT_EQ(TempDir::ReadBytes("d2f"), LittleEndian32({FloatBits(0.1f), FloatBits(1.0f)}));
  const LONG lv[] = {16777217};
  ASSERT_TRUE(ManBinFileWrite(L"l2f", lv, nullptr, nullptr, 1, 0, 1, FALSE, FALSE));
  EXPECT_EQ(TempDir::ReadBytes("l2f"), LittleEndian32({FloatBits(16777216.0f)}));
  LFree1Dim(&l);
  FFree1Dim(&f);
  DFree1Dim(&d);
}

TEST_F(ArrayFilesTest, ReadRanges) {
  std::vector<float> v(1000);
  for (int i = 0; i < 1000; i++) v[i] = (float)i;
  ASSERT_TRUE(ManBinFileWrite(L"k", nullptr, v.data(), nullptr, 1, 0, 1000, FALSE, FALSE));
  struct Case {
    ULONG lo, hi;
    ULONG want_n;
    float first, last;
    size_t boxes;
  } cases[] = {
      {0, 0, 1000, 0, 999, 0},       // whole file
      {100, 200, 100, 100, 199, 0},  // a range inside
      {0, 1500, 1000, 0, 999, 1},    // end beyond the file: warned, reset
      {900, 0, 100, 900, 999, 0},    // from 900 to the end: no trailing zeros
      {900, 1500, 100, 900, 999, 1},
  };
  for (const Case &c : cases) {
    boxes_.Clear();
    float *f = nullptr;
    ULONG n = 0;
    ASSERT_TRUE(ManBinFileRead(L"k", nullptr, &f, nullptr, 1, c.lo, c.hi, &n, TRUE)) << c.lo << "-" << c.hi;
    EXPECT_EQ(n, c.want_n);
    EXPECT_EQ(f[0], c.first);
    EXPECT_EQ(f[n - 1], c.last);
    EXPECT_EQ(boxes_.Boxes().size(), c.boxes);
    FFree1Dim(&f);
  }
  auto warn = [&] {
    float *f = nullptr;
    ULONG n = 0;
    ManBinFileRead(L"k", nullptr, &f, nullptr, 1, 0, 1500, &n, TRUE);
    FFree1Dim(&f);
  };
  boxes_.Clear();
  warn();
  EXPECT_EQ(boxes_.Boxes()[0].text,
            L"ManBinFileRead()\n\nRANGE [0]-[1500] EXCEEDS\nBINARY FILE=[k] SIZE=[1000]\n\nRESET TO [1000] & CONTINUING");
  // A range starting at or after the end reads nothing and says so.
  boxes_.Clear();
  float *f = nullptr;
  ULONG n = 7;
  EXPECT_FALSE(ManBinFileRead(L"k", nullptr, &f, nullptr, 1, 1000, 0, &n, TRUE));
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(boxes_.Boxes().size(), 1u);
}

TEST_F(ArrayFilesTest, CallerArrayExpectingMoreIsToldAndResized) {
  std::vector<float> v(1000, 2.0f);
  ASSERT_TRUE(ManBinFileWrite(L"k", nullptr, v.data(), nullptr, 1, 0, 1000, FALSE, FALSE));
  float *f = nullptr;
  ASSERT_EQ(FAlloc1Dim(&f, 2000), 1);
  ULONG n = 2000;
  ASSERT_TRUE(ManBinFileRead(L"k", nullptr, &f, nullptr, 1, 0, 0, &n, TRUE));
  EXPECT_EQ(n, 1000u);
  auto got = boxes_.Boxes();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, L"ManBinFileRead()\n\nREQUEST SIZE=[2000] > FILE SIZE=[1000]\n\nSET TO FILE SZ");
  EXPECT_EQ(got[0].caption, L"Error");
  FFree1Dim(&f);
}

TEST_F(ArrayFilesTest, ReadRefusals) {
  struct Case {
    const TCHAR *name;
    BOOL msg;
    const TCHAR *text;  // nullptr: no box
  } cases[] = {
      {L"missing", TRUE, L"ManBinFileRead()\n\nFAILED TO OPEN BINARY FILE [missing] FOR READING\n\nABORTING"},
      {L"missing", FALSE, nullptr},
      {L"empty", FALSE, L"ManBinFileRead()\n\nBINARY INPUT FILE [empty] HAS ZERO LENGTH\n\nABORTING"},
  };
  TempDir::WriteBytes("empty", {});
  for (const Case &c : cases) {
    boxes_.Clear();
    float *f = nullptr;
    ULONG n = 5;
    EXPECT_FALSE(ManBinFileRead(c.name, nullptr, &f, nullptr, 1, 0, 0, &n, c.msg));
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(n, 5u);
    auto got = boxes_.Boxes();
    if (c.text == nullptr) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].text, c.text);
      EXPECT_EQ(got[0].caption, L"Warning");
    }
  }
}

TEST_F(ArrayFilesTest, KeptReadGivesTheValuesAndMessagesOfTheFreshOne) {
  // The same ranges, refusals and warnings, read by both forms in turn into
  // one kept array that a longer read grows and a shorter one reuses.
  std::vector<float> v(1000);
  for (int i = 0; i < 1000; i++) v[i] = 0.5f * (float)i - 7.25f;
  ASSERT_TRUE(ManBinFileWrite(L"k", nullptr, v.data(), nullptr, 1, 0, 1000, FALSE, FALSE));
  TempDir::WriteBytes("empty", {});
  struct Case {
    const TCHAR *name;
    ULONG lo, hi;
  } cases[] = {{L"k", 0, 0}, {L"k", 100, 200}, {L"k", 0, 1500}, {L"k", 900, 0}, {L"k", 1000, 0},
               {L"missing", 0, 0}, {L"empty", 0, 0}, {L"k", 3, 4}, {L"k", 0, 0}};
  WorkArray<float> kept;
  for (const Case &c : cases) {
    boxes_.Clear();
    float *fresh = nullptr;
    ULONG n_fresh = 0;
    const BOOL ok_fresh = ManBinFileRead(c.name, nullptr, &fresh, nullptr, 1, c.lo, c.hi, &n_fresh, TRUE);
    const auto boxes_fresh = boxes_.Boxes();
    boxes_.Clear();
    float *got = nullptr;
    ULONG n = 0;
    const BOOL ok = ManBinFileReadKept(c.name, &kept, &got, c.lo, c.hi, &n, TRUE);
    ASSERT_EQ(ok, ok_fresh) << c.lo << "-" << c.hi;
    ASSERT_EQ(boxes_.Boxes().size(), boxes_fresh.size());
    for (size_t k = 0; k < boxes_fresh.size(); k++) EXPECT_EQ(boxes_.Boxes()[k].text, boxes_fresh[k].text);
    if (ok) {
      ASSERT_EQ(n, n_fresh);
      EXPECT_EQ(got, kept.Data());
      EXPECT_EQ(std::memcmp(got, fresh, n * sizeof(float)), 0);
    }
    FFree1Dim(&fresh);
  }
}

TEST_F(ArrayFilesTest, KeptConversionBufferWritesTheBytesOfTheFreshOne) {
  // Every element type from doubles, a long write before shorter ones (the
  // kept block then holds bytes beyond them), replacing and appending.
  std::vector<double> v(3000);
  for (size_t i = 0; i < v.size(); i++) v[i] = 1e5 * std::sin(0.37 * (double)i) - 7.0;
  WorkBlock kept;
  struct Case {
    short type;
    LONG lo, hi;
    BOOL append;
  } cases[] = {{2, 0, 3000, FALSE}, {1, 5, 900, FALSE}, {0, 100, 700, FALSE}, {1, 0, 40, TRUE}, {2, 10, 20, TRUE}};
  for (const Case &c : cases) {
    ASSERT_TRUE(ManBinFileWrite(L"fresh", nullptr, nullptr, v.data(), c.type, c.lo, c.hi, c.append, FALSE));
    ASSERT_TRUE(ManBinFileWriteWith(L"kept", nullptr, nullptr, v.data(), c.type, c.lo, c.hi, c.append, FALSE, &kept));
    EXPECT_EQ(TempDir::ReadBytes("kept"), TempDir::ReadBytes("fresh")) << c.type << " " << c.lo << "-" << c.hi;
  }
  // A conversion buffer that cannot be made: the writer's Warning, the file as it was.
  const std::vector<unsigned char> before = TempDir::ReadBytes("kept");
  boxes_.Clear();
  TypedArraySetFailLimit(64);
  EXPECT_FALSE(ManBinFileWriteWith(L"kept", nullptr, nullptr, v.data(), 2, 0, 100, FALSE, FALSE, &kept));
  TypedArraySetFailLimit(0);
  EXPECT_EQ(TempDir::ReadBytes("kept"), before);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, L"ManBinFileWrite()/tmp_dpt - CORE ALLOCATION ERROR");
}

TEST_F(ArrayFilesTest, WriteRangeAppendAndOverwriteQuestion) {
  const float v[] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(ManBinFileWrite(L"w", nullptr, v, nullptr, 1, 2, 5, FALSE, FALSE));
  EXPECT_EQ(TempDir::ReadBytes("w"), LittleEndian32({FloatBits(3), FloatBits(4), FloatBits(5)}));
  ASSERT_TRUE(ManBinFileWrite(L"w", nullptr, v, nullptr, 1, 0, 1, TRUE, FALSE));
  EXPECT_EQ(TempDir::ReadBytes("w"), LittleEndian32({FloatBits(3), FloatBits(4), FloatBits(5), FloatBits(1)}));
  // Appending to a missing file creates it.
  ASSERT_TRUE(ManBinFileWrite(L"new", nullptr, v, nullptr, 1, 0, 1, TRUE, FALSE));
  EXPECT_EQ(TempDir::ReadBytes("new"), LittleEndian32({FloatBits(1)}));
  // NO to the question: TRUE and the file untouched; YES replaces.
  boxes_.Answer(IDNO);
  ASSERT_TRUE(ManBinFileWrite(L"new", nullptr, v, nullptr, 1, 1, 3, FALSE, TRUE));
  EXPECT_EQ(TempDir::ReadBytes("new"), LittleEndian32({FloatBits(1)}));
  auto got = boxes_.Boxes();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, L"OUTPUT FILE [new] EXISTS\n\nOVERWRITE [YES] | ABORT [NO]?");
  boxes_.Answer(IDYES);
  ASSERT_TRUE(ManBinFileWrite(L"new", nullptr, v, nullptr, 1, 1, 3, FALSE, TRUE));
  EXPECT_EQ(TempDir::ReadBytes("new"), LittleEndian32({FloatBits(2), FloatBits(3)}));
  // Nothing but the target is left in the folder.
  int files = 0;
  for (auto &e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST_F(ArrayFilesTest, RefusedWritesLeaveTheOldFile) {
  const std::vector<unsigned char> old = LittleEndian32({1, 2, 3});
  const float v[] = {9, 9};
  struct Case {
    const float *arr;
    LONG lo, hi;
    const TCHAR *text;
  } cases[] = {
      {nullptr, 0, 2, L"ManBinFileWrite()\n\nALL POINTERS ARE NULL\n\nABORTING"},
      {v, 0, 0, L"ManBinFileWrite()\n\nOUTPUT BINARY FILE=[old] HAS ZERO LENGTH\n\nABORTING"},
      {v, 2, 1, L"ManBinFileWrite()\n\nOUTPUT BINARY FILE=[old] HAS ZERO LENGTH\n\nABORTING"},
  };
  for (const Case &c : cases) {
    TempDir::WriteBytes("old", old);
    boxes_.Clear();
    EXPECT_FALSE(ManBinFileWrite(L"old", nullptr, c.arr, nullptr, 1, c.lo, c.hi, FALSE, FALSE));
    EXPECT_EQ(TempDir::ReadBytes("old"), old);
    auto got = boxes_.Boxes();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, c.text);
    EXPECT_EQ(got[0].caption, L"Warning");
  }
  // A work array that cannot be made: reported before the file is touched.
  TempDir::WriteBytes("old", old);
  boxes_.Clear();
  TypedArraySetFailLimit(4);
  EXPECT_FALSE(ManBinFileWrite(L"old", nullptr, v, nullptr, 2, 0, 2, FALSE, FALSE));
  TypedArraySetFailLimit(0);
  EXPECT_EQ(TempDir::ReadBytes("old"), old);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, L"ManBinFileWrite()/tmp_dpt - CORE ALLOCATION ERROR");
}

TEST_F(ArrayFilesTest, WriteThatFailsMidwayKeepsTheOldFile) {
  const std::vector<unsigned char> old = LittleEndian32({7, 8, 9});
  TempDir::WriteBytes("keep", old);
  std::vector<float> big(4096, 1.0f);
  // A file-size limit makes the write itself fail after 1 KiB.
  BOOL ok;
  {
    FileSizeLimit limit(1024);
    ok = ManBinFileWrite(L"keep", nullptr, big.data(), nullptr, 1, 0, 4096, FALSE, FALSE);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(TempDir::ReadBytes("keep"), old);
  auto got = boxes_.Boxes();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, L"ManBinFileWrite()\n\nFAILED TO CREATE BINARY FILE [keep] FOR WRITING\n\nFile too large\n\nABORTING");
  int files = 0;
  for (auto &e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // the temporary file is gone
}

// A file that cannot be created names the system's reason with its name:
// here its folder is a regular file, which refuses root as anyone.
TEST_F(ArrayFilesTest, ACreateFailureNamesTheReason) {
  TempDir::WriteBytes("plain", LittleEndian32({1}));
  const float v[2] = {1, 2};
  EXPECT_FALSE(ManBinFileWrite(L"plain/out.bin", nullptr, v, nullptr, ARRAY_FILE_FLOAT, 0, 2, FALSE, FALSE));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text,
            L"ManBinFileWrite()\n\nFAILED TO CREATE BINARY FILE [plain/out.bin] FOR WRITING\n\nNot a directory\n\nABORTING");
  EXPECT_EQ(TempDir::ReadBytes("plain"), LittleEndian32({1}));
}

TEST(SwapBytes, ReversesInPlace) {
  uint32_t v = 0x11223344u;
  SwapBytes(&v, 4);
  EXPECT_EQ(v, 0x44332211u);
  unsigned char three[3] = {1, 2, 3};
  SwapBytes(three, 3);
  EXPECT_EQ(three[0], 3);
  EXPECT_EQ(three[2], 1);
}

// The array writer's result replaces an older file only once it is on the
// disk with its folder entry.
TEST_F(ArrayFilesTest, WrittenArrayIsDurable) {
  const float f[3] = {1, 2, 3};
  TestFiles::WriteBytes("arr.bin", {1, 2});
  SyncRecorder::Get().Clear();
  ASSERT_TRUE(ManBinFileWrite(L"arr.bin", nullptr, f, nullptr, 1, 0, 3, FALSE, FALSE));
  EXPECT_EQ(SyncKindOf(SyncRecorder::Get().Events(), "arr.bin"), "durable");
}

// A file cut after its length was taken and before its values were read
// (ManBinFileReadHook): both readers refuse it with a warning that names the
// file and how far the read came, and the caller's array stays as it was;
// no zeros stand in for the values it lost.
TEST_F(ArrayFilesTest, AReadCutShortIsRefused) {
  const std::vector<unsigned char> floats = LittleEndian32({FloatBits(1), FloatBits(2), FloatBits(3), FloatBits(4)});
  static const auto cut = [](const TCHAR *) { std::filesystem::resize_file("cut.bin", 8); };
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept" : "fresh");
    TempDir::WriteBytes("cut.bin", floats);
    boxes_.Clear();
    ManBinFileReadHook = cut;
    float mine[1] = {7};
    float *f = mine;
    ULONG n = 0;
    if (kept) {
      WorkArray<float> buf;
      float *data = mine;
      EXPECT_FALSE(ManBinFileReadKept(L"cut.bin", &buf, &data, 0, 0, &n, TRUE));
      EXPECT_EQ(data, mine);
    } else {
      f = nullptr;
      EXPECT_FALSE(ManBinFileRead(L"cut.bin", nullptr, &f, nullptr, ARRAY_FILE_FLOAT, 0, 0, &n, TRUE));
      EXPECT_EQ(f, nullptr);
    }
    ManBinFileReadHook = nullptr;
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_NE(boxes_.Boxes()[0].text.find(L"BINARY FILE [cut.bin] ENDED AFTER [2] OF ITS [4] VALUES WHILE IT WAS READ"),
              std::wstring::npos);
    // The file as it is now reads whole.
    boxes_.Clear();
    n = 0;
    f = nullptr;
    ASSERT_TRUE(ManBinFileRead(L"cut.bin", nullptr, &f, nullptr, ARRAY_FILE_FLOAT, 0, 0, &n, TRUE));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(f[1], 2.0f);
    FFree1Dim(&f);
  }
}

// A file rewritten in place at the same length between the settling of its
// range and the read (another program writing it): both readers refuse it by
// its size and time, though every value of the range was read.
TEST_F(ArrayFilesTest, AFileRewrittenWhileReadIsRefused) {
  const std::vector<unsigned char> floats = LittleEndian32({FloatBits(1), FloatBits(2), FloatBits(3), FloatBits(4)});
  static const auto rewrite = [](const TCHAR *) {
    std::fstream f("same.bin", std::ios::binary | std::ios::in | std::ios::out);
    f.write("\x00\x00\x00\x40", 4);
  };
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept" : "fresh");
    TempDir::WriteBytes("same.bin", floats);
    // An earlier time, so that the rewrite shows on any clock.
    std::filesystem::last_write_time("same.bin", std::filesystem::last_write_time("same.bin") - std::chrono::hours(1));
    boxes_.Clear();
    ManBinFileReadHook = rewrite;
    ULONG n = 0;
    if (kept) {
      WorkArray<float> buf;
      float mine[1] = {7};
      float *data = mine;
      EXPECT_FALSE(ManBinFileReadKept(L"same.bin", &buf, &data, 0, 0, &n, TRUE));
      EXPECT_EQ(data, mine);
    } else {
      float *f = nullptr;
      EXPECT_FALSE(ManBinFileRead(L"same.bin", nullptr, &f, nullptr, ARRAY_FILE_FLOAT, 0, 0, &n, TRUE));
      EXPECT_EQ(f, nullptr);
    }
    ManBinFileReadHook = nullptr;
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_NE(boxes_.Boxes()[0].text.find(L"BINARY FILE [same.bin] CHANGED WHILE IT WAS READ"), std::wstring::npos);
  }
}

}  // namespace
