// The commit journal of an output set and its recovery, decided from the
// files' contents: a commit killed at a point of it, in its folder, in a copy
// of the folder and in a folder deleted and restored file by file, with a
// temporary lost or cut, and the recovery killed at every point, ends with
// the whole old or the whole new set, also from a journal planted as a run
// of the build before wrote it; a file that holds neither its old nor its
// new contents changes nothing and is named; a run of another set in a
// folder that the set's links lead to leaves the set's temporaries; a
// journal that this program did not write for this set (another program's,
// one naming other files, a damaged one, one of a form the builds before
// wrote) is not obeyed and its message says whose it is, what the folder
// holds and what to do; another user of a group folder finishes the set,
// unless the folder's sticky bit keeps it to its owner, who is named; and a
// run that cannot replace another user's set is refused before it writes.
#include "vexa/core/console_journal.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "console_sets.h"
#include "support/console_program.h"
#include "support/temp_dir.h"
#include "vexa/core/console_run.h"

namespace fs = std::filesystem;

namespace {

// Where the next run finds the crashed set's folder "set": the folder
// itself, a copy of it (cp -a), or a new folder of the same name into which
// its files were copied back one by one after it was deleted (so that no
// file keeps its inode, and c.out no longer shares its contents with
// c.link).
std::string Relocate(const std::string &how) {
  if (how == "copied") {
    ProgramRun cp = RunProgram("/bin/cp", {"-a", "set", "there"}, fs::current_path());
    EXPECT_EQ(cp.code, 0) << cp.err;
    return "there";
  }
  if (how == "restored") {
    fs::rename("set", "backup");
    fs::create_directory("set");
    for (const auto &e : fs::directory_iterator("backup")) {
      const fs::path to = fs::path("set") / e.path().filename();
      if (e.is_symlink()) {
        fs::copy_symlink(e.path(), to);
      } else {
        fs::copy_file(e.path(), to);
        fs::permissions(to, fs::status(e.path()).permissions());
      }
    }
  }
  return "set";
}

// The temporaries of the set in `folder` whose contents start with `start`.
std::vector<std::string> TemporariesHolding(const std::string &folder, const std::string &start) {
  std::vector<std::string> found;
  for (const std::string &n : NamesStartingWith(folder, ".ctest-"))
    if (TestFiles::ReadText(folder + "/" + n).rfind(start, 0) == 0) found.push_back(folder + "/" + n);
  return found;
}

std::string Hex(const unsigned char *p, unsigned n) {
  std::string s;
  char two[3];
  for (unsigned i = 0; i < n; i++) {
    snprintf(two, sizeof two, "%02x", p[i]);
    s += two;
  }
  return s;
}

std::string Sha256Hex(const std::string &text) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr);
  return Hex(md, len);
}

// A journal of today's form with `steps`, written by `program` for the set
// "set", naming the temporaries of the process `pid`.
std::string Summed(const std::string &program, const std::string &steps, long pid = DeadPid()) {
  const std::string body =
      "VEXA COMMIT JOURNAL 4\nPROGRAM " + program + "\nSET set\nPID " + std::to_string(pid) + "\n" + steps;
  return body + "SUM " + Sha256Hex(body) + "\n";
}

// The contents word of the journal for a file.
std::string ContentsOf(const std::string &path) { return console_journal::ContentId(AT_FDCWD, path); }

// The group of the tests run as two users (root only), and its two users.
const gid_t kGroup = 61000;
const uid_t kUserA = 61001, kUserB = 61002;

// A folder "shared" of the group in the current folder, with the setgid bit
// (and the sticky bit), that the group may write; the current folder lets
// the runs leave what they were told beside it. Its path.
std::string GroupFolder(bool sticky) {
  EXPECT_EQ(chmod(".", 0777), 0);
  fs::create_directory("shared");
  EXPECT_EQ(chown("shared", 0, kGroup), 0);
  EXPECT_EQ(chmod("shared", sticky ? 03775 : 02775), 0);
  return (fs::current_path() / "shared").string();
}

// In a child process: becomes `user` of the group with the umask `mask`,
// in `folder`.
void BecomeUser(uid_t user, mode_t mask, const std::string &folder) {
  if (setgroups(1, &kGroup) != 0 || setgid(kGroup) != 0 || setuid(user) != 0) _exit(20);
  umask(mask);
  if (chdir(folder.c_str()) != 0) _exit(21);
}

// In a child process: a run that takes the lock of the set in the current
// folder and releases it again; the words of its refusal ("" when it took
// the lock) are written to "../why.txt" for the test. Exit code 0 when it
// took the lock.
[[noreturn]] void TakeAndTell() {
  std::string why;
  bool ok;
  {
    ConsoleLock lock;
    ok = lock.Take("", "set", &why, FourFiles::Names());
  }
  FILE *fp = fopen("../why.txt", "w");
  if (fp) fputs(ok ? "" : why.c_str(), fp), fclose(fp);
  _exit(ok ? 0 : 1);
}

}  // namespace

// A commit killed before a step, its folder then left, copied or deleted and
// restored, a temporary lost or cut, and the recovery killed at every point
// of it: one more run finds the whole old set or the whole new one, decided
// from the contents. a.out's old and new contents have the same size, so a
// lost temporary of a.out cannot pass for a step done; with c.out's
// temporary lost or cut, the steps of a.out and b.out are undone, also when
// an undo was cut by the kill before.
TEST(ConsoleJournal, ACrashedSetComesBackWholeInItsFolderACopyOrARestoredOne) {
  struct Case {
    const char *how;   // where the next run finds the folder (Relocate)
    int point;         // the commit killed before this point
    const char *lose;  // the temporary lost ("a", "c"), cut ("c-cut") or none ("")
    const char *want;
  } cases[] = {
      {"in place", 1, "a", "old"}, {"in place", 3, "c-cut", "old"}, {"copied", 1, "a", "old"},
      {"copied", 3, "c", "old"},   {"copied", 3, "c-cut", "old"},   {"copied", 4, "", "new"},
      {"restored", 1, "a", "old"}, {"restored", 1, "", "new"},      {"restored", 3, "c", "old"},
      {"restored", 4, "", "new"},
  };
  for (const Case &c : cases) {
    const std::string how = c.how;
    int points = 0;
    for (int j = 1;; j++) {
      SCOPED_TRACE(how + ", commit killed before point " +
                   std::to_string(c.point) + ", lost [" + c.lose + "], recovery killed before point " +
                   std::to_string(j));
      TempDir dir;
      ConsoleSetProgram("ctest");
      fs::create_directory("set");
      fs::current_path("set");
      FourFiles::WriteOld();
      ASSERT_TRUE(CommitKilledAt(std::to_string(c.point)));
      fs::current_path("..");
      const std::string where = Relocate(how);
      const std::string lose = c.lose;
      if (!lose.empty()) {
        std::vector<std::string> temps = TemporariesHolding(where, lose[0] == 'a' ? "new a" : "ccc");
        ASSERT_EQ(temps.size(), 1u);
        if (lose == "c-cut")
          fs::resize_file(temps[0], FourFiles::kNewC / 2);
        else
          fs::remove(temps[0]);
      }
      const bool killed = KilledInChild(std::to_string(j), [&] {
        std::string why;
        ConsoleLock lock;
        if (!lock.Take(where, "set", &why, FourFiles::Names())) _exit(10);
      });
      std::string why, note;
      ASSERT_TRUE(TakeSet(where, &why, &note)) << why;
      fs::current_path(where);
      EXPECT_EQ(FourFiles::State(how != "restored"), c.want);
      ExpectNothingLeft();
      fs::current_path("..");
      if (!killed) break;
      points++;
    }
    EXPECT_GE(points, 1);
  }
}

// A file of the set that holds neither its old nor its new contents (edited
// by hand after the crash), or a set whose new contents and old contents
// are both gone for one file each: the recovery changes nothing, keeps the
// journal and every temporary, names the files and says what to do.
TEST(ConsoleJournal, ContentsThatFitNoPointOfTheCommitChangeNothing) {
  struct Case {
    const char *name;
    std::function<void()> spoil;
    const char *why;
  } cases[] = {
      {"a.out edited", [] { TestFiles::WriteText("a.out", "edited"); },
       "CANNOT BE COMPLETED OR PUT BACK: NEITHER THEIR OLD NOR THEIR NEW CONTENTS ARE IN [a.out] - NOTHING CHANGED"},
      {"c.out's new and a.out's old contents gone",
       [] {
         for (const std::string &n : TemporariesHolding(".", "ccc")) fs::remove(n);
         for (const std::string &n : TemporariesHolding(".", "old a")) fs::remove(n);
       },
       "CANNOT BE COMPLETED OR PUT BACK: THE NEW CONTENTS OF [c.out] (ITS TEMPORARY [.ctest-"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ConsoleSetProgram("ctest");
    FourFiles::WriteOld();
    ASSERT_TRUE(CommitKilledAt("3"));
    c.spoil();
    fs::remove(".set.lock");  // the killed run's
    auto before = FolderSnapshot(fs::current_path());
    std::string why;
    EXPECT_FALSE(TakeSet("", &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_NE(why.find("; PUT THE FILES RIGHT BY HAND, THEN REMOVE [.set.journal]"), std::string::npos) << why;
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
  }
}

// Two files of a set are links into another folder, where a run of another
// set works; the commit is killed after the first was written through its
// link. The other set's run leaves the set's temporaries there (the kept old
// contents among them), and the set's next run finishes it whole.
TEST(ConsoleJournal, ARunOfAnotherSetLeavesTheSetsTemporariesInAFolderItsLinksLeadTo) {
  for (int k = 1; k <= 4; k++) {
    SCOPED_TRACE("killed before point " + std::to_string(k));
    TempDir dir;
    ConsoleSetProgram("ctest");
    fs::create_directory("a");
    fs::create_directory("b");
    TestFiles::WriteText("a/a.out", "old a");
    TestFiles::WriteText("b/one", "old 1");
    TestFiles::WriteText("b/two", "old 2");
    fs::create_symlink("../b/one", "a/one.out");
    fs::create_symlink("../b/two", "a/two.out");
    const std::vector<std::string> names = {"a.out", "one.out", "two.out"};
    ASSERT_TRUE(KilledInChild(std::to_string(k), [&] {
      ConsoleLock lock;
      std::string why;
      if (!lock.Take("a", "set", &why, names)) _exit(10);
      ConsoleOutputs outs(&lock);
      for (const char *name : {"a/one.out", "a/two.out", "a/a.out"}) {
        FILE *fp = outs.Open(name, "wb");
        if (!fp) _exit(11);
        fprintf(fp, "new %s", name + 2);
      }
      outs.Commit();
    }));
    const std::vector<std::string> in_b = NamesStartingWith("b", ".ctest-");
    {
      ConsoleLock other;
      std::string why;
      ASSERT_TRUE(other.Take("b", "other", &why)) << why;
    }
    EXPECT_EQ(NamesStartingWith("b", ".ctest-"), in_b);
    ConsoleLock lock;
    std::string why;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(lock.Take("a", "set", &why, names)) << why;
    testing::internal::GetCapturedStderr();
    const std::string a = TestFiles::ReadText("a/a.out"), one = TestFiles::ReadText("b/one"),
                      two = TestFiles::ReadText("b/two");
    EXPECT_TRUE((a == "old a" && one == "old 1" && two == "old 2") ||
                (a == "new a.out" && one == "new one.out" && two == "new two.out"))
        << a << " / " << one << " / " << two;
    EXPECT_TRUE(NamesStartingWith("b", ".ctest-").empty());
    EXPECT_TRUE(fs::is_symlink("a/one.out") && fs::is_symlink("a/two.out"));
  }
}

// A run of another program with the same base name (qor's results and
// kaltor's outputs share the lock and the journal of their base) meets the
// journal of a killed run: it is not obeyed, the message says whose it is,
// to run that program, and what removing it would leave; that program's own
// run then finishes it.
TEST(ConsoleJournal, AJournalOfAnotherProgramIsLeftToIt) {
  TempDir dir;
  ConsoleSetProgram("qor");
  FourFiles::WriteOld();
  ASSERT_TRUE(CommitKilledAt("3"));
  fs::remove(".set.lock");  // the killed run's
  auto before = FolderSnapshot(fs::current_path());
  ConsoleSetProgram("kaltor");
  std::string why;
  EXPECT_FALSE(TakeSet("", &why));
  EXPECT_NE(why.find("THE COMMIT JOURNAL [.set.journal] WAS WRITTEN BY qor FOR ITS OUTPUTS [set*], WHICH SHARE THIS "
                     "BASE NAME, NOT BY kaltor - NOTHING CHANGED; RUN qor WITH THESE OUTPUTS TO FINISH IT: REMOVING "
                     "THE JOURNAL WOULD LEAVE THE FILES OF qor AS THEY ARE NOW; NEW: [a.out] (ITS OLD CONTENTS KEPT "
                     "AS [.qor-"),
            std::string::npos)
      << why;
  EXPECT_NE(why.find("OLD: [c.out] (ITS NEW CONTENTS WAIT IN [.qor-"), std::string::npos) << why;
  EXPECT_NE(why.find("; THE TEMPORARIES ARE KEPT: [.qor-"), std::string::npos) << why;
  EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
  ConsoleSetProgram("qor");
  std::string note;
  ASSERT_TRUE(TakeSet("", &why, &note)) << why;
  EXPECT_EQ(note,
            "qor: THE OUTPUTS OF A RUN THAT ENDED WHILE PUTTING THEM IN PLACE WERE COMPLETED: [a.out] [b.out] "
            "[c.out]; REMOVED: [d.old]\n");
  EXPECT_EQ(FourFiles::State(), "new");
  ConsoleSetProgram("ctest");
}

// Journals that this program did not write for this set, or that are
// damaged: refused, and not one file changes, in the set's folder or beside
// it (a sibling folder "outside" stands for the rest of the disk). A journal
// naming a file that no run of the set writes (`../x`, a path from the root,
// a file of the folder outside the set) is refused as no run's; a damaged
// one names which files hold new contents and which old, and where the
// others are. Each says what to do, and every temporary is kept, also
// from the removal of stale temporaries.
TEST(ConsoleJournal, AJournalNotWrittenForTheSetIsNotObeyed) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  const std::string root = fs::current_path().string();
  const std::string dead = std::to_string(DeadPid());
  fs::create_directory("out");
  const std::string tmp = ".ctest-" + dead + ".set-aBcDeF.tmp";
  const std::string kept = ".ctest-" + dead + ".set-kEpTaS.tmp";
  auto step = [&](const std::string &line) { return "STEP " + line + "\n"; };
  const std::string no_run = " - NOTHING CHANGED: NO RUN OF ctest WROTE IT, AND REMOVING IT CHANGES NO OTHER FILE";
  struct Case {
    const char *name;
    std::function<std::string()> journal;  // its text ("" for none: a link to a file outside)
    std::string why;                       // a part of the refusal
  } cases[] = {
      {"parent_folder",
       [&] { return Summed("ctest", step("R-- ../outside/x a.out - - " + ContentsOf("outside/x") + " -")); },
       "NAMES [../outside/x], NO FILE OF THE OUTPUTS [out/set*] IN ITS FOLDER" + no_run},
      {"path_from_the_root",
       [&] { return Summed("ctest", step("Rt- " + tmp + " " + root + "/outside/x - - " + ContentsOf("out/" + tmp) + " -")); },
       "NAMES [" + root + "/outside/x], NO FILE OF THE OUTPUTS [out/set*] IN ITS FOLDER" + no_run},
      {"no_file_of_the_set",
       [&] { return Summed("ctest", step("R-x notes.txt " + tmp + " - - " + ContentsOf("out/notes.txt") + " -")); },
       "NAMES [notes.txt]"},
      {"temporary_of_another_set",
       [&] {
         return Summed("ctest", step("Rt- .ctest-" + dead + ".other-aBcDeF.tmp c.out - - " + ContentsOf("out/" + tmp) +
                                     " " + ContentsOf("out/c.out")));
       },
       "NAMES [.ctest-" + dead + ".other-aBcDeF.tmp]"},
      {"link_leading_elsewhere",
       [&] { return Summed("ctest", step("Rt- " + tmp + " shadow - b.out " + ContentsOf("out/" + tmp) + " -")); },
       "THE LINK [out/b.out] LEADS TO [out/../outside/passwd], NOT TO [shadow] - NOTHING CHANGED"},
      {"changed",
       [&] {
         std::string t = Summed("ctest", step("Rt- " + tmp + " c.out - - " + ContentsOf("out/" + tmp) + " " +
                                              ContentsOf("out/c.out")));
         t[t.find("c.out")] = 'a';
         return t;
       },
       "IS DAMAGED (ITS SUM DOES NOT MATCH) - NOTHING CHANGED; NEITHER OLD NOR NEW: [out/a.out]"},
      {"garbage", [] { return std::string("\x01\x02 not a journal\n"); },
       "THE COMMIT JOURNAL [out/.set.journal] IS NO COMMIT JOURNAL OF A FORM THAT THIS BUILD WRITES - NOTHING "
       "CHANGED; NO STEP OF IT CAN BE READ; REMOVE [out/.set.journal] ONCE THE FILES ARE AS THEY SHOULD BE"},
      {"end_cut",
       [&] {
         std::string t = Summed(
             "ctest",
             step("Rt- " + tmp + " c.out " + kept + " - " + ContentsOf("out/" + tmp) + " " + ContentsOf("out/c.out")) +
                 step("Rt- .ctest-" + dead + ".set-gOnEaa.tmp a.out " + kept + " - " + ContentsOf("out/a.out") + " " +
                      ContentsOf("out/" + kept)));
         return t.substr(0, t.size() - 10);
       },
       "IS DAMAGED (ITS LAST LINE IS CUT) - NOTHING CHANGED; NEW: [out/a.out] (ITS OLD CONTENTS KEPT AS [out/" + kept +
           "]); OLD: [out/c.out] (ITS NEW CONTENTS WAIT IN [out/" + tmp + "])"},
      {"journal_is_a_link", [] { return std::string(); },
       "THE COMMIT JOURNAL [out/.set.journal] IS A SYMBOLIC LINK - NOTHING CHANGED; NO PROGRAM WRITES ITS JOURNAL SO: "
       "REMOVING IT CHANGES NO OTHER FILE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (const char *f : {"out/.set.journal", "out/a.out", "out/b.out", "out/c.out", "out/notes.txt"}) fs::remove(f);
    for (const std::string &n : NamesStartingWith("out", ".ctest-")) fs::remove("out/" + n);
    fs::remove_all("outside");
    fs::create_directory("outside");
    TestFiles::WriteText("outside/x", "outside");
    TestFiles::WriteText("outside/passwd", "root:x:0:0");
    TestFiles::WriteText("out/a.out", "new a");
    TestFiles::WriteText("out/c.out", "old c");
    TestFiles::WriteText("out/notes.txt", "notes");
    TestFiles::WriteText("out/" + tmp, "new c");
    TestFiles::WriteText("out/" + kept, "old a");
    fs::create_symlink("../outside/passwd", "out/b.out");
    const std::string text = c.journal();
    if (text.empty())
      fs::create_symlink("../outside/x", "out/.set.journal");
    else
      TestFiles::WriteText("out/.set.journal", text);
    auto before = FolderSnapshot(fs::current_path());
    ConsoleLock lock;
    std::string why;
    EXPECT_FALSE(lock.Take("out", "set", &why, {"a.out", "b.out", "c.out"}));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    // Nor does a run of another set in the folder remove a temporary while
    // a journal there cannot be read.
    if (why.find("IS DAMAGED") != std::string::npos || why.find("IS A SYMBOLIC LINK") != std::string::npos ||
        why.find("IS NO COMMIT JOURNAL") != std::string::npos) {
      ConsoleRemoveStale("out", false);
      EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    }
  }
}

// A journal of a form that builds before this one wrote (1: paths from the
// root, 2: each step's source by its inode and size, 3: sealed with the key
// file beside it), or of a form unknown to this build, left by a commit
// killed after its first step: nothing in it is obeyed. The run is refused
// (the folder as it was, also after the removal of stale temporaries and a
// run of another set there), and the message lists what each step was to do
// with which files, which of them are gone, and what the user can do. Once
// the journal is removed the next run takes the set; the temporaries of
// those forms, which carry no set's name, stay.
TEST(ConsoleJournal, AJournalOfAnotherFormIsRefusedByName) {
  const std::string dead = std::to_string(DeadPid());
  struct Case {
    int form;
    std::string mid;  // what the temporaries' names of that form carry after the pid
  } cases[] = {{1, "-"}, {2, "-"}, {3, "-cba76aec6b80-"}, {9, "."}};
  for (const Case &c : cases) {
    SCOPED_TRACE("form " + std::to_string(c.form));
    TempDir dir;
    ConsoleSetProgram("ctest");
    const std::string here = fs::current_path().string() + "/";
    FourFiles::WriteOld();
    auto temp = [&](const char *six) { return ".ctest-" + dead + c.mid + (c.form == 9 ? "set-" : "") + six + ".tmp"; };
    const std::string ta = temp("aaaaaa"), tb = temp("bbbbbb"), tc = temp("cccccc"), ka = temp("kaaaaa"),
                      kc = temp("kccccc"), td = temp("dddddd");
    TestFiles::WriteText(tb, "new b");
    TestFiles::WriteText(tc, std::string(FourFiles::kNewC, 'c'));
    fs::create_hard_link("a.out", ka);
    fs::copy_file("c.out", kc);
    TestFiles::WriteText(ta, "new a");
    struct Line {
      const char *flags;
      std::string src, dst, old;
    } steps[] = {{"Rt-", ta, "a.out", ka}, {"Rt-", tb, "b.out", ""}, {"Ct-", tc, "c.out", kc}, {"R-x", "d.old", td, ""}};
    std::string text = "VEXA COMMIT JOURNAL " + std::to_string(c.form) + "\n";
    if (c.form == 3 || c.form == 9) text += "PROGRAM ctest\nSET set\n";
    text += "PID " + dead + "\n";
    if (c.form == 2) text += "FOLDER 65024 10952843\n";
    for (const Line &l : steps) {
      auto name = [&](const std::string &n) { return n.empty() ? std::string("-") : c.form == 1 ? here + n : n; };
      text += std::string("STEP ") + l.flags + " ";
      if (c.form <= 2) text += "10952928 " + std::to_string(fs::file_size(l.src)) + " ";
      text += name(l.src) + " " + name(l.dst) + " " + name(l.old);
      if (c.form >= 2) text += " -";
      if (c.form >= 3) text += " " + ContentsOf(l.src) + " -";
      text += "\n";
    }
    text += c.form == 1 ? "END\n" : c.form == 2 ? "END 024f9cb1549c1c69\n" : "SEAL " + std::string(64, 'a') + "\n";
    TestFiles::WriteText(".set.journal", text);
    if (c.form == 3) TestFiles::WriteText(".set.key", "VEXA SET KEY 1\n" + std::string(64, 'b') + "\n");
    fs::rename(ta, "a.out");  // the first step done
    const auto before = FolderSnapshot(fs::current_path());
    std::string why;
    EXPECT_FALSE(TakeSet("", &why));
    const std::string p = c.form == 1 ? here : std::string();
    EXPECT_NE(why.find("THE COMMIT JOURNAL [.set.journal] IS OF THE FORM " + std::to_string(c.form) +
                       ", WHICH THIS BUILD DOES NOT OBEY (ANOTHER BUILD OF THE PROGRAM WROTE IT) - NOTHING CHANGED; "
                       "ITS STEPS: [" + p + "a.out]: ITS NEW CONTENTS IN [" + p + ta + "] (GONE: RENAMED TO IT ALREADY, "
                       "OR LOST), ITS OLD CONTENTS "
                       "KEPT IN [" + p + ka + "]; [" + p + "b.out] (GONE): ITS NEW CONTENTS IN [" + p + tb + "]; [" +
                       p + "c.out]: ITS NEW CONTENTS IN [" + p + tc + "] (TO BE COPIED IN PLACE), ITS OLD CONTENTS "
                       "KEPT IN [" + p + kc + "]; [" + p + "d.old] TO BE REMOVED; TO HAVE THE NEW OUTPUTS, RENAME "
                       "EACH FILE OF NEW CONTENTS THAT IS STILL THERE TO ITS OUTPUT (COPY IT INTO THE OUTPUT WHERE IT "
                       "SAYS IN PLACE), REMOVE THE FILES TO BE REMOVED; OR TO HAVE THE OLD ONES, RENAME EACH KEPT FILE "
                       "BACK TO ITS NAME; THEN REMOVE [.set.journal] AND THE FILES LEFT OF ITS STEPS"),
              std::string::npos)
        << why;
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    ConsoleRemoveStale("", false);
    {
      ConsoleLock other;
      ASSERT_TRUE(other.Take("", "other", &why)) << why;
    }
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    // The user put the files right and removed the journal.
    fs::remove(".set.journal");
    ASSERT_TRUE(TakeSet("", &why)) << why;
    for (const std::string &n : {tb, tc, ka, kc}) EXPECT_EQ(fs::exists(n), c.form != 9) << n;
  }
}

// A group folder (setgid, umask 002) where two users of the group run one
// set: the commit of the first is killed in the middle, and the second
// user's next run finishes it. With the folder's sticky bit the second user
// may not rename the first one's files: refused, nothing changed, the first
// user named with what finishes it, and the first user's run does. Run as
// root only (it takes two user ids).
TEST(ConsoleJournal, AnotherUserOfAGroupFolderFinishesTheSet) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as two users";
  const uid_t a = kUserA, b = kUserB;
  for (bool sticky : {false, true}) {
    SCOPED_TRACE(sticky ? "sticky" : "plain group folder");
    TempDir dir;
    ConsoleSetProgram("ctest");
    const std::string folder = GroupFolder(sticky);
    // Runs `body` in the folder as `user` of the group.
    auto as = [&](uid_t user, const std::string &point, const std::function<void()> &body) {
      return KilledInChild(point, [&] {
        BecomeUser(user, 002, folder);
        body();
      });
    };
    as(a, "", [] { FourFiles::WriteOld(); });
    ASSERT_TRUE(as(a, "3", [] {
      ConsoleLock lock;
      std::string why;
      if (!lock.Take("", "set", &why, FourFiles::Names())) _exit(10);
      ConsoleOutputs outs(&lock);
      FourFiles::WriteNew(outs);
      outs.Commit();
    }));
    // (The lock file is the run's own: the next run writes its pid into it.)
    auto before = FolderSnapshot(folder);
    before.erase(".set.lock");
    // The second user's run, its refusal's words written for the test.
    auto take = [&](uid_t user) {
      as(user, "", [] { TakeAndTell(); });
      return TestFiles::ReadText("why.txt");
    };
    const std::string why = take(b);
    fs::current_path(folder);
    if (!sticky) {
      EXPECT_EQ(why, "");
      EXPECT_EQ(FourFiles::State(), "new");
      ExpectNothingLeft();
    } else {
      EXPECT_NE(why.find("THE OUTPUTS OF A RUN THAT ENDED WHILE PUTTING THEM IN PLACE CAN BE FINISHED ONLY BY THE "
                         "USER " + console_journal::UserName(a) + ": THE FOLDER [.] LETS ONLY THE OWNER OF A FILE "
                         "RENAME OR REMOVE IT (ITS STICKY BIT)"),
                std::string::npos)
          << why;
      EXPECT_NE(why.find("; RUNNING ctest AS THE USER " + console_journal::UserName(a) +
                         " WITH THESE OUTPUTS FINISHES IT"),
                std::string::npos)
          << why;
      auto after = FolderSnapshot(folder);
      after.erase(".set.lock");
      EXPECT_EQ(SnapshotDiff(before, after), "");
      fs::current_path("..");
      EXPECT_EQ(take(a), "");
      fs::current_path(folder);
      EXPECT_EQ(FourFiles::State(), "new");
      ExpectNothingLeft();
    }
    fs::current_path("..");
  }
}

// A run of one user of a group folder over a set that it cannot replace
// the way a commit does: the files of another user in a folder with the
// sticky bit (renames and removals left to their owner), a file of another
// user that must be written in place (it has a second hard link) and that
// the group may not write, a read-only file of its own written in place.
// The run asks before it writes anything and is refused with the owner and
// the step that works; were it to commit all the same, the opening of the
// file and the steps are refused before a temporary or a link is made.
// Nothing in the folder changes, and nothing is left. Where it may replace
// the set (a group folder without the sticky bit, files the group may not
// write but that a rename replaces) it is not refused, and commits. Run as
// root only (it takes two user ids).
TEST(ConsoleJournal, ASetThisUserCannotReplaceIsRefusedBeforeAnythingIsWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as two users";
  const uid_t a = kUserA, b = kUserB;
  const std::string A = console_journal::UserName(a), B = console_journal::UserName(b);
  struct Case {
    const char *name;
    bool sticky;
    uid_t owner;  // of the set's files
    int a_mode, c_mode;
    std::string why;  // the refusal ("" none: the set is replaced)
  } cases[] = {
      {"another user's files in a sticky folder", true, a, 0664, 0664,
       "THE FOLDER [.] LETS ONLY THE OWNER OF A FILE RENAME OR REMOVE IT (ITS STICKY BIT), AND [a.out] BELONGS TO " +
           A + ": RUN ctest AS THE USER " + A + " OR CHOOSE ANOTHER OUTPUT NAME"},
      {"another user's file written in place", false, a, 0664, 0644,
       "[c.out] MAY NOT BE WRITTEN BY THE USER " + B + " (IT BELONGS TO " + A + "): RUN ctest AS THE USER " + A +
           " OR CHOOSE ANOTHER OUTPUT NAME"},
      {"a read-only file of its own written in place", true, b, 0664, 0444,
       "[c.out] MAY NOT BE WRITTEN BY THE USER " + B + " (IT BELONGS TO " + B +
           ", AND IS READ-ONLY): MAKE IT WRITABLE OR CHOOSE ANOTHER OUTPUT NAME"},
      {"another user's files replaced by renames in a group folder", false, a, 0644, 0664, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ConsoleSetProgram("ctest");
    const std::string folder = GroupFolder(c.sticky);
    auto as = [&](uid_t user, const std::function<void()> &body) {
      KilledInChild("", [&] {
        BecomeUser(user, 002, folder);
        body();
      });
    };
    as(c.owner, [&] {
      FourFiles::WriteOld();
      chmod("a.out", c.a_mode);
      chmod("c.out", c.c_mode);
    });
    const auto before = FolderSnapshot(folder);
    // The second user's run; what it was told written for the test.
    as(b, [] {
      std::string why, told;
      ConsoleLock lock;
      if (!lock.Take("", "set", &why, FourFiles::Names())) _exit(10);
      if (!lock.Replaceable({"a.out", "b.out", "c.out", "d.old"}, false, &why)) {
        told = why;
        // Committed all the same: refused at the opening of the file, and
        // (in the sticky folder) at the step that removes another's file.
        ConsoleOutputs outs(&lock);
        for (const char *n : {"a.out", "c.out"})
          if (outs.Open(n, "wb") == nullptr) told += "\n" + outs.Why();
        if (told.find("STICKY") != std::string::npos) {
          ConsoleOutputs removal(&lock);
          removal.RemoveOnCommit("a.out");
          if (!removal.Commit()) told += "\n" + removal.Why();
        }
      } else {
        ConsoleOutputs outs(&lock);
        FourFiles::WriteNew(outs);
        if (!outs.Commit()) told = "COMMIT " + outs.Why();
      }
      FILE *fp = fopen("../why.txt", "w");
      if (fp) fputs(told.c_str(), fp), fclose(fp);
    });
    const std::string told = TestFiles::ReadText("why.txt");
    fs::current_path(folder);
    if (c.why.empty()) {
      EXPECT_EQ(told, "");
      EXPECT_EQ(FourFiles::State(), "new");
    } else {
      EXPECT_EQ(told.rfind(c.why, 0), 0u) << told;
      const std::string target = told.find("[c.out] MAY") != std::string::npos ? "c.out" : "a.out";
      EXPECT_NE(told.find("\nFAILED TO REPLACE [" + target + "]: " + c.why), std::string::npos) << told;
      if (c.sticky && c.owner != b) {
        EXPECT_NE(told.find("\nFAILED TO REMOVE [a.out]: " + c.why), std::string::npos) << told;
      }
      EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(folder)), "");
    }
    ExpectNothingLeft();
    fs::current_path("..");
  }
}

// Under a umask of 022 the lock file of one user's run is read-only for the
// other users of the group. Whether a run holds it is learned by reading it:
// a live run is named with its process and user, as for a lock this user
// may write; a lock that an ended run left is called one that no run holds,
// with the step that clears it (its removal in a group folder; in a sticky
// folder, where only its owner may remove it, a run of its owner, which
// takes it over). Nothing is changed by the refusal, and the step told
// works. Run as root only (it takes two user ids).
TEST(ConsoleJournal, ALockThisUserMayNotWriteIsJudgedByReadingIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as two users";
  const uid_t a = kUserA, b = kUserB;
  const std::string A = console_journal::UserName(a), B = console_journal::UserName(b);
  const std::string left = "THE LOCK FILE [./.set.lock] OF THE USER " + A +
                           " IS HELD BY NO RUN (A RUN THAT ENDED LEFT IT) AND MAY NOT BE WRITTEN BY THE USER " + B;
  struct Case {
    const char *name;
    bool sticky, live;
    std::string why;  // the refusal ("" for a live run: its process is named)
  } cases[] = {
      {"a live run, group folder", false, true, ""},
      {"a live run, sticky folder", true, true, ""},
      {"a lock left, group folder", false, false, left + ": REMOVE IT AND RUN AGAIN"},
      {"a lock left, sticky folder", true, false,
       left + "; THE FOLDER [.] LETS ONLY THE OWNER OF A FILE RENAME OR REMOVE IT (ITS STICKY BIT), AND "
              "[./.set.lock] BELONGS TO " + A + ": RUN ctest AS THE USER " + A +
           " (ITS RUN TAKES THE LOCK OVER) OR LET THAT USER REMOVE IT"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ConsoleSetProgram("ctest");
    const std::string folder = GroupFolder(c.sticky);
    // Starts `body` in the folder as `user` of the group with umask 022.
    auto start = [&](uid_t user, const std::function<void()> &body) {
      fflush(nullptr);
      const pid_t pid = fork();
      if (pid == 0) {
        BecomeUser(user, 022, folder);
        body();
        _exit(0);
      }
      return pid;
    };
    auto finish = [](pid_t pid) {
      int status = 0;
      waitpid(pid, &status, 0);
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // A run of `user` that takes the set's lock: its refusal's words are
    // written for the test (removing the lock first when told to).
    auto take = [&](uid_t user, bool remove_first) {
      std::remove("why.txt");
      finish(start(user, [remove_first] {
        if (remove_first && unlink(".set.lock") != 0) _exit(30);
        TakeAndTell();
      }));
      return TestFiles::ReadText("why.txt");
    };
    // The first user's run: holds the lock until told to end, or ends
    // without releasing it (as a killed run does).
    const bool live = c.live;
    const pid_t holder = start(a, [live] {
      ConsoleLock lock;
      std::string why;
      if (!lock.Take("", "set", &why, FourFiles::Names())) _exit(10);
      if (!live) _exit(0);
      FILE *fp = fopen("../held", "w");
      if (fp) fclose(fp);
      for (int i = 0; i < 3000 && access("../go", F_OK) != 0; i++) usleep(10000);
      lock.Release();
      _exit(0);
    });
    if (!live) {
      ASSERT_EQ(finish(holder), 0);
    }
    for (int i = 0; live && i < 3000 && !fs::exists("held"); i++) usleep(10000);
    struct stat st;
    ASSERT_EQ(stat((folder + "/.set.lock").c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, a);
    ASSERT_EQ(st.st_mode & 0777, 0644u);
    const auto before = FolderSnapshot(folder);
    const std::string why = take(b, false);
    if (live) {
      EXPECT_EQ(why.rfind("THE OUTPUTS [set*] ARE BEING WRITTEN BY ANOTHER RUN (PROCESS " + std::to_string((long)holder) +
                              ", ",
                          0),
                0u)
          << why;
      EXPECT_NE(why.find(" OF THE USER " + A + "): WAIT FOR IT TO END, THEN RUN AGAIN"), std::string::npos) << why;
    } else {
      EXPECT_EQ(why, c.why);
    }
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(folder)), "");
    // The step told works.
    if (live) {
      std::ofstream("go").put('\n');  // (the holder ends)
      EXPECT_EQ(finish(holder), 0);
      EXPECT_EQ(take(b, false), "");
    } else if (!c.sticky) {
      EXPECT_EQ(take(b, true), "");
    } else {  // (its owner's run, then the other user's)
      EXPECT_EQ(take(a, false), "");
      EXPECT_EQ(take(b, false), "");
    }
    EXPECT_FALSE(fs::exists(folder + "/.set.lock"));
  }
}

// A run's test of another member's lock (a lock file it may not write,
// umask 022) answers for the lock the name holds when it answers, and no
// test of it turns away the owner's run. The races are stepped through the
// lock's seam, in a group folder and in a sticky one: the owner's run ends
// and its next one takes the name between the test's open and its shared
// lock (the next run is named, never "held by no run"); a test holds the
// lock of the owner's killed run while the owner's next run looks (that
// run takes the lock once the test ends); the owner's run ends between
// this run's refused open and its look at the file (the folder is free:
// the run takes the lock); a lock whose run has not written its id yet
// (the run is named once it has). Run as root only (it takes two user ids).
TEST(ConsoleJournal, ATestOfAnotherMembersLockAnswersForTheLockTheNameHolds) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as two users";
  const uid_t a = kUserA, b = kUserB;
  const std::string A = console_journal::UserName(a);
  const std::string held = "THE OUTPUTS [set*] ARE BEING WRITTEN BY ANOTHER RUN (PROCESS ";
  // What a run of the second user is told when the run `pid` of the first
  // holds the lock.
  auto named = [&](const std::string &why, pid_t pid) {
    EXPECT_EQ(why.rfind(held + std::to_string((long)pid) + ", ", 0), 0u) << why;
    EXPECT_NE(why.find(" OF THE USER " + A + "): WAIT FOR IT TO END, THEN RUN AGAIN"), std::string::npos) << why;
  };
  // Each case steps runs that `run` starts as a user of the folder.
  using Start = std::function<std::unique_ptr<SteppedRun>(uid_t, bool)>;
  struct Case {
    const char *name;
    std::function<void(const Start &run)> steps;
  } cases[] = {
      {"the name taken anew between the test's open and its lock",
       [&](const Start &run) {
         auto first = run(a, false);
         ASSERT_TRUE(first->Until("held"));
         auto test = run(b, false);
         ASSERT_TRUE(test->Until("read"));
         EXPECT_EQ(first->Finish(), "");
         auto next = run(a, false);
         ASSERT_TRUE(next->Until("held"));
         named(test->Finish(), next->Pid());
         EXPECT_EQ(next->Finish(), "");
       }},
      {"a test holds the lock of the owner's killed run",
       [&](const Start &run) {
         run(a, true)->Finish();
         auto test = run(b, false);
         ASSERT_TRUE(test->Until("shared"));
         auto owner = run(a, false);
         ASSERT_TRUE(owner->Until("busy"));
         const std::string why = test->Finish();
         EXPECT_NE(why.find(" IS HELD BY NO RUN (A RUN THAT ENDED LEFT IT)"), std::string::npos) << why;
         EXPECT_EQ(owner->Finish(), "");
       }},
      {"the lock gone between the refused open and the look",
       [&](const Start &run) {
         auto first = run(a, false);
         ASSERT_TRUE(first->Until("held"));
         auto second = run(b, false);
         ASSERT_TRUE(second->Until("denied"));
         EXPECT_EQ(first->Finish(), "");
         EXPECT_EQ(second->Finish(), "");
       }},
      {"a lock whose run has not written its id yet",
       [&](const Start &run) {
         auto first = run(a, false);
         ASSERT_TRUE(first->Until("locked"));
         auto test = run(b, false);
         ASSERT_TRUE(test->Until("busy"));
         ASSERT_TRUE(first->Until("held"));
         named(test->Finish(), first->Pid());
         EXPECT_EQ(first->Finish(), "");
       }},
  };
  for (bool sticky : {false, true}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(sticky ? "sticky folder: " : "group folder: ") + c.name);
      TempDir dir;
      ConsoleSetProgram("ctest");
      const std::string folder = GroupFolder(sticky);
      c.steps([&](uid_t user, bool killed) {
        return std::make_unique<SteppedRun>([user, folder] { BecomeUser(user, 022, folder); }, TakeSetLock(killed));
      });
      EXPECT_FALSE(fs::exists(folder + "/.set.lock"));
    }
  }
}

// A lock name that is no lock file of one link (another member's hard link
// of a file of theirs, or a symbolic link) is not used: refused by name,
// nothing written into the file. The step is its removal; in a sticky
// folder, where this user may not remove another's file, the user who may
// is named. The step told works. Run as root only (it takes two user ids).
TEST(ConsoleJournal, ALockNameThatIsNoLockFileIsRefusedWithTheStepThatWorks) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as two users";
  const uid_t a = kUserA, b = kUserB;
  const std::string A = console_journal::UserName(a);
  const std::string sticky_step =
      "; THE FOLDER [.] LETS ONLY THE OWNER OF A FILE RENAME OR REMOVE IT (ITS STICKY BIT), AND [./.set.lock] "
      "BELONGS TO " + A + ": LET THE USER " + A + " REMOVE IT OR CHOOSE ANOTHER OUTPUT NAME";
  struct Case {
    const char *name;
    bool sticky, symbolic;
    int mode;  // of the first member's file the name leads to
    std::string why;
  } cases[] = {
      {"a hard link of a file the group may write, group folder", false, false, 0664,
       "THE LOCK FILE [./.set.lock] HAS 2 HARD LINKS - NOT USED; REMOVE IT"},
      {"a hard link of a file the group may write, sticky folder", true, false, 0664,
       "THE LOCK FILE [./.set.lock] HAS 2 HARD LINKS - NOT USED" + sticky_step},
      {"a hard link of a read-only file, sticky folder", true, false, 0644,
       "THE LOCK FILE [./.set.lock] HAS 2 HARD LINKS - NOT USED" + sticky_step},
      {"a symbolic link, sticky folder", true, true, 0664,
       "THE LOCK FILE [./.set.lock] IS A SYMBOLIC LINK - NOT FOLLOWED" + sticky_step},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ConsoleSetProgram("ctest");
    const std::string folder = GroupFolder(c.sticky);
    const bool symbolic = c.symbolic;
    const int mode = c.mode;
    KilledInChild("", [&] {
      BecomeUser(a, 022, folder);
      TestFiles::WriteText("notes", "the first member's notes\n");
      chmod("notes", mode);
      if (symbolic ? symlink("notes", ".set.lock") != 0 : link("notes", ".set.lock") != 0) _exit(1);
    });
    const auto before = FolderSnapshot(folder);
    KilledInChild("", [&] {
      BecomeUser(b, 022, folder);
      TakeAndTell();
    });
    EXPECT_EQ(TestFiles::ReadText("why.txt"), c.why);
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(folder)), "");
    // The step: the name removed by the user named, the lock is taken.
    KilledInChild("", [&] {
      BecomeUser(c.sticky ? a : b, 022, folder);
      if (unlink(".set.lock") != 0) _exit(1);
    });
    KilledInChild("", [&] {
      BecomeUser(b, 022, folder);
      TakeAndTell();
    });
    EXPECT_EQ(TestFiles::ReadText("why.txt"), "");
    EXPECT_EQ(TestFiles::ReadText(folder + "/notes"), "the first member's notes\n");
  }
}
