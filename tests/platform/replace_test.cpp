// Replacing a file through a temporary file beside it: a complete write
// replaces the target in one step, a failed one leaves it byte for byte and
// no temporary file behind, and the permission bits of the target are kept.
#include "platform/file.h"
#include "file_fixture.h"
#include "support/sync_recorder.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

struct ReplaceDir : FileDir {
  ReplaceDir() : FileDir("platform_replace_") {}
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
    EXPECT_EQ(tmp.parent_path(), dir.Path()) << "the temporary lies beside the target";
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
  // A folder is refused at the open: nothing is written, the folder stays.
  std::filesystem::create_directory(dir.Path() / "sub");
  std::filesystem::create_directory(dir.Path() / "sub" / "inner");
  std::filesystem::path inner_marker = dir.Path() / "sub" / "inner" / "m";
  Put(PlatformFromUtf8(inner_marker.string()), "m");
  EXPECT_FALSE(PlatformReplaceOpen(&r, dir.W(L"sub\\inner").c_str(), L"__t", L"wb"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "sub" / "inner"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "sub"), {}), 1);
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
      {04755, 0644, 0755}, // set-id bits dropped, as a write drops them
      {0, 0644, (mode_t)(0644 & ~mask)},
      {0, 0600, (mode_t)(0600 & ~mask)},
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

// New files get the bits asked for less the process umask.
TEST(ReplaceFile, NewFilesFollowTheUmask) {
  ReplaceDir dir;
  mode_t saved = umask(077);
  int n = 0;
  for (int bits : {PLATFORM_NEW_FILE_BITS, 0666, 0644}) {
    std::wstring target = dir.W(L"n" + std::to_wstring(n++));
    PLATFORMREPLACE r;
    ASSERT_TRUE(PlatformReplaceOpen(&r, target.c_str(), L"__t", L"wb"));
    fputs("x", r.fp);
    ASSERT_TRUE(PlatformReplaceCommit(&r, bits));
    EXPECT_EQ(Bits(target), (mode_t)0600) << bits;
  }
  umask(saved);
}

// A symbolic link is followed: the file it leads to gets the new contents in
// its own folder, the link stays a link; a link that leads nowhere creates
// the file it names; a loop of links is refused.
TEST(ReplaceFile, SymbolicLinksAreFollowed) {
  ReplaceDir dir;
  namespace fs = std::filesystem;
  fs::create_directory(dir.Path() / "real");
  Put(PlatformFromUtf8((dir.Path() / "real" / "data.txt").string()), "old");
  fs::create_symlink("real/data.txt", dir.Path() / "link.txt");
  fs::create_symlink("link.txt", dir.Path() / "link2.txt");
  PLATFORMREPLACE r;
  ASSERT_TRUE(PlatformReplaceOpen(&r, dir.W(L"link2.txt").c_str(), L"__t", L"wb"));
  EXPECT_EQ(fs::path(PlatformToUtf8(r.tmp)).parent_path(), dir.Path() / "real") << "temporary beside the real file";
  fputs("new", r.fp);
  ASSERT_TRUE(PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.txt"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "link2.txt"));
  EXPECT_EQ(Get(PlatformFromUtf8((dir.Path() / "real" / "data.txt").string())), "new");
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"link.txt", "link2.txt", "real"}));

  fs::create_symlink("real/made.txt", dir.Path() / "dangling.txt");
  ASSERT_TRUE(PlatformReplaceOpen(&r, dir.W(L"dangling.txt").c_str(), L"__t", L"wb"));
  fputs("made", r.fp);
  ASSERT_TRUE(PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling.txt"));
  EXPECT_EQ(Get(PlatformFromUtf8((dir.Path() / "real" / "made.txt").string())), "made");

  fs::create_symlink("loop_b", dir.Path() / "loop_a");
  fs::create_symlink("loop_a", dir.Path() / "loop_b");
  EXPECT_FALSE(PlatformReplaceOpen(&r, dir.W(L"loop_a").c_str(), L"__t", L"wb"));
  EXPECT_EQ(r.fp, nullptr);
}

// A FIFO or a socket is no data file: refused at the open, left as it was,
// nothing written (a FIFO is not even opened, so nothing blocks).
TEST(ReplaceFile, SpecialFilesAreRefused) {
  ReplaceDir dir;
  std::string fifo = (dir.Path() / "pipe").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string sock = (dir.Path() / "sock").string();
  int sfd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sfd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sock.c_str());
  ASSERT_EQ(bind(sfd, (sockaddr *)&addr, sizeof addr), 0);
  std::filesystem::create_symlink("pipe", dir.Path() / "to_pipe");
  for (const wchar_t *name : {L"pipe", L"sock", L"to_pipe"}) {
    PLATFORMREPLACE r;
    EXPECT_FALSE(PlatformReplaceOpen(&r, dir.W(name).c_str(), L"__t", L"wb")) << PlatformToUtf8(name);
  }
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(lstat(sock.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  close(sfd);
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"pipe", "sock", "to_pipe"}));
}

// A file with several hard links keeps them: every name sees the new
// contents, longer or shorter than the old, and its mode stays.
TEST(ReplaceFile, HardLinksAreKept) {
  ReplaceDir dir;
  std::wstring a = dir.W(L"a.dat");
  Put(a, "the old contents");
  std::string na = PlatformNativePath(a.c_str()), nb = (dir.Path() / "b.dat").string();
  ASSERT_EQ(link(na.c_str(), nb.c_str()), 0);
  ASSERT_EQ(chmod(na.c_str(), 0640), 0);
  for (const char *text : {"short", "a much longer text than the old contents were"}) {
    PLATFORMREPLACE r;
    ASSERT_TRUE(PlatformReplaceOpen(&r, a.c_str(), L"__t", L"wb"));
    fputs(text, r.fp);
    ASSERT_TRUE(PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS));
    EXPECT_EQ(Get(a), text);
    EXPECT_EQ(Get(PlatformFromUtf8(nb)), text);
    struct stat sa, sb;
    ASSERT_EQ(stat(na.c_str(), &sa), 0);
    ASSERT_EQ(stat(nb.c_str(), &sb), 0);
    EXPECT_EQ(sa.st_ino, sb.st_ino);
    EXPECT_EQ(sa.st_nlink, 2u);
    EXPECT_EQ(sa.st_mode & 07777, 0640u);
  }
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"a.dat", "b.dat"}));
}

// A write in place that fails (the disk fills after the temporary file was
// complete) puts the old contents back: the target and its other names keep
// them byte for byte, and no temporary file is left.
TEST(ReplaceFile, AFailedWriteInPlaceKeepsTheOldContents) {
  ReplaceDir dir;
  std::wstring a = dir.W(L"a.VXW");
  const std::string old_bytes = "seventeen bytes!\n";
  Put(a, old_bytes);
  std::string na = PlatformNativePath(a.c_str()), nb = (dir.Path() / "b.VXW").string();
  ASSERT_EQ(link(na.c_str(), nb.c_str()), 0);
  std::string new_bytes;
  for (int i = 0; i < 10000; i++) new_bytes += (char)('a' + i % 26);

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  PLATFORMREPLACE r;
  BOOL opened = PlatformReplaceOpen(&r, a.c_str(), L"__t", L"wb");
  BOOL committed = TRUE;
  if (opened) {
    // The temporary file is complete before the disk is full.
    fwrite(new_bytes.data(), 1, new_bytes.size(), r.fp);
    fflush(r.fp);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    if (setrlimit(RLIMIT_FSIZE, &small) == 0) committed = PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS);
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, saved_handler);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(committed);
  EXPECT_EQ(Get(a), old_bytes);
  EXPECT_EQ(Get(PlatformFromUtf8(nb)), old_bytes);
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"a.VXW", "b.VXW"}));
  // With room again the same write goes through.
  ASSERT_TRUE(PlatformReplaceOpen(&r, a.c_str(), L"__t", L"wb"));
  fwrite(new_bytes.data(), 1, new_bytes.size(), r.fp);
  ASSERT_TRUE(PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS));
  EXPECT_EQ(Get(PlatformFromUtf8(nb)), new_bytes);
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"a.VXW", "b.VXW"}));
}

// A binary stream starts the write-back of every completed stretch while it is
// written, in order and without gaps, and the commit still syncs the whole
// file before the rename and the folder after it; a text stream, which may
// take wide text, is synced at the commit alone. Both hold what was written.
TEST(ReplaceFile, BinaryStreamsStartTheWriteBackOfEachStretchAndTheCommitStillSyncs) {
  ReplaceDir dir;
  const long long stretch = PLATFORM_WRITEBACK_STRETCH;
  const std::string block(1 << 20, 'q');
  for (const wchar_t *mode : {L"wb", L"w+b", L"wt"}) {
    SCOPED_TRACE(PlatformToUtf8(mode));
    const bool binary = std::wcschr(mode, L'b') != nullptr;
    std::wstring target = dir.W(L"large.bin");
    PLATFORMREPLACE r;
    ASSERT_TRUE(PlatformReplaceOpen(&r, target.c_str(), L"__t", mode));
    const std::string tmp = SyncRecorder::Absolute(PlatformNativePath(r.tmp.c_str()));
    SyncRecorder::Get().Clear();
    const long long total = 2 * stretch + 3 * (long long)block.size();
    for (long long n = 0; n < total; n += (long long)block.size())
      ASSERT_EQ(fwrite(block.data(), 1, block.size(), r.fp), block.size());
    fputs("end", r.fp);
    ASSERT_TRUE(PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS));

    const std::vector<SyncEvent> ev = SyncRecorder::Get().Events();
    const WriteBackStarts w = WriteBackOf(ev, tmp);
    EXPECT_TRUE(w.synced);
    EXPECT_TRUE(w.in_order) << "the stretches follow each other";
    EXPECT_TRUE(w.before_sync) << "a write-back started after the sync";
    if (binary) {
      EXPECT_EQ(w.starts, 2);
      EXPECT_GE(w.covered, 2 * stretch);
      EXPECT_LE(w.covered, total);
    } else {
      EXPECT_EQ(w.starts, 0);
    }
    EXPECT_EQ(SyncKindOf(ev, PlatformNativePath(target.c_str())), "durable");
    const std::string got = Get(target);
    ASSERT_EQ((long long)got.size(), total + 3);
    EXPECT_EQ(got.substr((size_t)total, 3), "end");
    EXPECT_EQ(got.find_first_not_of('q'), (size_t)total);
  }
  // Wide text goes to a text stream.
  std::wstring text = dir.W(L"wide.txt");
  PLATFORMREPLACE r;
  ASSERT_TRUE(PlatformReplaceOpen(&r, text.c_str(), L"__t", L"wt"));
  EXPECT_GT(fwprintf(r.fp, L"%ls %d", L"wide", 7), 0);
  ASSERT_TRUE(PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS));
  EXPECT_EQ(Get(text), "wide 7");
}

// A stream opened for writing and reading reads back what it wrote.
TEST(ReplaceFile, BinaryStreamsReadBackAndSeek) {
  ReplaceDir dir;
  std::wstring target = dir.W(L"rw.bin");
  PLATFORMREPLACE r;
  ASSERT_TRUE(PlatformReplaceOpen(&r, target.c_str(), L"__t", L"w+b"));
  fputs("0123456789", r.fp);
  ASSERT_EQ(fseek(r.fp, 3, SEEK_SET), 0);
  EXPECT_EQ(ftell(r.fp), 3);
  char got[4] = {};
  ASSERT_EQ(fread(got, 1, 3, r.fp), 3u);
  EXPECT_STREQ(got, "345");
  ASSERT_EQ(fseek(r.fp, 0, SEEK_END), 0);
  fputs("X", r.fp);
  ASSERT_TRUE(PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS));
  EXPECT_EQ(Get(target), "0123456789X");
}
