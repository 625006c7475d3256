// The commit journal of an output set and its recovery, decided from the
// files' contents: a commit killed at a point of it, in its folder, in a copy
// of the folder and in a folder deleted and restored file by file, with a
// temporary lost or cut, and the recovery killed at every point, ends with
// the whole old or the whole new set; a file that holds neither its old nor
// its new contents changes nothing and is named; a run of another set in a
// folder that the set's links lead to leaves the set's temporaries; a journal
// that this program did not write for this set (another program's, one of
// the earlier forms, one not sealed with the set's key, a damaged one) is not
// obeyed and its message says whose it is and what the folder holds.
#include "vexa/core/console_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// The set "set" of `folder` with its key (made as by a run that writes).
console_journal::Set KeyedSet(const std::string &folder) {
  {
    ConsoleLock lock;
    std::string why;
    EXPECT_TRUE(lock.Take(folder, "set", &why)) << why;
    EXPECT_TRUE(lock.MakeKey(&why)) << why;
  }
  console_journal::Set set;
  set.dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  set.folder = folder;
  set.base = "set";
  std::string why;
  EXPECT_TRUE(console_journal::LoadKey(&set, false, &why)) << why;
  close(set.dir);
  set.dir = -1;
  return set;
}

// A journal of form 3 with `steps`, written by `program` and sealed with `key`.
std::string Sealed(const std::string &key, const std::string &program, const std::string &steps) {
  const std::string body = "VEXA COMMIT JOURNAL 3\nPROGRAM " + program + "\nSET set\nPID 1\n" + steps;
  return body + "SEAL " + console_journal::Seal(key, body) + "\n";
}

// The contents word of the journal for a file.
std::string ContentsOf(const std::string &path) { return console_journal::ContentId(AT_FDCWD, path); }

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
      SCOPED_TRACE(how + ", commit killed before point " + std::to_string(c.point) + ", lost [" + c.lose +
                   "], recovery killed before point " + std::to_string(j));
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
// journal and every temporary, and names the files.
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
// it (a sibling folder "outside" stands for the rest of the disk). Journals
// of the earlier forms are never obeyed (no seal tells who wrote them): a
// well-formed one that names a file of the set is refused with what the
// files hold, one naming `../x` as such. A damaged journal names which files
// hold new contents and which old, and where the others are; every
// temporary is kept, also from the removal of stale temporaries.
TEST(ConsoleJournal, AJournalNotWrittenForTheSetIsNotObeyed) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  const std::string root = fs::current_path().string();
  const std::string dead = std::to_string(DeadPid());
  fs::create_directory("out");
  const console_journal::Set set = KeyedSet("out");
  const std::string tmp = ".ctest-" + dead + "-" + set.id + "-aBcDeF.tmp";
  const std::string kept = ".ctest-" + dead + "-" + set.id + "-kEpTaS.tmp";
  const std::string earlier_tmp = ".ctest-" + dead + "-aBcDeF.tmp";
  const std::string other_key(32, 'k');
  const std::string key_text = TestFiles::ReadText("out/.set.key");
  auto step = [&](const std::string &line) { return "STEP " + line + "\n"; };
  struct Case {
    const char *name;
    std::function<std::string()> journal;  // its text ("" for none: a link to a file outside)
    std::string why;                       // a part of the refusal
    std::function<void()> also = [] {};
  } cases[] = {
      {"parent_folder",
       [&] { return Sealed(set.key, "ctest", step("R-- ../outside/x a.out - - " + ContentsOf("outside/x") + " -")); },
       "NAMES [../outside/x], NO FILE OF THE OUTPUTS [out/set*] IN ITS FOLDER - NOTHING CHANGED"},
      {"path_from_the_root",
       [&] {
         return Sealed(set.key, "ctest",
                       step("Rt- " + tmp + " " + root + "/outside/x - - " + ContentsOf("out/" + tmp) + " -"));
       },
       "NAMES [" + root + "/outside/x]"},
      {"no_file_of_the_set",
       [&] {
         return Sealed(set.key, "ctest", step("R-x notes.txt " + tmp + " - - " + ContentsOf("out/notes.txt") + " -"));
       },
       "NAMES [notes.txt]"},
      {"link_leading_elsewhere",
       [&] {
         return Sealed(set.key, "ctest", step("Rt- " + tmp + " shadow - b.out " + ContentsOf("out/" + tmp) + " -"));
       },
       "THE LINK [out/b.out] LEADS TO [out/../outside/passwd], NOT TO [shadow] - NOTHING CHANGED"},
      {"sealed_with_another_key",
       [&] {
         return Sealed(other_key, "ctest",
                       step("Rt- " + tmp + " c.out - - " + ContentsOf("out/" + tmp) + " " + ContentsOf("out/c.out")));
       },
       "IS NOT SEALED WITH THE KEY [out/.set.key] OF THE OUTPUTS [out/set*]: NO RUN FOR THESE OUTPUTS WROTE IT AS IT "
       "STANDS (IT WAS CHANGED, OR WRITTEN FOR OTHER OUTPUTS OR BY ANOTHER PROGRAM) - NOTHING CHANGED; OLD: "
       "[out/c.out] "
       "(ITS NEW CONTENTS WAIT IN [out/" +
           tmp + "])"},
      {"key_missing",
       [&] {
         return Sealed(set.key, "ctest",
                       step("Rt- " + tmp + " c.out - - " + ContentsOf("out/" + tmp) + " " + ContentsOf("out/c.out")));
       },
       "CANNOT BE CHECKED: THE KEY [out/.set.key] IS MISSING - NOTHING CHANGED", [] { fs::remove("out/.set.key"); }},
      {"key_open_to_others",
       [&] {
         return Sealed(set.key, "ctest",
                       step("Rt- " + tmp + " c.out - - " + ContentsOf("out/" + tmp) + " " + ContentsOf("out/c.out")));
       },
       "CANNOT BE CHECKED: THE KEY [out/.set.key] MAY BE READ OR WRITTEN BY OTHER USERS - NOTHING CHANGED",
       [] { fs::permissions("out/.set.key", fs::perms::group_read | fs::perms::others_read, fs::perm_options::add); }},
      {"earlier_form_well_formed",
       [&] {
         // As an earlier version wrote it, checksum and all: obeyed, its
         // roll-back would have removed a.out while saying it put it back.
         const std::string body =
             "VEXA COMMIT JOURNAL 2\nPID 1\nFOLDER 1 1\nSTEP Rt- 1 5 " + earlier_tmp + " a.out - -\n";
         uint64_t h = 1469598103934665603ull;
         for (unsigned char ch : body) h = (h ^ ch) * 1099511628211ull;
         char hex[20];
         snprintf(hex, sizeof hex, "%016llx", (unsigned long long)h);
         return body + "END " + hex + "\n";
       },
       "THE COMMIT JOURNAL [out/.set.journal] IS OF THE EARLIER FORM 2, WHICH CARRIES NO SEAL OF THE OUTPUTS "
       "[out/set*] "
       "AND NO CHECK OF THE FILES' CONTENTS: IT IS NOT OBEYED - NOTHING CHANGED; REMOVING IT LEAVES THE FILES AS THEY "
       "ARE "
       "NOW; ITS TEMPORARY GONE (RENAMED OVER IT, OR LOST): [out/a.out]; THE TEMPORARIES ARE KEPT:"},
      {"earlier_form_parent_folder",
       [&] { return "VEXA COMMIT JOURNAL 1\nPID 1\nSTEP R-- 1 3 ../outside/x " + root + "/out/a.out -\nEND\n"; },
       "IS OF THE EARLIER FORM 1, WHICH CARRIES NO SEAL OF THE OUTPUTS [out/set*] AND NO CHECK OF THE FILES' CONTENTS: "
       "IT "
       "IS NOT OBEYED - NOTHING CHANGED; IT NAMES [../outside/x], NO FILE OF THE OUTPUTS [out/set*] IN ITS FOLDER, "
       "WHICH "
       "NO RUN OF ctest NAMES: NO RUN OF IT WROTE THE JOURNAL, AND REMOVING IT CHANGES NO OTHER FILE"},
      {"earlier_form_outside",
       [&] {
         return "VEXA COMMIT JOURNAL 1\nPID 1\nSTEP Rt- 1 3 " + root + "/outside/" + earlier_tmp + " " + root +
                "/outside/a.out -\nEND\n";
       },
       "IT NAMES [" + root + "/outside/" + earlier_tmp +
           "] IN ANOTHER FOLDER, AS AN EARLIER VERSION NAMED THE FILES OF A "
           "FOLDER THAT WAS MOVED OR COPIED SINCE"},
      {"garbage", [] { return std::string("\x01\x02 not a journal\n"); },
       "IS DAMAGED (IT IS NO COMMIT JOURNAL OF A KNOWN FORM) - NOTHING CHANGED; NO STEP OF IT CAN BE READ; THE "
       "TEMPORARIES ARE KEPT: [out/"},
      {"end_cut",
       [&] {
         std::string t = Sealed(
             set.key, "ctest",
             step("Rt- " + tmp + " c.out " + kept + " - " + ContentsOf("out/" + tmp) + " " + ContentsOf("out/c.out")) +
                 step("Rt- .ctest-" + dead + "-" + set.id + "-gOnEaa.tmp a.out " + kept + " - " +
                      ContentsOf("out/a.out") + " " + ContentsOf("out/" + kept)));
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
    fs::remove("out/.set.key");
    TestFiles::WriteText("out/.set.key", key_text);
    fs::permissions("out/.set.key", fs::perms::owner_read | fs::perms::owner_write);
    TestFiles::WriteText("outside/x", "outside");
    TestFiles::WriteText("outside/passwd", "root:x:0:0");
    TestFiles::WriteText("outside/" + earlier_tmp, "new a");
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
    c.also();
    auto before = FolderSnapshot(fs::current_path());
    ConsoleLock lock;
    std::string why;
    EXPECT_FALSE(lock.Take("out", "set", &why, {"a.out", "b.out", "c.out"}));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    // Nor does a run of another set in the folder remove a temporary while
    // a journal there cannot be read.
    if (why.find("IS DAMAGED") != std::string::npos || why.find("IS A SYMBOLIC LINK") != std::string::npos) {
      ConsoleRemoveStale("out", false);
      EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    }
  }
}

// A journal of the earlier form in the folder it was written in is refused
// by name with what the folder holds; once the user has put the files right
// and removed it, the next run takes the set.
TEST(ConsoleJournal, AJournalOfTheEarlierFormIsRefusedByNameWithWhatTheFolderHolds) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  const std::string here = fs::current_path().string(), tmp = ".ctest-" + std::to_string(DeadPid()) + "-aBcDeF.tmp";
  TestFiles::WriteText("a.out", "old a");
  TestFiles::WriteText(tmp, "new a");
  TestFiles::WriteText(".set.journal", "VEXA COMMIT JOURNAL 1\nPID 1\nSTEP Rt- 1 5 " + here + "/" + tmp + " " + here +
                                           "/a.out -\nEND\n");
  auto before = FolderSnapshot(fs::current_path());
  std::string why;
  EXPECT_FALSE(TakeSet("", &why));
  EXPECT_EQ(why,
            "THE COMMIT JOURNAL [.set.journal] IS OF THE EARLIER FORM 1, WHICH CARRIES NO SEAL OF THE OUTPUTS "
            "[set*] AND NO CHECK OF THE FILES' CONTENTS: IT IS NOT OBEYED - NOTHING CHANGED; REMOVING IT LEAVES THE "
            "FILES AS THEY ARE NOW; OLD: [a.out] (ITS NEW CONTENTS WAIT IN [" +
                tmp +
                "]); THE TEMPORARIES ARE "
                "KEPT: [" +
                tmp + "]; PUT THEM RIGHT BY HAND, THEN REMOVE [.set.journal]");
  EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
  fs::remove(".set.journal");
  ASSERT_TRUE(TakeSet("", &why)) << why;
  // Its temporary tells no set: only the user removes it.
  EXPECT_TRUE(fs::exists(tmp));
}
