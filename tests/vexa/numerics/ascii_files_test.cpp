// ASCII column files: comments, CRLF line ends, short lines, integer columns,
// empty files, long lines, and the sorted two-column output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "num_test_util.h"
#include "support/readback_values.h"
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
    snprintf(line, sizeof line, "%-22.8f %.6e\n", (double)x, x * 100 + 0.5);
    want += line;
  }
  EXPECT_EQ(ReadText(dir.Path() / "in_Ord"), want);

  BoxCapture boxes;
  std::wstring bad = dir.File("no_such_folder/out");
  EXPECT_FALSE(ManAsciiFileSort(in.c_str(), bad.c_str(), 1, 2));
  EXPECT_EQ(boxes.Count(L"Warning"), 1u);
}

// The two columns of a sort come from one pass: a data line without its second
// value gives no pair, so every later pair keeps its own y (two separate column
// reads paired the x of one line with the y of the next).
TEST(AsciiSort, LinesWithoutTheSecondValueKeepThePairsTogether)
{
  ScratchDir dir;
  WriteText(dir.Path() / "in", "3 30\n2\n1 10\n5 50\r\n4\n");
  std::wstring in = dir.File("in"), out = dir.File("out");
  ASSERT_TRUE(ManAsciiFileSort(in.c_str(), out.c_str(), 1, 2));
  std::string want;
  char line[64];
  for (int x : {1, 3, 5}) {
    snprintf(line, sizeof line, "%-22.8f %.6e\n", (double)x, x * 10.0);
    want += line;
  }
  EXPECT_EQ(ReadText(dir.Path() / "out"), want);
}

// The sorted table reads back through the column reader: the key as its
// eight decimals hold it ("%-22.8f", printf the oracle), the value, whatever
// its size, within a relative 1e-6 of the float it was sorted from and never
// as 0.
TEST(AsciiSort, EveryValueReadsBackAsItsColumnHoldsIt)
{
  ScratchDir dir;
  const std::vector<double> &values = ReadBackValues();
  std::string by_row, by_value;
  char line[96];
  for (size_t i = 0; i < values.size(); i++) {
    snprintf(line, sizeof line, "%zu %.17g\n", i, values[i]);
    by_row += line;
    snprintf(line, sizeof line, "%.17g %zu\n", values[i], i);
    by_value += line;
  }
  WriteText(dir.Path() / "rows", by_row);
  WriteText(dir.Path() / "values", by_value);
  std::wstring rows = dir.File("rows"), values_in = dir.File("values");
  std::wstring rows_out = dir.File("rows_Ord"), values_out = dir.File("values_Ord");
  ASSERT_TRUE(ManAsciiFileSort(rows.c_str(), rows_out.c_str(), 1, 2));
  ASSERT_TRUE(ManAsciiFileSort(values_in.c_str(), values_out.c_str(), 1, 2));
  float *f = nullptr;
  ULONG n = 0;
  ASSERT_TRUE(ManAsciiFileRead(rows_out.c_str(), 2, nullptr, &f, nullptr, &n, TRUE));
  ASSERT_EQ(n, values.size());
  for (size_t i = 0; i < n; i++) EXPECT_TRUE(DecadeClose(f[i], (float)values[i])) << i;
  ASSERT_TRUE(ManAsciiFileRead(values_out.c_str(), 1, nullptr, &f, nullptr, &n, TRUE));
  std::vector<float> sorted;
  for (double v : values) sorted.push_back((float)v);
  std::stable_sort(sorted.begin(), sorted.end());
  ASSERT_EQ(n, sorted.size());
  for (size_t i = 0; i < n; i++) EXPECT_EQ(f[i], (float)FixedColumnValue("%-22.8f", sorted[i])) << i;
  FFree1Dim(&f);
}

// A table that is written to or cut between the count of its lines and the
// read of its values, or that is no regular file, is refused by name: the
// sort leaves its older output as it was, the column reader returns FALSE.
TEST(AsciiSort, ATableChangedWhileReadOrNoFileReplacesNothing)
{
  static std::filesystem::path table;
  struct Case {
    const char *name;
    void (*change)(const TCHAR *);
    const wchar_t *says;
  };
  const Case cases[] = {
      {"grown", [](const TCHAR *) { std::ofstream(table, std::ios::app) << "0 1\n0 2\n0 3\n0 4\n"; }, L"CHANGED WHILE IT WAS READ"},
      {"cut", [](const TCHAR *) { std::filesystem::resize_file(table, 4); }, L"CHANGED WHILE IT WAS READ"},
      {"rewritten", [](const TCHAR *) { std::ofstream(table, std::ios::in | std::ios::out) << "9"; },
       L"CHANGED WHILE IT WAS READ"},
      {"folder", nullptr, L"FAILED TO OPEN ASCII FILE"},
      {"fifo", nullptr, L"FAILED TO OPEN ASCII FILE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    table = dir.Path() / "in";
    const std::string text = "2 20\n1 10\n4 40\n3 30\n";
    if (std::string(c.name) == "folder") {
      std::filesystem::create_directory(table);
    } else if (std::string(c.name) == "fifo") {
      ASSERT_EQ(mkfifo(table.c_str(), 0600), 0);
    } else {
      WriteText(table, text);
      // An earlier time, so that a rewrite of the same size shows on any clock.
      std::filesystem::last_write_time(table, std::filesystem::last_write_time(table) - std::chrono::hours(1));
    }
    WriteText(dir.Path() / "out", "older output\n");
    std::wstring in = dir.File("in"), out = dir.File("out");
    BoxCapture boxes;
    ManAsciiFileReadHook = c.change;
    EXPECT_FALSE(ManAsciiFileSort(in.c_str(), out.c_str(), 1, 2));
    ManAsciiFileReadHook = nullptr;
    EXPECT_EQ(ReadText(dir.Path() / "out"), "older output\n");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(c.says), std::wstring::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find(L"[" + in + L"]"), std::wstring::npos);
    if (!c.change) continue;
    // The column reader refuses the same change.
    WriteText(table, text);
    std::filesystem::last_write_time(table, std::filesystem::last_write_time(table) - std::chrono::hours(1));
    double *d = nullptr;
    ULONG n = 0;
    ManAsciiFileReadHook = c.change;
    EXPECT_FALSE(ManAsciiFileRead(in.c_str(), 2, nullptr, nullptr, &d, &n, TRUE));
    ManAsciiFileReadHook = nullptr;
    ASSERT_GE(boxes.boxes.size(), 2u);  // a grown table may first overrun its count
    EXPECT_NE(boxes.boxes.back().text.find(c.says), std::wstring::npos) << boxes.boxes.back().text;
    DFree1Dim(&d);
  }
}

}  // namespace
