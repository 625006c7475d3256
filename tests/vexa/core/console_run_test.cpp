// Output sets of the console programs written all or nothing: a full disk,
// a folder where a file belongs and a write error leave every target as it
// was and no temporary behind; a committed set replaces every target; the
// temporaries of runs that no longer exist are removed, those of running
// ones kept.
#include "vexa/core/console_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/console_program.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

void Put(FILE *fp, size_t bytes, char c) {
  std::string s(bytes, c);
  fwrite(s.data(), 1, s.size(), fp);
}

}  // namespace

TEST(ConsoleOutputs, TheWholeSetOrNothing) {
  struct Case {
    const char *name;
    size_t big;     // bytes written to the last target
    long fsize;     // file size limit while writing (0: none)
    bool folder;    // the last target is a folder
    bool ok;
  } cases[] = {
      {"committed", 5000, 0, false, true},
      {"disk_full_at_the_last_file", 5000, 4096, false, false},
      {"folder_where_the_last_file_belongs", 10, 0, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ConsoleSetProgram("ctest");
    std::ofstream("a.out") << "old a";
    std::ofstream("b.out") << "old b";
    if (c.folder) fs::create_directory("c.out");
    else std::ofstream("c.out") << "old c";
    auto before = FolderSnapshot(fs::current_path());
    bool ok;
    {
      ConsoleOutputs outs;
      FILE *a = outs.Open("a.out", "wb");
      FILE *b = outs.Open("b.out", "wb");
      ASSERT_TRUE(a && b);
      Put(a, 100, 'a');
      Put(b, 100, 'b');
      FILE *cf = outs.Open("c.out", "wb");
      if (c.folder) {
        EXPECT_EQ(cf, nullptr);
        EXPECT_EQ(outs.Why(), "[c.out] IS A FOLDER - NOT REPLACED");
        ok = false;
      } else {
        ASSERT_NE(cf, nullptr);
        if (c.fsize) {
          FileSizeLimit limit((rlim_t)c.fsize);
          Put(cf, c.big, 'c');
          ok = outs.Commit();
        } else {
          Put(cf, c.big, 'c');
          ok = outs.Commit();
        }
        if (!ok) {
          EXPECT_EQ(outs.Why().rfind("FAILED TO WRITE [c.out]", 0), 0u) << outs.Why();
        }
      }
    }
    EXPECT_EQ(ok, c.ok);
    auto after = FolderSnapshot(fs::current_path());
    if (c.ok) {
      EXPECT_EQ(after["a.out"], std::string(100, 'a'));
      EXPECT_EQ(after["b.out"], std::string(100, 'b'));
      EXPECT_EQ(after["c.out"], std::string(c.big, 'c'));
      EXPECT_EQ(after.size(), 3u);
    } else {
      EXPECT_EQ(SnapshotDiff(before, after), "");
    }
  }
}

TEST(ConsoleOutputs, AnAbandonedSetLeavesNothing) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  std::ofstream("a.out") << "old a";
  auto before = FolderSnapshot(fs::current_path());
  ConsoleOutputs outs;
  FILE *a = outs.Open("a.out", "wb");
  ASSERT_NE(a, nullptr);
  Put(a, 100, 'a');
  fflush(a);
  ASSERT_EQ(NamesStartingWith(fs::current_path(), ".ctest-").size(), 1u);
  outs.Abandon();
  EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
}

TEST(ConsoleRun, StaleTemporariesOfEndedRunsOnly) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  const std::string dead = std::to_string(DeadPid()), alive = std::to_string((long)getpid());
  struct Entry {
    std::string name;
    bool folder, removed;
  } entries[] = {
      {".ctest-" + dead + "-aBcDeF.tmp", false, true},
      {".ctest-" + alive + "-aBcDeF.tmp", false, false},     // a run still going
      {".other-" + dead + "-aBcDeF.tmp", false, false},      // another program's
      {".ctest-" + dead + "-aBcDeF.txt", false, false},      // no temporary
      {"ctest-" + dead + "-aBcDeF", true, true},             // a scratch folder
      {"ctest-" + alive + "-aBcDeF", true, false},
  };
  for (const Entry &e : entries) {
    if (e.folder) fs::create_directories(fs::path(e.name) / "inner");
    else std::ofstream(e.name) << "x";
  }
  ConsoleRemoveStale("", true);
  for (const Entry &e : entries) EXPECT_EQ(fs::exists(e.name), !e.removed) << e.name;
}

TEST(ConsoleRun, AFolderThatTakesNoFiles) {
  TempDir dir;
  std::string why;
  EXPECT_TRUE(ConsoleFolderWritable("", &why));
  EXPECT_FALSE(ConsoleFolderWritable("nosuch", &why));
  EXPECT_EQ(why, "FOLDER [nosuch] DOES NOT EXIST");
  std::ofstream("file") << "x";
  EXPECT_FALSE(ConsoleFolderWritable("file", &why));
  EXPECT_TRUE(NamesStartingWith(fs::current_path(), ".").empty());
  if (geteuid() != 0) {
    fs::create_directory("ro");
    fs::permissions("ro", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(ConsoleFolderWritable("ro", &why));
    EXPECT_EQ(why.rfind("FOLDER [ro] TAKES NO NEW FILES", 0), 0u) << why;
    fs::permissions("ro", fs::perms::owner_write, fs::perm_options::add);
  }
}
