// The lock of a console program's outputs, as each of the four programs
// meets it on its bundled example: a lock name that another file's second
// hard link holds (a name the program did not make) is not used: the run
// is refused with exit code 4 before anything is computed, the step told,
// and the other file keeps its contents; removed, the run goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/console_program.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ConsoleLockOfEveryProgram, ALockNameThatIsAHardLinkOfAnotherFileIsNotUsed) {
  struct Case {
    const char *program, *example;
    std::vector<std::string> files, args;
    const char *lock;
  } cases[] = {
      {QOR_EXE, "qor", {"Example.in", "Example.asn"}, {"Example.in"}, ".ExampleOut.lock"},
      {KALTOR_EXE, "kaltor", {"kaltor.in", "kaltor.asn"}, {"kaltor.in"}, ".KALTOR.lock"},
      {KIV_EXE, "kiv", {"kiv.in", "ch3f.zmt"}, {"kiv.in"}, ".kiv.lock"},
      {NEMBO_EXE, "nembo", {"FG.in"}, {"FG.in", "R"}, ".Dimer.lock"},
  };
  const std::string stand_in = fs::path(WQ95_STANDIN).parent_path().string();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.example);
    TempDir dir;
    for (const std::string &f : c.files) fs::copy_file(fs::path(VEXA_EXAMPLES) / c.example / f, dir.Path() / f);
    TestFiles::WriteText("notes", "the user's notes\n");
    fs::create_hard_link("notes", c.lock);
    const auto before = FolderSnapshot(dir.Path());
    auto run = [&] {
      return RunProgram(c.program, c.args, dir.Path(), 120, "/dev/null",
                        {"PATH=" + stand_in + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")});
    };
    ProgramRun r = run();
    EXPECT_EQ(r.code, 4) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("/" + std::string(c.lock) + "] HAS 2 HARD LINKS - NOT USED; REMOVE IT"),
              std::string::npos)
        << r.out << r.err;
    EXPECT_EQ(SnapshotDiff(before, FolderSnapshot(dir.Path())), "");
    // The step told: the name removed, the run goes and leaves no lock.
    fs::remove(c.lock);
    r = run();
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(TestFiles::ReadText("notes"), "the user's notes\n");
    EXPECT_FALSE(fs::exists(c.lock));
  }
}

}  // namespace
