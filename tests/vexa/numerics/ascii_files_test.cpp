// ASCII column files: comments, CRLF line ends, short lines, integer columns,
// empty files, long lines, and the sorted two-column output.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "num_test_util.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/ascii_files.h"

namespace {

static void WriteText(const std::filesystem::path &p, const std::string &text)
{
  std::ofstream out(p, std::ios::binary);
  out << text;
}

static std::string ReadText(const std::filesystem::path &p)
{
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(AsciiRead, CommentsCrlfAndShortLines)
{
  ScratchDir dir;
  WriteText(dir.Path() / "t.txt",
            "Frequency table of run 7\r\n"
            "# x y z\r\n"
            "1.0 10.5 -3\r\n"
            "\r\n"
            "2.0\r\n"             // data line without column 2
            "3.0\t30.25   7e1\r\n"
            "text 4.0 5.0\r\n"
            "4.0 40.0 1.5e3");  // last line without an end
  std::wstring name = dir.File("t.txt");
  double *d = nullptr;
  float *f = nullptr;
  LONG *l = nullptr;
  ULONG n = 99;
  ASSERT_TRUE(ManAsciiFileRead(name.c_str(), 2, nullptr, nullptr, &d, &n, TRUE));
  ASSERT_EQ(n, 3u);  // four data lines, one without column 2
  EXPECT_EQ(d[0], 10.5);
  EXPECT_EQ(d[1], 30.25);
  EXPECT_EQ(d[2], 40.0);
  ASSERT_TRUE(ManAsciiFileRead(name.c_str(), 3, &l, &f, nullptr, &n, TRUE));
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(l[0], -3);
  EXPECT_EQ(l[1], 7);     // "7e1" read as an integer stops at the exponent
  EXPECT_EQ(l[2], 1);     // "1.5e3" stops at the decimal point
  EXPECT_EQ(f[1], 70.0f);
  EXPECT_EQ(f[2], 1500.0f);
  ASSERT_TRUE(ManAsciiFileRead(name.c_str(), 0, nullptr, nullptr, &d, &n, TRUE));  // column below 1 is column 1
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(d[3], 4.0);
  DFree1Dim(&d);
  FFree1Dim(&f);
  LFree1Dim(&l);
}

TEST(AsciiRead, EmptyMissingAndLongLines)
{
  ScratchDir dir;
  BoxCapture boxes;
  WriteText(dir.Path() / "empty", "");
  std::wstring empty = dir.File("empty");
  double *d = nullptr;
  ULONG n = 5;
  ASSERT_TRUE(ManAsciiFileRead(empty.c_str(), 1, nullptr, nullptr, &d, &n, TRUE));
  EXPECT_EQ(n, 0u);
  ASSERT_NE(d, nullptr);
  DFree1Dim(&d);

  std::wstring missing = dir.File("missing");
  n = 5;
  EXPECT_FALSE(ManAsciiFileRead(missing.c_str(), 1, nullptr, nullptr, &d, &n, FALSE));
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_FALSE(ManAsciiFileRead(missing.c_str(), 1, nullptr, nullptr, &d, &n, TRUE));
  EXPECT_TRUE(boxes.Saw(L"ManAsciiFileRead()\n\nFAILED TO OPEN ASCII FILE [" + missing + L"] FOR READING\n\nABORTING"));

  // A 600-character line is read in two pieces: the second piece starts with a
  // number of its own and counts as a data line.
  std::string longline = "1.0 ";
  while (longline.size() < 498) longline += "0 ";
  longline.resize(498);
  longline += "77.5 8\n";
  WriteText(dir.Path() / "long", longline + "2.0 3.0\n");
  std::wstring lname = dir.File("long");
  ASSERT_TRUE(ManAsciiFileRead(lname.c_str(), 1, nullptr, nullptr, &d, &n, TRUE));
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(d[0], 1.0);
  EXPECT_EQ(d[1], 77.5);
  EXPECT_EQ(d[2], 2.0);
  DFree1Dim(&d);
}

TEST(AsciiSort, FallingTableIsWrittenRising)
{
  ScratchDir dir;
  std::string text = "title line\n";
  for (int x = 10; x >= 1; x--) text += std::to_string(x) + " " + std::to_string(x * 100 + 0.5) + "\r\n";
  WriteText(dir.Path() / "in", text);
  std::wstring in = dir.File("in"), out = dir.File("in_Ord");
  ASSERT_TRUE(ManAsciiFileSort(in.c_str(), out.c_str(), 1, 2));
  std::string want;
  char line[64];
  for (int x = 1; x <= 10; x++) {
    snprintf(line, sizeof line, "%-22.8f %.8f\n", (double)x, x * 100 + 0.5);
    want += line;
  }
  EXPECT_EQ(ReadText(dir.Path() / "in_Ord"), want);

  BoxCapture boxes;
  std::wstring bad = dir.File("no_such_folder/out");
  EXPECT_FALSE(ManAsciiFileSort(in.c_str(), bad.c_str(), 1, 2));
  EXPECT_EQ(boxes.Count(L"Warning"), 1u);
}

}  // namespace
