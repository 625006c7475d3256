// Output sets of the console programs written all or nothing: a full disk,
// a folder where a file belongs and a write error leave every target as it
// was and no temporary behind; a committed set replaces every target; a
// failure in the middle of a commit puts the set back; a kill at any point of
// a commit, and then at any point of the next run's recovery, leaves the old
// or the new set once a run has taken the lock, also in a moved or copied
// folder and through a target that is a link; a lock file that no run wrote
// (a link) changes nothing; one run at a time per set; inputs that would
// block or that are outputs are refused; the temporaries of runs that no
// longer exist are removed, those of running ones, of a set and those a
// journal names kept; the journal names what was written by its sum taken
// while it was written. (The journal's own cases: console_journal_test.cpp.)
#include "vexa/core/console_run.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "console_sets.h"
#include "support/console_program.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "vexa/core/console_journal.h"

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

// ConsoleRemoveStale removes the temporaries of no set (and the scratch
// folders) of ended runs of this program, not those a journal names; a
// set's temporaries only a run of that set removes (ConsoleLock::Take), and
// names of the forms that builds before this one wrote, which carry no
// set's name, stay.
TEST(ConsoleRun, StaleTemporariesOfEndedRunsOnly) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  const std::string dead = std::to_string(DeadPid()), alive = std::to_string((long)getpid());
  struct Entry {
    std::string name;
    bool folder, removed;
  } entries[] = {
      {".ctest-" + dead + "-0-aBcDeF.tmp", false, true},
      {".ctest-" + alive + "-0-aBcDeF.tmp", false, false},            // a run still going
      {".other-" + dead + "-0-aBcDeF.tmp", false, false},             // another program's
      {".ctest-" + dead + "-0-aBcDeF.txt", false, false},             // no temporary
      {".ctest-" + dead + ".set-aBcDeF.tmp", false, false},           // a set's
      {".ctest-" + dead + "-0123456789ab-aBcDeF.tmp", false, false},  // forms of the builds before
      {".ctest-" + dead + "-aBcDeF.tmp", false, false},
      {"ctest-" + dead + "-aBcDeF", true, true},                      // a scratch folder
      {"ctest-" + alive + "-aBcDeF", true, false},
      {".ctest-" + dead + "-0-kEpTaS.tmp", false, false},  // named by a journal: its run is not finished
  };
  const std::string journal = "VEXA COMMIT JOURNAL 4\nPROGRAM ctest\nSET set\nPID " + dead + "\nSTEP R-- set.out .ctest-" +
                              dead + "-0-kEpTaS.tmp - - - -\n";
  TestFiles::WriteText(".set.journal", journal + "SUM " + console_journal::Sha256(journal) + "\n");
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
    EXPECT_EQ(why, "FOLDER [ro] TAKES NO NEW FILES: " + std::string(strerror(EACCES)) + " (IT BELONGS TO " +
                       console_journal::UserName(geteuid()) + "): MAKE IT WRITABLE OR CHOOSE ANOTHER OUTPUT FOLDER");
    fs::permissions("ro", fs::perms::owner_write, fs::perm_options::add);
  }
}

// The commit of a set whose third target (written in place, as it has a
// second hard link) meets a full disk after the first two were replaced:
// every target is put back, the link too, and nothing is left behind.
TEST(ConsoleOutputs, AFailingLaterTargetPutsTheSetBack) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  FourFiles::WriteOld();
  {
    ConsoleLock lock;
    std::string why;
    ASSERT_TRUE(lock.Take("", "set", &why, FourFiles::Names())) << why;
    ConsoleOutputs outs(&lock);
    FourFiles::WriteNew(outs);
    bool ok;
    {
      FileSizeLimit limit(FourFiles::kNewC / 2);
      ok = outs.Commit();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(outs.Why(), "FAILED TO REPLACE [c.out]: File too large");
    EXPECT_TRUE(outs.Unchanged());
    EXPECT_EQ(FourFiles::State(), "old");
  }
  ExpectNothingLeft();
}

// A run killed (SIGKILL) at every point of its commit: before the journal is
// written, before each of its four steps, and before the journal goes. The
// next run that takes the lock finds the old set (killed before the journal)
// or the new one (finished from the journal); when a temporary that the
// journal names has gone, the set is put back. Never a mix.
TEST(ConsoleOutputs, AKillAnywhereInACommitLeavesTheOldOrTheNewSet) {
  for (int k = 0; k <= 5; k++) {
    for (bool lost : {false, true}) {
      SCOPED_TRACE("killed before point " + std::to_string(k) + (lost ? ", b's temporary lost" : ""));
      TempDir dir;
      ConsoleSetProgram("ctest");
      FourFiles::WriteOld();
      ASSERT_TRUE(CommitKilledAt(std::to_string(k)));
      EXPECT_EQ(fs::exists(".set.journal"), k >= 1);
      // b.out is the second step: its temporary is still there before point 2.
      bool rolled_back = false;
      if (lost) {
        for (const std::string &name : NamesStartingWith(fs::current_path(), ".ctest-"))
          if (TestFiles::ReadText(name) == "new b") {
            fs::remove(name);
            rolled_back = true;
          }
        EXPECT_EQ(rolled_back, k <= 2);
      }
      {
        ConsoleLock next;
        std::string why;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(next.Take("", "set", &why, FourFiles::Names())) << why;
        std::string note = testing::internal::GetCapturedStderr();
        EXPECT_EQ(FourFiles::State(), k == 0 || rolled_back ? "old" : "new");
        if (k >= 1) {
          EXPECT_EQ(note, std::string("ctest: THE OUTPUTS OF A RUN THAT ENDED WHILE PUTTING THEM IN PLACE WERE ") +
                              (rolled_back ? "PUT BACK AS THEY WERE: [a.out] [b.out] [c.out] [d.old]\n"
                                           : "COMPLETED: [a.out] [b.out] [c.out]; REMOVED: [d.old]\n"));
        }
      }
      ExpectNothingLeft();
    }
  }
}

// Moves run through the journal like a commit: all of them or none.
TEST(ConsoleOutputs, MovesAreOneStep) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  TestFiles::WriteText("r.VXS", "result");
  TestFiles::WriteText("r.log", "log");
  TestFiles::WriteText("r.VXS.previous", "older result");
  TestFiles::WriteText("r.in.previous", "older input");
  ConsoleLock lock;
  std::string why;
  ASSERT_TRUE(lock.Take("", "r", &why)) << why;
  std::vector<std::pair<std::string, std::string>> moves = {
      {"r.VXS", "r.VXS.previous"}, {"r.log", "r.log.previous"}, {"r.in.previous", ""}, {"r.asc.previous", ""}};
  ASSERT_TRUE(ConsoleMoveFiles(lock, moves, &why)) << why;
  auto after = FolderSnapshot(fs::current_path());
  std::map<std::string, std::string> want = {{"r.VXS.previous", "result"}, {"r.log.previous", "log"}};
  after.erase(".r.lock");
  EXPECT_EQ(after, want);
  // A source that is not there, or a name that is no file of the set in its
  // folder, refuses the step before anything moves.
  EXPECT_FALSE(ConsoleMoveFiles(lock, {{"r.log.previous", "r.log"}, {"r.none", "r.VXS"}}, &why));
  EXPECT_EQ(why, "FAILED TO MOVE [r.none]: No such file or directory");
  EXPECT_FALSE(ConsoleMoveFiles(lock, {{"r.log.previous", "r.log"}, {"r.VXS.previous", "../r.VXS"}}, &why));
  EXPECT_EQ(why, "FAILED TO MOVE [r.VXS.previous]: [../r.VXS] IS NO FILE OF THE OUTPUTS [r*]");
  EXPECT_EQ(TestFiles::ReadText("r.log.previous"), "log");
  EXPECT_EQ(TestFiles::ReadText("r.VXS.previous"), "result");
}

TEST(ConsoleLock, OneRunAtATimePerFolderAndBaseName) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  std::string why;
  ConsoleLock first, second, other;
  ASSERT_TRUE(first.Take("", "out", &why)) << why;
  EXPECT_TRUE(fs::exists(".out.lock"));
  EXPECT_FALSE(second.Take("", "out", &why));
  // The run that holds it named by its process, program and user.
  std::string comm = TestFiles::ReadText("/proc/self/comm");
  comm.erase(comm.find_last_not_of('\n') + 1);
  EXPECT_EQ(why, "THE OUTPUTS [out*] ARE BEING WRITTEN BY ANOTHER RUN (PROCESS " + std::to_string((long)getpid()) +
                     ", " + comm + " OF THE USER " + console_journal::UserName(geteuid()) +
                     "): WAIT FOR IT TO END, THEN RUN AGAIN");
  EXPECT_TRUE(other.Take("", "other", &why)) << why;
  // Released: the lock file goes and the next run gets the lock.
  first.Release();
  EXPECT_FALSE(fs::exists(".out.lock"));
  EXPECT_TRUE(second.Take("", "out", &why)) << why;
  second.Release();
  // A lock file that a killed run left (no process holds it) is taken over.
  TestFiles::WriteText(".out.lock", std::to_string(DeadPid()) + "\n");
  EXPECT_TRUE(first.Take("", "out", &why)) << why;
  // A folder part: the lock lives beside the outputs.
  fs::create_directory("sub");
  ConsoleLock sub;
  EXPECT_TRUE(sub.Take("sub", "out", &why)) << why;
  EXPECT_TRUE(fs::exists("sub/.out.lock"));
  // A lock file removed by hand while its run holds it, and the name taken
  // by the next run: the first run's end leaves the next one's lock.
  fs::remove(".out.lock");
  ASSERT_TRUE(second.Take("", "out", &why)) << why;
  first.Release();
  EXPECT_TRUE(fs::exists(".out.lock"));
  EXPECT_FALSE(other.Take("", "out", &why));
  EXPECT_EQ(why.rfind("THE OUTPUTS [out*] ARE BEING WRITTEN BY ANOTHER RUN (PROCESS " + std::to_string((long)getpid()), 0),
            0u)
      << why;
  second.Release();
  EXPECT_FALSE(fs::exists(".out.lock"));
}

TEST(ConsoleInputs, OnlyRegularFilesAreRead) {
  TempDir dir;
  TestFiles::WriteText("file", "text");
  fs::create_symlink("file", "link");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  fs::create_symlink("/dev/zero", "zero");
  fs::create_directory("folder");
  struct Case {
    const char *name;
    const char *why;  // "" read
    int err;
  } cases[] = {
      {"file", "", 0},
      {"link", "", 0},
      {"fifo", "[fifo] IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)", EINVAL},
      {"zero", "[zero] IS NO REGULAR FILE (A FIFO, DEVICE OR SOCKET)", EINVAL},
      {"folder", "[folder] IS A FOLDER", EISDIR},
      {"missing", "[missing] DOES NOT EXIST", ENOENT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string text, why;
    bool ok = ConsoleReadInput(c.name, &text, &why);
    EXPECT_EQ(ok, c.why[0] == 0);
    if (ok) {
      EXPECT_EQ(text, "text");
    } else {
      EXPECT_EQ(errno, c.err);
      EXPECT_EQ(why, c.why);
    }
  }
}

TEST(ConsoleInputs, AnInputThatIsAnOutputIsFound) {
  TempDir dir;
  TestFiles::WriteText("out.a", "output");
  TestFiles::WriteText("other.a", "output");
  fs::create_hard_link("out.a", "hard.a");
  fs::create_symlink("out.a", "soft.a");
  const std::string temp = ".kaltor-" + std::to_string(DeadPid()) + ".out-aBcDeF.tmp";
  const std::string no_set = ".kaltor-" + std::to_string(DeadPid()) + "-0-aBcDeF.tmp";
  TestFiles::WriteText(temp, "a temporary");
  TestFiles::WriteText(no_set, "a temporary");
  const std::vector<std::string> outputs = {"none.a", "out.a"};
  EXPECT_EQ(ConsoleInputIsOutput("out.a", outputs), "out.a");
  EXPECT_EQ(ConsoleInputIsOutput("hard.a", outputs), "out.a");
  EXPECT_EQ(ConsoleInputIsOutput("soft.a", outputs), "out.a");
  EXPECT_EQ(ConsoleInputIsOutput("other.a", outputs), "");
  EXPECT_EQ(ConsoleInputIsOutput("missing.a", outputs), "");
  EXPECT_EQ(ConsoleInputIsOutput(temp, outputs), temp);
  EXPECT_EQ(ConsoleInputIsOutput(no_set, outputs), no_set);
}


// A commit killed inside it (with the temporary of c.out lost or not), and
// then its recovery killed at every point: before each rename or copy,
// forward or back, before the journal goes and before each removal after
// it. One more run always leaves the whole new set (the old one when the
// temporary was lost before c.out had its new contents), the hard link of
// c.out included, and nothing behind.
TEST(ConsoleOutputs, AKillAnywhereInARecoveryIsFinishedByTheNextRun) {
  for (int k : {2, 4, 5}) {
    for (bool lost : {false, true}) {
      int points = 0;
      for (int j = 1;; j++) {
        SCOPED_TRACE("commit killed before point " + std::to_string(k) + (lost ? ", c's temporary lost" : "") +
                     ", recovery killed before point " + std::to_string(j));
        TempDir dir;
        ConsoleSetProgram("ctest");
        FourFiles::WriteOld();
        ASSERT_TRUE(CommitKilledAt(std::to_string(k)));
        if (lost)
          for (const std::string &name : NamesStartingWith(fs::current_path(), ".ctest-"))
            if (fs::file_size(name) == FourFiles::kNewC) fs::remove(name);
        const bool killed = KilledInChild(std::to_string(j), [] {
          std::string why;
          ConsoleLock lock;
          if (!lock.Take("", "set", &why, FourFiles::Names())) _exit(10);
        });
        std::string why, note;
        ASSERT_TRUE(TakeSet("", &why, &note)) << why;
        // (From point 4 on c.out holds its new contents: nothing is lost.)
        EXPECT_EQ(FourFiles::State(), lost && k < 4 ? "old" : "new");
        ExpectNothingLeft();
        if (!killed) break;
        points++;
      }
      // Every step, the journal and the clean-up had a point of their own.
      EXPECT_GE(points, 4);
    }
  }
}

// A crashed set's folder moved or copied (cp -a) before the next run: the
// run in it finishes the set within it, and a copy leaves the original
// alone, which its own next run finishes in turn.
TEST(ConsoleOutputs, AMovedOrCopiedFolderIsRecoveredWithinItself) {
  for (const char *how : {"moved", "copied"}) {
    SCOPED_TRACE(how);
    TempDir dir;
    ConsoleSetProgram("ctest");
    fs::create_directory("set");
    fs::current_path("set");
    FourFiles::WriteOld();
    ASSERT_TRUE(CommitKilledAt("3"));
    fs::current_path("..");
    std::string why;
    if (std::string(how) == "moved") {
      fs::rename("set", "there");
    } else {
      ProgramRun cp = RunProgram("/bin/cp", {"-a", "set", "there"}, fs::current_path());
      ASSERT_EQ(cp.code, 0) << cp.err;
    }
    const bool copied = std::string(how) == "copied";
    auto original = copied ? FolderSnapshot(fs::current_path() / "set") : std::map<std::string, std::string>();
    ASSERT_TRUE(TakeSet("there", &why)) << why;
    fs::current_path("there");
    EXPECT_EQ(FourFiles::State(), "new");
    ExpectNothingLeft();
    fs::current_path("..");
    if (copied) {
      EXPECT_EQ(SnapshotDiff(original, FolderSnapshot(fs::current_path() / "set")), "");
      ASSERT_TRUE(TakeSet("set", &why)) << why;
      fs::current_path("set");
      EXPECT_EQ(FourFiles::State(), "new");
      fs::current_path("..");
    }
  }
}

// A lock file planted as a link (to a file elsewhere), as a FIFO or as a
// second hard link of another file is never written through: refused with
// its removal as the step, and the file it leads to keeps its contents.
TEST(ConsoleLock, APlantedLockLinkIsNotFollowed) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  fs::create_directory("outside");
  TestFiles::WriteText("outside/victim", "keep me");
  struct Case {
    const char *name;
    std::function<void()> plant;
    const char *why;
  } cases[] = {
      {"link", [] { fs::create_symlink("outside/victim", ".set.lock"); },
       "THE LOCK FILE [./.set.lock] IS A SYMBOLIC LINK - NOT FOLLOWED; REMOVE IT"},
      {"dangling_link", [] { fs::create_symlink("outside/new", ".set.lock"); },
       "THE LOCK FILE [./.set.lock] IS A SYMBOLIC LINK - NOT FOLLOWED; REMOVE IT"},
      {"fifo", [] { ASSERT_EQ(mkfifo(".set.lock", 0600), 0); },
       "THE LOCK FILE [./.set.lock] IS NO REGULAR FILE - NOT USED; REMOVE IT"},
      {"hard_link", [] { fs::create_hard_link("outside/victim", ".set.lock"); },
       "THE LOCK FILE [./.set.lock] HAS 2 HARD LINKS - NOT USED; REMOVE IT"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(".set.lock");
    c.plant();
    auto before = FolderSnapshot(fs::current_path());
    std::string why;
    EXPECT_FALSE(TakeSet("", &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    EXPECT_FALSE(fs::exists("outside/new"));
    EXPECT_EQ(TestFiles::ReadText("outside/victim"), "keep me");
  }
}

// A held lock whose file names no live process is not believed at once:
// its run may not have written its id yet, or another user's run tries the
// lock with a shared lock for a moment. The run looks again, and a refusal
// names a live process or says plainly that the holder could not be told.
// Each answer holds for the file the name leads to when it is given.
TEST(ConsoleLock, AHeldLockIsBelievedForTheLiveProcessItNames) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  const std::string told = "THE OUTPUTS [set*] ARE BEING WRITTEN BY ANOTHER RUN (";
  const std::string wait = "): WAIT FOR IT TO END, THEN RUN AGAIN";
  // Held all along (here, by this process through a descriptor of its
  // own) while the file names no live process: after the looks, refused.
  const pid_t zombie = fork();
  if (zombie == 0) _exit(0);
  for (int i = 0; i < 500 && TestFiles::ReadText("/proc/" + std::to_string(zombie) + "/stat").find(") Z") ==
                                 std::string::npos;
       i++)
    usleep(10000);
  struct Untold {
    const char *name;
    std::string contents, why;
  } untold[] = {
      {"no process id written", "", told + "ITS PROCESS COULD NOT BE TOLD" + wait},
      {"an ended run's id", std::to_string(DeadPid()) + "\n",
       told + "ITS PROCESS COULD NOT BE TOLD: THE LOCK FILE NAMES PROCESS " + std::to_string(DeadPid()) +
           ", WHICH DOES NOT RUN ON THIS MACHINE" + wait},
      {"a dead run not yet reaped (a zombie)", std::to_string((long)zombie) + "\n",
       told + "ITS PROCESS COULD NOT BE TOLD: THE LOCK FILE NAMES PROCESS " + std::to_string((long)zombie) +
           ", WHICH DOES NOT RUN ON THIS MACHINE" + wait},
  };
  for (const Untold &c : untold) {
    SCOPED_TRACE(c.name);
    TestFiles::WriteText(".set.lock", c.contents);
    const int held = open(".set.lock", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_SH), 0);
    std::string why;
    EXPECT_FALSE(TakeSet("", &why));
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(TestFiles::ReadText(".set.lock"), c.contents);
    close(held);
  }
  waitpid(zombie, nullptr, 0);
  // Stepped: a run meets a lock held by a moment's test of an ended run's
  // lock, which ends while the run looks again: the run takes the lock.
  {
    SCOPED_TRACE("a moment's test of an ended run's lock");
    TestFiles::WriteText(".set.lock", std::to_string(DeadPid()) + "\n");
    const int held = open(".set.lock", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_SH), 0);
    SteppedRun run(nullptr, TakeSetLock());
    ASSERT_TRUE(run.Until("busy"));
    close(held);
    EXPECT_EQ(run.Finish(), "");
  }
  // A run that has taken the lock but not yet written its id: the run
  // that meets it names it once it has.
  {
    SCOPED_TRACE("a lock whose run has not written its id yet");
    SteppedRun holder(nullptr, TakeSetLock()), second(nullptr, TakeSetLock());
    ASSERT_TRUE(holder.Until("locked"));
    ASSERT_TRUE(second.Until("busy"));
    ASSERT_TRUE(holder.Until("held"));
    const std::string why = second.Finish();
    EXPECT_EQ(why.rfind(told + "PROCESS " + std::to_string((long)holder.Pid()) + ", ", 0), 0u) << why;
    EXPECT_NE(why.find(wait), std::string::npos) << why;
    EXPECT_EQ(holder.Finish(), "");
  }
  // The run that holds the lock ends and the next one takes the name
  // between a run's open and its lock: the run names the next one.
  {
    SCOPED_TRACE("the name taken anew between the open and the lock");
    SteppedRun first(nullptr, TakeSetLock()), second(nullptr, TakeSetLock());
    ASSERT_TRUE(first.Until("held"));
    ASSERT_TRUE(second.Until("opened"));
    EXPECT_EQ(first.Finish(), "");
    SteppedRun next(nullptr, TakeSetLock());
    ASSERT_TRUE(next.Until("held"));
    const std::string why = second.Finish();
    EXPECT_EQ(why.rfind(told + "PROCESS " + std::to_string((long)next.Pid()) + ", ", 0), 0u) << why;
    EXPECT_EQ(next.Finish(), "");
  }
  EXPECT_FALSE(fs::exists(".set.lock"));
}

// A target that is a link to a file in another folder is written through it
// (the link stays, the file it leads to gets the new contents): killed at
// every point of the commit, the next run finishes or undoes the set through
// the link, which the journal names in the set's folder.
TEST(ConsoleOutputs, ALinkedTargetIsWrittenAndRecoveredThroughItsLink) {
  for (int k = 0;; k++) {
    SCOPED_TRACE("killed before point " + std::to_string(k));
    TempDir dir;
    ConsoleSetProgram("ctest");
    fs::create_directory("out");
    fs::create_directory("elsewhere");
    TestFiles::WriteText("out/a.out", "old a");
    TestFiles::WriteText("elsewhere/real", "old l");
    fs::create_symlink("../elsewhere/real", "out/l.out");
    const bool killed = KilledInChild(std::to_string(k), [] {
      ConsoleLock lock;
      std::string why;
      if (!lock.Take("out", "set", &why, {"a.out", "l.out"})) _exit(10);
      ConsoleOutputs outs(&lock);
      for (const char *name : {"out/a.out", "out/l.out"}) {
        FILE *fp = outs.Open(name, "wb");
        if (!fp) _exit(11);
        fprintf(fp, "new %c", name[4]);
      }
      if (!outs.Commit()) _exit(12);
    });
    ConsoleLock lock;
    std::string why;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(lock.Take("out", "set", &why, {"a.out", "l.out"})) << why;
    testing::internal::GetCapturedStderr();
    const std::string a = TestFiles::ReadText("out/a.out"), l = TestFiles::ReadText("elsewhere/real");
    EXPECT_TRUE(fs::is_symlink("out/l.out"));
    EXPECT_TRUE((a == "old a" && l == "old l") || (a == "new a" && l == "new l")) << a << " / " << l;
    EXPECT_EQ(a == "new a", k >= 1 || !killed);
    EXPECT_TRUE(NamesStartingWith("elsewhere", ".ctest-").empty());
    EXPECT_TRUE(NamesStartingWith("out", ".ctest-").empty());
    if (!killed) break;
  }
}

// The journal names the new contents by the SHA-256 of what was written,
// taken on the way through the stream (also for a file written in pieces,
// and, where the writer went back to rewrite a part, taken from the file at
// the commit), and a file the commit replaces or removes by its size alone,
// for the recovery to sum from the file that keeps it. The sums are checked
// against an independent SHA-256 of the bytes.
TEST(ConsoleOutputs, TheJournalNamesTheContentsWrittenAndTheSizesOfTheOldOnes) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  TestFiles::WriteText("a.out", "old a, 16 bytes!");
  TestFiles::WriteText("d.old", "old d");
  const std::string a(100000, 'a');
  std::string b(5000, 'b');
  ASSERT_TRUE(KilledInChild("1", [&] {
    ConsoleLock lock;
    std::string why;
    if (!lock.Take("", "set", &why, {"a.out", "b.out", "d.old"})) _exit(10);
    ConsoleOutputs outs(&lock);
    FILE *fa = outs.Open("a.out", "wb");
    FILE *fb = outs.Open("b.out", "wb");
    if (!fa || !fb) _exit(11);
    for (size_t at = 0; at < a.size(); at += 777) fwrite(a.data() + at, 1, std::min<size_t>(777, a.size() - at), fa);
    fwrite(b.data(), 1, b.size(), fb);
    fseek(fb, 10, SEEK_SET);
    fputs("BACK", fb);
    outs.RemoveOnCommit("d.old");
    outs.Commit();
  }));
  b.replace(10, 4, "BACK");
  auto sum = [](const std::string &bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    std::string hex;
    char two[3];
    for (unsigned i = 0; i < len; i++) snprintf(two, sizeof two, "%02x", md[i]), hex += two;
    return "F" + std::to_string(bytes.size()) + ":" + hex;
  };
  const std::string journal = TestFiles::ReadText(".set.journal");
  EXPECT_EQ(journal.rfind("VEXA COMMIT JOURNAL 4\nPROGRAM ctest\nSET set\nPID ", 0), 0u) << journal;
  EXPECT_NE(journal.find(" a.out .ctest-"), std::string::npos) << journal;
  EXPECT_NE(journal.find(" - " + sum(a) + " S16@0d\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find(" b.out - - " + sum(b) + " -\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("STEP R-x d.old .ctest-"), std::string::npos) << journal;
  EXPECT_NE(journal.find(" - - S5@2s -\n"), std::string::npos) << journal;
  // The next run finishes it from those contents.
  std::string why;
  ConsoleLock lock;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(lock.Take("", "set", &why, {"a.out", "b.out", "d.old"})) << why;
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(TestFiles::ReadText("a.out"), a);
  EXPECT_EQ(TestFiles::ReadText("b.out"), b);
  EXPECT_FALSE(fs::exists("d.old"));
}
