// The commit journal of an output set and its recovery, decided from the
// files' contents: a commit killed at a point of it, in its folder, in a copy
// of the folder and in a folder deleted and restored file by file, with a
// temporary lost or cut, and the recovery killed at every point, ends with
// the whole old or the whole new set; so does a commit that a build before
// this one left (its journal of form 2 or 3, with or without the key file of
// its set); a file that holds neither its old nor its new contents changes
// nothing and is named; a run of another set in a folder that the set's
// links lead to leaves the set's temporaries; a journal that this program did
// not write for this set (another program's, one naming other files, a
// damaged one) is not obeyed and its message says whose it is, what the
// folder holds and what to do; another user of a group folder finishes the
// set, unless the folder's sticky bit keeps it to its owner, who is named.
#include "vexa/core/console_journal.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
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

// A journal of form 3 (the build before this one), sealed with `key`.
std::string Sealed(const std::string &key, const std::string &program, const std::string &steps,
                   long pid = DeadPid()) {
  const std::string body =
      "VEXA COMMIT JOURNAL 3\nPROGRAM " + program + "\nSET set\nPID " + std::to_string(pid) + "\n" + steps;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), (int)key.size(), (const unsigned char *)body.data(), body.size(), md, &len);
  return body + "SEAL " + Hex(md, len) + "\n";
}

// The key file of a set as the build before made it, and the id its set's
// temporaries carried.
std::string KeyFileText(const std::string &key) {
  return "VEXA SET KEY 1\n" + Hex((const unsigned char *)key.data(), (unsigned)key.size()) + "\n";
}
std::string KeyedId(const std::string &key) { return Sha256Hex("VEXA SET ID\n" + key).substr(0, 12); }

// The contents word of the journal for a file.
std::string ContentsOf(const std::string &path) { return console_journal::ContentId(AT_FDCWD, path); }

// FourFiles' commit as a build before this one wrote it in the current
// folder, killed before its step k (1 to 4; 5: after every step, before the
// journal went): the temporaries of a dead process of the form of that
// build, the files kept aside, the journal of form 2 (each step's source by
// its inode and size, the folder by its device and inode, an FNV-1a
// checksum) or of form 3 (the contents each step meets, sealed with `key`),
// and the steps before k carried out.
void EarlierCommitKilledBefore(int form, int k, const std::string &key) {
  const std::string dead = std::to_string(DeadPid());
  const std::string mid = form == 2 ? "-" : "-" + KeyedId(key) + "-";
  auto temp = [&](const char *six) { return ".ctest-" + dead + mid + six + ".tmp"; };
  const std::string ta = temp("aaaaaa"), tb = temp("bbbbbb"), tc = temp("cccccc"), ka = temp("kaaaaa"),
                    kc = temp("kccccc"), td = temp("dddddd");
  TestFiles::WriteText(ta, "new a");
  TestFiles::WriteText(tb, "new b");
  TestFiles::WriteText(tc, std::string(FourFiles::kNewC, 'c'));
  fs::create_hard_link("a.out", ka);
  fs::copy_file("c.out", kc);
  struct Line {
    const char *flags;
    std::string src, dst, old;
  } steps[] = {{"Rt-", ta, "a.out", ka}, {"Rt-", tb, "b.out", ""}, {"Ct-", tc, "c.out", kc}, {"R-x", "d.old", td, ""}};
  std::string text;
  if (form == 2) {
    struct stat here;
    stat(".", &here);
    text = "VEXA COMMIT JOURNAL 2\nPID " + dead + "\nFOLDER " + std::to_string((unsigned long long)here.st_dev) + " " +
           std::to_string((unsigned long long)here.st_ino) + "\n";
    for (const Line &l : steps) {
      struct stat st;
      lstat(l.src.c_str(), &st);
      text += std::string("STEP ") + l.flags + " " + std::to_string((unsigned long long)st.st_ino) + " " +
              std::to_string((long long)st.st_size) + " " + l.src + " " + l.dst + " " + (l.old.empty() ? "-" : l.old) +
              " -\n";
    }
    uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
    char hex[20];
    snprintf(hex, sizeof hex, "%016llx", (unsigned long long)h);
    text += "END " + std::string(hex) + "\n";
  } else {
    std::string lines;
    for (const Line &l : steps)
      lines += std::string("STEP ") + l.flags + " " + l.src + " " + l.dst + " " + (l.old.empty() ? "-" : l.old) +
               " - " + ContentsOf(l.src) + " " + (l.flags[2] == 'x' ? "-" : ContentsOf(l.dst)) + "\n";
    text = Sealed(key, "ctest", lines);
  }
  TestFiles::WriteText(".set.journal", text);
  for (int i = 0; i + 1 < k; i++) {
    if (steps[i].flags[0] == 'C')
      TestFiles::WriteText(steps[i].dst, TestFiles::ReadText(steps[i].src));
    else
      fs::rename(steps[i].src, steps[i].dst);
  }
}

}  // namespace

// A commit killed before a step, its folder then left, copied or deleted and
// restored, a temporary lost or cut, and the recovery killed at every point
// of it: one more run finds the whole old set or the whole new one, decided
// from the contents. a.out's old and new contents have the same size, so a
// lost temporary of a.out cannot pass for a step done; with c.out's
// temporary lost or cut, the steps of a.out and b.out are undone, also when
// an undo was cut by the kill before. The same for the commits that the
// builds before this one left: form 2, whose steps the inodes decide in the
// folder it was written in and the sizes and the files kept aside in a copy,
// and form 3 with its key file, without it, or with one that anybody may read
// (their recovery killed at its first points: it goes on as today's).
TEST(ConsoleJournal, ACrashedSetComesBackWholeInItsFolderACopyOrARestoredOne) {
  struct Case {
    const char *how;   // where the next run finds the folder (Relocate)
    int point;         // the commit killed before this point
    const char *lose;  // the temporary lost ("a", "c"), cut ("c-cut") or none ("")
    const char *want;
    int form = 4;            // the journal's form: 4 this build's commit, 2 or 3 one of the builds before
    const char *key = "";    // form 3: its key file "private", "open" to others, "none"
  } cases[] = {
      {"in place", 1, "a", "old"}, {"in place", 3, "c-cut", "old"}, {"copied", 1, "a", "old"},
      {"copied", 3, "c", "old"},   {"copied", 3, "c-cut", "old"},   {"copied", 4, "", "new"},
      {"restored", 1, "a", "old"}, {"restored", 1, "", "new"},      {"restored", 3, "c", "old"},
      {"restored", 4, "", "new"},
      {"in place", 3, "", "new", 2},  {"in place", 1, "a", "old", 2},          {"copied", 1, "a", "old", 2},
      {"copied", 3, "c", "old", 2},   {"restored", 4, "", "new", 2},           {"in place", 3, "", "new", 3, "private"},
      {"copied", 1, "a", "old", 3, "open"}, {"restored", 4, "", "new", 3, "none"},
  };
  const std::string key(32, 'K');
  for (const Case &c : cases) {
    const std::string how = c.how;
    int points = 0;
    for (int j = 1;; j++) {
      SCOPED_TRACE(how + ", form " + std::to_string(c.form) + c.key + ", commit killed before point " +
                   std::to_string(c.point) + ", lost [" + c.lose + "], recovery killed before point " +
                   std::to_string(j));
      TempDir dir;
      ConsoleSetProgram("ctest");
      fs::create_directory("set");
      fs::current_path("set");
      FourFiles::WriteOld();
      if (c.form == 4) {
        ASSERT_TRUE(CommitKilledAt(std::to_string(c.point)));
      } else {
        EarlierCommitKilledBefore(c.form, c.point, key);
        if (std::string(c.key) != "none") TestFiles::WriteText(".set.key", KeyFileText(key));
        if (std::string(c.key) == "private") fs::permissions(".set.key", fs::perms::owner_read | fs::perms::owner_write);
      }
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
      // (A journal of the builds before: its recovery killed at its first
      // points only, after which it is one of today's form.)
      const bool kill = c.form == 4 || j <= 2;
      const bool killed = KilledInChild(kill ? std::to_string(j) : "", [&] {
        std::string why;
        ConsoleLock lock;
        if (!lock.Take(where, "set", &why, FourFiles::Names())) _exit(10);
      });
      std::string why, note;
      ASSERT_TRUE(TakeSet(where, &why, &note)) << why;
      fs::current_path(where);
      EXPECT_EQ(FourFiles::State(how != "restored"), c.want);
      ExpectNothingLeft();
      EXPECT_FALSE(fs::exists(".set.key"));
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
// a file of the folder outside the set) is refused as no run's; one of form
// 3 whose key file is there but does not prove its seal as changed; a
// damaged one names which files hold new contents and which old, and where
// the others are. Each says what to do, and every temporary is kept, also
// from the removal of stale temporaries.
TEST(ConsoleJournal, AJournalNotWrittenForTheSetIsNotObeyed) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  const std::string root = fs::current_path().string();
  const std::string dead = std::to_string(DeadPid());
  fs::create_directory("out");
  const std::string key(32, 'k'), other_key(32, 'o');
  const std::string tmp = ".ctest-" + dead + ".set-aBcDeF.tmp";
  const std::string kept = ".ctest-" + dead + ".set-kEpTaS.tmp";
  const std::string keyed_tmp = ".ctest-" + dead + "-" + KeyedId(key) + "-aBcDeF.tmp";
  const std::string keyed_kept = ".ctest-" + dead + "-" + KeyedId(key) + "-kEpTaS.tmp";
  const std::string earlier_tmp = ".ctest-" + dead + "-aBcDeF.tmp";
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
      {"sealed_with_another_key",
       [&] {
         return Sealed(other_key, "ctest",
                       step("Rt- " + keyed_tmp + " c.out - - " + ContentsOf("out/" + keyed_tmp) + " " +
                            ContentsOf("out/c.out")));
       },
       "IS NOT SEALED WITH THE KEY [out/.set.key] OF THE OUTPUTS [out/set*]: NO RUN FOR THESE OUTPUTS WROTE IT AS IT "
       "STANDS (IT WAS CHANGED, OR WRITTEN FOR OTHER OUTPUTS OR BY ANOTHER PROGRAM) - NOTHING CHANGED; OLD: "
       "[out/c.out] (ITS NEW CONTENTS WAIT IN [out/" +
           keyed_tmp + "])"},
      {"earlier_form_parent_folder",
       [&] { return "VEXA COMMIT JOURNAL 1\nPID " + dead + "\nSTEP R-- 1 3 ../outside/x " + root + "/out/a.out -\nEND\n"; },
       "THE COMMIT JOURNAL [out/.set.journal] (OF THE EARLIER FORM 1) NAMES [../outside/x], NO FILE OF THE OUTPUTS "
       "[out/set*] IN ITS FOLDER" + no_run},
      {"earlier_form_outside",
       [&] {
         return "VEXA COMMIT JOURNAL 1\nPID " + dead + "\nSTEP Rt- 1 3 " + root + "/outside/" + earlier_tmp + " " +
                root + "/outside/a.out -\nEND\n";
       },
       "(OF THE EARLIER FORM 1) NAMES [" + root + "/outside/" + earlier_tmp +
           "] IN ANOTHER FOLDER, AS AN EARLIER VERSION NAMED THE FILES OF A FOLDER THAT WAS MOVED OR COPIED SINCE - "
           "NOTHING CHANGED"},
      {"garbage", [] { return std::string("\x01\x02 not a journal\n"); },
       "IS DAMAGED (IT IS NO COMMIT JOURNAL OF A KNOWN FORM) - NOTHING CHANGED; NO STEP OF IT CAN BE READ; THE "
       "TEMPORARIES ARE KEPT: [out/"},
      {"end_cut",
       [&] {
         std::string t = Sealed(
             key, "ctest",
             step("Rt- " + keyed_tmp + " c.out " + keyed_kept + " - " + ContentsOf("out/" + keyed_tmp) + " " +
                  ContentsOf("out/c.out")) +
                 step("Rt- .ctest-" + dead + "-" + KeyedId(key) + "-gOnEaa.tmp a.out " + keyed_kept + " - " +
                      ContentsOf("out/a.out") + " " + ContentsOf("out/" + keyed_kept)));
         return t.substr(0, t.size() - 10);
       },
       "IS DAMAGED (ITS LAST LINE IS CUT) - NOTHING CHANGED; NEW: [out/a.out] (ITS OLD CONTENTS KEPT AS [out/" +
           keyed_kept + "]); OLD: [out/c.out] (ITS NEW CONTENTS WAIT IN [out/" + keyed_tmp + "])"},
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
    TestFiles::WriteText("out/.set.key", KeyFileText(key));
    TestFiles::WriteText("outside/x", "outside");
    TestFiles::WriteText("outside/passwd", "root:x:0:0");
    TestFiles::WriteText("outside/" + earlier_tmp, "new a");
    TestFiles::WriteText("out/a.out", "new a");
    TestFiles::WriteText("out/c.out", "old c");
    TestFiles::WriteText("out/notes.txt", "notes");
    for (const std::string &t : {tmp, keyed_tmp}) TestFiles::WriteText("out/" + t, "new c");
    for (const std::string &t : {kept, keyed_kept}) TestFiles::WriteText("out/" + t, "old a");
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
    if (why.find("IS DAMAGED") != std::string::npos || why.find("IS A SYMBOLIC LINK") != std::string::npos) {
      ConsoleRemoveStale("out", false);
      EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
    }
  }
}

// A journal of the earlier form 2 whose files do not tell how far its run
// came (in a copy of the folder, where inodes tell nothing, a.out's
// temporary is gone, so is the file it kept of a.out, and a.out holds
// contents of the new size): refused by name with what the folder holds and
// what to do; once the user has put the files right and removed it, the
// next run takes the set, and removes the temporaries of that form, which
// the journal no longer ties to another set.
TEST(ConsoleJournal, AnEarlierJournalThatItsFilesDoNotDecideIsRefusedByName) {
  TempDir dir;
  ConsoleSetProgram("ctest");
  fs::create_directory("set");
  fs::current_path("set");
  FourFiles::WriteOld();
  EarlierCommitKilledBefore(2, 1, "");
  fs::current_path("..");
  const std::string where = Relocate("copied");
  for (const std::string &n : TemporariesHolding(where, "new a")) fs::remove(n);
  for (const std::string &n : TemporariesHolding(where, "old a")) fs::remove(n);
  TestFiles::WriteText(where + "/a.out", "odd a");
  auto before = FolderSnapshot(fs::current_path());
  std::string why;
  EXPECT_FALSE(TakeSet(where, &why));
  EXPECT_NE(why.find("THE COMMIT JOURNAL [there/.set.journal] (OF THE EARLIER FORM 2) AND THE FILES IT NAMES DO NOT "
                     "TELL HOW FAR ITS RUN CAME: THE NEW CONTENTS OF [there/a.out] ARE NOT IN ITS TEMPORARY AND ITS "
                     "OLD ONES NOT IN ITS PLACE OR IN [there/.ctest-"),
            std::string::npos)
      << why;
  EXPECT_NE(why.find("; THE TEMPORARIES ARE KEPT: [there/.ctest-"), std::string::npos) << why;
  EXPECT_NE(why.find("; PUT THE FILES RIGHT BY HAND, THEN REMOVE [there/.set.journal]"), std::string::npos) << why;
  EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(fs::current_path())), "");
  fs::remove(where + "/.set.journal");
  ASSERT_TRUE(TakeSet(where, &why)) << why;
  EXPECT_TRUE(NamesStartingWith(where, ".ctest-").empty());
}

// A group folder (setgid, umask 002) where two users of the group run one
// set: the commit of the first is killed in the middle, and the second
// user's next run finishes it. With the folder's sticky bit the second user
// may not rename the first one's files: refused, nothing changed, the first
// user named with what finishes it, and the first user's run does. Run as
// root only (it takes two user ids).
TEST(ConsoleJournal, AnotherUserOfAGroupFolderFinishesTheSet) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as two users";
  const uid_t a = 61001, b = 61002;
  const gid_t group = 61000;
  for (bool sticky : {false, true}) {
    SCOPED_TRACE(sticky ? "sticky" : "plain group folder");
    TempDir dir;
    ConsoleSetProgram("ctest");
    fs::create_directory("shared");
    ASSERT_EQ(chown("shared", 0, group), 0);
    ASSERT_EQ(chmod("shared", sticky ? 03775 : 02775), 0);
    const std::string folder = (fs::current_path() / "shared").string();
    // Runs `body` in the folder as `user` of the group.
    auto as = [&](uid_t user, const std::string &point, const std::function<void()> &body) {
      return KilledInChild(point, [&] {
        if (setgroups(1, &group) != 0 || setgid(group) != 0 || setuid(user) != 0) _exit(20);
        umask(002);
        if (chdir(folder.c_str()) != 0) _exit(21);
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
      as(user, "", [] {
        std::string why;
        bool ok;
        {
          ConsoleLock lock;
          ok = lock.Take("", "set", &why, FourFiles::Names());
        }
        FILE *fp = fopen("../why.txt", "w");
        if (fp) fputs(ok ? "" : why.c_str(), fp), fclose(fp);
        _exit(ok ? 0 : 1);
      });
      return TestFiles::ReadText("why.txt");
    };
    ASSERT_EQ(chmod(".", 0777), 0);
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
