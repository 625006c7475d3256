// Replacing a file through a temporary file beside it: a complete write
// replaces the target in one step, a failed one leaves it byte for byte and
// no temporary file behind, and the permission bits of the target are kept.
#include "platform/file.h"
#include "file_fixture.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

struct ReplaceDir : TempDir {
  ReplaceDir() : TempDir("platform_replace_") {}
};

void Put(const std::wstring &name, const std::string &bytes) { WriteBytes(name, bytes); }
std::string Get(const std::wstring &name) { return ReadBytes(name); }

mode_t Bits(const std::wstring &name) {
  struct stat st;
  return _wstat(name.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

TEST(ReplaceFile, CommitReplacesOrCreatesTheTargetAndLeavesNoTemporary) {
  ReplaceDir dir;
  std::wstring target = dir.W(L"data.txt");
  for (const char *before : {"", "old contents, longer than the new ones"}) {
    SCOPED_TRACE(before);
    if (*before) Put(target, before);
    PLATFORMREPLACE r;
    ASSERT_TRUE(PlatformReplaceOpen(&r, target.c_str(), L"__t", L"wb"));
    std::filesystem::path tmp(PlatformToUtf8(r.tmp));
    EXPECT_EQ(tmp.parent_path(), dir.path) << "the temporary lies beside the target";
    EXPECT_EQ(tmp.filename().string().rfind("__t", 0), 0u);
    if (*before) {
      EXPECT_EQ(Get(target), before) << "the target is untouched while writing";
    }
    fputs("new", r.fp);
    ASSERT_TRUE(PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS));
    EXPECT_EQ(r.fp, nullptr);
    EXPECT_EQ(Get(target), "new");
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"data.txt"});
  }
}

TEST(ReplaceFile, AbandonAndBadTargetsLeaveEverythingAsItWas) {
  ReplaceDir dir;
  std::wstring target = dir.W(L"keep.bin");
  Put(target, std::string("a\0b", 3));
  PLATFORMREPLACE r;
  ASSERT_TRUE(PlatformReplaceOpen(&r, target.c_str(), L"__t", L"wb"));
  fputs("half written", r.fp);
  PlatformReplaceAbandon(&r);
  EXPECT_EQ(Get(target), std::string("a\0b", 3));
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"keep.bin"});
  EXPECT_FALSE(PlatformReplaceCommit(&r, 0644)) << "nothing left to commit after abandoning";
  EXPECT_EQ(Get(target), std::string("a\0b", 3));

  EXPECT_FALSE(PlatformReplaceOpen(&r, dir.W(L"missing\\x.txt").c_str(), L"__t", L"wb"));
  EXPECT_EQ(r.fp, nullptr);
  EXPECT_FALSE(PlatformReplaceOpen(&r, L"", L"__t", L"wb"));
  // The rename fails when the target is a folder: the temporary goes, the folder stays.
  std::filesystem::create_directory(dir.path / "sub");
  std::filesystem::create_directory(dir.path / "sub" / "inner");
  std::wstring folder_target = dir.W(L"sub\\inner");
  std::filesystem::path inner_marker = dir.path / "sub" / "inner" / "m";
  Put(PlatformFromUtf8(inner_marker.string()), "m");
  ASSERT_TRUE(PlatformReplaceOpen(&r, folder_target.c_str(), L"__t", L"wb"));
  fputs("x", r.fp);
  EXPECT_FALSE(PlatformReplaceCommit(&r, 0644));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "sub" / "inner"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path / "sub"), {}), 1);
}

// A write that runs into the file-size limit fails with EFBIG: the commit must
// notice, keep the old target byte for byte and remove the temporary file.
TEST(ReplaceFile, FailedWriteKeepsTheOldFileByteForByte) {
  ReplaceDir dir;
  std::wstring target = dir.W(L"big.dat");
  std::string old_bytes;
  for (int i = 0; i < 300; i++) old_bytes += (char)(i * 7);
  Put(target, old_bytes);

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  PLATFORMREPLACE r;
  BOOL opened = PlatformReplaceOpen(&r, target.c_str(), L"__t", L"wb");
  struct rlimit small = saved;
  small.rlim_cur = 1024;
  BOOL committed = TRUE;
  if (opened && setrlimit(RLIMIT_FSIZE, &small) == 0) {
    std::string block(64 * 1024, 'z');
    fwrite(block.data(), 1, block.size(), r.fp); // result left to the commit
    committed = PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS);
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, saved_handler);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(committed);
  EXPECT_EQ(Get(target), old_bytes);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"big.dat"});
}

TEST(ReplaceFile, PermissionBitsOfTheTargetAreKept) {
  ReplaceDir dir;
  struct Case {
    mode_t existing; // 0: no target yet
    int new_bits;
    mode_t expected;
  };
  mode_t mask = umask(022);
  umask(mask);
  const Case cases[] = {
      {0640, 0644, 0640},
      {0604, PLATFORM_NEW_FILE_BITS, 0604},
      {0, 0644, 0644},
      {0, 0600, 0600},
      {0, PLATFORM_NEW_FILE_BITS, (mode_t)(0666 & ~mask)},
  };
  int n = 0;
  for (const Case &c : cases) {
    std::wstring target = dir.W(L"f" + std::to_wstring(n++));
    SCOPED_TRACE(n);
    if (c.existing) {
      Put(target, "old");
      ASSERT_EQ(chmod(PlatformNativePath(target.c_str()).c_str(), c.existing), 0);
    }
    PLATFORMREPLACE r;
    ASSERT_TRUE(PlatformReplaceOpen(&r, target.c_str(), L"__t", L"wt"));
    fputs("new", r.fp);
    ASSERT_TRUE(PlatformReplaceCommit(&r, c.new_bits));
    EXPECT_EQ(Bits(target), c.expected);
    EXPECT_EQ(Get(target), "new");
  }
}
