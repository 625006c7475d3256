// The checked input's reads and names: a whole-file read stops at the length
// the file had at its open, a name that leads to nothing is told from one that
// leads to something else, and the descriptor's /proc name opens the very file
// that was checked after the name was given to another file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/special_files.h"
#include "support/temp_dir.h"
#include "vexa/numerics/checked_input.h"

namespace {

TEST(CheckedInputReads, AWholeReadStopsAtTheLengthOfTheOpen) {
  TempDir dir("vexa_checked_input_");
  std::ofstream("in.txt", std::ios::binary) << "0123456789";
  CheckedInput in;
  ASSERT_TRUE(in.Open(L"in.txt"));
  std::ofstream("in.txt", std::ios::binary | std::ios::app) << "abcde";
  std::string bytes;
  ASSERT_TRUE(in.ReadAll(&bytes));
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_EQ(in.Fault(), L"CHANGED WHILE IT WAS READ");
}

TEST(CheckedInputReads, ByteReadsOfAnUnchangedFileStand) {
  TempDir dir("vexa_checked_input_");
  std::ofstream("in.bin", std::ios::binary) << std::string(70000, 'x');
  CheckedInput in;
  ASSERT_TRUE(in.Open(L"in.bin"));
  char buf[65536];
  EXPECT_EQ(in.ReadBytes(buf, sizeof buf), sizeof buf);
  EXPECT_EQ(in.ReadBytes(buf, sizeof buf), 70000u - sizeof buf);
  EXPECT_EQ(in.ReadBytes(buf, sizeof buf), 0u);
  EXPECT_EQ(in.Fault(), L"");
}

TEST(CheckedInputNames, NothingUnderTheNameIsAbsentSomethingElseIsNot) {
  TempDir dir("vexa_checked_input_");
  const struct {
    SpecialFile kind;
    bool absent;
  } cases[] = {{SpecialFile::kMissing, true},
               {SpecialFile::kDangling, true},
               {SpecialFile::kFolder, false},
               {SpecialFile::kFifo, false},
               {SpecialFile::kDevice, false}};
  int n = 0;
  for (const auto &c : cases) {
    const std::string name = "thing" + std::to_string(n++);
    MakeSpecialFile(c.kind, name);
    CheckedInput in;
    EXPECT_FALSE(in.Open(std::wstring(name.begin(), name.end()).c_str())) << name;
    EXPECT_EQ(in.Absent(), c.absent) << name;
  }
}

TEST(CheckedInputNames, TheDescriptorNameOpensTheFileThatWasChecked) {
  TempDir dir("vexa_checked_input_");
  std::ofstream("data.nc", std::ios::binary) << "checked";
  CheckedInput in;
  ASSERT_TRUE(in.Open(L"data.nc"));
  std::filesystem::rename("data.nc", "moved.nc");
  std::ofstream("data.nc", std::ios::binary) << "another";
  FILE *fp = std::fopen(in.FdPath().c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  char text[16] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, fp), 7u);
  std::fclose(fp);
  EXPECT_STREQ(text, "checked");
  in.Close();
  EXPECT_EQ(in.FdPath(), "");
}

}  // namespace
