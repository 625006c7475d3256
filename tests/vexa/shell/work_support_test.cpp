// The command line split of start-up, the back-end path file, and the
// working folder kept current around file dialogs.
#include "vexa/records/fg.h"
#include "vexa/records/ga.h"
#include "vexa/records/quad.h"
#include "vexa/shell/backend_paths.h"
#include "vexa/shell/start_up.h"
#include "vexa/shell/work_dialogs.h"
#include "vexa/shell/working_file.h"
#include "support/input_spoil.h"
#include "workset_fixture.h"

namespace {

struct CmdCase {
  const char *name;
  const wchar_t *cmd;
  const wchar_t *exe, *dir, *file;
};

class CommandLine : public WorksetTest, public ::testing::WithParamInterface<CmdCase> {};

TEST_P(CommandLine, SplitsIntoProgramFolderAndFile) {
  const CmdCase &k = GetParam();
  ASSERT_TRUE(VexaCommandLineSplit(k.cmd));
  EXPECT_STREQ(Win.Exec_Path, k.exe);
  std::wstring dir = k.dir;
  if (dir.rfind(L"CWD", 0) == 0) dir = cwd_ + dir.substr(3);
  EXPECT_EQ(std::wstring(Dsp.Dir_Path), dir);
  EXPECT_STREQ(Dsp.Dir_WkFlnm, k.file);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLine,
    ::testing::Values(
        CmdCase{"four_quotes", L"\"C:\\prog\\vexa.exe\" \"D:\\data\\run1.VXW\"", L"C:\\prog\\vexa.exe", L"D:\\data",
                L"run1.VXW"},
        CmdCase{"two_quotes", L"\"C:\\prog\\vexa.exe\" D:\\data\\run1.VXW", L"C:\\prog\\vexa.exe", L"D:\\data",
                L"run1.VXW"},
        CmdCase{"program_only", L"\"C:\\prog\\vexa.exe\"", L"C:\\prog\\vexa.exe", L"C:\\prog", L""},
        CmdCase{"program_trailing_blank", L"\"C:\\prog\\vexa.exe\" ", L"C:\\prog\\vexa.exe", L"C:\\prog", L""},
        CmdCase{"unquoted_program", L"C:\\prog\\vexa.exe \"D:\\data\\run1.VXW\"", L"C:\\prog\\vexa.exe", L"D:\\data",
                L"run1.VXW"},
        CmdCase{"no_quotes", L"vexa.exe D:\\data\\run1.VXW", L"C:", L"C:", L""},
        CmdCase{"posix_absolute", L"\"/opt/vexa/bin/vexa\" \"/home/ana/scans/run1.VXW\"", L"/opt/vexa/bin/vexa",
                L"/home/ana/scans", L"run1.VXW"},
        CmdCase{"posix_relative", L"\"/opt/vexa/bin/vexa\" \"examples/working/Example.VXW\"", L"/opt/vexa/bin/vexa",
                L"CWD/examples/working", L"Example.VXW"},
        CmdCase{"bare_name", L"\"/opt/vexa/bin/vexa\" \"run1.VXW\"", L"/opt/vexa/bin/vexa", L"CWD", L"run1.VXW"}),
    [](const auto &info) { return std::string(info.param.name); });

// Parts of the command line longer than the members that hold them are
// refused, not cut: a Warning names the part and its limit, the fault is
// kept for the run's end and nothing changes. A folder of the longest length
// that fits, or a relative folder below a long current folder, is taken.
TEST_F(WorksetTest, OverlongCommandLinePartsAreRefusedWithTheirLimit) {
  struct Case {
    const char *what;
    std::wstring cmd;
    const wchar_t *part;
    size_t length, limit;
  };
  const std::wstring folder259 = L"/" + std::wstring(258, L'd');
  const std::wstring folder260 = L"/" + std::wstring(259, L'd');
  const std::wstring name200 = std::wstring(196, L'n') + L".VXW", name199 = std::wstring(195, L'n') + L".VXW";
  const std::wstring exe500 = L"/" + std::wstring(499, L'e');
  const Case cases[] = {
      {"folder of 260", L"\"/bin/vexa\" \"" + folder260 + L"/run.VXW\"", L"WORKING FOLDER", 260, 259},
      {"folder of 4000", L"\"/bin/vexa\" \"/" + std::wstring(3999, L'd') + L"/run.VXW\"", L"WORKING FOLDER", 4000, 259},
      {"name of 200", L"\"/bin/vexa\" \"/data/" + name200 + L"\"", L"WORKING FILE NAME", 200, 199},
      {"program of 500", L"\"" + exe500 + L"\" \"/data/run.VXW\"", L"PROGRAM PATH", 500, 499},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    boxes_->Clear();
    wcscpy(Dsp.Dir_Path, L"/earlier");
    wcscpy(Dsp.Dir_WkFlnm, L"earlier.VXW");
    EXPECT_FALSE(VexaCommandLineSplit(c.cmd.c_str()));
    EXPECT_STREQ(Dsp.Dir_Path, L"/earlier");
    EXPECT_STREQ(Dsp.Dir_WkFlnm, L"earlier.VXW");
    const std::wstring tail = L"] HAS [" + std::to_wstring(c.length) + L"] CHARACTERS, MORE THAN THE LIMIT OF [" +
                              std::to_wstring(c.limit) + L"]";
    ASSERT_EQ(boxes_->Boxes().size(), 1u);
    const std::wstring text = boxes_->Boxes()[0].text;
    EXPECT_EQ(text.rfind(L"VexaInitialize()\n\n" + std::wstring(c.part) + L" [", 0), 0u) << PlatformToUtf8(text);
    EXPECT_NE(text.find(tail + L"\n\nNO WORKING FILE READ"), std::wstring::npos) << PlatformToUtf8(text);
    ASSERT_FALSE(VexaStartUpFaults().empty());
    EXPECT_NE(VexaStartUpFaults().back().find(tail), std::wstring::npos);
  }
  boxes_->Clear();
  ASSERT_TRUE(VexaCommandLineSplit((L"\"/bin/vexa\" \"" + folder259 + L"/" + name199 + L"\"").c_str()));
  EXPECT_EQ(std::wstring(Dsp.Dir_Path), folder259);
  EXPECT_EQ(std::wstring(Dsp.Dir_WkFlnm), name199);
  EXPECT_TRUE(boxes_->Boxes().empty());
}

// The user's configuration folder is the scratch folder's "config" (and
// "home" the home folder); the environment comes back afterwards.
class BackEndPaths : public WorksetTest {
 protected:
  void SetUp() override {
    WorksetTest::SetUp();
    for (const char *name : {"XDG_CONFIG_HOME", "HOME"}) {
      const char *v = getenv(name);
      saved_.push_back({name, v != nullptr, v != nullptr ? v : ""});
    }
    std::filesystem::create_directories("prog");
    std::filesystem::create_directories("work");
    std::filesystem::create_directories("home");
    setenv("XDG_CONFIG_HOME", (dir_->Path() / "config").c_str(), 1);
    setenv("HOME", (dir_->Path() / "home").c_str(), 1);
    std::filesystem::current_path("work");
    swprintf(Win.Exec_Path, 500, L"%ls/prog/vexa", cwd_.c_str());
    Qor.Stark_Stat = 0;
  }
  void TearDown() override {
    for (const Saved &v : saved_) {
      if (v.set) setenv(v.name, v.value.c_str(), 1);
      else unsetenv(v.name);
    }
    WorksetTest::TearDown();
  }
  std::wstring Prog(const wchar_t *name) { return cwd_ + L"/prog/" + name; }
  std::string Defaults() {
    return PlatformToUtf8(Prog(L"qor") + L"\n" + Prog(L"hexo") + L"\n" + Prog(L"mutra") + L"\n" + Prog(L"nembo") +
                          L"\n");
  }
  struct Saved {
    const char *name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST_F(BackEndPaths, NoFileGivesDefaultsAndTheNextWriteCreatesItInTheUsersConfiguration) {
  ExeResourceFile(TRUE);
  EXPECT_EQ(std::wstring(Qor.Exe_Path), Prog(L"qor"));
  EXPECT_EQ(std::wstring(Quad.Exe_Path), Prog(L"hexo"));
  EXPECT_EQ(std::wstring(Ga[0].Exe_Path), Prog(L"mutra"));
  EXPECT_EQ(std::wstring(Fg.Exe_Path), Prog(L"nembo"));
  EXPECT_TRUE(StatusSeen(L"0:VEXA.DIR NOT FOUND - DEFAULT EXE PATH USED"));
  ExeResourceFile(FALSE);
  EXPECT_EQ(ReadText("../config/vexa/Vexa.dir"), Defaults());
  EXPECT_FALSE(std::filesystem::exists("../prog/Vexa.dir")) << "the program's folder is left alone";
  // Without XDG_CONFIG_HOME (or with a relative one) the folder is ~/.config/vexa.
  for (const char *xdg : {"", "relative/config"}) {
    if (xdg[0] == 0) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", xdg, 1);
    std::filesystem::remove_all("../home/.config");
    ExeResourceFile(FALSE);
    EXPECT_EQ(ReadText("../home/.config/vexa/Vexa.dir"), Defaults()) << xdg;
  }
  EXPECT_FALSE(std::filesystem::exists("relative"));
}

TEST_F(BackEndPaths, TheProgramsFolderIsReadOnlyWhileTheUserHasNoFile) {
  WriteText("../prog/Vexa.dir", "/old/qor\n/old/hexo\n/old/mutra\n/old/nembo\n");
  ExeResourceFile(TRUE);
  EXPECT_STREQ(Qor.Exe_Path, L"/old/qor");
  EXPECT_STREQ(Fg.Exe_Path, L"/old/nembo");
  // The next write makes the user's own file; from then on it is read.
  ExeResourceFile(FALSE);
  EXPECT_EQ(ReadText("../config/vexa/Vexa.dir"), "/old/qor\n/old/hexo\n/old/mutra\n/old/nembo\n");
  WriteText("../config/vexa/Vexa.dir", "/mine/qor\n/mine/hexo\n/mine/mutra\n/mine/nembo\n");
  ExeResourceFile(TRUE);
  EXPECT_STREQ(Qor.Exe_Path, L"/mine/qor");
  EXPECT_STREQ(Ga[0].Exe_Path, L"/mine/mutra");
  EXPECT_EQ(ReadText("../prog/Vexa.dir"), "/old/qor\n/old/hexo\n/old/mutra\n/old/nembo\n");
}

// A path file above the working folder that is no regular file (a FIFO
// would hold the start, a link to /dev/zero never end) is passed over like a
// missing one: the user's own file is read.
TEST_F(BackEndPaths, AFileAboveThatIsNoFileIsPassedOver) {
  std::filesystem::create_directories("../config/vexa");
  WriteText("../config/vexa/Vexa.dir", "/mine/qor\n/mine/hexo\n/mine/mutra\n/mine/nembo\n");
  for (SpecialFile kind : {SpecialFile::kFifo, SpecialFile::kFolder, SpecialFile::kDevice}) {
    std::filesystem::remove_all("../Vexa.dir");
    MakeSpecialFile(kind, "../Vexa.dir");
    wcscpy(Qor.Exe_Path, L"");
    ExeResourceFile(TRUE);
    EXPECT_STREQ(Qor.Exe_Path, L"/mine/qor");
  }
  std::filesystem::remove_all("../Vexa.dir");
}

TEST_F(BackEndPaths, FileAboveTheWorkingFolderComesFirst) {
  WriteText("../Vexa.dir", "/usr/bin/qor\r\n/usr/bin/hexo\r\n");
  WriteText("../prog/Vexa.dir", "/never/qor\n/never/hexo\n/never/mutra\n/never/nembo\n");
  wcscpy(Ga[0].Exe_Path, L"/keep/mutra-with-a-long-name");
  wcscpy(Fg.Exe_Path, L"/keep/nembo");
  ExeResourceFile(TRUE);
  EXPECT_STREQ(Qor.Exe_Path, L"/usr/bin/qor");
  EXPECT_STREQ(Quad.Exe_Path, L"/usr/bin/hexo");
  EXPECT_STREQ(Ga[0].Exe_Path, L"/keep/mutra-with-a-long-name");
  EXPECT_STREQ(Fg.Exe_Path, L"/keep/nembo");
  // Stark mode turns the rotor program into kaltor in the same folder.
  Qor.Stark_Stat = 1;
  ExeResourceFile(FALSE);
  EXPECT_STREQ(Qor.Exe_Path, L"/usr/bin/kaltor");
  EXPECT_EQ(ReadText("../Vexa.dir").substr(0, 19), "/usr/bin/kaltor\n/us");
  EXPECT_EQ(ReadText("../prog/Vexa.dir"), "/never/qor\n/never/hexo\n/never/mutra\n/never/nembo\n");
  // An empty line gives an empty path; a path without a folder gets the name
  // appended.
  WriteText("../Vexa.dir", "qor\n\n");
  ExeResourceFile(TRUE);
  EXPECT_STREQ(Quad.Exe_Path, L"");
  Qor.Stark_Stat = 0;
  ExeResourceFile(FALSE);
  EXPECT_STREQ(Qor.Exe_Path, L"qor/qor");
}

TEST_F(WorksetTest, ClosingCallNamesTheWorkingFileAfterItsFolder) {
  std::filesystem::create_directories("data/run1");
  std::filesystem::current_path("data/run1");
  Dsp.Dir_WkFlnm[0] = 0;
  Dsp.ScrUpdate_Stat = 0;
  EXPECT_TRUE(DspSetCurrentDir(TRUE, nullptr, nullptr, FALSE));
  EXPECT_STREQ(Dsp.Dir_WkFlnm, L"run1.VXW");
  EXPECT_EQ(std::wstring(Dsp.Dir_Path), cwd_ + L"/data/run1");
  EXPECT_EQ(Dsp.ScrUpdate_Stat, 1);
  // With a working file named, the working folder becomes current again.
  std::filesystem::current_path(dir_->Path());
  EXPECT_TRUE(DspSetCurrentDir(TRUE, nullptr, nullptr, FALSE));
  EXPECT_EQ(std::filesystem::current_path(), dir_->Path() / "data/run1");
  TCHAR title[800];
  DspTitleText(title, 800);
  EXPECT_EQ(std::wstring(title), L"VEXA 64 [v6.02.00] - " + cwd_ + L"/data/run1 [run1.VXW]");
  Dsp.Dir_WkFlnm[0] = 0;
  DspTitleText(title, 800);
  EXPECT_EQ(std::wstring(title), L"VEXA 64 [v6.02.00] - " + cwd_ + L"/data/run1");
}

struct CopyCase {
  const char *name;
  int answer;
  bool target_exists;
  bool result;
  const char *target_text;  // after the call; "" when no target
  const wchar_t *stored;    // the name buffer after the call
};

class CopyOffer : public WorksetTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyOffer, CopiesIntoTheWorkingFolderOnRequest) {
  const CopyCase &k = GetParam();
  std::filesystem::create_directories("other");
  std::filesystem::create_directories("work");
  WriteText("other/scan.bin", "new data");
  if (k.target_exists) WriteText("work/scan.bin", "old data");
  swprintf(Dsp.Dir_Path, 260, L"%ls/work", cwd_.c_str());
  boxes_.reset();
  // One answer to every question: the copy offer and, when asked, the
  // overwrite.
  MsgBoxRecorder boxes(k.answer);
  TCHAR flnm[200] = L"previous";
  std::wstring picked = cwd_ + L"/other/scan.bin";
  EXPECT_EQ(DspSetCurrentDir(TRUE, picked.c_str(), flnm, TRUE), k.result);
  EXPECT_STREQ(flnm, k.stored);
  if (k.target_text[0])
    EXPECT_EQ(ReadText("work/scan.bin"), k.target_text);
  else
    EXPECT_FALSE(std::filesystem::exists("work/scan.bin"));
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.Boxes()[0].text, L"FILE [" + cwd_ + L"/other] MUST BE IN CURRENT FOLDER [" + cwd_ +
                                       L"/work]!\n\nCOPY TO CURRENT FOLDER [YES] | ABORT [NO]?");
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyOffer,
                         ::testing::Values(CopyCase{"yes_copies", IDYES, false, true, "new data", L"scan.bin"},
                                           CopyCase{"yes_overwrites", IDYES, true, true, "new data", L"scan.bin"},
                                           CopyCase{"no_keeps_nothing", IDNO, false, false, "", L"previous"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The picked file copied over an existing file of the working folder is read
// as a checked input: a FIFO, a folder, a link to /dev/zero or a source cut,
// grown or rewritten while it was copied leaves the existing file byte for
// byte (never 0 bytes, half the file or a mix), no temporary stays, and the
// warning says why, naming the source.
class CopySource : public WorksetTest, public ::testing::WithParamInterface<SpoilKind> {};

TEST_P(CopySource, ThatIsNoWholeFileLeavesTheTargetAsItWas) {
  const SpoilKind &k = GetParam();
  std::filesystem::create_directories("other");
  std::filesystem::create_directories("work");
  WriteText("other/scan.bin", std::string(100000, 'n'));
  WriteText("work/scan.bin", "old data");
  swprintf(Dsp.Dir_Path, 260, L"%ls/work", cwd_.c_str());
  const std::string source = (dir_->Path() / "other/scan.bin").string();
  SpoilInput(source, k.spoil);
  boxes_.reset();
  MsgBoxRecorder boxes(IDYES);  // copy, and overwrite
  TCHAR flnm[200] = L"previous";
  const std::wstring picked = cwd_ + L"/other/scan.bin";
  EXPECT_FALSE(DspSetCurrentDir(TRUE, picked.c_str(), flnm, TRUE));
  UnspoilInputs();
  EXPECT_EQ(ReadText("work/scan.bin"), "old data");
  EXPECT_TRUE(TemporariesIn("work").empty());
  bool named = false;
  for (const RecordedBox &b : boxes.Boxes())
    named |= b.text == L"FILE COPY FAILED\n\n" + std::wstring(SpoilIsChange(k.spoil) ? L"INPUT FILE [" : L"FILE [") + picked +
                           L"] " + k.cause + (SpoilIsChange(k.spoil) ? L"\n\nFILE [" + cwd_ + L"/work/scan.bin] NOT REPLACED" : L"");
  EXPECT_TRUE(named);
}

std::vector<SpoilKind> NoWholeSources() {
  std::vector<SpoilKind> kinds;
  for (const SpoilKind &k : Spoils())
    if (!SpoilIsShort(k.spoil)) kinds.push_back(k);  // an empty or short file is copied as it is
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, CopySource, ::testing::ValuesIn(NoWholeSources()),
                         [](const auto &info) { return std::string(info.param.name); });

// A short picked file is copied as it is: the copy holds its bytes.
TEST_F(WorksetTest, AShortPickedFileIsCopiedAsItIs) {
  std::filesystem::create_directories("other");
  std::filesystem::create_directories("work");
  WriteText("other/scan.bin", "abc");
  WriteText("work/scan.bin", "old data");
  swprintf(Dsp.Dir_Path, 260, L"%ls/work", cwd_.c_str());
  boxes_.reset();
  MsgBoxRecorder boxes(IDYES);
  TCHAR flnm[200] = L"previous";
  const std::wstring picked = cwd_ + L"/other/scan.bin";
  EXPECT_TRUE(DspSetCurrentDir(TRUE, picked.c_str(), flnm, TRUE));
  EXPECT_EQ(ReadText("work/scan.bin"), "abc");
}

TEST_F(WorksetTest, CopyThatFailsIsRefused) {
  std::filesystem::create_directories("other");
  swprintf(Dsp.Dir_Path, 260, L"%ls/no_such_folder", cwd_.c_str());
  boxes_->Answer(IDYES);
  TCHAR flnm[200] = L"";
  std::wstring picked = cwd_ + L"/other/missing.bin";
  EXPECT_FALSE(DspSetCurrentDir(TRUE, picked.c_str(), flnm, TRUE));
  // The failure says why: the picked file is not there.
  EXPECT_TRUE(BoxSeen(L"FILE COPY FAILED\n\nFILE [" + picked + L"] DOES NOT EXIST"));
}

// Folder names are compared as the file system compares them: in their case.
TEST_F(WorksetTest, FolderInOtherLettersIsAnotherFolderAndTheFileIsCopied) {
  std::filesystem::create_directories("data");
  std::filesystem::create_directories("DATA");
  TempDir::WriteBytes("DATA/scan.bin", {1, 2, 3, 4});
  TempDir::WriteBytes("data/scan.bin", {9, 9});
  swprintf(Dsp.Dir_Path, 260, L"%ls/data", cwd_.c_str());
  boxes_->Answer(IDYES);
  TCHAR flnm[200] = L"";
  std::wstring picked = cwd_ + L"/DATA/scan.bin";
  EXPECT_TRUE(DspSetCurrentDir(TRUE, picked.c_str(), flnm, TRUE));
  EXPECT_STREQ(flnm, L"scan.bin");
  ASSERT_EQ(boxes_->Boxes().size(), 2u) << "copy offered, then the overwrite asked";
  EXPECT_EQ(TempDir::ReadBytes("data/scan.bin"), (std::vector<unsigned char>{1, 2, 3, 4}));
}

TEST_F(WorksetTest, SameFolderByAnotherPathIsNoCopy) {
  std::filesystem::create_directories("data");
  std::filesystem::create_directory_symlink("data", "link");
  struct Case {
    const char *name;
    std::wstring dir, picked;
  } cases[] = {{"other_separator", cwd_ + L"/data", cwd_ + L"\\data\\scan.bin"},
               {"trailing_separator", cwd_ + L"/data/", cwd_ + L"/data/scan.bin"},
               {"through_a_link", cwd_ + L"/data", cwd_ + L"/link/scan.bin"}};
  for (const Case &c : cases) {
    boxes_->Clear();
    swprintf(Dsp.Dir_Path, 260, L"%ls", c.dir.c_str());
    TCHAR flnm[200] = L"";
    EXPECT_TRUE(DspSetCurrentDir(TRUE, c.picked.c_str(), flnm, TRUE)) << c.name;
    EXPECT_STREQ(flnm, L"scan.bin") << c.name;
    EXPECT_TRUE(boxes_->Boxes().empty()) << c.name;
  }
}

}  // namespace
