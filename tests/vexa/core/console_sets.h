// Output sets of the tests of the console run control and its journal: a set
// of four files committed in a child process that the commit's test hook
// kills, and the next run that takes the set's lock.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/console_program.h"
#include "support/temp_dir.h"
#include "vexa/core/console_run.h"

// A set of four files in the current folder: a.out replaced, b.out new,
// c.out replaced in place (it has a second hard link, c.link, that must see
// the new contents), d.old removed by the commit.
struct FourFiles {
  static constexpr size_t kNewC = 20000;  // bytes of the new c.out
  // The files of the set (those its journal may name).
  static std::vector<std::string> Names() { return {"a.out", "b.out", "c.out", "d.old"}; }
  static void WriteOld() {
    TestFiles::WriteText("a.out", "old a");
    TestFiles::WriteText("c.out", "old c");
    std::filesystem::create_hard_link("c.out", "c.link");
    TestFiles::WriteText("d.old", "old d");
  }
  // Opens and writes the new set (flushed: nothing waits in a buffer).
  static void WriteNew(ConsoleOutputs &outs) {
    for (const char *name : {"a.out", "b.out", "c.out"}) {
      FILE *fp = outs.Open(name, "wb");
      ASSERT_NE(fp, nullptr) << outs.Why();
      if (name[0] == 'c')
        fwrite(std::string(kNewC, 'c').data(), 1, kNewC, fp);
      else
        fprintf(fp, "new %c", name[0]);
      ASSERT_TRUE(outs.Flush(name)) << outs.Why();
    }
    outs.RemoveOnCommit("d.old");
  }
  // "old", "new", or what the folder holds when it is a mix. `linked`: c.out
  // still shares its contents with c.link (not so in a folder restored file
  // by file).
  static std::string State(bool linked = true) {
    namespace fs = std::filesystem;
    std::string a = TestFiles::ReadText("a.out"), c = TestFiles::ReadText("c.out"),
                link = TestFiles::ReadText("c.link");
    bool b = fs::exists("b.out"), d = fs::exists("d.old");
    if (a == "old a" && !b && c == "old c" && (!linked || link == c) && d) return "old";
    if (a == "new a" && b && TestFiles::ReadText("b.out") == "new b" && c == std::string(kNewC, 'c') &&
        (!linked || link == c) && !d)
      return "new";
    return "mix: a=" + a + " b=" + (b ? "yes" : "no") + " c=" + c.substr(0, 8) + " link=" + link.substr(0, 8) +
           " d=" + (d ? "yes" : "no");
  }
};

// Nothing of a commit left in the current folder: no temporary, no journal,
// no lock.
inline void ExpectNothingLeft() {
  namespace fs = std::filesystem;
  EXPECT_TRUE(NamesStartingWith(fs::current_path(), ".ctest-").empty());
  EXPECT_FALSE(fs::exists(".set.journal"));
  EXPECT_FALSE(fs::exists(".set.lock"));
}

// Runs `body` in a child process with the commit's kill hook at `point`
// ("" for none); true when the hook killed it (SIGKILL).
inline bool KilledInChild(const std::string &point, const std::function<void()> &body) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (point.empty())
      unsetenv(CONSOLE_TEST_KILL_ENV);
    else
      setenv(CONSOLE_TEST_KILL_ENV, point.c_str(), 1);
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The commit of FourFiles' new set in the current folder, killed at `point`
// (before point 0 the journal is written; 1 to 4 come before the steps of
// a.out, b.out, c.out and the removal of d.old).
inline bool CommitKilledAt(const std::string &point) {
  return KilledInChild(point, [] {
    ConsoleLock lock;
    std::string why;
    if (!lock.Take("", "set", &why, FourFiles::Names())) _exit(10);
    ConsoleOutputs outs(&lock);
    FourFiles::WriteNew(outs);
    outs.Commit();
  });
}

// The next run: takes the lock of the set in `folder`; false with *why when
// it is refused. *note: what it wrote to standard error.
inline bool TakeSet(const std::string &folder, std::string *why, std::string *note = nullptr) {
  ConsoleLock lock;
  testing::internal::CaptureStderr();
  bool ok = lock.Take(folder, "set", why, FourFiles::Names());
  std::string err = testing::internal::GetCapturedStderr();
  if (note) *note = err;
  return ok;
}
