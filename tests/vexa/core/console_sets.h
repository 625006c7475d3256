// Output sets of the tests of the console run control and its journal: a set
// of four files committed in a child process that the commit's test hook
// kills, the next run that takes the set's lock, and runs of the lock
// stepped point by point.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// A run of the set's lock in a child process, stepped through the lock's
// seam (CONSOLE_TEST_LOCK_STEP_ENV): the child tells each point it reaches
// and waits there until the test lets it on, so that two runs' looks at
// the lock interleave as the test orders them. `setup` runs first in the
// child (becoming another user, say); `body` takes the lock and answers
// what the run was told ("" when it took the lock).
class SteppedRun {
 public:
  SteppedRun(const std::function<void()> &setup, const std::function<std::string()> &body) {
    int to_test[2], to_run[2];
    if (pipe(to_test) != 0 || pipe(to_run) != 0) ADD_FAILURE() << "no pipe";
    fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      // Only its own pipes: a descriptor of the test (a lock it holds, the
      // pipes of another run) must not live on in this one.
      std::vector<int> others;
      for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = atoi(e.path().filename().c_str());
        if (fd > 2 && fd != to_test[1] && fd != to_run[0]) others.push_back(fd);
      }
      for (int fd : others) close(fd);
      if (setup) setup();
      setenv(CONSOLE_TEST_LOCK_STEP_ENV, (std::to_string(to_test[1]) + "," + std::to_string(to_run[0])).c_str(), 1);
      const std::string line = "end " + body() + "\n";
      if (write(to_test[1], line.data(), line.size()) != (ssize_t)line.size()) _exit(2);
      _exit(0);
    }
    close(to_test[1]);
    close(to_run[0]);
    from_ = to_test[0];
    to_ = to_run[1];
  }
  ~SteppedRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (from_ >= 0) close(from_);
    if (to_ >= 0) close(to_);
  }
  SteppedRun(const SteppedRun &) = delete;
  SteppedRun &operator=(const SteppedRun &) = delete;
  pid_t Pid() const { return pid_; }
  // The point the run waits at now; "end" when it ended (what it was told
  // is then Told()), "timeout" when it said nothing for 60 s.
  std::string Next() {
    std::string line;
    char ch;
    for (;;) {
      struct pollfd p = {from_, POLLIN, 0};
      if (poll(&p, 1, 60000) != 1) return "timeout";
      if (read(from_, &ch, 1) != 1) return "end";  // (a run killed, or one that ended without a word)
      if (ch == '\n') break;
      line += ch;
    }
    if (line.rfind("end ", 0) == 0) {
      told_ = line.substr(4);
      return "end";
    }
    waiting_ = true;
    return line;
  }
  // Lets the run on from the point it waits at.
  void Go() {
    waiting_ = false;
    if (write(to_, "g", 1) != 1) ADD_FAILURE() << "the run does not listen";
  }
  // Lets the run on from point to point (from the one it waits at, if
  // any) until it reaches `point`, where it waits; false when it ended (or
  // fell silent) first.
  bool Until(const std::string &point) {
    if (waiting_) Go();
    for (;;) {
      const std::string at = Next();
      if (at == point) return true;
      if (at == "end" || at == "timeout") return false;
      Go();
    }
  }
  // Lets the run go on without stops to its end: what it was told.
  std::string Finish() {
    close(to_);  // (an end of its answers ends the stepping)
    to_ = -1;
    for (std::string at = Next(); at != "end"; at = Next())
      if (at == "timeout") return "(the run fell silent)";
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return told_;
  }
  // In the child: a point of the body's own (the run holding its lock,
  // say), stepped as the lock's points are.
  static void Point(const char *point) {
    const char *v = getenv(CONSOLE_TEST_LOCK_STEP_ENV);
    int out = -1, in = -1;
    if (v == nullptr || sscanf(v, "%d,%d", &out, &in) != 2) return;
    const std::string line = std::string(point) + "\n";
    char byte;
    if (write(out, line.data(), line.size()) != (ssize_t)line.size() || read(in, &byte, 1) != 1)
      unsetenv(CONSOLE_TEST_LOCK_STEP_ENV);
  }

 private:
  pid_t pid_ = -1;
  int from_ = -1, to_ = -1;
  bool waiting_ = false;  // the run waits at a point
  std::string told_ = "(no answer)";
};

// The body of a SteppedRun: takes the lock of the set in the current
// folder; holding it, stops at the point "held" (a run at work), then
// releases it, or with `killed` dies there holding it, as a killed run.
inline std::function<std::string()> TakeSetLock(bool killed = false) {
  return [killed] {
    ConsoleLock lock;
    std::string why;
    if (!lock.Take("", "set", &why, FourFiles::Names())) return why;
    SteppedRun::Point("held");
    if (killed) raise(SIGKILL);
    return std::string();
  };
}
